/*
 * Builds an exception report as a message plus a growing list of detail lines. The constructor
 * fills in the message and the first block, the Add methods append further blocks, and Text joins
 * everything. Blocks appear in the order of the calls, so the caller decides the layout. Detail
 * text passes through AddLine, which keeps each entry of lines_ free of breaks.
 */
#include "core/errors/ExceptionReport.h"

#include "core/errors/ErrorLog.h"

namespace {
const std::string_view CrLf = "\r\n";

// Where a line of the details breaks: CR LF, lone CR and LF, and the Unicode paragraph
// separator and the two frame marks (U+2029, U+FDD0, U+FDD1), which a text box takes as breaks.
std::size_t BreakLength(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(CrLf))
        return 2;
    // Reads a character without a check, so `at` must lie inside the text; AddLine's loop
    // condition ensures that.
    if (rest[0] == '\r' || rest[0] == '\n')
        return 1;
    for (std::string_view mark : {"\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
        if (rest.starts_with(mark))
            return mark.size();
    return 0;
}
} // namespace

std::string ExceptionReport::ShownMessage(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 2);
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        text += CrLf;
        // Skips the LF of a CR LF pair, so that "a\r\nb" gets one break and not two.
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n')
            ++i;
    }
    // An empty message becomes a single period, so the report never starts with nothing.
    if (message.empty() || message.back() != '.')
        text += '.';
    return text;
}

ExceptionReport::ExceptionReport(const CaughtException& exception)
    : message_(ShownMessage(exception.message)) {
    AddLine("Exception class: " + exception.className);
    // The module and offset beside the address: they stay the same from run to run, and
    // addr2line resolves them.
    std::string address = FormatCodeAddress(exception.address);
    // An address of 0, meaning an unrecorded throw, has no location and stays a bare "00000000".
    if (const std::string location = FormatCodeLocation(exception.address); !location.empty())
        address += " (" + location + ")";
    AddLine("Exception address: " + address);
    EndBlock();
}

void ExceptionReport::AddStack(const ThrowRecord* stack) {
    if (!stack)
        return;
    AddLine("Stack list, generated " + DateTimeText(stack->stamp));
    for (const std::string& line : stack->FrameLines())
        AddLine(line);
    EndBlock();
}

void ExceptionReport::AddSystem(const std::vector<std::string>& systemLines) {
    for (const std::string& line : systemLines)
        AddLine(line);
    EndBlock();
}

void ExceptionReport::AddFocusedControls(const std::vector<ReportControl>& chain) {
    if (chain.empty())
        return;
    AddLine("Active Controls hiearchy:");
    for (const ReportControl& control : chain)
        AddLine(control.className + " \"" + control.objectName + "\"");
    EndBlock();
}

std::string ExceptionReport::Text() const {
    std::string text = message_;
    if (!text.ends_with(CrLf))
        text += CrLf;
    text += CrLf;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += CrLf;
        text += lines_[i];
    }
    return text;
}

void ExceptionReport::AddLine(std::string_view line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (const std::size_t length = BreakLength(line, i); length > 0) {
            lines_.emplace_back(line.substr(start, i - start));
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    // The rest after the last break is added even when empty: "a\r\nb" gives "a" and "b", "a\n"
    // gives "a" and an empty line, and an empty text gives one empty line.
    lines_.emplace_back(line.substr(start));
}

void ExceptionReport::EndBlock() {
    lines_.emplace_back(std::size_t(Width), '-');
}
