/*
 * Applies the reminder's date calculation to rows: DueItemOf asks NextDateOf for the next
 * occurrence, and DueWithin filters by distance, collects the messages of unreadable dates and
 * sorts. NothingDueAtAGlance answers from GlanceAtDueDates alone, without rows.
 */
#include "core/exchange/DueList.h"

#include "core/errors/Exceptions.h"
#include "core/reminder/DueCheck.h"

#include <algorithm>

using namespace std::chrono;

namespace {
// The reminder's rules: the day the row falls on next, and the years of a recurring date with
// its year.
DueItem DueItemOf(const ImportedRow& row, year_month_day today) {
    const NextDate next = NextDateOf(row.date, row.list == DateList::Recurring, today);
    return {next.date, row.text, next.years > 0 ? std::optional<int>(next.years) : std::nullopt};
}
} // namespace

std::vector<DueItem> DueWithin(const std::vector<ImportedRow>& rows, year_month_day today, int days,
                               std::vector<std::string>& unreadable) {
    std::vector<DueItem> due;
    for (const ImportedRow& row : rows) {
        try {
            DueItem item = DueItemOf(row, today);
            const long ahead = (sys_days(item.date) - sys_days(today)).count();
            // Both ends count: with `days` 3, a row falling today (0) or in three days (3) stays,
            // one four days ahead does not.
            if (ahead >= 0 && ahead <= days)
                due.push_back(std::move(item));
        } catch (const EConvertError& e) {
            unreadable.push_back(e.what());
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const DueItem& a, const DueItem& b) { return a.date < b.date; });
    return due;
}

const char* WeekdayAbbreviation(year_month_day date) {
    static const char* const names[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    // c_encoding gives 0 for Sunday, so the names must start with it.
    return names[weekday(sys_days(date)).c_encoding()];
}

bool NothingDueAtAGlance(const std::string& fileName, year_month_day today, std::optional<int> days) {
    const DueGlance glance = GlanceAtDueDates(fileName, today, false);
    // The comparison is strict because DueWithin still lists a date exactly `days` ahead.
    return glance.sure && (!glance.nearest || *glance.nearest > days.value_or(glance.beforeDays));
}
