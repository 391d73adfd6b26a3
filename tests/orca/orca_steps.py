#!/usr/bin/python3
"""Drives the program through Orca and matches what Orca says, step by step.

Usage: orca_steps.py RUDUROZ_BINARY FILE.steps...   (inside an X server and a session D-Bus;
run-orca.sh provides both)

A step file is a list of lines; '#' starts a comment line. Dates: {+N} is today plus N days as
dd.mm.yyyy (N may be negative), {+N.} the same as dd.mm. (a recurring date), {+Nw} the same in
words ("Montag, 25. Januar 2027").

  ini LINE            a line of the data file, written before `start`
  lastcheck N         the last check ran N days ago and covered that day only
  start [ARGS...]     starts the program (with "/t": the check)
  key KEYS...         presses keys (xdotool key names: Down, Tab, ctrl+Next, KP_Enter, ...)
  type TEXT           types TEXT
  say REGEX           Orca says a line matching REGEX (Python, searched) after the last key;
                      (key echo included: "Tab ", "Enter "); several `say`s after one
                      key match in the order spoken, also within one line
  silent REGEX        Orca says no line matching REGEX after the last key
  once REGEX          after the last key, REGEX matches exactly once in all Orca said
  listen              waits until Orca falls silent (for transcripts; expects nothing)
  ends                the program has ended

Keys wait for Orca to fall silent first, so that each step's speech belongs to it. With
ORCA_KEEP_GOING=1 a `say`, `silent` or `once` that fails is noted and the file goes on (for transcripts).
"""
import datetime
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SAY_TIMEOUT = 15.0
QUIET = 1.5  # seconds without new speech that count as Orca having finished a step
SILENT_WAIT = 2.5

# Orca opens its debug file fully buffered; this launcher opens it line by line so that
# each spoken line can be read as soon as it is spoken.
ORCA_LAUNCHER = r"""
import builtins, runpy, sys
debug_file = sys.argv[sys.argv.index('--debug-file') + 1]
plain_open = builtins.open
def line_buffered_open(file, mode='r', *args, **kwargs):
    if file == debug_file and 'w' in mode:
        return plain_open(file, mode, 1, encoding='utf-8')
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered_open
sys.argv[0] = '/usr/bin/orca'
runpy.run_path('/usr/bin/orca', run_name='__main__')
"""

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)' ?(\{.*\})?$")


class Failure(Exception):
    pass


