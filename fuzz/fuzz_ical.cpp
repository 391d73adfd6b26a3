// The calendar reader on arbitrary bytes, and the export read back: any file reads or raises
// EImportError with a message; every row read has a stored date form and a one-line UTF-8 text;
// and rows written by the export come back as exactly those rows.
#include "FuzzSupport.h"

#include "core/exchange/Calendar.h"
#include "core/store/DateText.h"
#include "core/text/Utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdio>

using namespace std::chrono;

namespace {
void CheckRow(const ImportedRow& row) {
    year_month_day date;
    // Ten characters are the full form, as in 24.12.2030; only a recurring row may lack the year.
    if (!ReadStoredForm(row.date, date) || (row.list == DateList::OneTime && row.date.size() != 10))
        fuzz::Fail("a row without a stored date:", row.date);
    if (!IsValidUtf8(row.text))
        fuzz::Fail("a text that is no UTF-8:", row.text);
    // Without the cast, bytes of UTF-8 sequences would be negative where char is signed and count
    // as control characters.
    for (char c : row.text)
        if (static_cast<unsigned char>(c) < 32)
            fuzz::Fail("a control character in a text:", row.text);
}

// EImportError is the one accepted refusal; any other exception leaves the target uncaught and
// ends the run as a crash.
void CheckRead(const std::string& bytes) {
    try {
        for (const ImportedRow& row : ReadCalendar(bytes).rows)
            CheckRow(row);
    } catch (const EImportError& e) {
        if (*e.what() == '\0' || !IsValidUtf8(e.what()))
            fuzz::Fail("an error without a readable message", e.what());
    }
}

std::string MakeText(FuzzedDataProvider& in) {
    // Multi-byte characters are whole pieces, so any mix stays valid UTF-8. A backslash followed
    // by "n" looks like an escaped line break and must still come back as two characters.
    static const char* const pieces[] = {"a", "Z", " ", ",", ";", "\\", ":", "\"", "\xC3\xBC", "\xE2\x82\xAC", "n"};
    std::string text = "T";
    const int length = in.ConsumeIntegralInRange(0, 90);
    for (int i = 0; i < length; ++i)
        text += pieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces) - 1)];
    // The leading "T" stops this loop, so the text is never empty and back() stays valid.
    while (text.back() == ' ')
        text.pop_back();
    return text;
}

void CheckRoundTrip(FuzzedDataProvider& in) {
    std::vector<ImportedRow> rows;
    const int count = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count; ++i) {
        const bool recurring = in.ConsumeBool();
        const bool withYear = !recurring || in.ConsumeBool();
        const year_month_day date{year(in.ConsumeIntegralInRange(1900, 2100)),
                                  month(in.ConsumeIntegralInRange(1u, 12u)), day(in.ConsumeIntegralInRange(1u, 29u))};
        // Days end at 29, so only 29 February of a common year, such as 1900, is dropped; the list
        // may end up empty.
        if (!date.ok())
            continue;
        const std::string text = FormatDate(date);
        // The first six characters of 24.12.2030 are 24.12., the stored form without a year.
        rows.push_back(
            {recurring ? DateList::Recurring : DateList::OneTime, withYear ? text : text.substr(0, 6), MakeText(in)});
    }
    // Days up to 28 exist in every month, so this date needs no check.
    const year_month_day today{year(in.ConsumeIntegralInRange(1990, 2090)), month(in.ConsumeIntegralInRange(1u, 12u)),
                               day(in.ConsumeIntegralInRange(1u, 28u))};
    const CalendarExport exported = WriteCalendar(rows, in.ConsumeIntegralInRange(0, 14), today, system_clock::now());
    if (!exported.skipped.empty())
        fuzz::Fail("the export left out a row", exported.skipped.front());
    // Compares list, date, text and order of the rows at once.
    if (ReadCalendar(exported.text).rows != rows)
        fuzz::Fail("the export read back as other rows", exported.text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckRead(std::string(reinterpret_cast<const char*>(data), size));
    // The same bytes now serve as choices; once they run out, each choice takes its lowest value,
    // so even empty input exports one row.
    FuzzedDataProvider in(data, size);
    CheckRoundTrip(in);
    return 0;
}
