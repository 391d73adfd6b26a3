// The error log: a text file to which every shown exception report is appended, each entry
// framed by a block of "=" lines holding the date and time. Nothing reads it back.
#pragma once

#include "core/platform/Clock.h"

#include <string>
#include <string_view>

// Log path handed to every new log object; empty selects the default name beside the program.
extern std::string ErrorFileName;
// Reports go to the log; switched on with the handlers.
extern bool LoggingOn;

// "14.03.2005 09:41:07"; the time is left out when it is exactly midnight.
std::string DateTimeText(const LocalDateTime& moment);

class ErrorLog {
public:
    // An empty name selects DefaultFileName(). Nothing on disk is touched yet.
    explicit ErrorLog(std::string_view fileName);
    ~ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Opens the file for appending, creating it but never its folder. While open, no other
    // copy of the program can open it; a log that cannot be opened (or is held by another
    // copy) stays closed and every Write is skipped, without any report.
    void Open();
    void Close();
    bool IsOpen() const { return handle_ != InvalidHandle; }

    // Appends the text line by line (CR LF, lone CR and lone LF end a line), each line without
    // trailing characters up to code 32, ended by CR LF and indented by `indent` blanks.
    // Failed or short writes are ignored.
    void Write(std::string_view text, int indent = 0);
    // Opens the log and writes an entry's head: an empty line unless the file was empty, a
    // border of `width` "=" (100 for 0, at least 20), the stamp line and another border.
    void WriteStamp(int width = 0);

    const std::string& FileName() const { return fileName_; }
    bool IsStartedEmpty() const { return startedEmpty_; }

private:
    // Beside the program: its name without extension and "_Err.log".
    static std::string DefaultFileName();

    static constexpr int InvalidHandle = -1;

    int handle_ = InvalidHandle;
    std::string fileName_;
    bool startedEmpty_ = false;
};
