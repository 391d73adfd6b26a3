// The vCard reader on arbitrary bytes and on cards written from the input by the rules of each
// version: any file reads or raises EImportError with a message; every row read is a recurring
// row with a stored date form and a one-line UTF-8 text; LF and CR LF read alike; and a card
// written from a name and a date reads back as exactly that name and date, however it is folded,
// escaped or encoded.
#include "FuzzSupport.h"

#include "core/exchange/VCardReader.h"
#include "core/store/DateText.h"
#include "core/text/Utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono;

namespace {
// Holds what one read gave in a form that two reads can be compared by. The defaulted comparison
// covers all three fields, so a differing skipped list or message counts as much as a differing
// row.
struct Outcome {
    std::vector<ImportedRow> rows;
    std::vector<std::string> skipped;
    std::string error;

    bool operator==(const Outcome&) const = default;
};

// Applied by Read to every row, so arbitrary bytes and written cards are held to the same rules.
void CheckRow(const ImportedRow& row) {
    year_month_day date;
    if (row.list != DateList::Recurring || !ReadStoredForm(row.date, date))
        fuzz::Fail("a row that is no recurring stored date:", row.date);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The blank belongs to the prefix.
    if (row.text.rfind("Geburtstag ", 0) != 0 && row.text.rfind("Jahrestag ", 0) != 0)
        fuzz::Fail("a text without its kind:", row.text);
    if (!IsValidUtf8(row.text))
        fuzz::Fail("a text that is no UTF-8:", row.text);
    // Without the cast, a platform with signed char would see the bytes of an umlaut as negative,
    // hence below 32, and report valid UTF-8 as control characters.
    for (char c : row.text)
        if (static_cast<unsigned char>(c) < 32)
            fuzz::Fail("a control character in a text:", row.text);
}

// Only EImportError counts as a proper refusal. Any other exception passes through and ends the
// fuzz run as a finding.
Outcome Read(std::string_view bytes) {
    Outcome outcome;
    try {
        ImportResult result = ReadVCards(bytes);
        for (const ImportedRow& row : result.rows)
            CheckRow(row);
        outcome.rows = std::move(result.rows);
        outcome.skipped = std::move(result.skipped);
    } catch (const EImportError& e) {
        outcome.error = e.what();
        // An empty message would look like success, because CheckRoundTrip takes an empty error to
        // mean that the card was read.
        if (outcome.error.empty() || !IsValidUtf8(outcome.error))
            fuzz::Fail("an error without a readable message:", outcome.error);
    }
    return outcome;
}

void CheckLineEnds(const std::string& bytes) {
    // UTF-16 text is read by its two-byte units: a byte more shifts every later one.
    const bool utf16 =
        bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    // A CR already present would turn CR LF into CR CR LF below, which is a different text and not
    // just another line end.
    if (utf16 || bytes.find('\r') != std::string::npos)
        return;
    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (!(Read(bytes) == Read(crlf)))
        fuzz::Fail("LF and CR LF read differently", bytes);
}

// A name of letters, umlauts, blanks and the characters the versions escape.
std::string MakeName(FuzzedDataProvider& in) {
    // Each piece is a whole character, so the name stays valid UTF-8 in any mix. The plain n can
    // land behind a backslash and look like an escaped line break, which must still come back as
    // two characters.
    static const char* const pieces[] = {"a", "Z", "\xC3\xBC", "\xE2\x82\xAC", " ", ",", ";", "\\", ":",
                                         "n", "=", "\""};
    // The fixed first letter keeps the name from being empty or starting with a blank, so trimming
    // its end always leaves something to compare.
    std::string name = "A";
    const int length = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < length; ++i)
        name += pieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces) - 1)];
    return name;
}

// The name a,b;c becomes a\,b\;c for 3.0 and 4.0, but a,b\;c for 2.1, where only the semicolon is
// escaped.
std::string Escaped(const std::string& name, bool version21) {
    std::string out;
    for (char c : name) {
        if (c == ';' || (!version21 && (c == ',' || c == '\\')))
            out += '\\';
        out += c;
    }
    return out;
}

