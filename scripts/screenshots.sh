#!/usr/bin/env bash
# Refreshes the screenshots in docs/ from the real program in a private X server, with the
# fonts of a plain Debian desktop. Usage: scripts/screenshots.sh [BUILD-DIR]
# (default build/release; it needs the targets Ruduroz and grab-window).
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build/release}" && pwd)
if [ -z "${ZAV_SCREENSHOT_DISPLAY:-}" ]; then
    exec env ZAV_SCREENSHOT_DISPLAY=1 "$source_dir/tests/support/with-xvfb.sh" "$0" "$build"
fi

home=$(mktemp -d)
program=
trap '[ -n "$program" ] && kill "$program" 2>/dev/null; rm -rf "$home"' EXIT
data="$home/data/ZAV Software/ZAV Ruduroz"
mkdir -p "$data"
next=$(( $(date +%Y) + 1 ))
printf '%s\r\n' "[Regular]" "Row1=24.12.,Heiligabend bei Oma" "Row2=01.05.,Geburtstag Anna" \
    "Row3=14.07.,Hochzeitstag" "[Once]" "Row1=12.03.$next,Zahnarzt 14:30" "Row2=02.06.$next,Elternabend" \
    "[Information]" "BeforeDate=4" >"$data/ZAVTerm.ini"

wait_window() { xdotool search --sync --onlyvisible --name "^$1\$" | tail -n1; }

XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" LC_ALL=de_DE.UTF-8 "$build/bin/Ruduroz" &
program=$!
editor=$(wait_window "ZAV Ruduroz 1.4")
sleep 1
"$build/tests/grab-window" "$editor" "$source_dir/docs/editor.png"

# The one-time list, its first date cell, the date button's key.
xdotool windowfocus --sync "$editor"
xdotool key --delay 100 ctrl+Next Tab alt+Down
picker=$(wait_window "Bitte Datum auswählen:")
sleep 1
"$build/tests/grab-window" "$picker" "$source_dir/docs/datepicker.png"
xdotool key Escape
# The import's summary, for an address book with a birthday the list holds already.
printf '%s\r\n' "BEGIN:VCARD" "VERSION:3.0" "FN:Anna" "BDAY:--05-01" "END:VCARD" "BEGIN:VCARD" "VERSION:3.0" \
    "FN:Jürgen Müller" "BDAY:1956-12-15" "END:VCARD" "BEGIN:VCARD" "VERSION:3.0" "FN:Eva Berg" \
    "ANNIVERSARY:19800510" "END:VCARD" "BEGIN:VCARD" "VERSION:3.0" "FN:Otto" "EMAIL:otto@example.org" \
    "END:VCARD" >"$home/adressen.vcf"
xdotool windowfocus --sync "$editor"
xdotool key ctrl+i
dialog=$(wait_window "Importieren")
sleep 1
xdotool type --delay 20 "$home/adressen.vcf"
xdotool key Return
sleep 1
summary=$(wait_window "Importieren")
"$build/tests/grab-window" "$summary" "$source_dir/docs/import.png"
xdotool key Return

# The editor ends unsaved, so the check below reads the file as written here.
kill "$program"
wait "$program" 2>/dev/null || true

# The check: the last check lies five days back, so one recurring date fell in the days no check
# ran and one is due within the warning window.
today=$(date +%d.%m.)
missed=$(date -d '-3 days' +%d.%m.)
printf '%s\r\n' "[Regular]" "Row1=$today,Geburtstag von Jürgen Größmann, Rückruf wegen der Feier am Wochenende" \
    "Row2=$missed,Hochzeitstag von Anna und Bernd Müller-Lüdenscheidt" "[Information]" "BeforeDate=4" \
    >"$data/ZAVTerm.ini"
state="$home/state/ZAV Software/ZAV Ruduroz"
mkdir -p "$state"
printf 'Day=%s\n' "$(date -d '-5 days' +%F)" >"$state/LastCheck"
XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" LC_ALL=de_DE.UTF-8 \
    "$build/bin/Ruduroz" /t &
program=$!
reminder=$(wait_window "Wichtiger Termin:")
sleep 1
"$build/tests/grab-window" "$reminder" "$source_dir/docs/reminder.png"
xdotool windowfocus --sync "$reminder" key Return
missedWindow=$(wait_window "Verpasste Termine:")
sleep 1
"$build/tests/grab-window" "$missedWindow" "$source_dir/docs/missed.png"
xdotool windowfocus --sync "$missedWindow" key Return
wait "$program" 2>/dev/null || true
echo "docs/editor.png, docs/datepicker.png, docs/import.png, docs/reminder.png and docs/missed.png refreshed"
