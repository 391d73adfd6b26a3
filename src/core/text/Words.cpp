/*
 * Walks a text by skipping delimiters, then a word, and so finds, extracts and counts words; also
 * shortens texts for messages. Position 0 means that there is no such word.
 */
#include "Words.h"

namespace {
bool isDelim(char c, std::string_view delims) {
    return delims.find(c) != std::string_view::npos;
}
} // namespace

std::size_t WordPosition(std::size_t n, std::string_view text, std::string_view delims) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count != n) {
        while (i < text.size() && isDelim(text[i], delims))
            ++i;
        if (i < text.size()) {
            // For "a,,b" and n = 2 this returns 4. With n = 0 the loop does not run, and the
            // result is 0.
            if (++count == n)
                return i + 1;
            while (i < text.size() && !isDelim(text[i], delims))
                ++i;
        }
    }
    return 0;
}

std::string ExtractWord(std::size_t n, std::string_view text, std::string_view delims) {
    std::size_t pos = WordPosition(n, text, delims);
    if (pos == 0)
        return {};
    std::size_t start = pos - 1;
    std::size_t end = start;
    while (end < text.size() && !isDelim(text[end], delims))
        ++end;
    return std::string(text.substr(start, end - start));
}

std::size_t WordCount(std::string_view text, std::string_view delims) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelim(text[i], delims))
            ++i;
        if (i < text.size()) {
            ++count;
            while (i < text.size() && !isDelim(text[i], delims))
                ++i;
        }
    }
    return count;
}

std::string ExcerptForMessage(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) do not count. The cut comes where character `maxChars` + 1
        // would start, so a text of exactly `maxChars` characters stays whole.
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && chars++ == maxChars)
            return std::string(text.substr(0, i)) + "…";
    }
    return std::string(text);
}
