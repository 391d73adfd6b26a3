#!/usr/bin/env bash
# Runs step files against the real program through Orca, Debian's screen reader, and matches
# what it says.
#
#   run-orca.sh RUDUROZ_BINARY FILE.steps...
#
# Each step file starts the program with a data file of its own, presses real keys (xdotool) and
# expects speech: a step waits until Orca has said a line that matches, or fails after a while.
# The step language is described at the top of orca_steps.py. Set ORCA_TRANSCRIPT=FILE to keep
# everything Orca said, step by step.
#
# Orca hears windows open only with a window manager (openbox). It speaks through
# speech-dispatcher, whose generic module here writes each text to a file instead of a sound
# card, started before Orca on its default socket. What Orca said is read from its debug file
# (the "SPEECH OUTPUT" lines), which a small launcher opens line-buffered.
set -u
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../support/with-xvfb.sh" dbus-run-session -- /usr/bin/python3 "$here/orca_steps.py" "$@"
