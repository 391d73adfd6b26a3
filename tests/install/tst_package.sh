#!/usr/bin/env bash
# The Debian packages as a user gets them: built twice with dpkg-buildpackage, in two folders at
# two times, and compared byte for byte; checked with lintian and hardening-check; unpacked into a
# scratch root, and the unpacked program run the way the login check runs it, in the X server of
# with-xvfb.sh. The exception report runs the program from /usr, in a mount namespace of its own
# that lays the packages over the real /usr, as if they were installed.
#   with-xvfb.sh tst_package.sh BUILD_DIR
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# --- the package, built twice -------------------------------------------------------------
# The two builds lie in folders of their own below the build tree, named differently and of
# different lengths, so that a build path in the packages shows. Their paths stay the same from
# run to run, which lets ccache answer a later run's compiles from the earlier run's.
version=1.4-1
arch=$(dpkg --print-architecture)
build_package() { # build_package FOLDER ENV...
    local folder=$1
    shift
    rm -rf "$folder"
    mkdir -p "$folder/ruduroz"
    tar -C "$source_dir" -c --exclude='./build*' --exclude=./.git --exclude=./.cache --exclude='./obj-*' . | tar -C "$folder/ruduroz" -x
    local launcher=()
    if [ -z "${CI:-}" ] && command -v ccache >/dev/null; then
        launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    (cd "$folder/ruduroz" && env "${launcher[@]}" DEB_BUILD_OPTIONS="parallel=$(nproc) nocheck" "$@" \
        dpkg-buildpackage -b -us -uc) >"$folder/build.log" 2>&1 || {
        tail -n 60 "$folder/build.log"
        echo "FAIL: dpkg-buildpackage in $folder"
        exit 1
    }
}
first="$build/package-build/first"
second="$build/package-build/the-second-folder"
start=$SECONDS
build_package "$first"
# Another time zone, locale and umask as well: none of them may reach the packages.
(umask 0002 && build_package "$second" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8)
echo "two package builds: $((SECONDS - start)) s"
deb="$first/ruduroz_${version}_$arch.deb"
dbg="$first/ruduroz-dbgsym_${version}_$arch.deb"
for f in "$deb" "$dbg"; do
    [ -f "$f" ] || { ls -l "$first"; echo "FAIL: package file $(basename "$f")"; exit 1; }
    pass "package $(basename "$f") built"
    other="$second/$(basename "$f")"
    if cmp -s "$f" "$other"; then
        pass "$(basename "$f") is the same, byte for byte, from both folders"
    else
        fail "$(basename "$f") differs between the two builds"
        mkdir -p "$scratch/differs/a" "$scratch/differs/b"
        dpkg-deb -R "$f" "$scratch/differs/a/${f##*/}" && dpkg-deb -R "$other" "$scratch/differs/b/${f##*/}" &&
            diff -r "$scratch/differs/a/${f##*/}" "$scratch/differs/b/${f##*/}" | head -n 20 || true
    fi
done

field() { dpkg-deb -f "$deb" "$1"; }
check "package name" test "$(field Package)" = ruduroz
check "package version" test "$(field Version)" = "$version"
check "section and maintainer" test -n "$(field Section)" -a -n "$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
echo "Suggests: $(field Suggests)"
# qt6-translations-l10n: the program loads Qt's own German texts from it.
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libcanberra0 libxcb1 qt6-translations-l10n; do
    check "run-time dependency $lib" grep -qE "(^|, )${lib//+/\\+}( |,|\$)" <<<"$depends"
done
# The Wayland tier's compositor and Qt's Wayland plugin are the tests' own; libcanberra's
# PulseAudio driver pulls in a sound server, which a desktop brings or does without.
for pkg in weston qt6-wayland libcanberra-pulse pulseaudio; do
    check "neither depends on nor recommends $pkg" \
        bash -c '! grep -qE "(^|, )$1( |,|\$)" <<<"$2, $3"' _ "$pkg" "$depends" "$(field Recommends)"
