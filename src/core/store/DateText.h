// Date texts: "dd.mm." (recurring) and "dd.mm.yyyy" (one-time), read as day, month, year.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Reads a date text by the program's fixed rules: day "." month, then either the end (the
// current year) or "." and a year, an optional closing "." and blanks. One- and two-digit
// years fall in the window from 50 years before to 49 after the current year.
// Throws EConvertError "'<text>' is not a valid date".
std::chrono::year_month_day StrToDate(std::string_view text);

// A date of the recurring list that carries its year: the day it first fell on. A year of one
// or two digits is the latest year up to `today`'s that ends in those digits, since such a date
// is a birthday or an anniversary ("15.12.56" in 2026 is 1956); a longer year stays as written.
// Throws EConvertError as StrToDate does.
std::chrono::year_month_day ReadRecurringDateWithYear(std::string_view text, std::chrono::year_month_day today);

// Reads "dd.mm.", a date text without year, as a day of the leap year 2000, so that every day
// and month exists (29 February too). Throws EConvertError as StrToDate does for the text with
// "2000" appended.
std::chrono::year_month_day ReadDayAndMonth(std::string_view text);

// Whether the date text lies before today; false for a text with fewer than two dots.
// Throws EConvertError for an unreadable text with two dots.
bool DateBeforeToday(std::string s);
// The same against a today the caller read once, for a caller that tests many texts.
bool DateBeforeToday(std::string s, std::chrono::year_month_day today);

// Whether a date text carries a year: a digit after its second dot. "24.12." and "24.12" do
// not; "24.12.2003" and "24.12.2003." do.
bool DateTextHasYear(std::string_view s);

// Whether a one-time appointment's date has passed. A date without year falls on its next
// occurrence, today or later, as the reminders have it, so it never has; any other text is
// DateBeforeToday's.
bool OneTimeDatePassed(const std::string& s, std::chrono::year_month_day today);

// The two forms the editor stores, "dd.mm." (read in the leap year 2000, so that every day
// and month exists) and "dd.mm.yyyy", read without the general reader, which they pass with
// the same result. False for any other text, and for a date that does not exist.
bool ReadStoredForm(std::string_view text, std::chrono::year_month_day& date);

// Whether a text has the shape of a date text: day "." month, then the end, or "." and an
// optional year with an optional closing "."; blanks may stand around each part, as in the
// reading rules. Day and month have one or two digits, the year one to four. Whether such a
// date exists is not asked: a hand-written "31.02.,Anna" is meant as an appointment, and its
// bad date is reported as one.
bool IsDateText(std::string_view text);

// "dd.mm.yyyy"
std::string FormatDate(std::chrono::year_month_day date);
