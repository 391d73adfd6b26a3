// The login check's autostart entry: a desktop entry in the user's autostart folder that starts
// the program with "/t"; beside it a systemd user timer that runs the check once a day while the
// session goes on. Plain C++: no Qt here.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* AutoStartEntryName = "Ruduroz überprüfen.desktop";

// The user's autostart folder without trailing separator; empty when it cannot be named.
std::string GetAutoStartFolder();

// One argument of an Exec line, quoted so that the launcher passes exactly these bytes:
// double quotes around it, backslash before ", `, $ and \, and % written %%.
std::string DesktopExecArgument(std::string_view argument);
// A value of type string: backslash, line break, tab and carriage return escaped.
std::string DesktopStringValue(std::string_view value);

// The program an entry or unit starts for the running `programFile`: the command that an
// install puts on PATH, <prefix>/bin/ruduroz, when the program is the installed one in
// <prefix>/lib/ruduroz/ and that command leads to it; otherwise the program file itself. The
// command outlives updates and the program's own folder; a build folder or a copy has no other
// name that lasts.
std::string LastingProgramPath(std::string_view programFile);

// The entry's whole text for the running `programFile`: Exec and TryExec name its lasting path,
// so that a login after that path went starts nothing; Path is the program's folder. Throws
// Exception when a path cannot be written into a desktop entry (not UTF-8, or other control
// characters).
std::string AutoStartEntryText(std::string_view programFile);
// Whether the entry in `folder` starts what AutoStartEntryText writes for `programFile` (its
// Exec and TryExec); false when it is missing, unreadable or names another program. The user's
// other keys in it do not count.
bool AutoStartEntryIsCurrent(const std::string& folder, std::string_view programFile);

// Writes the entry into `folder` as one atomic replacement, creating the folder chain.
// Throws Exception naming the entry and the reason when it cannot be written.
void CreateAutoStartEntry(const std::string& folder, std::string_view programFile);
// Removes the entry; a missing entry is no failure. Throws Exception naming the entry otherwise.
void DeleteAutoStartEntry(const std::string& folder);

// The daily check: a timer that starts its service every midnight, and at the first moment the
// computer runs again when it slept or was off at midnight; the service runs "/t" with this
// second argument, which makes the check skip a day that was checked already.
inline constexpr const char* DailyCheckServiceName = "ruduroz-check.service";
inline constexpr const char* DailyCheckTimerName = "ruduroz-check.timer";
inline constexpr const char* DailyCheckArgument = "/daily";

// The program of an ExecStart line: in double quotes, so that blanks stay in it, and % written
// %% (systemd takes no $ variables in the program's name).
std::string SystemdExecPath(std::string_view programFile);
// The units' texts for the running `programFile`. The service starts its lasting path, and only
// while that is an executable file. Throws Exception when systemd cannot start the path: not
// UTF-8, or holding control characters, quotes or backslashes, which systemd refuses in a
// program's name.
std::string DailyCheckServiceText(std::string_view programFile);
std::string DailyCheckTimerText();
// Whether both units in `unitFolder` hold exactly what CreateDailyCheck writes for
// `programFile`; true when there is no unit folder to write to.
bool DailyCheckIsCurrent(const std::string& unitFolder, std::string_view programFile);

// Writes both units into `unitFolder` (each an atomic replacement, the folder chain created),
// then has the user's service manager reload them and enable and start the timer. A manager that
// does not answer is no failure: the timer is enabled in the folder and starts with the next
// session. Throws Exception naming the unit when a unit cannot be written.
void CreateDailyCheck(const std::string& unitFolder, std::string_view programFile);
// Stops and disables the timer, removes both units and has the manager forget them; a missing
// unit or a manager that does not answer is no failure. Throws Exception naming a unit that
// cannot be removed.
void DeleteDailyCheck(const std::string& unitFolder);
