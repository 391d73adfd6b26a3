#!/usr/bin/env bash
# Runs step files against the real program through Orca, Debian's screen reader, and matches
# what it says.
#
#   run-orca.sh RUDUROZ_BINARY FILE.steps...
#
# Each step file starts the program with a data file of its own, presses real keys (xdotool) and
# expects speech: a `say` step waits until Orca has said a line that matches, or fails after a
# while. The step language is described at the top of orca_steps.py. ORCA_TRANSCRIPT=FILE keeps
# everything Orca said, step by step; ORCA_KEEP_GOING=1 goes on past a failed expectation.
#
# Each file runs in an X server and a session bus of its own. Orca hears windows open only with a
# window manager (openbox). It speaks through speech-dispatcher, whose generic module here writes
# each text to a file instead of a sound card, started before Orca on its default socket. What
# Orca said is read from its debug file (the "SPEECH OUTPUT" lines), opened line-buffered.
set -u
here=$(cd "$(dirname "$0")" && pwd)
binary=$1
shift
status=0
for steps in "$@"; do
    "$here/../support/with-xvfb.sh" dbus-run-session -- /usr/bin/python3 "$here/orca_steps.py" "$binary" "$steps" \
        || status=1
done
exit $status
