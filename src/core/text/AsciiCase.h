// Case without regard to the language: ASCII letters only. The names the data file's sections
// and keys are looked up by fold this way (and, beyond it, only the Latin-1 capitals the store
// folds itself). Plain C++: no Qt here.
#pragma once

#include <string_view>

// The lower-case letter of an ASCII capital; any other byte as it is.
constexpr char FoldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether two texts are equal but for the case of ASCII letters. For names of which one is
// ASCII this is the store's own comparison: a byte of a letter outside ASCII never equals an
// ASCII byte.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
