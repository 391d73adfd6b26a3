/*
 * Compares texts through FoldedAscii; sizes go first, because std::equal reads `b` to `a`'s
 * length.
 */
#include "core/text/AsciiCase.h"

#include <algorithm>

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldedAscii(x) == FoldedAscii(y); });
}
