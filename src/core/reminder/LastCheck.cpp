/*
 * Stores two dates of the last check and works out from them which days no check has shown.
 * DaysMissedSince turns the state from ReadLastCheck into a range of days, and OccurrenceWithin
 * places a yearly date in it. The range has to come from the old state: what AfterCheck returns
 * for WriteLastCheck already covers today and leaves no gap.
 */
#include "core/reminder/LastCheck.h"

#include "core/platform/ProgramFile.h"
#include "core/platform/StateFile.h"
#include "core/platform/UserFolders.h"
#include "core/reminder/DueCheck.h"
#include "core/text/Words.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

using namespace std::chrono;

namespace {
const char* const DayKey = "Day=";
const char* const CoveredUntilKey = "CoveredUntil=";

std::string IsoDate(year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::optional<year_month_day> ParseIsoDate(std::string_view text) {
    int y = 0;
    unsigned m = 0, d = 0;
    auto part = [&text](std::size_t at, std::size_t length, auto& value) {
        const char* end = text.data() + at + length;
        return std::from_chars(text.data() + at, end, value).ptr == end;
    };
    // The length is tested first, so that the fixed positions stay inside the text. A part counts
    // only when digits fill it: "2024-0x-05" fails at the month.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !part(0, 4, y) || !part(5, 2, m) || !part(8, 2, d))
        return std::nullopt;
    year_month_day date = year(y) / month(m) / day(d);
    return date.ok() ? std::optional(date) : std::nullopt;
}

std::optional<year_month_day> ValueOf(std::string_view text, std::string_view key) {
    const std::optional<std::string_view> value = StateFileValue(text, key);
    return value ? ParseIsoDate(*value) : std::nullopt;
}

bool CreateFolderOf(const std::string& fileName) {
    return MakeFolderChain(std::filesystem::path(fileName).parent_path().string()) == 0;
}
} // namespace

std::string LastCheckFileName() {
    std::string folder = GetStateFolder();
    return folder.empty() ? folder : folder + "/ZAV Software/ZAV Ruduroz/LastCheck";
}

std::optional<LastCheck> ReadLastCheck(const std::string& fileName) {
    std::string text;
    if (fileName.empty() || ReadWholeFile(fileName, text) != FileReadResult::Ok)
        return std::nullopt;
    std::optional<year_month_day> checkDay = ValueOf(text, DayKey);
    if (!checkDay)
        return std::nullopt;
    // No check covers more than the largest warning window: a date beyond it (a hand edit, a
    // warning window typed into the data file) would hide the missed appointments until then.
    const year_month_day farthest = sys_days(*checkDay) + days(MaxWarningDays);
    // Without a readable covered day the check's own day stands in. After a check on 1 March, a
    // covered day of 20 March becomes 15 March.
    return LastCheck{*checkDay, std::min(ValueOf(text, CoveredUntilKey).value_or(*checkDay), farthest)};
}

bool WriteLastCheck(const std::string& fileName, const LastCheck& check) {
    return !fileName.empty() &&
           WriteStateFile(fileName, "[LastCheck]\n" + std::string(DayKey) + IsoDate(check.day) + "\n" +
                                        CoveredUntilKey + IsoDate(check.coveredUntil) + "\n");
}

LastCheck AfterCheck(const std::optional<LastCheck>& last, year_month_day today, int beforeDays) {
    LastCheck now{today, sys_days(today) + days(std::clamp(beforeDays, 0, MaxWarningDays))};
    // A last check "later" than today means the clock was set back: what it covered is not known.
    if (last && last->day <= today)
        now.coveredUntil = std::max(now.coveredUntil, last->coveredUntil);
    return now;
}

std::optional<MissedDays> DaysMissedSince(const std::optional<LastCheck>& last, year_month_day today) {
    if (!last)
        return std::nullopt;
    const sys_days gapStart = sys_days(last->coveredUntil) + days(1);
    const sys_days lookBackStart = sys_days(today) - days(MissedLookBackDays);
    // Covered until 5 March, today 10 March: 6 to 9 March. Covered until 1 January in a common
    // year, the range starts on 8 February and the flag is set.
    MissedDays missed{std::max(gapStart, lookBackStart), sys_days(today) - days(1), gapStart < lookBackStart};
    // When the window reached yesterday or later, the start lies after the end and no day was
    // missed.
    if (sys_days(missed.first) > sys_days(missed.last))
        return std::nullopt;
    return missed;
}

std::optional<year_month_day> OccurrenceWithin(month_day dayAndMonth, const MissedDays& missed) {
    // A range over New Year touches two years: from 20 December to 5 January, 2 January matches
    // only in the second.
    for (year y = missed.first.year(); y <= missed.last.year(); ++y) {
        year_month_day date = y / dayAndMonth;
        if (!date.ok())
            date = y / February / 28d;
        if (date >= missed.first && date <= missed.last)
            return date;
    }
    return std::nullopt;
}

CheckTurn::CheckTurn(const std::string& stateFile) {
    // The folder comes first, because the lock file cannot be created without it.
    if (!stateFile.empty() && CreateFolderOf(stateFile))
        lock_.Acquire(stateFile + ".check");
}
