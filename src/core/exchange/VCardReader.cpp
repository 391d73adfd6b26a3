/*
 * Turns the bytes of a vCard file into recurring rows in stages: FileText settles a byte-order
 * mark, ReadProperties joins lines into properties, ReadVCards groups these into cards between
 * BEGIN and END, and ReadCard makes rows of a card's dates. Values stay raw until ReadCard and its
 * helpers decode them, because the decoding depends on the property's parameters and the card's
 * version. A fault in the structure ends the import with EImportError, while a date or name that
 * cannot be used adds a sentence to `skipped`.
 */
#include "core/exchange/VCardReader.h"

#include "core/store/DateText.h"
#include "core/store/TextCodec.h"
#include "core/text/AsciiCase.h"
#include "core/text/Utf8.h"
#include "core/text/Windows1252.h"
#include "core/text/Words.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace std::chrono;

namespace {
// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters stay as they
// are.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return out;
}

std::string LineText(std::size_t line) {
    return "Zeile " + std::to_string(line);
}

[[noreturn]] void Fail(std::size_t line, const std::string& text) {
    throw EImportError(LineText(line) + ": " + text);
}

std::string FromWindows1252Text(std::string_view bytes) {
    std::string out;
    for (char c : bytes)
        AppendUtf8(out, FromWindows1252(static_cast<unsigned char>(c)));
    return out;
}

// A line quoted in a message, readable whatever its bytes.
std::string Quoted(std::string_view text) {
    const std::string readable = IsValidUtf8(text) ? std::string(text) : FromWindows1252Text(text);
    return "\xE2\x80\x9E" + ExcerptForMessage(AsCellText(readable), 60) + "\xE2\x80\x9C";
}

// `text` is a view into the string given to SplitLines, which must outlive it; `number` counts
// from 1 for the messages.
struct PhysicalLine {
    std::string_view text;
    std::size_t number;
};

// Lines end in CR LF, LF or a lone CR.
std::vector<PhysicalLine> SplitLines(std::string_view text) {
    std::vector<PhysicalLine> lines;
    std::size_t begin = 0, number = 1;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos)
            end = text.size();
        // Empty lines are recorded too: they keep the numbering true to the file and mark the end
        // of base64 data for ReadProperties.
        lines.push_back({text.substr(begin, end - begin), number++});
        begin = end + 1;
        // CR LF is one line end; without this step each such pair would add an empty line and
        // shift the numbers.
        if (end < text.size() && text[end] == '\r' && begin < text.size() && text[begin] == '\n')
            ++begin;
    }
    return lines;
}

struct Param {
    std::string name; // upper case; "" for a bare 2.1 value such as QUOTED-PRINTABLE
    std::string value;
};

// One logical line taken apart. `line` is the number of its first physical line, even when folded
// lines were joined to it.
struct Property {
    std::size_t line;
    std::string group; // upper case
    std::string name;  // upper case
    std::vector<Param> params;
    std::string value;  // raw: escapes and encodings still in
    std::string broken; // why the line is no property; the file fails if it stands in a card
};

// Searches the unparsed head, since soft breaks must be joined before ParseProperty runs. It
// matches both "ENCODING=QUOTED-PRINTABLE" and the bare 2.1 form.
bool IsQuotedPrintableHead(std::string_view head) {
    std::string upper = Upper(head);
    return upper.find("QUOTED-PRINTABLE") != std::string::npos;
}

// Where the value begins: after the first colon outside double quotes.
std::size_t ValueColon(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // In `X;P="a:b":c` the colon inside the quotes is passed over and the value is "c".
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

// Takes what follows the head's first semicolon. `TYPE="a;b";BASE64` gives TYPE with the value
// "a;b" and a bare BASE64, because a semicolon inside quotes does not split.
std::vector<Param> ParseParams(std::string_view text) {
    std::vector<Param> params;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        bool quoted = false;
        while (end < text.size() && (quoted || text[end] != ';')) {
            if (text[end] == '"')
                quoted = !quoted;
            ++end;
        }
        std::string_view piece = text.substr(i, end - i);
        std::size_t eq = piece.find('=');
        Param param;
        if (eq == std::string_view::npos) {
            // Bare values are stored in upper case so that HasBareParam can compare them exactly;
            // a named value keeps its case, and its users call Upper where case must not matter.
            param.value = Upper(piece);
        } else {
            param.name = Upper(piece.substr(0, eq));
            std::string_view value = piece.substr(eq + 1);
            // The size test keeps a single quote character from counting as both the opening and
            // the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            param.value = std::string(value);
        }
        params.push_back(std::move(param));
        i = end + 1;
    }
    return params;
}