done
check "the only recommendation is xdg-utils, which opens the help page" test "$(field Recommends)" = xdg-utils
check "the sound driver is suggested" grep -qE '(^|, )libcanberra-pulse( |,|$)' <<<"$(field Suggests)"
check "the debug package is automatic" test "$(dpkg-deb -f "$dbg" Package)" = ruduroz-dbgsym
check "the debug package depends on this very program" test "$(dpkg-deb -f "$dbg" Depends)" = "ruduroz (= $version)"
check "the debug package's section is debug" test "$(dpkg-deb -f "$dbg" Section)" = debug
check "no maintainer scripts (the libraries are private to the program's folder)" \
    test -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'postinst|postrm|preinst|prerm|triggers')"

# Debian's checker, pedantic and with its notes: no error and no warning, and no tag but these,
# each for a reason that stays.
#   package-contains-documentation-outside-usr-share-doc hilfe.html: the help page is the program's
#     own data, which F1 opens; a system that leaves out /usr/share/doc must keep it.
#   spelling-error-in-binary Programm, Serie: German, the user interface's language.
#   spelling-error-in-binary hiearchy: the error report's heading "Active Controls hiearchy:", kept
#     word for word as the reports that support reads have always had it.
expected_tags='package-contains-documentation-outside-usr-share-doc \[usr/share/ruduroz/hilfe\.html\]'
expected_tags+='|spelling-error-in-binary (Programm Program|Serie Series|hiearchy hierarchy) '
changes="$first/ruduroz_${version}_$arch.changes"
lintian_out=$(lintian --pedantic --display-info --fail-on error,warning "$changes" 2>&1) && lintian_rc=0 ||
    lintian_rc=$?
echo "$lintian_out"
check "lintian passes both packages (exit $lintian_rc)" test "$lintian_rc" -eq 0
check "lintian reports no error or warning" bash -c '! grep -qE "^[EW]: " <<<"$1"' _ "$lintian_out"
check "lintian reports no tag but the explained ones" bash -c \
    '! grep -E "^[A-Z]: " <<<"$1" | grep -vqE "^[A-Z]: [^ ]+: ($2)"' _ "$lintian_out" "$expected_tags"

root="$scratch/root"
dpkg -x "$deb" "$root"
dpkg -x "$dbg" "$root"
prog="$root/usr/lib/ruduroz"
help="$root/usr/share/ruduroz/hilfe.html"
for f in Ruduroz libRudurozCore.so libRudurozGui.so libRudurozCalendar.so; do
    check "program folder holds $f" test -f "$prog/$f"
done
check "the help page lies in /usr/share/ruduroz" test -f "$help"

# --- hardened: dpkg-buildflags' hardening features on the program and both libraries --------
# Control-flow protection is not asked for: bookworm's C start files (Scrt1.o, crti.o, crtn.o)
# carry no IBT or SHSTK mark, so no program linked on bookworm can carry it either.
for f in Ruduroz libRudurozCore.so libRudurozGui.so libRudurozCalendar.so; do
    hardening_out=$(hardening-check --nocfprotection "$prog/$f" 2>&1) && hardening_rc=0 || hardening_rc=$?
    echo "$hardening_out"
    check "hardening-check passes $f (exit $hardening_rc)" test "$hardening_rc" -eq 0
done

# --- stripped binaries, debug information by build-id ------------------------------------------
sections() { readelf -SW "$1" 2>/dev/null | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p'; }
for f in Ruduroz libRudurozCore.so libRudurozGui.so libRudurozCalendar.so; do
    check "$f is stripped" bash -c '! grep -qxE "\.symtab|\.debug_info" <<<"$1"' _ "$(sections "$prog/$f")"
    build_id=$(readelf -n "$prog/$f" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
    debug_file="$root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
    check "$f has a build-id ($build_id)" test -n "$build_id"
    check "$f: its debug information is named by its build-id" grep -qx '\.debug_info' <<<"$(sections "$debug_file")"
    check "$f links to its debug file" test "$(readelf -p .gnu_debuglink "$prog/$f" 2>/dev/null |
        sed -n 's/.*\] *\([^ ]*\.debug\)$/\1/p')" = "${build_id:2}.debug"
done

# --- documents: manual pages, copyright, changelog, AppStream ------------------------------------
for page in "$root/usr/share/man/man1/ruduroz.1.gz" "$root/usr/share/man/de/man1/ruduroz.1.gz"; do
    # lintian's own call
    man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        2>&1 >/dev/null)
    check "${page#"$root"} has no formatter warnings${man_warnings:+: $man_warnings}" test -z "$man_warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    for fact in 'ruduroz /t' ZAVTerm.ini Ruduroz_Err.log 'autostart/Ruduroz überprüfen.desktop'; do
        check "${page#"$root"} names $fact" grep -qF "$fact" <<<"$text"
    done
    check "${page#"$root"} gives the exit codes" grep -qE '^ +1 +' <<<"$text"
