#include "TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Windows-1252's bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// C1 controls of the same number, so that every byte survives a round trip.
constexpr std::array<char32_t, 32> HighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return HighControls[byte - 0x80];
    return byte;
}

// -1 when the code point has no Windows-1252 byte.
int ToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at `pos` (overlong forms, surrogates and code
// points above U+10FFFF are not well-formed), or 0; the code point goes to `cp`.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t pos, char32_t& cp) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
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

// Whether the text is well-formed UTF-8 with at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view s) {
    bool multiByte = false;
    for (std::size_t pos = AsciiRun(s, 0); pos < s.size(); pos += AsciiRun(s, pos)) {
        char32_t cp;
        std::size_t length = Utf8SequenceAt(s, pos, cp);
        if (length == 0)
            return false;
        multiByte = multiByte || length > 1;
        pos += length;
    }
    return multiByte;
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
            cp = FromCp1252(static_cast<unsigned char>(s[pos]));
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
            AppendUtf8(out, FromCp1252(static_cast<unsigned char>(bytes[pos++])));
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
} // namespace

std::string DecodeFileText(std::string_view bytes, FileEncoding& encoding) {
    if (bytes.starts_with(Utf8Bom)) {
        encoding = FileEncoding::Utf8WithBom;
        return NormalisedUtf8(bytes.substr(Utf8Bom.size()));
    }
    if (LooksLikeUtf8(bytes)) {
        encoding = FileEncoding::Utf8;
        return std::string(bytes);
    }
    encoding = FileEncoding::Windows1252;
    return Cp1252ToUtf8(bytes);
}

std::string DecodeFileText(std::string_view bytes) {
    FileEncoding ignored;
    return DecodeFileText(bytes, ignored);
}

std::string DecodeFileTextAs(std::string_view bytes, FileEncoding encoding) {
    return encoding == FileEncoding::Windows1252 ? Cp1252ToUtf8(bytes) : NormalisedUtf8(bytes);
}

std::string EncodeFileText(std::string_view text, FileEncoding encoding) {
    if (encoding != FileEncoding::Windows1252) {
        std::string out = NormalisedUtf8(text);
        if (encoding == FileEncoding::Utf8 && !out.starts_with(Utf8Bom))
            return out;
        return std::string(Utf8Bom) + out;
    }
    std::string out;
    out.reserve(text.size());
    bool fits = ForEachCodePoint(
        text,
        [&](std::string_view ascii) {
            out.append(ascii);
            return true;
        },
        [&](char32_t cp) {
            int byte = ToCp1252(cp);
            if (byte < 0)
                return false;
            out += static_cast<char>(byte);
            return true;
        });
    // Windows-1252 bytes that would read as UTF-8 (a leading byte-order mark, or well-formed
    // multi-byte sequences as in "Ã¤") would come back as other text: such text goes out as UTF-8.
    if (fits && !out.starts_with(Utf8Bom) && !LooksLikeUtf8(out))
        return out;
    return std::string(Utf8Bom) + NormalisedUtf8(text);
}
