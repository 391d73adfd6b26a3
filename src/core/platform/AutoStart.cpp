/*
 * Builds the texts of the login entry and the daily units, writes them into the folder the caller
 * names, compares them with what is there and removes them. The currency checks use the same text
 * functions as the writers, so what is written and what is expected cannot drift apart. Files are
 * replaced under a folder lock, and failures to write or remove them come back as Exception with a
 * German message. The service manager is only told of changes, and its answer is ignored.
 */
#include "core/platform/AutoStart.h"

#include "core/errors/Exceptions.h"
#include "core/platform/FileSystem.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp, so that systemctl gets the session's variables, which it needs to reach
// the user's manager.
extern char** environ;

namespace {
// Line breaks, tabs and carriage returns have escapes; other control characters cannot stand in an entry.
bool hasUnwritableControl(std::string_view s) {
    // The cast matters where char is signed: the bytes of "ü" would be negative there, count as
    // below 0x20 and have the path refused.
    for (char c : s)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F)
            return true;
    return false;
}

std::string entryPath(const std::string& folder) {
    return MakePath(folder) + AutoStartEntryName;
}

// Where an install puts the program and the command that starts it (cmake/RudurozInstall.cmake),
// below its prefix.
constexpr std::string_view InstalledProgramFolder = "/lib/ruduroz/";
constexpr const char* InstalledCommand = "/bin/ruduroz";

// The whole file; none when it cannot be read. A pipe in its place is not waited for.
std::optional<std::string> readWholeFile(const std::string& path) {
    std::string text;
    // A missing file and an unreadable one both give none, so the callers take either for "not
    // current".
    if (ReadWholeFile(path, text) != FileReadResult::Ok)
        return std::nullopt;
    return text;
}

// The value of `key` in the [Desktop Entry] group of an entry's text, blanks around "="
// ignored; none when the key is absent.
std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key) {
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the test for npos, end + 1 would wrap to 0 on a last line without a line break,
        // and the loop would not end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other header ends the group: an Exec under "[Desktop Action new]" belongs to
            // that action and is passed over.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.starts_with(key))
            continue;
        std::string_view rest = line.substr(key.size());
        // A rest of nothing but blanks gives npos; the bound keeps remove_prefix within the view.
        // A longer key such as "ExecX" passes the prefix test above and drops out here for want of
        // "=".
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (!rest.starts_with('='))
            continue;
        rest.remove_prefix(1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        // The first match wins, and the value keeps its escapes, so compare it only with another
        // value read this way.
        return std::string(rest);
    }
    return std::nullopt;
}

// systemd expands %-specifiers in paths as well as in commands.
std::string systemdSpecifiersEscaped(std::string_view path) {
    std::string escaped;
    for (char c : path) {
        if (c == '%')
            escaped += c;
        escaped += c;
    }
    return escaped;
}

// `label` names the file ("Der Autostart-Eintrag"); `what` is the participle of the failed
// action, "angelegt", "geschrieben" or "gelöscht".
[[noreturn]] void fail(const char* label, const std::string& path, const char* what, int error) {
    throw Exception(std::string(label) + " „" + path + "“ konnte nicht " + what +
                    " werden: " + GermanFileErrorText(error) + ".");
}

// `into`: what the path is to be written into, as in "in einen Autostart-Eintrag".
void checkWritable(std::string_view programFile, const char* into) {
    // Checking the running path is enough for the lasting one too, which is either the same path
    // or its prefix with plain ASCII added.
    if (!IsValidUtf8(programFile) || hasUnwritableControl(programFile))
        throw Exception("Der Programmpfad „" + std::string(programFile) + "“ lässt sich nicht " + into + " schreiben.");
}

