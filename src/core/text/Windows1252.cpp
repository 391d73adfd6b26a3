/*
 * Maps between bytes and characters with one table for 0x80..0x9F, used by index one way and
 * searched the other way; all other bytes equal their code point.
 */
#include "core/text/Windows1252.h"

#include <array>
#include <cstddef>

namespace {
// The bytes 0x80..0x9F; below and above them the code page is Latin-1.
constexpr std::array<char32_t, 32> HighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char32_t FromWindows1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return HighControls[byte - 0x80];
    return byte;
}

int ToWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // U+20AC is entry 0 and gives 0x80; U+0080 is not in the table and gives -1.
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}
