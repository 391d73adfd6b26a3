// The data file's text encodings: Windows-1252 as the program has always written, and UTF-8
// as other editors write it. Texts inside the program are UTF-8.
#pragma once

#include <string>
#include <string_view>

// The file's bytes as UTF-8. A byte-order mark, or valid UTF-8 holding multi-byte sequences,
// means UTF-8 (bytes that break it read as Windows-1252); anything else is Windows-1252.
// Every byte sequence decodes; none is dropped.
std::string DecodeFileText(std::string_view bytes);

// The bytes to store: Windows-1252 when every character fits, otherwise UTF-8 after a
// byte-order mark, so that no character is ever replaced. Bytes of `text` that are not
// UTF-8 count as Windows-1252 characters.
std::string EncodeFileText(std::string_view text);
