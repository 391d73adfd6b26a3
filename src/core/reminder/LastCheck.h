// What the checks remember between runs, outside the data file: the day of the last check and
// the last day its warning window reached. From it follow the days that no check could show.
#pragma once

#include "core/platform/FileSystem.h"

#include <chrono>
#include <optional>
#include <string>

struct LastCheck {
    std::chrono::year_month_day day;
    std::chrono::year_month_day coveredUntil; // the last day whose appointments that check showed
};

// The state file below the user's state folder; empty when there is no home.
std::string LastCheckFileName();

// The state in the file; none when the file is missing, cannot be read or names no valid day.
// A covered day later than the largest warning window after the check's day is taken as that.
std::optional<LastCheck> ReadLastCheck(const std::string& fileName);
// Replaces the file as a whole, its folder chain created first; false when that failed.
bool WriteLastCheck(const std::string& fileName, const LastCheck& check);

// The state after a check today with these warning days (at most the largest warning window):
// the window reaches no less far than an earlier check's.
LastCheck AfterCheck(const std::optional<LastCheck>& last, std::chrono::year_month_day today, int beforeDays);

// How far back a check looks for appointments that fell between two checks.
inline constexpr int MissedLookBackDays = 30;

struct MissedDays {
    std::chrono::year_month_day first;
    std::chrono::year_month_day last;
    bool olderNotLookedAt = false; // the gap reached further back than MissedLookBackDays
};

// The days after the last check's window and before today, at most MissedLookBackDays of them;
// none when there are none or nothing is known of a last check.
std::optional<MissedDays> DaysMissedSince(const std::optional<LastCheck>& last, std::chrono::year_month_day today);

// The day a day and month of every year fell on within the days; 29 February falls on the 28th
// in a common year, as for the reminders.
std::optional<std::chrono::year_month_day> OccurrenceWithin(std::chrono::month_day dayAndMonth, const MissedDays& days);

// Keeps two checks from showing the same reminders at once (the login check and the daily run,
// which a session's start may bring together): held for a whole check. Without a state folder
// there is nothing to hold, and the check runs unguarded.
class CheckTurn {
public:
    explicit CheckTurn(const std::string& stateFile);

private:
    ReplacementLock lock_;
};
