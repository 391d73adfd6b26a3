// The one rule for well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Whatever reads or checks UTF-8 in the program goes by it. Plain C++: no Qt here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence at `pos` (1 for ASCII), or 0 when none begins
// there; its code point goes to `cp`.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t pos, char32_t& cp);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends the code point as UTF-8; `cp` must be at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp);