done
check "the German page is in German" zgrep -q '^\.SH BESCHREIBUNG' "$root/usr/share/man/de/man1/ruduroz.1.gz"
doc="$root/usr/share/doc/ruduroz"
check "machine-readable copyright" grep -qx \
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
check "Debian changelog of version $version" \
    test "$(zcat "$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)" = "$version"
check "the changelog names the daily check" bash -c 'zcat "$1" | grep -q "daily check"' _ "$doc/changelog.Debian.gz"
check "the debug package's documents are the program's" test "$(readlink "$root/usr/share/doc/ruduroz-dbgsym")" = ruduroz

metainfo="$root/usr/share/metainfo/example.ruduroz.Ruduroz.metainfo.xml"
appstream_out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && appstream_rc=0 || appstream_rc=$?
echo "$appstream_out"
check "AppStream metadata validates (exit $appstream_rc)" test "$appstream_rc" -eq 0
check "AppStream reports no error or warning" bash -c '! grep -qE "^[EW]: " <<<"$1"' _ "$appstream_out"
check "AppStream launchable is the installed menu entry" test -f "$root/usr/share/applications/$(
    sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
for element in '<project_license>' '<content_rating type="oars-1.1"' '<summary xml:lang="de">' \
    '<p xml:lang="de">' '<summary>'; do
    check "AppStream metadata has $element" grep -qF "$element" "$metainfo"
done

