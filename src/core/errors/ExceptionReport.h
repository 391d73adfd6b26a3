// The report of the exception dialog, which the error log receives word for word: the message,
// an empty line, then the details in blocks closed by a line of dashes: class and throw address,
// the throw-site stack, the system, the focused controls. Lines end in CR LF; the last line has
// no break of its own.
#pragma once

#include "core/errors/ExceptionTracking.h"

#include <string>
#include <string_view>
#include <vector>

// A control of the focus chain as the report names it: `ClassName "objectName"`.
struct ReportControl {
    std::string className;
    std::string objectName;
};

class ExceptionReport {
public:
    // The width of the block delimiters, and of the log entry's stamp block.
    static constexpr int Width = 100;

    // The message as the user reads it: a final period added where missing, every line break
    // (CR LF, lone CR, lone LF) as CR LF.
    static std::string ShownMessage(std::string_view message);

    // The head of the report: the message, then the class and throw address block. The address
    // carries the module and offset beside it where a loaded module holds it.
    explicit ExceptionReport(const CaughtException& exception);

    // The throw-site stack, when it was recorded for this exception: its time and one line per
    // frame.
    void AddStack(const ThrowRecord* stack);
    // The program and system lines (SystemLines()).
    void AddSystem(const std::vector<std::string>& systemLines);
    // The focused control first, then each parent; no block where nothing had the focus.
    void AddFocusedControls(const std::vector<ReportControl>& chain);

    const std::string& Message() const { return message_; }
    // The detail lines so far, as the details box shows them.
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Text() const;

private:
    // A line holding breaks of its own becomes as many lines.
    void AddLine(std::string_view line);
    void EndBlock();

    std::string message_;
    std::vector<std::string> lines_;
};