// The file `name` in `folder` replaced as a whole through a hidden temporary file beside it, the
// folder chain created first. Each writer holds the folder's lock while its temporary file
// exists, so that those left by a writer that died can be told apart and removed. `label` names
// the file in messages.
void writeFileAtomically(const std::string& folder, const std::string& name, std::string_view text, const char* label) {
    const std::string file = MakePath(folder) + name;
    if (int error = MakeFolderChain(folder, 0755))
        fail(label, file, "angelegt", error);
    // Nothing of the old file is kept, so the mode is 0644 whatever it had before, and a symbolic
    // link under this name is itself replaced, not its target. Without the folder sync, a power
    // cut may bring the old file back.
    ReplaceOptions options;
    options.tempNames = TempFileNames::Hidden;
    options.followLinks = false;
    options.keepOldFile = false;
    options.mode = 0644;
    options.syncFolder = false;
    ReplacementLock lock;
    // Stale files go only under the lock, or another writer's live temporary file could be
    // deleted. Failing to get the lock skips just this cleanup. The lock lasts until the function
    // returns and so covers the replacement below.
    if (lock.AcquireFolder(folder))
        RemoveStaleTempFiles(file, options);
    ReplaceFailure failure;
    if (!ReplaceFileAtomically(file, text, options, &failure))
        fail(label, file, failure.atCreation ? "angelegt" : "geschrieben", failure.error);
}

