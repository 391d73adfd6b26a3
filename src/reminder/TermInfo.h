// The due-date check: reminders for due appointments, and the cleaning of passed one-time ones.
#pragma once

#include "tools/AppWindows.h"

#include <chrono>
#include <string>

// Login: the program's check mode; passed one-time appointments are announced and removed.
// AfterSave: run by the editor after a save; reminders only.
enum class CheckCaller { Login, AfterSave };

void CheckDates(AppWindows& windows, CheckCaller caller);

// The two steps of CheckDates, for the tests that hold one to the other. MayShowSomething
// looks through the data file in one pass, without building its lists, and is false only
// where the full check would certainly show no window and leave the file alone; the full
// check then is CheckDatesFully.
bool MayShowSomething(CheckCaller caller, const std::string& fileName, std::chrono::year_month_day today);
void CheckDatesFully(AppWindows& windows, CheckCaller caller);

// Splits a stored value into its date (the first comma-delimited word) and the rest after it.
struct DateAndText {
    std::string date;
    std::string text;
};
DateAndText ExtractData(std::string_view value);
