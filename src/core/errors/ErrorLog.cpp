/*
 * Appends stamped entries to a text log, holding an exclusive lock from Open() until Close() or
 * the destructor. A log that cannot be opened or locked stays closed, and Write() then does
 * nothing, so callers need not check. WriteStamp() opens the log itself and heads an entry with a
 * bordered date line.
 */
#include "core/errors/ErrorLog.h"

#include "core/platform/FileSystem.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Blanks.h"
#include "core/text/Words.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string ErrorFileName;
bool LoggingOn = false;

// The time is left out when it is exactly midnight: "05.03.2024", but "05.03.2024 14:07:09".
std::string DateTimeText(const LocalDateTime& moment) {
    char text[64];
    int written = std::snprintf(text, sizeof text, "%02u.%02u.%04d", unsigned(moment.date.day()),
                                unsigned(moment.date.month()), int(moment.date.year()));
    const auto& t = moment.time;
    if (t.hours().count() != 0 || t.minutes().count() != 0 || t.seconds().count() != 0)
        std::snprintf(text + written, sizeof text - std::size_t(written), " %02d:%02d:%02d", int(t.hours().count()),
                      int(t.minutes().count()), int(t.seconds().count()));
    return text;
}

ErrorLog::ErrorLog(std::string_view fileName)
    : fileName_(fileName.empty() ? DefaultFileName() : std::string(fileName)) {}

ErrorLog::~ErrorLog() {
    Close();
}

std::string ErrorLog::DefaultFileName() {
    std::string program = GetApplicationFileName();
    return MakePath(ExtractFilePath(program)) + ExtractFileNameWithoutExt(program) + "_Err.log";
}

void ErrorLog::Open() {
    if (IsOpen()) {
        // What follows in a log already open is no longer the start of the file, so the next stamp
        // gets its separating blank line.
        startedEmpty_ = false;
        return;
    }
    // A pipe or device at the log's path must not hang the program that is reporting an error.
    int error = 0;
    int fd = OpenRegularFile(fileName_, O_WRONLY | O_CREAT | O_APPEND, error);
    if (fd < 0)
        return;
    // Another copy of the program writing its entry holds the lock; this entry is dropped
    // rather than interleaved with that one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    // Stored only once the lock is held, so IsOpen() also means that this object may write.
    handle_ = fd;
    off_t end = ::lseek(fd, 0, SEEK_END);
    startedEmpty_ = end == 0;
}

void ErrorLog::Close() {
    if (!IsOpen())
        return;
    ::close(handle_);
    handle_ = InvalidHandle;
    startedEmpty_ = false;
}

// Splits at CR, LF or CRLF and ends each line with CRLF; trailing blanks and control characters
// are dropped. Empty text writes nothing, while "\r\n" writes one blank line.
void ErrorLog::Write(std::string_view text, int indent) {
    if (!IsOpen())
        return;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos)
            pos = text.size();
        else
            pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        while (!line.empty() && IsBlankOrControl(static_cast<unsigned char>(line.back())))
            line.remove_suffix(1);
        std::string bytes(std::size_t(std::max(indent, 0)), ' ');
        bytes.append(line);
        bytes += "\r\n";
        // One write per line on a descriptor opened with O_APPEND; a failed write is ignored, so
        // logging raises no error of its own.
        [[maybe_unused]] ssize_t ignored = ::write(handle_, bytes.data(), bytes.size());
    }
}

void ErrorLog::WriteStamp(int width) {
    int w = width == 0 ? 100 : width;
    if (w < 20)
        w = 20;
    Open();
    if (!startedEmpty_)
        Write("\r\n");
    std::string border(std::size_t(w), '=');
    Write(border);
    std::string stamp = DateTimeText(LocalNow());
    // Two characters at each side complete the border's width: at 100 the stamp is padded to 96. A
    // longer stamp is kept whole.
    if (stamp.size() < std::size_t(w - 4))
        stamp.resize(std::size_t(w - 4), ' ');
    Write("= " + stamp + " =");
    Write(border);
}
