#!/usr/bin/env bash
# Runs a command as a client of a Wayland compositor of its own: weston with its X11 backend in
# a private Xvfb (with-xvfb.sh). Weston's 1024x768 window lies at the X screen's origin, so input
# sent to the X server with xdotool at the compositor's coordinates reaches weston's seat as a
# user's keyboard and pointer would; the headless backend has no seat. The command gets WAYLAND_DISPLAY and XDG_RUNTIME_DIR, and keeps DISPLAY
# for xdotool; a program that is to run natively on Wayland gets QT_QPA_PLATFORM=wayland or
# loses DISPLAY.
set -u
if [ -z "${ZAV_WESTON_IN_XVFB:-}" ]; then
    ZAV_WESTON_IN_XVFB=1 exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi
unset ZAV_WESTON_IN_XVFB
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
# Weston's window leaves room on the X screen: a pointer that enters it from outside is placed
# where it enters, one that starts inside would be taken for one at its corner.
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 \
    --socket=wayland-zav --idle-time=0 --no-config --log="$runtime/weston.log" &
weston_pid=$!
for _ in $(seq 300); do
    [ -S "$runtime/wayland-zav" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/wayland-zav" ]; then
    cat "$runtime/weston.log" >&2
    echo "weston did not start" >&2
    exit 1
fi
# Keys go where the pointer is while no X window has the focus: onto weston's window.
xdotool mousemove 1100 900 mousemove 512 384
WAYLAND_DISPLAY=wayland-zav XDG_RUNTIME_DIR=$runtime "$@"