void removeFile(const std::string& file, const char* label) {
    // ENOTDIR means that a part of the path is no folder, so the file cannot exist either. A link
    // is removed itself, not what it leads to.
    if (unlink(file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        fail(label, file, "gelöscht", errno);
}

const char* const EntryLabel = "Der Autostart-Eintrag";
const char* const UnitLabel = "Die systemd-Unit";

// `systemctl --user` with these arguments, found on PATH, its output dropped; whether it
// succeeded does not matter to any caller, so it is not reported.
void systemctlUser(std::initializer_list<const char*> arguments) {
    // posix_spawnp wants pointers to non-const char but does not change the strings. The list must
    // end with a null pointer.
    std::vector<char*> argv{const_cast<char*>("systemctl"), const_cast<char*>("--user")};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, "systemctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return; // no systemd here
    int status = 0;
    // Waiting leaves no zombie and keeps successive calls in order, so a reload has ended before
    // the next command starts. A signal only repeats the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
} // namespace

std::string GetAutoStartFolder() {
    std::string config = UserConfigFolder();
    // An empty folder stays empty; appending would name "/autostart" at the root.
    return config.empty() ? config : config + "/autostart";
}

std::string DesktopExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

std::string DesktopStringValue(std::string_view value) {
    // One pass over the input, so that the backslashes added here are not escaped again.
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string LastingProgramPath(std::string_view programFile) {
    const std::string folder = ExtractFilePath(programFile);
    // The folder is expected with its trailing slash. "/usr/lib/ruduroz/" leaves the prefix "/usr"
    // and gives "/usr/bin/ruduroz".
    if (!folder.ends_with(InstalledProgramFolder))
        return std::string(programFile);
    const std::string command = folder.substr(0, folder.size() - InstalledProgramFolder.size()) + InstalledCommand;
    std::error_code error;
    // Compares the files behind the links, not the names. A missing command sets the error instead
    // of throwing, and the program's own path is used.
    if (!std::filesystem::equivalent(command, programFile, error) || error)
        return std::string(programFile);
    return command;
}

std::string AutoStartEntryText(std::string_view programFile) {
    checkWritable(programFile, "in einen Autostart-Eintrag");
    const std::string command = LastingProgramPath(programFile);
    std::string folder = ExtractFilePath(programFile);
    // Exec is escaped twice, first as an argument and then as a string: "$" becomes "\$" and then
    // "\\$". TryExec is a plain string without quotes or "%%". The "/t" stands outside the quotes,
    // as an argument of its own.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ruduroz überprüfen\n"
           "Comment=ZAV Ruduroz überprüfen\n"
           "TryExec=" +
           DesktopStringValue(command) +
           "\n"
           "Exec=" +
           DesktopStringValue(DesktopExecArgument(command) + " /t") +
           "\n"
           "Path=" +
           DesktopStringValue(folder) +
           "\n"
           "Icon=ruduroz\n"
           "Terminal=false\n";
}

bool AutoStartEntryIsCurrent(const std::string& folder, std::string_view programFile) {
    const std::optional<std::string> text = readWholeFile(entryPath(folder));
    if (!text)
        return false;
    std::string expected;
    try {
        expected = AutoStartEntryText(programFile);
    } catch (const Exception&) {
        return false;
    }
    // Both texts go through the same reader, so blanks around "=" or CR LF line ends in the stored
    // entry make no difference.
    for (std::string_view key : {"Exec", "TryExec"}) {
        const std::optional<std::string> value = desktopEntryValue(*text, key);
        if (!value || value != desktopEntryValue(expected, key))
            return false;
    }
    return true;
}

void CreateAutoStartEntry(const std::string& folder, std::string_view programFile) {
    // The text is built before the call, so a path that cannot be written throws before any folder
    // is created.
    writeFileAtomically(folder, AutoStartEntryName, AutoStartEntryText(programFile), EntryLabel);
}

void DeleteAutoStartEntry(const std::string& folder) {
    removeFile(entryPath(folder), EntryLabel);
}

std::string SystemdExecPath(std::string_view programFile) {
    // Escapes only "%"; quotes and backslashes must have been refused before, as
    // DailyCheckServiceText does.
    return '"' + systemdSpecifiersEscaped(programFile) + '"';
}

std::string DailyCheckServiceText(std::string_view programFile) {
    checkWritable(programFile, "in eine systemd-Unit");
    if (programFile.find_first_of("'\"\\") != std::string_view::npos)
        throw Exception("systemd kann kein Programm starten, dessen Pfad Anführungszeichen oder Backslashes enthält: " +
                        std::string(programFile));
    const std::string command = LastingProgramPath(programFile);
    // The condition takes the rest of its line as the path, so blanks need no quotes there. When
    // it is not met, systemd skips the start without counting it as a failure.
    return "[Unit]\n"
           "Description=ZAV Ruduroz: tägliche Prüfung der Termine\n"
           "ConditionFileIsExecutable=" +
           systemdSpecifiersEscaped(command) +
           "\n"
           "\n"
           "[Service]\n"
           "Type=exec\n"
           "ExecStart=" +
           SystemdExecPath(command) + " /t " + DailyCheckArgument + "\n";
}

std::string DailyCheckTimerText() {
    // "enable" acts on the [Install] group: without it the timer would not come back with the next
    // session.
    return std::string("[Unit]\n"
                       "Description=ZAV Ruduroz: Termine jeden Tag prüfen\n"
                       "\n"
                       "[Timer]\n"
                       "OnCalendar=*-*-* 00:00:00\n"
                       "Persistent=true\n"
                       "Unit=") +
           DailyCheckServiceName +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

bool DailyCheckIsCurrent(const std::string& unitFolder, std::string_view programFile) {
    if (unitFolder.empty())
        return true;
    try {
        // Compares whole texts, unlike the login entry, so any edit by the user makes a unit
        // outdated. A missing file is none and equals no text.
        return readWholeFile(MakePath(unitFolder) + DailyCheckServiceName) == DailyCheckServiceText(programFile) &&
               readWholeFile(MakePath(unitFolder) + DailyCheckTimerName) == DailyCheckTimerText();
    } catch (const Exception&) {
        return false;
    }
}

void CreateDailyCheck(const std::string& unitFolder, std::string_view programFile) {
    if (unitFolder.empty())
        return;
    // The service comes first, so that a failure here leaves no new timer without its service. The
    // reload must follow both files and precede "enable", so that the manager works with the new
    // texts.
    writeFileAtomically(unitFolder, DailyCheckServiceName, DailyCheckServiceText(programFile), UnitLabel);
    writeFileAtomically(unitFolder, DailyCheckTimerName, DailyCheckTimerText(), UnitLabel);
    systemctlUser({"daemon-reload"});
    systemctlUser({"enable", "--now", DailyCheckTimerName});
}

void DeleteDailyCheck(const std::string& unitFolder) {
    if (unitFolder.empty())
        return;
    // Must run while the timer's file still exists, since systemctl reads there which links to
    // remove. The timer's file then goes before the service it names, and the last reload makes
    // the manager drop both.
    systemctlUser({"disable", "--now", DailyCheckTimerName});
    removeFile(MakePath(unitFolder) + DailyCheckTimerName, UnitLabel);
    removeFile(MakePath(unitFolder) + DailyCheckServiceName, UnitLabel);
    systemctlUser({"daemon-reload"});
}
