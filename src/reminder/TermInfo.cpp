#include "TermInfo.h"

#include "store/DateText.h"
#include "store/ZAVDataIniFile.h"
#include "tools/Clock.h"
#include "tools/ZavExceptions.h"
#include "tools/uZavTools.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace std::chrono;

namespace {
const char* const SectionRegular = "Regular";
const char* const SectionOnce = "Once";

struct Entry {
    std::string key;
    std::string value;
};

struct CheckContext {
    AppWindows& windows;
    CheckCaller caller;
    TZAVDataIniFile& dataFile;
    long beforeDays;
    year_month_day today;
};

std::vector<Entry> ReadEntries(const TIniFile& file, std::string_view section)
{
    std::vector<Entry> entries;
    for (std::string& key : file.ReadSection(section)) {
        std::string value = file.ReadString(section, key, " ");
        entries.push_back({std::move(key), std::move(value)});
    }
    return entries;
}

std::string YearText(year y) { return std::to_string(int(y)); }

// A date without year falls on its next occurrence, today or later, so that appointments
// early in January are announced in late December. A 29 February falls on the 28th in a
// common year. The text keeps the user's form; only the year is appended.
std::string CompleteRecurringDate(const std::string& dateText, year_month_day today)
{
    year_month_day dayAndMonth;
    try {
        dayAndMonth = StrToDate(dateText + "2000"); // a leap year: every day and month exists
    } catch (const EConvertError&) {
        StrToDate(dateText + YearText(today.year())); // raises the error for the completed text
        throw;
    }
    for (year y : {today.year(), today.year() + years(1)}) {
        year_month_day date = y / dayAndMonth.month() / dayAndMonth.day();
        if (!date.ok())
            date = y / February / 28d;
        if (sys_days(date) >= sys_days(today))
            return date.day() == dayAndMonth.day() ? dateText + YearText(y) : FormatDate(date);
    }
    return dateText + YearText(today.year()); // unreachable: next year's date always lies ahead
}

void ShowDueReminders(CheckContext& check, const std::vector<Entry>& entries)
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        DateAndText data = ExtractData(entry->value);
        if (data.date.empty())
            continue;
        if (data.date.back() == '.')
            data.date = CompleteRecurringDate(data.date, check.today);
        long days = (sys_days(StrToDate(data.date)) - sys_days(check.today)).count();
        if (days >= 0 && days <= check.beforeDays)
            check.windows.ShowReminder(data.date, data.text);
    }
}

// Announces the passed entries and rewrites the section without them, keeping the key names.
void CleanPassedEntries(CheckContext& check, std::string_view section, std::vector<Entry> entries)
{
    std::size_t before = entries.size();
    for (std::size_t i = entries.size(); i-- > 0;) {
        DateAndText data = ExtractData(entries[i].value);
        if (DateBeforeToday(data.date)) {
            check.windows.ShowInformation("Termin am " + data.date + " verstrichen: " + entries[i].value);
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    }
    if (entries.size() == before)
        return; // nothing passed: the file stays untouched
    check.dataFile.EraseSection(section);
    for (const Entry& entry : entries)
        check.dataFile.WriteString(section, entry.key, entry.value);
    check.dataFile.UpdateFile();
}

void ReadIniData(CheckContext& check, std::string_view section)
{
    std::vector<Entry> entries = ReadEntries(check.dataFile, section);
    if (entries.empty())
        return;
    ShowDueReminders(check, entries);
    if (section == SectionOnce && check.caller == CheckCaller::Login)
        CleanPassedEntries(check, section, std::move(entries));
}
} // namespace

DateAndText ExtractData(std::string_view value)
{
    DateAndText result;
    result.date = ExtractWord(1, value, ",");
    std::size_t skip = std::min(value.size(), result.date.size() + 1);
    result.text = std::string(value.substr(skip));
    return result;
}

void CheckDates(AppWindows& windows, CheckCaller caller)
{
    TZAVDataIniFile dataFile(DataFileName);
    CheckContext check{windows, caller, dataFile, dataFile.ReadInteger("Information", "BeforeDate", 1), Today()};
    ReadIniData(check, SectionRegular);
    ReadIniData(check, SectionOnce);
}
