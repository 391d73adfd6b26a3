#include "core/store/TextCodec.h"

#include "core/text/Utf8.h"
#include "core/text/Windows1252.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";
constexpr std::string_view Utf32LeBom("\xFF\xFE\0\0", 4);
constexpr std::string_view Utf32BeBom("\0\0\xFE\xFF", 4);

enum class Mark { None, Utf8, Utf16Le, Utf16Be, Utf32 };

// UTF-32's marks first: the little-endian one begins as UTF-16's does.
Mark ByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(Utf32LeBom) || bytes.starts_with(Utf32BeBom))
        return Mark::Utf32;
    if (bytes.starts_with(Utf8Bom))
        return Mark::Utf8;
    if (bytes.starts_with(Utf16LeBom))
        return Mark::Utf16Le;
    if (bytes.starts_with(Utf16BeBom))
        return Mark::Utf16Be;
    return Mark::None;
}

// UTF-16 without a byte-order mark, as some tools write it: a data file begins with ASCII text
// ("[Regular]"), which UTF-16 stores with a NUL byte beside each character. Read as 8-bit text
// it would hold no section, and a save would break its lines apart.
bool StartsAsUtf16WithoutMark(std::string_view bytes) {
    if (bytes.size() < 4)
        return false;
    auto ascii = [&](std::size_t i) { return bytes[i] > '\0' && static_cast<unsigned char>(bytes[i]) < 0x80; };
    auto nul = [&](std::size_t i) { return bytes[i] == '\0'; };
    return (ascii(0) && nul(1) && ascii(2) && nul(3)) || (nul(0) && ascii(1) && nul(2) && ascii(3));
}

// Eight bytes at a time: data files are ASCII but for a few letters, and every read and save
// goes over the whole file.
std::size_t AsciiRun(std::string_view s, std::size_t pos) {
    constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
    std::size_t end = pos;
    for (std::uint64_t word; end + sizeof word <= s.size(); end += sizeof word) {
        std::memcpy(&word, s.data() + end, sizeof word);
        if (word & HighBits)
            break;
    }
    while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80)
        ++end;
    return end - pos;
}

// What a text without a byte-order mark holds beyond ASCII.
struct Utf8Census {
    std::size_t sequences = 0; // well-formed multi-byte sequences
    std::size_t stray = 0;     // bytes that begin none
    bool unmistakable = false; // a sequence that Windows-1252 text does not form by chance
};

Utf8Census CountUtf8(std::string_view s) {
    Utf8Census census;
    for (std::size_t pos = AsciiRun(s, 0); pos < s.size(); pos += AsciiRun(s, pos)) {
        char32_t cp;
        std::size_t length = Utf8SequenceAt(s, pos, cp);
        if (length == 0) {
            ++census.stray;
            ++pos;
            continue;
        }
        ++census.sequences;
        census.unmistakable = census.unmistakable || length > 2 || cp < 0x100;
        pos += length;
    }
    return census;
}

// Stray bytes in UTF-8 come from another editor that added a line in Windows-1252. A
// well-formed sequence in Windows-1252 text is rare: it takes a capital letter or "ß" directly
// followed by a symbol ("ß“"), which reads as a character of U+0100..U+07FF. Three- and
// four-byte sequences, and those of U+0080..U+00FF ("Ã" or "Â" and a symbol in Windows-1252,
// as only text read in the wrong encoding has it), do not arise so. A text is UTF-8 when it
// has such a sequence, or more sequences than stray bytes.
bool ReadsAsUtf8(const Utf8Census& census) {
    return census.sequences > 0 && (census.stray == 0 || census.unmistakable || census.sequences > census.stray);
}

// Calls `emitAscii` with each run of ASCII characters and `emit` with each other code point;
// a byte that starts no well-formed sequence is read as a Windows-1252 character.
template <typename EmitAscii, typename Emit>
bool ForEachCodePoint(std::string_view s, EmitAscii&& emitAscii, Emit&& emit) {
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t ascii = AsciiRun(s, pos);
        if (ascii > 0) {
            if (!emitAscii(s.substr(pos, ascii)))
                return false;
            pos += ascii;
            continue;
        }
        char32_t cp;
        std::size_t length = Utf8SequenceAt(s, pos, cp);
        if (length == 0) {
            cp = FromWindows1252(static_cast<unsigned char>(s[pos]));
            length = 1;
        }
        if (!emit(cp))
            return false;
        pos += length;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t ascii = AsciiRun(bytes, pos);
        out.append(bytes.substr(pos, ascii));
        pos += ascii;
        if (pos < bytes.size())
            AppendUtf8(out, FromWindows1252(static_cast<unsigned char>(bytes[pos++])));
    }
    return out;
}

std::string NormalisedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    ForEachCodePoint(
        s,
        [&](std::string_view ascii) {
            out.append(ascii);
            return true;
        },
        [&](char32_t cp) {
            AppendUtf8(out, cp);
            return true;
        });
    return out;
}
char32_t Utf16Unit(std::string_view bytes, std::size_t at, bool bigEndian) {
    auto byte = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(bytes[i])); };
    return bigEndian ? byte(at) << 8 | byte(at + 1) : byte(at + 1) << 8 | byte(at);
}