# --- the program folder ---------------------------------------------------------------------
check "help page is valid HTML" tidy -q -e "$help"
check "bin/ruduroz is a relative link to the program" test "$(readlink "$root/usr/bin/ruduroz")" = ../lib/ruduroz/Ruduroz
for f in Ruduroz libRudurozCore.so libRudurozGui.so libRudurozCalendar.so; do
    runpath=$(readelf -d "$prog/$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
    check "$f finds its libraries beside itself (RUNPATH '$runpath')" test "$runpath" = '$ORIGIN'
done

# --- menu entry and icons ---------------------------------------------------------------------
desktop="$root/usr/share/applications/ruduroz.desktop"
check "menu entry passes desktop-file-validate" desktop-file-validate "$desktop"
check "menu entry starts the command in bin" grep -qx 'Exec=ruduroz' "$desktop"
check "menu entry names its icon" grep -qx 'Icon=ruduroz' "$desktop"
# The menu speaks the AppStream metadata's words, in English and in German.
summary() { sed -n "s|.*<summary$1>\\(.*\\)</summary>.*|\\1|p" "$metainfo"; }
keywords() { sed -n "s|.*<keyword$1>\\(.*\\)</keyword>.*|\\1;|p" "$metainfo" | tr -d '\n'; }
check "menu entry's comment is the AppStream summary" grep -qxF "Comment=$(summary '')" "$desktop"
check "menu entry's German comment is the German summary" grep -qxF "Comment[de]=$(summary ' xml:lang="de"')" "$desktop"
check "menu entry's keywords are the AppStream keywords" grep -qxF "Keywords=$(keywords '')" "$desktop"
check "menu entry's German keywords are the German ones" grep -qxF "Keywords[de]=$(keywords ' xml:lang="de"')" "$desktop"
for key in Name GenericName; do
    check "menu entry has $key in English and German" bash -c 'grep -q "^$1=" "$2" && grep -q "^$1\\[de\\]=" "$2"' _ "$key" "$desktop"
done
icons="$root/usr/share/icons/hicolor"
check "scalable icon" grep -q '<svg' "$icons/scalable/apps/ruduroz.svg"
png_size() { # width x height from the PNG header
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x$h"
}
for size in 48x48 256x256; do
    check "icon $size is a PNG of that size" test "$(png_size "$icons/$size/apps/ruduroz.png")" = "$size"
done

# --- the installed program runs the check -------------------------------------------------
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config"
export LC_ALL=de_DE.UTF-8 TZ=Europe/Berlin XDG_RUNTIME_DIR="$scratch/runtime"
unset LD_LIBRARY_PATH QT_QPA_PLATFORM
data_dir="$XDG_DATA_HOME/ZAV Software/ZAV Ruduroz"
mkdir -p "$data_dir" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ini="$data_dir/ZAVTerm.ini"
# A yearly date a hundred days ahead is never due with no days of warning.
later=$(date -d '+100 days' +%d.%m.)
write_fixture() { # write_fixture WITH_PASSED
    {
        printf '[Information]\r\nBeforeDate=0\r\nAutoCheck=0\r\n'
        printf '[Regular]\r\nRow1=%s,Geburtstag Anna\r\n' "$later"
        printf '[Once]\r\n'
        [ "$1" = yes ] && printf 'Row1=01.01.2000,Zahnarzt\r\n'
        printf 'Row2=31.12.2099,Zukunft\r\n'
    } >"$ini"
}

# Nothing due and nothing passed: the check ends without any window, so it needs no display.
write_fixture no
cp "$ini" "$scratch/before.ini"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$root/usr/bin/ruduroz" /t >"$scratch/quiet.log" 2>&1 || rc=$?
cat "$scratch/quiet.log"
check "nothing due: exit code 0 without a display (got $rc)" test "$rc" -eq 0
check "nothing due: data file unchanged" cmp -s "$ini" "$scratch/before.ini"

# One passed one-time appointment: the "Information" box, answered with Enter, and the entry gone.
write_fixture yes
cat >"$scratch/answer.sh" <<'INNER'
set -u
"$1" /t >"$2" 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --name '^Information$' | head -n1)
if [ -n "$win" ]; then
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key Return
else
    echo "no Information window appeared" >>"$2"
    kill "$pid" 2>/dev/null
    wait "$pid"
    exit 97
fi
rc=0
wait "$pid" || rc=$?
exit "$rc"
INNER
rc=0
timeout 120 bash "$scratch/answer.sh" "$root/usr/bin/ruduroz" \
    "$scratch/check.log" || rc=$?
cat "$scratch/check.log"
check "passed appointment: exit code 0 after Enter (got $rc)" test "$rc" -eq 0
check "passed appointment: entry gone from the data file" bash -c "! grep -q '01.01.2000' \"\$1\"" _ "$ini"
check "passed appointment: the future entry kept under its key" grep -q $'^Row2=31.12.2099,Zukunft\r$' "$ini"
check "passed appointment: the yearly list untouched" grep -q $'^Row1='"$later"$',Geburtstag Anna\r$' "$ini"

# F1 in the installed editor opens the help page beside the program. The desktop's handler is
# replaced by one that hands the URL back through a FIFO, so the test waits without polling.
mkdir -p "$scratch/handler"
mkfifo "$scratch/opened"
cat >"$scratch/handler/xdg-open" <<'HANDLER'
#!/bin/sh
printf '%s\n' "$1" >"$ZAV_OPENED"
HANDLER
chmod +x "$scratch/handler/xdg-open"
cat >"$scratch/help.sh" <<'INNER'
set -u
"$1" >"$2" 2>&1 &
pid=$!
win=$(timeout 60 xdotool search --sync --name '^ZAV Ruduroz 1.4$' | head -n1)
if [ -n "$win" ]; then
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key F1
    timeout 30 head -n1 "$ZAV_OPENED" >"$3"
else
    echo "no editor window appeared" >>"$2"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INNER
