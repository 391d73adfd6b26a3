// What an import of another program's file gives: rows for the two lists, as the user would have
// typed them, and the entries it could not take, each with its reason for the summary.
#pragma once

#include "core/editor/DateChecking.h"
#include "core/errors/Exceptions.h"

#include <string>
#include <vector>

struct ImportedRow {
    DateList list;
    std::string date; // "dd.mm." or "dd.mm.yyyy"
    std::string text;

    bool operator==(const ImportedRow&) const = default;
};

struct ImportResult {
    std::vector<ImportedRow> rows;
    // One German sentence per entry left out, naming its line where there is one.
    std::vector<std::string> skipped;
};

// A file that could not be read at all: nothing of it is taken. The message is German and names
// the line where that helps.
class EImportError : public Exception {
public:
    using Exception::Exception;
    ~EImportError() override;
};

// A text from another program as one cell of a list: line breaks and other control characters
// become blanks, and the ends are trimmed, so that it cannot break the data file's lines.
std::string AsCellText(std::string_view text);
