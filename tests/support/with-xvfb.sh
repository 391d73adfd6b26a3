#!/usr/bin/env bash
# Runs a command in an X server of its own. Xvfb takes the first free display and reports it
# once it accepts connections, so tests never race each other (or a server still shutting
# down) for a display number, as `xvfb-run -a` can. The server is stopped and waited for.
set -u
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/displayfd" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
number=$(timeout 30 head -n1 "$scratch/displayfd")
if [ -z "$number" ]; then
    cat "$scratch/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