ZAV_OPENED="$scratch/opened" PATH="$scratch/handler:$PATH" timeout 150 \
    bash "$scratch/help.sh" "$root/usr/bin/ruduroz" \
    "$scratch/editor.log" "$scratch/opened.txt" || true
cat "$scratch/editor.log"
check "F1 in the installed editor opens the installed help page" \
    test "$(cat "$scratch/opened.txt" 2>/dev/null)" = "file://$help"

# A failed save in the installed editor: the error log's call stack names the editor's save
# handler, with its source line when the debug package is there, resolved from its files by
# build-id. The program runs from /usr as installed; its private mount namespace shows the
# packages over /usr, so the resolver looks in /usr/lib/debug/.build-id, and nothing is installed
# on this machine.
cat >"$scratch/save.sh" <<'INNER'
set -u
mount -t overlay overlay -o "lowerdir=$1/usr:/usr" /usr || { echo "cannot lay the packages over /usr" >"$2"; exit 96; }
/usr/bin/ruduroz >"$2" 2>&1 &
pid=$!
answered=no
editor=$(timeout 60 xdotool search --sync --name '^ZAV Ruduroz 1.4$' | head -n1)
if [ -n "$editor" ]; then
    xdotool windowfocus --sync "$editor" 2>/dev/null || true
    xdotool key alt+b
    dialog=$(timeout 60 xdotool search --sync --name '^ZAV Ruduroz - Anwendungsfehler$' | head -n1)
    if [ -n "$dialog" ]; then
        # OK takes Enter once the report is built (and logged), after the dialog's first paint.
        for _ in $(seq 120); do
            xdotool search --name '^ZAV Ruduroz - Anwendungsfehler$' >/dev/null 2>&1 || { answered=yes; break; }
            xdotool windowfocus --sync "$dialog" 2>/dev/null || true
            xdotool key Return
            sleep 0.5
        done
    else
        echo "no exception dialog appeared" >>"$2"
    fi
else
    echo "no editor window appeared" >>"$2"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$answered" = yes ]
INNER
failed_save() { # failed_save ROOT NAME: the save, run from ROOT; sets err_log to the error log it left
    local save_home="$scratch/$2-home"
    local save_data="$save_home/data/ZAV Software/ZAV Ruduroz"
    # The data file links into a folder that is not there: it reads as empty, and the save cannot
    # write it.
    mkdir -p "$save_data" "$save_home/config"
    ln -s "$scratch/missing/ZAVTerm.ini" "$save_data/ZAVTerm.ini"
    local rc=0
    HOME="$save_home" XDG_DATA_HOME="$save_home/data" XDG_CONFIG_HOME="$save_home/config" timeout 150 \
        unshare --mount --propagation private bash "$scratch/save.sh" "$1" "$scratch/$2.log" || rc=$?
    cat "$scratch/$2.log"
    check "$2: the installed editor shows the exception dialog (exit $rc)" test "$rc" -eq 0
    err_log="$save_data/Ruduroz_Err.log"
    [ -f "$err_log" ] && tr -d '\r' <"$err_log" | sed -n '/^Exception address/p;/^Stack list/,/^---/p'
    check "$2: the error log names the failed write" grep -q "^Unable to write to $save_data/ZAVTerm.ini" "$err_log"
}

failed_save "$root" with-dbgsym
check "with-dbgsym: the call stack names the save handler with its source line" \
    grep -qE '^\[[0-9A-F]+\] EditorWindow::SaveAndClose\(\) \(Line [0-9]+, "EditorWindow\.cpp"\)'$'\r''$' "$err_log"

# Without the debug package the stack still names the function, and the exception's address its module.
bare_root="$scratch/bare-root"
dpkg -x "$deb" "$bare_root"
failed_save "$bare_root" without-dbgsym
check "without-dbgsym: the call stack names the save handler" \
    grep -qE '^\[[0-9A-F]+\] EditorWindow::SaveAndClose\(\)'$'\r''$' "$err_log"
check "without-dbgsym: the exception's address names its module" \
    grep -qE '^Exception address: [0-9A-F]+ \(libRuduroz(Core|Gui)\.so\+0x[0-9A-F]+\)'$'\r''$' "$err_log"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
