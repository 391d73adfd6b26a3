// The due-date check: reminders for due appointments, and the cleaning of passed one-time ones.
#pragma once

#include "tools/AppWindows.h"

#include <string>

// Login: the program's check mode; passed one-time appointments are announced and removed.
// Daily: the same, started by the daily timer; it shows nothing on a day that was checked already.
// AfterSave: run by the editor after a save; reminders only.
// Every check that runs records its day, and first shows the recurring appointments that fell
// between the last check's warning window and today (MissedLookBackDays at most).
enum class CheckCaller { Login, Daily, AfterSave };

void CheckDates(AppWindows& windows, CheckCaller caller);

// Splits a stored value into its date (the first comma-delimited word) and the rest after it.
struct DateAndText {
    std::string date;
    std::string text;
};
DateAndText ExtractData(std::string_view value);
