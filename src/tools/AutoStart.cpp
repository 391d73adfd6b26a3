/*
 * Makes the program start with "/t" on its own, through a desktop entry in an autostart folder and
 * through a systemd user timer with its service. The text builders check and quote the program
 * path before a file is touched, and one writer replaces each file as a whole. Problems with paths
 * or files are thrown as Exception, while the outcome of systemctl is dropped. An empty unit
 * folder turns both daily check functions into no-ops.
 */
#include "AutoStart.h"

#include "ZavExceptions.h"
#include "uZAVShell.h"
#include "uZavTools.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// The lead byte gives the length and each byte after it must start with the bits 10. For "ü", C3
// >> 5 is 6, so two bytes, and BC >> 6 is 2, so it passes.
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Length 0 means a byte that cannot start a character. The second test catches a sequence
        // cut off at the end, so the inner loop stays within the view.
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += len;
    }
    return true;
}

// Line breaks, tabs and carriage returns have escapes; other control characters cannot stand in an entry.
bool hasUnwritableControl(std::string_view s) {
    for (char c : s)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F)
            return true;
    return false;
}

std::string entryPath(const std::string& folder) {
    return MakePath(folder) + AutoStartEntryName;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw Exception(what + " \"" + path + "\": " + std::strerror(error));
}

// mkdir -p; an existing folder is fine, a file in the way is an error.
void createFolderChain(const std::string& folder, const std::string& entry) {
    // Starting at 1 skips the root slash. "/a/b" creates "/a" at position 2 and "/a/b" at position
    // 4, where the end of the string stands in for a delimiter.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != PathDelim)
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            fail("Cannot create", entry, errno);
    }
    // EEXIST also comes back for a plain file, so only this stat tells whether the path ended up
    // as a folder. It follows links, so a link to a folder passes.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        fail("Cannot create", entry, errno);
    if (!S_ISDIR(st.st_mode))
        fail("Cannot create", entry, ENOTDIR);
}

void checkWritable(std::string_view programFile, const char* what) {
    if (!isValidUtf8(programFile) || hasUnwritableControl(programFile))
        throw Exception(std::string("The program path cannot be written into ") + what + ": " +
                        std::string(programFile));
}

void writeAll(int fd, std::string_view text, const std::string& entry) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so it is reported as a full disk instead of being
        // retried forever.
        if (n <= 0)
            fail("Cannot write", entry, n < 0 ? errno : ENOSPC);
        text.remove_prefix(std::size_t(n));
    }
}

// The file `name` in `folder` replaced as a whole through a temporary file beside it, the folder
// chain created first.
void writeFileAtomically(const std::string& folder, const std::string& name, std::string_view text) {
    const std::string file = MakePath(folder) + name;
    createFolderChain(folder, file);
    // Being in the same folder keeps the later rename within one file system, which its atomicity
    // needs. mkstemp fills in the X's in place, so temp then holds the real name.
    std::string temp = MakePath(folder) + "." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        fail("Cannot create", file, errno);
    try {
        writeAll(fd, text, file);
        // mkstemp creates the file with mode 0600, hence the fchmod. The fsync comes before the
        // rename so that the final name does not get ahead of the contents on disk.
        if (fchmod(fd, 0644) != 0 || fsync(fd) != 0)
            fail("Cannot write", file, errno);
        // The descriptor counts as gone even when close fails. Setting fd to -1 keeps the handler
        // below from closing it a second time.
        if (close(fd) != 0) {
            fd = -1;
            fail("Cannot write", file, errno);
        }
        fd = -1;
        if (rename(temp.c_str(), file.c_str()) != 0)
            fail("Cannot write", file, errno);
    } catch (...) {
        if (fd >= 0)
            close(fd);
        // Up to the rename only the temporary file has changed, so removing it leaves an earlier
        // entry as it was.
        unlink(temp.c_str());
        throw;
    }
}

