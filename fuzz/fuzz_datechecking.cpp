// The editor's normalisation of typed date cells on arbitrary text and an arbitrary "today":
// a cell becomes one of the two stored forms, or is refused with EConvertError, and a stored
// form normalises to itself, so that saving twice never changes a date.
#include "core/editor/DateChecking.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/store/DateText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

using namespace std::chrono;

namespace {
[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "invariant broken: %s for '%s'\n", what, text.c_str());
    std::abort();
}

bool Stored(const std::string& text, DateList list) {
    static const std::regex full(R"(\d\d\.\d\d\.\d\d\d\d)"), recurring(R"(\d\d\.\d\d\.)");
    return std::regex_match(text, full) || (list == DateList::Recurring && std::regex_match(text, recurring));
}

// The date as the check reads it: in the recurring list a short year lies in the past.
std::optional<year_month_day> Read(const std::string& text, DateList list, year_month_day today) {
    try {
        if (list == DateList::Recurring && DateTextHasYear(text))
            return ReadRecurringDateWithYear(text, today);
        return StrToDate(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The save and the date reader agree: a date the reader takes is not refused, and the stored
// form is the same day and month, and the same year where the cell had one.
void CheckCell(const std::string& cell, DateList list, year_month_day today) {
    const std::optional<year_month_day> read = Read(cell, list, today);
    std::optional<std::string> normalized;
    try {
        normalized = NormalizeDateCell(cell, list, today);
    } catch (const EConvertError&) {
        if (read && DateTextHasYear(cell))
            Fail("the save refuses a date the reader takes", cell);
        return;
    }
    if (!normalized)
        return;
    if (!Stored(*normalized, list))
        Fail("not a stored form", cell + "' -> '" + *normalized);
    if (NormalizeDateCell(*normalized, list, today) != normalized)
        Fail("a stored form does not normalise to itself", *normalized);
    const std::optional<year_month_day> stored =
        Read(normalized->size() == 6 ? *normalized + "2000" : *normalized, list, today);
    if (!stored)
        Fail("the stored form does not read", cell + "' -> '" + *normalized);
    if (read && (stored->day() != read->day() || stored->month() != read->month()))
        Fail("day or month changed", cell + "' -> '" + *normalized);
    if (read && DateTextHasYear(cell) && *stored != *read)
        Fail("the year changed", cell + "' -> '" + *normalized);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    year_month_day today = year(in.ConsumeIntegralInRange(1, 9999)) / month(in.ConsumeIntegralInRange(1u, 12u)) /
                           day(in.ConsumeIntegralInRange(1u, 31u));
    if (!today.ok())
        today = year_month_day(sys_days(today.year() / today.month() / last));
    Clock::setLocalNowForTesting(LocalDateTime{today});
    std::vector<std::string> cells;
    while (in.remaining_bytes() > 0 && cells.size() < 8)
        cells.push_back(in.ConsumeRandomLengthString(24));
    for (const std::string& cell : cells) {
        CheckCell(cell, DateList::Recurring, today);
        CheckCell(cell, DateList::OneTime, today);
    }
    std::vector<std::string> column = cells;
    std::optional<std::size_t> bad = NormalizeDateColumn(column, {}, DateList::OneTime, today);
    for (std::size_t i = 0; i < column.size(); ++i) {
        bool rewritten = !bad || i > *bad;
        if (!rewritten && column[i] != cells[i])
            Fail("a cell above the bad one was changed", cells[i]);
    }
    return 0;
}
