// The due-date check: reminders for due appointments, and the cleaning of passed one-time ones.
#pragma once

#include "core/AppWindows.h"

#include <chrono>
#include <optional>
#include <string>

// Login: the program's check mode; passed one-time appointments are announced and removed.
// Daily: the same, started by the daily timer; it shows nothing on a day that was checked already.
// AfterSave: run by the editor after a save; reminders only.
// Every check that runs records its day, and after its reminders and messages shows the
// recurring appointments that fell between the last check's warning window and today
// (MissedLookBackDays at most). A date with a year in the recurring list comes back every year
// from that year on, and its reminder counts the years.
// A line whose date cannot be read keeps no other line from its reminder or its cleaning: after
// everything else, one EConvertError names every such line.
enum class CheckCaller { Login, Daily, AfterSave };

// The most days of advance warning that the editor offers.
inline constexpr int MaxWarningDays = 14;

void RunDueCheck(AppWindows& windows, CheckCaller caller);

// The two steps of RunDueCheck, for the tests that hold one to the other. MayShowSomething
// looks through the data file in one pass, without building its lists, and is false only
// where the full check would certainly show no window and leave the file alone; it sets
// `beforeDays` to the warning days the file holds. The full check then is RunFullDueCheck,
// which neither reads nor records the last check's day.
bool MayShowSomething(CheckCaller caller, const std::string& fileName, std::chrono::year_month_day today,
                      int& beforeDays);

// What one pass over the data file tells of its dates without building the lists: the days to
// the nearest date from today on (none in a missing file or one without dates), and the warning
// days the file holds. Not `sure` where only the full read can tell: a line it cannot read, a
// passed one-time date that the check would clean, a file it cannot open.
struct DueGlance {
    bool sure = true;
    std::optional<long> nearest;
    int beforeDays = 0;
};
DueGlance GlanceAtDueDates(const std::string& fileName, std::chrono::year_month_day today, bool cleansPassed);
void RunFullDueCheck(AppWindows& windows, CheckCaller caller);

// When an appointment falls next: its date, today or later where it recurs (29 February on the
// 28th in a common year), and for a recurring date written with a year the years since then.
// Raises the conversion error for a date that cannot be read.
struct NextDate {
    std::chrono::year_month_day date;
    int years = 0;
};
NextDate NextDateOf(std::string dateText, bool recurringList, std::chrono::year_month_day today);

// Splits a stored value into its date (the first comma-delimited word) and the rest after it.
struct DateAndText {
    std::string date;
    std::string text;
};
DateAndText ExtractData(std::string_view value);