class Session:
    def __init__(self, scratch, transcript):
        self.scratch = scratch
        self.transcript = transcript
        self.processes = []
        self.home = os.path.join(scratch, "home")
        runtime = os.path.join(scratch, "run")
        os.makedirs(self.home)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ)
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_STATE_HOME=os.path.join(self.home, ".local", "state"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        LANG="de_DE.UTF-8", LANGUAGE="de", LC_ALL="de_DE.UTF-8",
                        GTK_MODULES="", NO_AT_BRIDGE="0")
        self.env.pop("FONTCONFIG_FILE", None)  # Orca's own windows need none of the suite's fonts
        self.debug_file = os.path.join(scratch, "orca-debug.out")
        self.spoken = []  # every line Orca said, in order
        self.read_pos = 0
        self.mark = 0  # index in `spoken` where the current step's speech begins
        self.mark_col = 0  # and where in that line
        self.key_mark = 0  # index in `spoken` of the first line after the last key
        self.program = None

    def spawn(self, argv, env=None, log=None):
        out = open(os.path.join(self.scratch, log), "w") if log else subprocess.DEVNULL
        process = subprocess.Popen(argv, env=env or self.env, stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def start_desktop(self):
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        speechd = os.path.join(self.scratch, "speechd")
        os.makedirs(os.path.join(speechd, "modules"))
        with open(os.path.join(speechd, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAddModule "file" "sd_generic" "file.conf"\n'
                    'DefaultModule "file"\nDefaultLanguage "de"\n')
        with open(os.path.join(speechd, "modules", "file.conf"), "w") as f:
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >> %s"\n'
                    'AddVoice "de" "male1" "de"\nGenericLanguage "de" "de" "utf-8"\n'
                    % os.path.join(self.scratch, "speechd-spoken.txt"))
        self.spawn(["openbox", "--sm-disable"], log="openbox.log")
        self.spawn(["speech-dispatcher", "-s", "-t", "0", "-C", speechd, "-S", "default"], log="speechd.log")
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        wait_for(lambda: os.path.exists(socket), 20, "speech-dispatcher did not open its socket")
        prefs = os.path.join(self.scratch, "orca-prefs")
        os.makedirs(prefs)
        self.spawn(["/usr/bin/python3", "-c", ORCA_LAUNCHER, "--replace", "-u", prefs,
                    "--debug-file", self.debug_file], log="orca.log")
        wait_for(lambda: self.read_speech() or self.spoken, 60, "Orca said nothing after its start")
        self.settle()

    def read_speech(self):
        if not os.path.exists(self.debug_file):
            return False
        with open(self.debug_file, encoding="utf-8", errors="replace") as f:
            f.seek(self.read_pos)
            chunk = f.read()
        complete = chunk[:chunk.rfind("\n") + 1]
        self.read_pos += len(complete.encode("utf-8", errors="replace"))
        new = [m.group(1) for m in map(SPEECH.search, complete.splitlines()) if m]
        for line in new:
            self.note("    " + line)
        self.spoken += new
        return bool(new)

    def settle(self):
        """Waits until Orca has said nothing new for QUIET seconds."""
        end = time.monotonic() + SAY_TIMEOUT
        quiet_since = time.monotonic()
        while time.monotonic() < end and time.monotonic() - quiet_since < QUIET:
            if self.read_speech():
                quiet_since = time.monotonic()
            time.sleep(0.1)

    def note(self, text):
        print(text, flush=True)
        if self.transcript:
            self.transcript.write(text + "\n")
            self.transcript.flush()

    def heard(self):
        return "\n".join("    " + s for s in self.spoken[self.mark:]) or "    (nothing)"

    # The steps.

    def step_key(self, args):
        self.settle()
        self.mark = self.key_mark = len(self.spoken)
        self.mark_col = 0
        subprocess.run(["xdotool", "key", "--delay", "100", *args], check=True, timeout=30)

    def step_type(self, args):
        self.settle()
        self.mark = self.key_mark = len(self.spoken)
        self.mark_col = 0
        subprocess.run(["xdotool", "type", "--delay", "150", " ".join(args)], check=True, timeout=60)

    def step_say(self, args):
        pattern = re.compile(" ".join(args))
        end = time.monotonic() + SAY_TIMEOUT
        while True:
            self.read_speech()
            for i in range(self.mark, len(self.spoken)):
                found = pattern.search(self.spoken[i], self.mark_col if i == self.mark else 0)
                if found:
                    self.mark, self.mark_col = i, found.end()
                    return
            if time.monotonic() > end:
                raise Failure("Orca did not say /%s/; it said:\n%s" % (pattern.pattern, self.heard()))
            time.sleep(0.1)

    def step_silent(self, args):
        pattern = re.compile(" ".join(args))
        time.sleep(SILENT_WAIT)
        self.read_speech()
        for line in self.spoken[self.mark:]:
            if pattern.search(line):
                raise Failure("Orca said /%s/: %r" % (pattern.pattern, line))

    def step_once(self, args):
        pattern = re.compile(" ".join(args))
        time.sleep(QUIET)
        self.settle()
        count = sum(len(pattern.findall(line)) for line in self.spoken[self.key_mark:])
        if count != 1:
            heard = "\n".join("    " + s for s in self.spoken[self.key_mark:])
            raise Failure("Orca said /%s/ %d times:\n%s" % (pattern.pattern, count, heard))

    def step_listen(self, args):
        time.sleep(QUIET)
        self.settle()

    def step_ends(self, args):
        if self.program is None:
            raise Failure("the program was not started")
        try:
            self.program.wait(SAY_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running")

    def start_program(self, binary, args):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        if "FONTCONFIG_FILE" in os.environ:
            env["FONTCONFIG_FILE"] = os.environ["FONTCONFIG_FILE"]
        self.mark = self.key_mark = len(self.spoken)
        self.mark_col = 0
        self.program = self.spawn([binary, *args], env=env, log="program.log")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def wait_for(condition, seconds, message):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise Failure(message)
        time.sleep(0.1)


WEEKDAYS = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"]
MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
          "November", "Dezember"]


def expand_dates(text):
    today = datetime.date.today()

    def date(match):
        day = today + datetime.timedelta(days=int(match.group(1)))
        if match.group(2) == "w":
            return "%s, %d. %s %d" % (WEEKDAYS[day.weekday()], day.day, MONTHS[day.month - 1], day.year)
        return day.strftime("%d.%m." if match.group(2) else "%d.%m.%Y")

    return re.sub(r"\{([+-]\d+)(\.|w)?\}", date, text)


def write_data(session, ini_lines, last_check):
    folder = os.path.join(session.env["XDG_DATA_HOME"], "ZAV Software", "ZAV Ruduroz")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "ZAVTerm.ini"), "wb") as f:
        f.write(("\r\n".join(ini_lines) + "\r\n").encode("cp1252"))
    if last_check is not None:
        state = os.path.join(session.env["XDG_STATE_HOME"], "ZAV Software", "ZAV Ruduroz")
        os.makedirs(state, exist_ok=True)
        day = (datetime.date.today() - datetime.timedelta(days=last_check)).isoformat()
        with open(os.path.join(state, "LastCheck"), "w") as f:
            f.write("[LastCheck]\nDay=%s\nCoveredUntil=%s\n" % (day, day))