// Encodes every byte, even plain letters: A becomes =41. A soft break goes only in front of a
// whole =XX group, so it may part the two bytes of an umlaut but never a group, and never ends the
// value.
std::string QuotedPrintable(const std::string& text, FuzzedDataProvider& in, const std::string& eol) {
    std::string out;
    for (char c : text) {
        if (in.ConsumeBool())
            out += "=" + eol; // a soft break
        char hex[4];
        std::snprintf(hex, sizeof hex, "=%02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

// Widths count bytes, so a fold may fall inside a UTF-8 character, an escape or the property name.
// The reader must therefore join the lines before it decodes anything.
std::string Folded(const std::string& line, FuzzedDataProvider& in, const std::string& eol) {
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        // The lower bound of 1 makes every round advance. Once the input is used up the provider
        // returns that minimum, and the loop still ends with one byte per line.
        std::size_t width = in.ConsumeIntegralInRange<std::size_t>(1, 80);
        if (at > 0)
            out += eol + (in.ConsumeBool() ? " " : "\t");
        out += line.substr(at, width);
        at += width;
    }
    return out;
}

// 7 March 1980 gives 1980-03-07, 19800307 or 1980-03-07T12:30:00Z for forms 0, 1 and 2. Without
// the year, form 1 gives --0307 and the others --03-07.
std::string DateValue(year_month_day date, bool withYear, int form) {
    char buffer[40];
    const int y = int(date.year()), m = int(unsigned(date.month())), d = int(unsigned(date.day()));
    if (!withYear)
        std::snprintf(buffer, sizeof buffer, form % 2 ? "--%02d%02d" : "--%02d-%02d", m, d);
    else if (form == 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    else if (form == 1)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT12:30:00Z", y, m, d);
    return buffer;
}

// Builds a card and the row expected from it out of the same choices. The order of the Consume
// calls decides what an input means, so moving one changes the card that a saved input produces.
void CheckRoundTrip(FuzzedDataProvider& in) {
    static const char* const versions[] = {"2.1", "3.0", "4.0"};
    const std::string version = versions[in.ConsumeIntegralInRange(0, 2)];
    const bool version21 = version == "2.1";
    const std::string eol = in.ConsumeBool() ? "\r\n" : "\n";
    std::string name = MakeName(in);
    if (version21) // 2.1 has no escape for a backslash before a semicolon
        std::erase(name, '\\');
    const bool withYear = in.ConsumeBool();
    // Days stop at 28 so that every month and year forms a valid date. The braces fix the
    // evaluation order as year, month, day.
    const year_month_day date{year(in.ConsumeIntegralInRange(1, 9999)), month(in.ConsumeIntegralInRange(1u, 12u)),
                              day(in.ConsumeIntegralInRange(1u, 28u))};
    const bool anniversary = in.ConsumeBool();
    const bool byN = in.ConsumeBool();

    std::string nameLine = byN ? "N" : "FN";
    // The four bare semicolons close the empty remaining parts of N. Those inside the name are
    // already escaped and do not count as separators.
    std::string value = Escaped(name, version21) + (byN ? ";;;;" : "");
    if (version21 && in.ConsumeBool())
        nameLine += ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + QuotedPrintable(value, in, eol);
    else
        nameLine = Folded(nameLine + ":" + value, in, eol);
    // The lower-case bday requires the reader to match property names regardless of case.
    const std::string dateName = anniversary ? (in.ConsumeBool() ? "ANNIVERSARY" : "X-ANNIVERSARY") : "bday";
    const std::string file = "BEGIN:VCARD" + eol + "VERSION:" + version + eol + nameLine + eol + dateName + ":" +
                             DateValue(date, withYear, in.ConsumeIntegralInRange(0, 2)) + eol + "END:VCARD" + eol;

    // Blanks at the end are expected to be dropped, while those within the name must survive
    // unchanged.
    std::string text = name;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const std::string expectedDate = withYear ? FormatDate(date) : FormatDate(date).substr(0, 6);
    const Outcome outcome = Read(file);
    const std::vector<ImportedRow> expected{
        {DateList::Recurring, expectedDate, (anniversary ? "Jahrestag " : "Geburtstag ") + text}};
    if (!outcome.error.empty() || outcome.rows != expected)
        fuzz::Fail("a written card read back as something else:",
                   file + "\n-> " + outcome.error +
                       (outcome.rows.empty() ? "" : outcome.rows[0].date + "|" + outcome.rows[0].text));
}
} // namespace

// The same bytes serve twice: as a file of their own and as the source of choices for a
// well-formed card.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Read(bytes);
    CheckLineEnds(bytes);
    FuzzedDataProvider in(data, size);
    CheckRoundTrip(in);
    return 0;
}