Property ParseProperty(std::string_view line, std::size_t number) {
    std::size_t colon = ValueColon(line);
    if (colon == std::string_view::npos)
        return {number, {}, {},
                {},     {}, "Diese Zeile hat keinen Doppelpunkt zwischen Name und Wert: " + Quoted(line) + "."};
    std::string_view head = line.substr(0, colon);
    // Without a semicolon find gives npos; the minimum turns that into the head's length, so the
    // whole head is the name.
    std::size_t semicolon = std::min(head.find(';'), head.size());
    std::string_view name = head.substr(0, semicolon);
    Property property{number, {}, {}, {}, std::string(line.substr(colon + 1)), {}};
    // "item1.X-ABDATE" becomes group ITEM1 and name X-ABDATE; the group is what ties a date to its
    // label in HasAnniversaryLabel.
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        property.group = Upper(name.substr(0, dot));
        name = name.substr(dot + 1);
    }
    property.name = Upper(name);
    if (property.name.empty())
        property.broken = "Dieser Zeile fehlt der Name vor dem Doppelpunkt: " + Quoted(line) + ".";
    if (semicolon < head.size())
        property.params = ParseParams(head.substr(semicolon + 1));
    return property;
}

// Joins folded lines (a line that begins with a blank or a tab continues the one before) and the
// soft line breaks of QUOTED-PRINTABLE values (a line that ends with "="). vCard 2.1 also lets
// base64 data run on over lines without a colon, up to a blank line.
std::vector<Property> ReadProperties(std::string_view text) {
    std::vector<PhysicalLine> lines = SplitLines(text);
    std::vector<Property> properties;
    // True while the last property read holds base64 data, which may run on over the next lines.
    bool base64 = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string logical(lines[i].text);
        const std::size_t number = lines[i].number;
        if (logical.empty() || logical.find_first_not_of(" \t") == std::string::npos) {
            base64 = false;
            continue;
        }
        if (logical.front() == ' ' || logical.front() == '\t') {
            // A continuation with nothing to continue, or base64 data set off by blanks.
            if (!properties.empty() && !base64) {
                // Direct continuations are taken by the loop further down; this one follows a
                // skipped blank line or lines joined at soft breaks, so it goes to the property
                // already stored.
                properties.back().value += logical.substr(1);
                continue;
            }
            if (base64)
                continue;
        }
        auto continues = [&](std::size_t next) {
            return next < lines.size() && !lines[next].text.empty() &&
                   (lines[next].text.front() == ' ' || lines[next].text.front() == '\t');
        };
        // Just the one folding character is dropped, so "ab" and " cd" give "abcd" and further
        // blanks stay. This comes before the search for the colon because a fold may fall inside
        // the name or the parameters.
        while (continues(i + 1))
            logical += lines[++i].text.substr(1);
        std::size_t colon = ValueColon(logical);
        // The base64 alphabet has no colon, so a line without one is more data and is dropped,
        // while a line with one starts the next property.
        if (colon == std::string::npos && base64)
            continue;
        if (colon != std::string::npos && IsQuotedPrintableHead(std::string_view(logical).substr(0, colon)))
            while (logical.back() == '=' && i + 1 < lines.size()) {
                // Here the next line is added whole, leading blanks included: "M=C3=" and "=BC"
                // give "M=C3=BC", later decoded to "Mü". `logical` cannot become empty, as it
                // holds at least the colon.
                logical.pop_back();
                logical += lines[++i].text;
            }
        Property property = ParseProperty(logical, number);
        base64 = std::any_of(property.params.begin(), property.params.end(), [](const Param& p) {
            return (p.name == "ENCODING" && (Upper(p.value) == "BASE64" || Upper(p.value) == "B")) ||
                   (p.name.empty() && p.value == "BASE64");
        });
        properties.push_back(std::move(property));
    }
    return properties;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "=XX" is a byte; "=" at a line's end a soft break; anything else stays as written.
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // For "=C3" the digits are 12 and 3, so the byte is 12 * 16 + 3 = 195. A missing or wrong
        // digit gives -1 and the "=" is kept as text.
        int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
            continue;
        }
        if (i + 1 == text.size())
            break; // the soft break that ended the value
        out += '=';
    }
    return out;
}

