// Both lists as an iCalendar file (RFC 5545) for every other calendar, and appointments read
// from one. libical writes and reads the format; this unit only maps rows to events and back.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct CalendarExport {
    std::string text; // UTF-8, CR LF, folded and escaped by libical
    // One German sentence per row left out (a date that cannot be read).
    std::vector<std::string> skipped;
};

// Recurring rows become all-day yearly events from the year they carry, or from the current
// year; one-time rows all-day events. Each event reminds `warningDays` days ahead. A row's UID
// follows from its list, date and text, so that another export of the same row has the same.
// `stamp` is the export's time (DTSTAMP).
CalendarExport WriteCalendar(const std::vector<ImportedRow>& rows, int warningDays, std::chrono::year_month_day today,
                             std::chrono::system_clock::time_point stamp);

// Each VEVENT with a yearly rule becomes a recurring row, each single one a one-time row dated by
// its start in its own time zone (a UTC time in the local one); a timed event's text ends with
// ", HH:MM". Events of other rules, changed occurrences of a series, cancelled events and events
// without start are skipped with a reason. Throws EImportError for a file that holds no calendar
// or no event, or whose lines break the format.
ImportResult ReadCalendar(std::string_view bytes);