// `offset` is where the bytes begin in the file, for the message.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::size_t offset) {
    if (bytes.size() % 2 != 0)
        throw UnreadableEncoding("UTF-16 text with an odd number of bytes");
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t cp = Utf16Unit(bytes, at, bigEndian);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            char32_t low = at + 2 < bytes.size() ? Utf16Unit(bytes, at + 2, bigEndian) : 0;
            if (cp > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
                throw UnreadableEncoding("UTF-16 text with an unpaired surrogate at byte " +
                                         std::to_string(offset + at));
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16FromText(std::string_view text, bool bigEndian) {
    std::string out(bigEndian ? Utf16BeBom : Utf16LeBom);
    out.reserve(out.size() + 2 * text.size());
    auto unit = [&](char32_t u) {
        char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    ForEachCodePoint(
        text,
        [&](std::string_view ascii) {
            for (char c : ascii)
                unit(static_cast<unsigned char>(c));
            return true;
        },
        [&](char32_t cp) {
            if (cp >= 0x10000) {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                unit(cp);
            }
            return true;
        });
    return out;
}

// The Windows-1252 bytes of the text, or nothing when a character does not fit or the bytes
// would read back as other text (as UTF-8, or after a byte-order mark).
std::optional<std::string> AsWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool fits = ForEachCodePoint(
        text,
        [&](std::string_view ascii) {
            out.append(ascii);
            return true;
        },
        [&](char32_t cp) {
            int byte = ToWindows1252(cp);
            if (byte < 0)
                return false;
            out += static_cast<char>(byte);
            return true;
        });
    if (!fits || ByteOrderMark(out) != Mark::None || StartsAsUtf16WithoutMark(out) || ReadsAsUtf8(CountUtf8(out)))
        return std::nullopt;
    return out;
}
} // namespace

UnreadableEncoding::~UnreadableEncoding() = default;

std::string DecodeFileText(std::string_view bytes, FileEncoding& encoding) {
    switch (ByteOrderMark(bytes)) {
    case Mark::Utf32:
        throw UnreadableEncoding("UTF-32 text is not supported");
    case Mark::Utf8:
        encoding = FileEncoding::Utf8WithBom;
        return NormalisedUtf8(bytes.substr(Utf8Bom.size()));
    case Mark::Utf16Le:
        encoding = FileEncoding::Utf16Le;
        return Utf16ToUtf8(bytes.substr(Utf16LeBom.size()), false, Utf16LeBom.size());
    case Mark::Utf16Be:
        encoding = FileEncoding::Utf16Be;
        return Utf16ToUtf8(bytes.substr(Utf16BeBom.size()), true, Utf16BeBom.size());
    case Mark::None:
        if (StartsAsUtf16WithoutMark(bytes))
            throw UnreadableEncoding("UTF-16 text without a byte-order mark is not supported");
        break;
    }
    Utf8Census census = CountUtf8(bytes);
    if (!ReadsAsUtf8(census)) {
        encoding = FileEncoding::Windows1252;
        return Cp1252ToUtf8(bytes);
    }
    encoding = FileEncoding::Utf8;
    return census.stray == 0 ? std::string(bytes) : NormalisedUtf8(bytes);
}

std::string DecodeFileText(std::string_view bytes) {
    FileEncoding ignored;
    return DecodeFileText(bytes, ignored);
}

std::string DecodeFileTextAs(std::string_view bytes, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Windows1252:
        return Cp1252ToUtf8(bytes);
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
        return Utf16ToUtf8(bytes, encoding == FileEncoding::Utf16Be, 0);
    case FileEncoding::Utf8:
    case FileEncoding::Utf8WithBom:
        break;
    }
    return NormalisedUtf8(bytes);
}

bool StartsAsWideText(std::string_view head) {
    Mark mark = ByteOrderMark(head);
    return mark == Mark::Utf16Le || mark == Mark::Utf16Be || mark == Mark::Utf32 || StartsAsUtf16WithoutMark(head);
}

std::string EncodeFileText(std::string_view text, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Windows1252:
        if (std::optional<std::string> out = AsWindows1252(text))
            return std::move(*out);
        break;
    case FileEncoding::Utf8:
        if (std::string out = NormalisedUtf8(text); !out.starts_with(Utf8Bom) && !StartsAsUtf16WithoutMark(out))
            return out;
        break;
    case FileEncoding::Utf8WithBom:
        break;
    case FileEncoding::Utf16Le:
        if (!text.starts_with('\0')) // its first unit after the mark would make UTF-32's mark
            return Utf16FromText(text, false);
        break;
    case FileEncoding::Utf16Be:
        return Utf16FromText(text, true);
    }
    return std::string(Utf8Bom) + NormalisedUtf8(text);
}