const Param* FindParam(const Property& property, std::string_view name) {
    // The first parameter of that name wins. The pointer leads into `property.params` and holds as
    // long as that vector is unchanged.
    for (const Param& p : property.params)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool HasBareParam(const Property& property, std::string_view value) {
    return std::any_of(property.params.begin(), property.params.end(),
                       [&](const Param& p) { return p.name.empty() && p.value == value; });
}

// The value's bytes as UTF-8 text, escapes still in. Text that is not UTF-8 is taken as
// Windows-1252, which holds ISO-8859-1: what 2.1 cards from older phones and Outlook carry.
std::string DecodedValue(const Property& property) {
    const Param* encoding = FindParam(property, "ENCODING");
    bool qp = (encoding && Upper(encoding->value) == "QUOTED-PRINTABLE") || HasBareParam(property, "QUOTED-PRINTABLE");
    std::string bytes = qp ? DecodeQuotedPrintable(property.value) : property.value;
    const Param* charset = FindParam(property, "CHARSET");
    bool utf8 = !charset || Upper(charset->value) == "UTF-8";
    // Without a CHARSET the validity check decides; a declared character set other than UTF-8
    // leads to the Windows-1252 conversion even if the bytes would pass as UTF-8.
    if (utf8 && IsValidUtf8(bytes))
        return bytes;
    return FromWindows1252Text(bytes);
}

// Splits at unescaped ";" and resolves the escapes. vCard 2.1 knows only "\;"; 3.0 and 4.0 also
// "\,", "\\" and "\n".
std::vector<std::string> Unescape(std::string_view text, bool version21) {
    // Starts with one empty part, so the result is never empty and UnescapeText may call front().
    // "a;b\;c" gives "a" and "b;c".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ';') {
            parts.emplace_back();
        } else if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == ';' || (!version21 && (next == ',' || next == '\\'))) {
                parts.back() += next;
                ++i;
            } else if (!version21 && (next == 'n' || next == 'N')) {
                // An escaped line break becomes a blank, since the text ends up in a single list
                // cell.
                parts.back() += ' ';
                ++i;
            } else {
                // An unknown escape keeps its backslash and the next round handles the character
                // after it: under 2.1, "\," stays "\,".
                parts.back() += c;
            }
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// A value that is one text: its semicolons are part of it.
std::string UnescapeText(std::string_view text, bool version21) {
    std::vector<std::string> parts = Unescape(text, version21);
    std::string whole = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        whole += ";" + parts[i];
    return whole;
}

std::string JoinNonEmpty(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        std::string cell = AsCellText(part);
        if (cell.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += cell;
    }
    return out;
}

// N is family;given;additional;prefixes;suffixes: the name as it is spoken.
std::string NameFromN(const std::vector<std::string>& n) {
    auto at = [&](std::size_t i) { return i < n.size() ? n[i] : std::string(); };
    // "Family;Given;;Dr.;" becomes "Dr. Given Family"; components left empty or not given add no
    // blank.
    return JoinNonEmpty({at(3), at(1), at(2), at(0), at(4)});
}

bool IsAnniversaryName(std::string_view name) {
    return name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "X-EVOLUTION-ANNIVERSARY" ||
           name == "X-MS-ANNIVERSARY" || name == "X-KADDRESSBOOK-X-ANNIVERSARY";
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits already checked by IsDigits. VCardDateText passes four at most, so the int cannot
// overflow.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::string TwoDigits(unsigned n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", n % 100);
    return buffer;
}

struct Card {
    std::size_t beginLine;
    std::vector<Property> properties;
};

struct DatedProperty {
    const Property* property;
    bool anniversary;
};

