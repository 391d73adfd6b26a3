// The data file's text encodings: Windows-1252 as the program has always written, UTF-8 as
// other editors write it, and UTF-16 as Windows editors save "Unicode" text. Texts inside the
// program are UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// How a file was written, so that a rewrite keeps it: the user's text editor must read the
// file as before. UTF-16 always comes with its byte-order mark.
enum class FileEncoding { Windows1252, Utf8, Utf8WithBom, Utf16Le, Utf16Be };

// Bytes that are no text the store can read: UTF-32, UTF-16 without a byte-order mark, and
// UTF-16 that is cut off after an odd byte or holds a surrogate without its partner. what() says which. Such a file
// must never be taken for an empty one, or the next save would write over it.
class UnreadableEncoding : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~UnreadableEncoding() override;
};

// The file's bytes as UTF-8; `encoding` tells which was found. A byte-order mark decides. A
// file without one is UTF-8 when it holds well-formed multi-byte sequences and is UTF-8 but
// for a few stray bytes (ReadsAsUtf8 in the source has the rule); each stray byte then reads
// as the Windows-1252 character it is. Anything else, an ASCII file included, is
// Windows-1252. Every byte of an 8-bit file decodes; none is dropped. Throws
// UnreadableEncoding.
std::string DecodeFileText(std::string_view bytes, FileEncoding& encoding);
std::string DecodeFileText(std::string_view bytes);
// A piece of a file whose encoding is known, decoded as the whole file is; a piece of UTF-16
// text comes without the byte-order mark and must hold whole characters.
std::string DecodeFileTextAs(std::string_view bytes, FileEncoding encoding);

// Whether a file beginning with `head` (its first four bytes, or all of a shorter file) holds
// UTF-16 or UTF-32 text, by its byte-order mark, or UTF-16 without one (ASCII characters each
// beside a NUL byte): readers that look at the raw bytes for ASCII text cannot read it.
bool StartsAsWideText(std::string_view head);

// The bytes to store in `encoding`. Windows-1252 is kept only while every character fits and
// the bytes cannot be mistaken for another encoding; otherwise the text goes out as UTF-8
// after a byte-order mark, so that no character is ever replaced. UTF-8 without a mark gets
// one only where the text itself begins with U+FEFF, which would otherwise be read as the
// mark, or with NUL bytes that would make it read as UTF-16. UTF-16 goes out after its byte-order mark. Bytes of `text`
// that are not UTF-8 count as Windows-1252 characters.
std::string EncodeFileText(std::string_view text, FileEncoding encoding = FileEncoding::Windows1252);
