#include "AutoStart.h"

#include "ZavExceptions.h"
#include "uZAVShell.h"
#include "uZavTools.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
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

// The user reads these in the editor: German, whatever the system's language.
std::string reasonText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "Keine Berechtigung";
    case ENOTDIR:
        return "Ist kein Verzeichnis";
    case EISDIR:
        return "Ist ein Verzeichnis";
    case ENOENT:
        return "Datei oder Verzeichnis nicht gefunden";
    case EROFS:
        return "Das Dateisystem ist nur lesbar";
    case ENOSPC:
        return "Auf dem Gerät ist kein Speicherplatz mehr frei";
    case EDQUOT:
        return "Das Speicherkontingent ist erschöpft";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang";
    case ELOOP:
        return "Zu viele Ebenen symbolischer Verknüpfungen";
    case EIO:
        return "Ein- oder Ausgabefehler";
    case ENOTEMPTY:
        return "Das Verzeichnis ist nicht leer";
    default:
        return "Systemfehler " + std::to_string(error);
    }
}

// `what`: the participle of the failed action, "angelegt", "geschrieben" or "gelöscht".
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw Exception("Der Autostart-Eintrag \"" + path + "\" konnte nicht " + what + " werden: " + reasonText(error) +
                    ".");
}

// mkdir -p; an existing folder is fine, a file in the way is an error.
void createFolderChain(const std::string& folder, const std::string& entry) {
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != PathDelim)
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            fail("angelegt", entry, errno);
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        fail("angelegt", entry, errno);
    if (!S_ISDIR(st.st_mode))
        fail("angelegt", entry, ENOTDIR);
}

void writeAll(int fd, std::string_view text, const std::string& entry) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("geschrieben", entry, n < 0 ? errno : ENOSPC);
        text.remove_prefix(std::size_t(n));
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
    if (!isValidUtf8(programFile) || hasUnwritableControl(programFile))
        throw Exception("Der Programmpfad \"" + std::string(programFile) +
                        "\" lässt sich nicht in einen Autostart-Eintrag schreiben.");
    std::string folder = ExtractFilePath(programFile);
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
    const std::string entry = entryPath(folder);
    const std::string text = AutoStartEntryText(programFile);
    createFolderChain(folder, entry);

    std::string temp = MakePath(folder) + ".Ruduroz überprüfen.XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        fail("angelegt", entry, errno);
    try {
        writeAll(fd, text, entry);
        if (fchmod(fd, 0644) != 0 || fsync(fd) != 0)
            fail("geschrieben", entry, errno);
        if (close(fd) != 0) {
            fd = -1;
            fail("geschrieben", entry, errno);
        }
        fd = -1;
        if (rename(temp.c_str(), entry.c_str()) != 0)
            fail("geschrieben", entry, errno);
    } catch (...) {
        if (fd >= 0)
            close(fd);
        unlink(temp.c_str());
        throw;
    }
}

void DeleteAutoStartEntry(const std::string& folder) {
    const std::string entry = entryPath(folder);
    if (unlink(entry.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        fail("gelöscht", entry, errno);
}