// Apple's address book marks an anniversary by a label in the same group as its X-ABDATE.
bool HasAnniversaryLabel(const Card& card, const std::string& group) {
    // Properties without a group are ruled out first; otherwise any ungrouped label would match
    // any ungrouped X-ABDATE. The search inside the value allows for other characters around the
    // word.
    return !group.empty() && std::any_of(card.properties.begin(), card.properties.end(), [&](const Property& p) {
        return p.group == group && p.name == "X-ABLABEL" && Upper(p.value).find("ANNIVERSARY") != std::string::npos;
    });
}

std::vector<DatedProperty> DatedProperties(const Card& card) {
    // The entries point into `card.properties`, so the card must outlive them and keep its
    // properties unchanged.
    std::vector<DatedProperty> dated;
    for (const Property& p : card.properties) {
        if (p.name == "BDAY")
            dated.push_back({&p, false});
        else if (IsAnniversaryName(p.name) || (p.name == "X-ABDATE" && HasAnniversaryLabel(card, p.group)))
            dated.push_back({&p, true});
    }
    return dated;
}

// The first FN that is not blank wins, even after an N; the first N serves only when no such FN
// exists. An empty result means a card without a name, which ReadCard reports for each readable
// date.
std::string CardName(const Card& card, bool version21) {
    const Property* n = nullptr;
    for (const Property& p : card.properties) {
        if (p.name == "FN") {
            std::string name = AsCellText(UnescapeText(DecodedValue(p), version21));
            if (!name.empty())
                return name;
        } else if (p.name == "N" && !n) {
            n = &p;
        }
    }
    return n ? NameFromN(Unescape(DecodedValue(*n), version21)) : std::string();
}

// Apple writes a date whose year is unknown with the year given in X-APPLE-OMIT-YEAR.
bool YearOmitted(const Property& property, std::string_view value) {
    const Param* omit = FindParam(property, "X-APPLE-OMIT-YEAR");
    // With X-APPLE-OMIT-YEAR=1604, "1604-03-05" counts as a date without a year, while
    // "1990-03-05" keeps its own.
    return omit && value.size() >= 4 && value.substr(0, 4) == omit->value;
}

void ReadCard(const Card& card, ImportResult& result) {
    // Settled before any name is read, because Unescape depends on it. A card without VERSION
    // follows the 3.0 and 4.0 rules.
    bool version21 = false;
    for (const Property& p : card.properties)
        if (p.name == "VERSION")
            version21 = AsCellText(p.value) == "2.1";
    std::vector<DatedProperty> dated = DatedProperties(card);
    if (dated.empty()) {
        result.skipped.push_back(LineText(card.beginLine) + ": Karte ohne Geburtstag und ohne Jahrestag.");
        return;
    }
    std::string name = CardName(card, version21);
    for (const DatedProperty& entry : dated) {
        const Property& p = *entry.property;
        std::string value = AsCellText(DecodedValue(p));
        std::optional<std::string> date = VCardDateText(value);
        // "05.03.1604" is cut to "05.03.", the form of a recurring date without a year.
        if (date && YearOmitted(p, value))
            date = date->substr(0, 6);
        // The date is tested before the name, so an entry that lacks both gets one reason. Each
        // dated property counts by itself: a card with a birthday and an anniversary can give two
        // rows.
        if (!date) {
            result.skipped.push_back(LineText(p.line) + ": " + Quoted(value) + " ist kein vollständiges Datum.");
        } else if (name.empty()) {
            result.skipped.push_back(LineText(p.line) + ": Karte ohne Namen.");
        } else {
            result.rows.push_back(
                {DateList::Recurring, *date, (entry.anniversary ? "Jahrestag " : "Geburtstag ") + name});
        }
    }
}

bool IsLine(const Property& p, std::string_view name, std::string_view value) {
    // A property with a group is no card boundary. The name needs no case folding, as
    // ParseProperty already stores it in upper case.
    return p.name == name && p.group.empty() && EqualsIgnoringAsciiCase(AsCellText(p.value), value);
}