void removeFile(const std::string& file) {
    // ENOTDIR means a plain file sits where a folder should be, so the entry cannot exist and
    // counts as already removed.
    if (unlink(file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        fail("Cannot delete", file, errno);
}

// `systemctl --user` with these arguments, found on PATH, its output dropped; whether it
// succeeded does not matter to any caller, so it is not reported.
void systemctlUser(std::initializer_list<const char*> arguments) {
    std::vector<char*> argv{const_cast<char*>("systemctl"), const_cast<char*>("--user")};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself and does not report through errno.
    int error = posix_spawnp(&pid, "systemctl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return; // no systemd here
    int status = 0;
    // Waiting reaps the child and makes consecutive calls run in order, so a reload has ended
    // before the next command starts.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
} // namespace

std::string GetAutoStartFolder() {
    return GetSpecialFolder(CSIDL_STARTUP);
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

std::string AutoStartEntryText(std::string_view programFile) {
    checkWritable(programFile, "a desktop entry");
    std::string folder = ExtractFilePath(programFile);
    // Two layers of escaping apply, the argument's quoting first and the string value's second. A
    // path /a$b becomes "/a\$b" and is written as "/a\\$b". The " /t" stays outside the quotes to
    // remain an argument of its own.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ruduroz überprüfen\n"
           "Comment=ZAV Ruduroz überprüfen\n"
           "Exec=" +
           DesktopStringValue(DesktopExecArgument(programFile) + " /t") +
           "\n"
           "Path=" +
           DesktopStringValue(folder) +
           "\n"
           "Icon=ruduroz\n"
           "Terminal=false\n";
}

void CreateAutoStartEntry(const std::string& folder, std::string_view programFile) {
    writeFileAtomically(folder, AutoStartEntryName, AutoStartEntryText(programFile));
}

void DeleteAutoStartEntry(const std::string& folder) {
    removeFile(entryPath(folder));
}

// systemd expands % specifiers in unit files, so a literal one is doubled: /a%b becomes "/a%%b".
std::string SystemdExecPath(std::string_view programFile) {
    std::string quoted = "\"";
    for (char c : programFile) {
        if (c == '%')
            quoted += c;
        quoted += c;
    }
    return quoted + '"';
}

std::string DailyCheckServiceText(std::string_view programFile) {
    checkWritable(programFile, "a systemd unit");
    // SystemdExecPath escapes nothing but %, so it relies on these characters having been refused
    // here.
    if (programFile.find_first_of("'\"\\") != std::string_view::npos)
        throw Exception("systemd cannot start a program whose path holds quotes or backslashes: " +
                        std::string(programFile));
    return "[Unit]\n"
           "Description=ZAV Ruduroz: tägliche Prüfung der Termine\n"
           "\n"
           "[Service]\n"
           "Type=exec\n"
           "ExecStart=" +
           SystemdExecPath(programFile) + " /t " + DailyCheckArgument + "\n";
}

// Persistent=true makes systemd catch up on a midnight run missed while the machine was off.
std::string DailyCheckTimerText() {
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

void CreateDailyCheck(const std::string& unitFolder, std::string_view programFile) {
    if (unitFolder.empty())
        return;
    // Both unit files must be in place before the reload, and the reload must precede enabling, or
    // systemd would not know the new timer yet.
    writeFileAtomically(unitFolder, DailyCheckServiceName, DailyCheckServiceText(programFile));
    writeFileAtomically(unitFolder, DailyCheckTimerName, DailyCheckTimerText());
    systemctlUser({"daemon-reload"});
    systemctlUser({"enable", "--now", DailyCheckTimerName});
}

void DeleteDailyCheck(const std::string& unitFolder) {
    if (unitFolder.empty())
        return;
    // The timer is disabled while its unit file still exists. The reload comes last so that
    // systemd forgets both deleted units.
    systemctlUser({"disable", "--now", DailyCheckTimerName});
    removeFile(MakePath(unitFolder) + DailyCheckTimerName);
    removeFile(MakePath(unitFolder) + DailyCheckServiceName);
    systemctlUser({"daemon-reload"});
}
