#include "core/exchange/DueList.h"

#include "core/reminder/DueCheck.h"
#include "core/store/DateText.h"

#include <algorithm>

using namespace std::chrono;

namespace {
year_month_day NextOccurrence(month_day dayAndMonth, year_month_day today) {
    for (year y = today.year();; ++y) {
        year_month_day date = y / dayAndMonth;
        if (!date.ok())
            date = y / February / 28d;
        if (date >= today)
            return date;
    }
}

DueItem NextDate(const ImportedRow& row, year_month_day today) {
    if (row.list == DateList::Recurring && DateTextHasYear(row.date)) {
        const year_month_day first = ReadRecurringDateWithYear(row.date, today);
        const year_month_day date = first >= today ? first : NextOccurrence(first.month() / first.day(), today);
        const int years = int(date.year()) - int(first.year());
        return {date, row.text, years > 0 ? std::optional<int>(years) : std::nullopt};
    }
    if (!row.date.empty() && row.date.back() == '.' && !DateTextHasYear(row.date)) {
        const year_month_day dayAndMonth = ReadDayAndMonth(row.date);
        return {NextOccurrence(dayAndMonth.month() / dayAndMonth.day(), today), row.text, std::nullopt};
    }
    return {StrToDate(row.date), row.text, std::nullopt};
}
} // namespace

std::vector<DueItem> DueWithin(const std::vector<ImportedRow>& rows, year_month_day today, int days,
                               std::vector<std::string>& unreadable) {
    std::vector<DueItem> due;
    for (const ImportedRow& row : rows) {
        try {
            DueItem item = NextDate(row, today);
            const long ahead = (sys_days(item.date) - sys_days(today)).count();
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
    return names[weekday(sys_days(date)).c_encoding()];
}

bool NothingDueAtAGlance(const std::string& fileName, year_month_day today, std::optional<int> days) {
    const DueGlance glance = GlanceAtDueDates(fileName, today, false);
    return glance.sure && (!glance.nearest || *glance.nearest > days.value_or(glance.beforeDays));
}