// Text with a byte-order mark of UTF-16 is read as such; other text stays bytes, since vCard
// 2.1 names its character set line by line.
std::string FileText(std::string_view bytes) {
    // UTF-16 has to be decoded before the text is split, since the line and property parsing works
    // on single bytes.
    if (bytes.size() >= 2 &&
        ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        try {
            return DecodeFileText(bytes);
        } catch (const UnreadableEncoding&) {
            throw EImportError("Die Datei ist in einer Kodierung geschrieben, die das Programm nicht lesen kann.");
        }
    }
    // Left in place, the mark would become part of the first line's name and BEGIN would not be
    // recognised.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return std::string(bytes);
}
} // namespace

std::optional<std::string> VCardDateText(std::string_view value) {
    // A time is cut off: "1990-03-05T10:00:00Z" leaves "1990-03-05". Without a T, find_first_of
    // gives npos and the whole value stays.
    value = value.substr(0, value.find_first_of("Tt"));
    std::string_view y, m, d;
    // The length and the dashes choose among "1990-03-05", "19900305", "--03-05" and "--0305"; in
    // the last two `y` stays empty, which means no year.
    if (value.size() == 10 && value[4] == '-' && value[7] == '-') {
        y = value.substr(0, 4), m = value.substr(5, 2), d = value.substr(8, 2);
    } else if (value.size() == 8 && value.substr(0, 2) != "--") {
        y = value.substr(0, 4), m = value.substr(4, 2), d = value.substr(6, 2);
    } else if (value.size() == 7 && value.substr(0, 2) == "--" && value[4] == '-') {
        m = value.substr(2, 2), d = value.substr(5, 2);
    } else if (value.size() == 6 && value.substr(0, 2) == "--") {
        m = value.substr(2, 2), d = value.substr(4, 2);
    } else {
        return std::nullopt;
    }
    // This also turns away values that merely have a fitting length: "1990-3-5" has eight
    // characters and would give the month "-3".
    if ((!y.empty() && !IsDigits(y)) || !IsDigits(m) || !IsDigits(d))
        return std::nullopt;
    // A year of 0000 is treated like a missing one.
    const bool withYear = !y.empty() && Number(y) != 0;
    // 2000 stands in for a missing year because it is a leap year, so "--0229" passes the check.
    const year_month_day date{year(withYear ? Number(y) : 2000), month(unsigned(Number(m))), day(unsigned(Number(d)))};
    if (!date.ok())
        return std::nullopt;
    return withYear ? FormatDate(date)
                    : TwoDigits(unsigned(date.day())) + "." + TwoDigits(unsigned(date.month())) + ".";
}

ImportResult ReadVCards(std::string_view bytes) {
    const std::string text = FileText(bytes);
    std::vector<Property> properties = ReadProperties(text);
    ImportResult result;
    std::optional<Card> card;
    std::size_t cards = 0;
    // Lines outside a card are ignored, even broken ones; inside a card a broken line ends the
    // import.
    for (Property& p : properties) {
        if (IsLine(p, "BEGIN", "VCARD")) {
            if (card)
                Fail(p.line, "Eine neue Karte beginnt, bevor die Karte aus " + LineText(card->beginLine) +
                                 " mit END:VCARD endet.");
            card.emplace(Card{p.line, {}});
        } else if (IsLine(p, "END", "VCARD")) {
            if (!card)
                Fail(p.line, "END:VCARD ohne BEGIN:VCARD davor.");
            ReadCard(*card, result);
            card.reset();
            ++cards;
        } else if (card) {
            if (!p.broken.empty())
                Fail(p.line, p.broken);
            // Moves the property out of the vector, which is not read again after this loop.
            card->properties.push_back(std::move(p));
        }
    }
    if (card)
        Fail(card->beginLine, "Die Karte, die hier beginnt, endet nicht (END:VCARD fehlt).");
    if (cards == 0)
        throw EImportError("Die Datei enthält keine vCard (BEGIN:VCARD fehlt).");
    // When dates are missing from every card, the import fails as a whole; one entry skipped for
    // another reason is enough to return the result with its reasons instead. The test looks for
    // the wording ReadCard uses for a card without dates, so the two must change together.
    if (result.rows.empty() && std::none_of(result.skipped.begin(), result.skipped.end(), [](const std::string& s) {
            return s.find("Karte ohne Geburtstag") == std::string::npos;
        }))
        throw EImportError("Keine Karte der Datei hat einen Geburtstag oder Jahrestag.");
    return result;
}