def run_file(binary, path, transcript):
    scratch = tempfile.mkdtemp(prefix="orca-steps-")
    session = Session(scratch, transcript)
    ini_lines, last_check = [], None
    kept_going = False
    try:
        session.note("## %s" % os.path.basename(path))
        session.start_desktop()
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.strip()
                if not line or line.startswith("#"):
                    continue
                command, _, rest = line.partition(" ")
                rest = expand_dates(rest)
                session.note("%s:%d: %s" % (os.path.basename(path), number, line))
                try:
                    if command == "ini":
                        ini_lines.append(rest)
                    elif command == "lastcheck":
                        last_check = int(rest)
                    elif command == "start":
                        write_data(session, ini_lines, last_check)
                        session.start_program(binary, shlex.split(rest))
                    elif command in ("key", "type", "say", "silent", "once", "listen", "ends"):
                        getattr(session, "step_" + command)(shlex.split(rest) if command == "key" else [rest])
                    else:
                        raise Failure("unknown step %r" % command)
                except Failure as failure:
                    session.note("FAIL %s:%d: %s (scratch: %s)" % (path, number, failure, scratch))
                    if os.environ.get("ORCA_KEEP_GOING") and command in ("say", "silent", "once"):
                        kept_going = True
                        continue
                    if session.program is not None and session.program.poll() is not None:
                        with open(os.path.join(scratch, "program.log")) as log:
                            session.note("program output:\n" + log.read())
                    return False
        if kept_going:
            session.note("scratch kept: " + scratch)
            return False
        shutil.rmtree(scratch, ignore_errors=True)
        return True
    except Failure as failure:
        session.note("FAIL %s: %s" % (path, failure))
        return False
    finally:
        session.stop()


def main():
    binary, files = os.path.abspath(sys.argv[1]), sys.argv[2:]
    transcript = open(os.environ["ORCA_TRANSCRIPT"], "a") if os.environ.get("ORCA_TRANSCRIPT") else None
    failed = [f for f in files if not run_file(binary, f, transcript)]
    if failed:
        print("FAILED: " + " ".join(failed))
        sys.exit(1)
    print("PASS: Orca said what every step expects")


main()
