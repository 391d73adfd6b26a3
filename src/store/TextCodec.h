// The data file's text encodings: Windows-1252 as the program has always written, and UTF-8
// as other editors write it. Texts inside the program are UTF-8.
#pragma once

#include <string>
#include <string_view>

// How a file was written, so that a rewrite keeps it: the user's text editor must read the
// file as before.
enum class FileEncoding { Windows1252, Utf8, Utf8WithBom };

// The file's bytes as UTF-8. A byte-order mark, or valid UTF-8 holding multi-byte sequences,
// means UTF-8 (bytes that break it read as Windows-1252); anything else is Windows-1252.
// Every byte sequence decodes; none is dropped. `encoding` tells which was found.
std::string DecodeFileText(std::string_view bytes, FileEncoding& encoding);
std::string DecodeFileText(std::string_view bytes);
// A piece of a file whose encoding is known, decoded as the whole file is.
std::string DecodeFileTextAs(std::string_view bytes, FileEncoding encoding);

// The bytes to store in `encoding`. Windows-1252 is kept only while every character fits and
// the bytes cannot be mistaken for UTF-8; otherwise the text goes out as UTF-8 after a
// byte-order mark, so that no character is ever replaced. UTF-8 without a mark gets one only
// where the text itself begins with U+FEFF, which would otherwise be read as the mark. Bytes
// of `text` that are not UTF-8 count as Windows-1252 characters.
std::string EncodeFileText(std::string_view text, FileEncoding encoding = FileEncoding::Windows1252);
