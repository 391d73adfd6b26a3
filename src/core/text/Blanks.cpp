/*
 * Finds blanks byte by byte, to trim a text's ends or test it for emptiness.
 */
#include "core/text/Blanks.h"

namespace {
bool IsBlankByte(char c) {
    return IsBlankOrControl(static_cast<unsigned char>(c));
}
} // namespace

void TrimControlsAndBlanks(std::string& s) {
    std::size_t begin = 0;
    while (begin < s.size() && IsBlankByte(s[begin]))
        ++begin;
    std::size_t end = s.size();
    // Stopping at `begin` leaves an all-blank text empty instead of running below zero.
    while (end > begin && IsBlankByte(s[end - 1]))
        --end;
    s = s.substr(begin, end - begin);
}

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (!IsBlankByte(c))
            return false;
    return true;
}
