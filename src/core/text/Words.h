// Words of a text and excerpts of it for messages. Plain C++: no Qt here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Words are maximal runs of characters outside `delims`; delimiters never make empty words.
// Positions are 1-based and count in full width (size_t), so long texts are safe.
std::size_t WordPosition(std::size_t n, std::string_view text, std::string_view delims);
std::string ExtractWord(std::size_t n, std::string_view text, std::string_view delims);
std::size_t WordCount(std::string_view text, std::string_view delims);

// A user's text to quote in a message: whole up to `maxChars` characters, otherwise its first
// `maxChars` followed by "…". A message box with a megabyte of text takes seconds to appear.
// Counts and cuts UTF-8 characters, never inside one.
std::string ExcerptForMessage(std::string_view text, std::size_t maxChars = 200);
