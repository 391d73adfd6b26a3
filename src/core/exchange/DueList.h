// What is due in the next days, for the terminal and the status bar: the reminder's rules
// without its windows.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct DueItem {
    std::chrono::year_month_day date;
    std::string text;
    std::optional<int> years; // a recurring date with its year: the years since
};

// The rows falling from `today` to `days` days ahead, by date, rows of one day in list order.
// A recurring date falls on its next occurrence (29 February on the 28th in a common year), as
// the reminders have it. Each row whose date cannot be read adds its conversion message to
// `unreadable` and is left out.
std::vector<DueItem> DueWithin(const std::vector<ImportedRow>& rows, std::chrono::year_month_day today, int days,
                               std::vector<std::string>& unreadable);

// "Mo" … "So".
const char* WeekdayAbbreviation(std::chrono::year_month_day date);

// Whether the data file certainly holds nothing due from `today` to `days` days ahead (to its
// warning days when none are given), found in one pass without building the lists, as the
// login check finds it; false where the lines must be read to know. A missing file holds nothing.
bool NothingDueAtAGlance(const std::string& fileName, std::chrono::year_month_day today, std::optional<int> days);
