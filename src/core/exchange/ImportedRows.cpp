/*
 * Cleans foreign text byte by byte into one list cell; the loop copies bytes from 128 up
 * unchanged, so multi-byte UTF-8 characters stay whole.
 */
#include "core/exchange/ImportedRows.h"

#include "core/text/Blanks.h"

EImportError::~EImportError() = default;

std::string AsCellText(std::string_view text) {
    std::string cell;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // one line break, one blank
        cell += static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
    }
    TrimControlsAndBlanks(cell);
    return cell;
}
