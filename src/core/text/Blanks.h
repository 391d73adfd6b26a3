// Blanks as the program has always trimmed them from a user's text: every character up to the
// space, so control characters and line breaks too. Plain C++: no Qt here.
#pragma once

#include <string>
#include <string_view>

// Whether a character (a code point, a UTF-16 unit, or a byte taken unsigned) counts as a blank.
constexpr bool IsBlankOrControl(char32_t c) {
    return c <= 32;
}

// Trims blanks and control characters (codes 32 and below) from both ends, in place.
void TrimControlsAndBlanks(std::string& s);

// Whether the text holds nothing but blanks and control characters: nothing once trimmed.
bool IsBlankText(std::string_view text);
