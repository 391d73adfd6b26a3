#include "core/reminder/DueCheck.h"

#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/reminder/LastCheck.h"
#include "core/store/DataFile.h"
#include "core/store/DataFileLayout.h"
#include "core/store/DateText.h"
#include "core/store/IniScan.h"
#include "core/text/AsciiCase.h"
#include "core/text/Words.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

using namespace std::chrono;

namespace {
struct Entry {
    std::string key;
    std::string value;
};

struct CheckContext {
    AppWindows& windows;
    CheckCaller caller;
    DataFile& dataFile;
    int beforeDays;
    year_month_day today;
    std::vector<std::string> unreadable; // the conversion error of each line, in file order
};

// Every appointment line, in whichever block of the section it stands and whatever its key:
// a hand-edited second block or a copied line is an appointment like any other.
std::vector<Entry> ReadEntries(const IniFile& file, std::string_view section) {
    std::vector<Entry> entries;
    for (auto& [key, value] : file.ReadSectionLines(section))
        entries.push_back({std::move(key), std::move(value)});
    return entries;
}

bool IsAsciiText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

int ReadIniInteger(std::string_view text, int defaultValue) {
    int value = 0;
    return ParseIniInteger(text, value) ? value : defaultValue;
}

// Word 1 of the value with the comma as delimiter, as ExtractWord gives it: leading commas
// are skipped.
std::string_view DateWord(std::string_view value) {
    std::size_t begin = value.find_first_not_of(',');
    if (begin == std::string_view::npos)
        return {};
    return value.substr(begin, value.find(',', begin) - begin);
}

std::string YearText(year y) {
    return std::to_string(int(y));
}

// The day and month in this year, or in the next when they have passed; 29 February falls on
// the 28th in a common year.
year_month_day NextOccurrence(month_day dayAndMonth, year_month_day today) {
    year_month_day date = today.year() / dayAndMonth;
    if (!date.ok())
        date = today.year() / February / 28d;
    if (sys_days(date) >= sys_days(today))
        return date;
    date = (today.year() + years(1)) / dayAndMonth;
    return date.ok() ? date : (today.year() + years(1)) / February / 28d;
}

// The text of a recurring date as it falls on `date`: the user's form with the year appended,
// or the date in full where a 29 February falls on the 28th.
std::string RecurringDateText(const std::string& dateText, year_month_day dayAndMonth, year_month_day date) {
    return date.day() == dayAndMonth.day() ? dateText + YearText(date.year()) : FormatDate(date);
}

// A date without year falls on its next occurrence, today or later, so that appointments
// early in January are announced in late December. A 29 February falls on the 28th in a
// common year. The text keeps the user's form; only the year is appended.
std::string CompleteRecurringDate(const std::string& dateText, year_month_day today) {
    year_month_day dayAndMonth;
    try {
        dayAndMonth = ReadDayAndMonth(dateText);
    } catch (const EConvertError&) {
        StrToDate(dateText + YearText(today.year())); // raises the error for the completed text
        throw;
    }
    return RecurringDateText(dateText, dayAndMonth, NextOccurrence(dayAndMonth.month() / dayAndMonth.day(), today));
}

// "dd.mm.": a day and month that the check completes with the year of their next occurrence.
// Any other text is read as it stands ("24.12" in the current year).
bool IsRecurringForm(const std::string& dateText) {
    return !dateText.empty() && dateText.back() == '.' && !DateTextHasYear(dateText);
}

// Days from today to the entry's date; a recurring date text is completed in place.
// Raises the conversion error for a date that cannot be read.
long DaysAhead(std::string& dateText, year_month_day today) {
    if (IsRecurringForm(dateText))
        dateText = CompleteRecurringDate(dateText, today);
    return (sys_days(StrToDate(dateText)) - sys_days(today)).count();
}

// A recurring date written with a year comes back every year from that year on: the first day
// it falls on today or later.
year_month_day NextAnniversary(year_month_day first, year_month_day today) {
    return sys_days(first) >= sys_days(today) ? first : NextOccurrence(first.month() / first.day(), today);
}

// " (70 Jahre)" after the appointment text; nothing in the year the date was written for.
std::string YearsNote(int count) {
    if (count <= 0)
        return {};
    return " (" + std::to_string(count) + (count == 1 ? " Jahr)" : " Jahre)");
}

} // namespace

NextDate NextDateOf(std::string dateText, bool recurringList, year_month_day today) {
    if (recurringList && DateTextHasYear(dateText)) {
        const year_month_day first = ReadRecurringDateWithYear(dateText, today);
        const year_month_day date = NextAnniversary(first, today);
        return {date, int(date.year()) - int(first.year())};
    }
    if (IsRecurringForm(dateText))
        dateText = CompleteRecurringDate(dateText, today);
    return {StrToDate(dateText), 0};
}

namespace {
// What a reminder of the entry shows, and when it falls.
struct DueEntry {
    long daysAhead;
    std::string dateText;
    std::string text;
};

// A recurring date with a year shows the day it falls on and the years since.
// Raises the conversion error for a date that cannot be read.
DueEntry NextDue(DateAndText data, bool recurringList, year_month_day today) {
    if (recurringList && DateTextHasYear(data.date)) {
        const NextDate next = NextDateOf(data.date, true, today);
        return {(sys_days(next.date) - sys_days(today)).count(), FormatDate(next.date),
                data.text + YearsNote(next.years)};
    }
    const long daysAhead = DaysAhead(data.date, today);
    return {daysAhead, std::move(data.date), std::move(data.text)};
}

bool CleansPassed(CheckCaller caller) {
    return caller != CheckCaller::AfterSave;
}

bool IsDue(long daysAhead, long beforeDays) {
    return daysAhead >= 0 && daysAhead <= beforeDays;
}

// One line that cannot be read keeps no other line's reminder from coming: its error waits in
// `errors` (by the entry's index) until the check is through.
void ShowDueReminders(CheckContext& check, std::string_view section, const std::vector<Entry>& entries,
                      std::vector<std::string>& errors) {
    for (std::size_t i = entries.size(); i-- > 0;) {
        DateAndText data = ExtractData(entries[i].value);
        if (data.date.empty())
            continue;
        std::optional<DueEntry> due;
        try {
            due = NextDue(std::move(data), section == SectionRegular, check.today);
        } catch (const EConvertError& e) {
            errors[i] = e.what();
            continue;
        }
        if (IsDue(due->daysAhead, check.beforeDays))
            check.windows.ShowReminder(due->dateText, due->text);
    }
}

// Announces the passed entries and removes exactly those lines from the file, as it is when
// the last message is answered: the editor may have saved while a message waited, and what
// it saved stays. The other lines, unreadable ones too, keep their names and places.
void CleanPassedEntries(CheckContext& check, std::string_view section, const std::vector<Entry>& entries,
                        std::vector<std::string>& errors) {
    bool passed = false;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (!errors[i].empty())
            continue;
        const Entry& entry = entries[i];
        DateAndText data = ExtractData(entry.value);
        try {
            if (!OneTimeDatePassed(data.date, check.today))
                continue;
        } catch (const EConvertError& e) {
            errors[i] = e.what();
            continue;
        }
        check.windows.ShowInformation("Termin am " + data.date + " verstrichen: " + entry.value);
        check.dataFile.DeleteLine(section, entry.key, entry.value);
        passed = true;
    }
    if (passed)
        check.dataFile.UpdateFile();
}

// The section's entries, for the missed appointments that look at them again.
std::vector<Entry> ReadIniData(CheckContext& check, std::string_view section) {
    std::vector<Entry> entries = ReadEntries(check.dataFile, section);
    if (entries.empty())
        return entries;
    std::vector<std::string> errors(entries.size()); // empty where the line was read
    ShowDueReminders(check, section, entries, errors);
    if (section == SectionOnce && CleansPassed(check.caller))
        CleanPassedEntries(check, section, entries, errors);
    for (std::string& error : errors)
        if (!error.empty())
            check.unreadable.push_back(std::move(error));
    return entries;
}

struct DatedText {
    year_month_day date;
    std::string text;
    std::string note; // after the appointment text
};

// The day the entry's date fell on within the missed days, with its date text as in a reminder.
std::optional<DatedText> MissedDate(const std::string& dateText, const MissedDays& missed, year_month_day today) {
    try {
        if (DateTextHasYear(dateText)) {
            const year_month_day first = ReadRecurringDateWithYear(dateText, today);
            MissedDays sinceFirst = missed;
            sinceFirst.first = std::max(missed.first, first);
            std::optional<year_month_day> date = OccurrenceWithin(first.month() / first.day(), sinceFirst);
            if (!date)
                return std::nullopt;
            return DatedText{*date, FormatDate(*date), YearsNote(int(date->year()) - int(first.year()))};
        }
        if (!IsRecurringForm(dateText)) {
            year_month_day date = StrToDate(dateText);
            if (date < missed.first || date > missed.last)
                return std::nullopt;
            return DatedText{date, dateText, {}};
        }
        year_month_day dayAndMonth = ReadDayAndMonth(dateText);
        std::optional<year_month_day> date = OccurrenceWithin(dayAndMonth.month() / dayAndMonth.day(), missed);
        if (!date)
            return std::nullopt;
        return DatedText{*date, RecurringDateText(dateText, dayAndMonth, *date), {}};
    } catch (const EConvertError&) {
        return std::nullopt; // the reminder pass has reported it
    }
}

// The recurring appointments that fell on the missed days, earliest first, top row first.
void ShowMissedAppointments(CheckContext& check, const std::vector<Entry>& recurring, const MissedDays& missed) {
    std::vector<std::pair<year_month_day, MissedAppointment>> found;
    for (const Entry& entry : recurring) {
        DateAndText data = ExtractData(entry.value);
        if (data.date.empty())
            continue;
        if (std::optional<DatedText> day = MissedDate(data.date, missed, check.today))
            found.push_back({day->date, {std::move(day->text), std::move(data.text) + day->note}});
    }
    if (found.empty())
        return;
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MissedAppointment> list;
    for (auto& [date, appointment] : found)
        list.push_back(std::move(appointment));
    check.windows.ShowMissedAppointments(list, missed.olderNotLookedAt ? FormatDate(missed.first) : std::string());
}

struct CheckOutcome {
    int beforeDays = 1;
    std::vector<std::string> unreadable;
};

// The full check: reminders, the cleaning, and the missed appointments; what stays to tell is
// the lines it could not read.
CheckOutcome RunCheck(AppWindows& windows, CheckCaller caller, DataFile& dataFile, year_month_day today,
                      const std::optional<MissedDays>& missed) {
    CheckContext check{windows,  caller,
                       dataFile, dataFile.ReadInteger(SectionInformation, KeyBeforeDate, BeforeDateInCheckByDefault),
                       today,    {}};
    const std::vector<Entry> recurring = ReadIniData(check, SectionRegular);
    ReadIniData(check, SectionOnce);
    if (missed)
        ShowMissedAppointments(check, recurring, *missed);
    return {check.beforeDays, std::move(check.unreadable)};
}

// So many lines fit in an error box; a file broken throughout is named by its first lines.
constexpr std::size_t UnreadableLinesNamed = 20;

// One error for all the lines, each named by its conversion message. The reports close a
// message with a full stop: so do the lines before the last.
[[noreturn]] void ThrowUnreadableDates(const std::vector<std::string>& unreadable) {
    std::string message;
    const std::size_t named = std::min(unreadable.size(), UnreadableLinesNamed);
    for (std::size_t i = 0; i < named; ++i)
        message += (i == 0 ? "" : ".\n") + unreadable[i];
    if (unreadable.size() > named)
        message += ".\nand " + std::to_string(unreadable.size() - named) + " more lines whose date is not valid";
    throw EConvertError(message);
}
} // namespace

DueGlance GlanceAtDueDates(const std::string& fileName, year_month_day today, bool cleansPassed) {
    enum Section : std::size_t { Information, Regular, Once };
    const std::vector<std::string_view> sections{SectionInformation, SectionRegular, SectionOnce};
    std::optional<std::string> beforeDate; // the first, as the full read takes it
    long nearest = LONG_MAX;               // days to the nearest date today or later
    auto visit = [&](const IniScanLine& line) {
        if (line.section == Information) {
            if (line.firstSectionOfName && !beforeDate && EqualsIgnoringAsciiCase(line.key, KeyBeforeDate))
                beforeDate.emplace(line.value);
            return true;
        }
        std::string_view word = DateWord(line.value);
        if (word.empty())
            return true;
        bool cleaned = line.section == Once && cleansPassed;
        year_month_day stored;
        if (ReadStoredForm(word, stored)) {
            bool recurring = word.size() == 6;
            if (!recurring && cleaned && stored < today)
                return false; // passed
            if (recurring)
                stored = NextOccurrence(stored.month() / stored.day(), today);
            else if (line.section == Regular)
                stored = NextAnniversary(stored, today);
            long days = (sys_days(stored) - sys_days(today)).count();
            if (days >= 0)
                nearest = std::min(nearest, days);
            return true;
        }
        std::string date(word);
        if (!IsAsciiText(date))
            return false; // not a date: the check reports it
        try {
            if (cleaned && OneTimeDatePassed(date, today))
                return false;
            long days = NextDue({date, {}}, line.section == Regular, today).daysAhead;
            if (days >= 0)
                nearest = std::min(nearest, days);
            return true;
        } catch (const EConvertError&) {
            return false;
        }
    };
    const IniScanResult result = ScanIniSections(fileName, sections, visit);
    DueGlance glance;
    glance.beforeDays =
        beforeDate ? ReadIniInteger(*beforeDate, BeforeDateInCheckByDefault) : BeforeDateInCheckByDefault;
    if (result == IniScanResult::Done && nearest != LONG_MAX)
        glance.nearest = nearest;
    else if (result != IniScanResult::Done && result != IniScanResult::Missing)
        glance.sure = false;
    return glance;
}

// Most logins have nothing to show: the pass lets the check end then, before any list is
// built. Anything it cannot decide for sure (an unreadable date, a file it cannot read) counts
// as something to show, and the full check runs.
bool MayShowSomething(CheckCaller caller, const std::string& fileName, year_month_day today, int& beforeDays) {
    const DueGlance glance = GlanceAtDueDates(fileName, today, CleansPassed(caller));
    beforeDays = glance.beforeDays;
    return !glance.sure || (glance.nearest && IsDue(*glance.nearest, beforeDays));
}

DateAndText ExtractData(std::string_view value) {
    DateAndText result;
    result.date = DateWord(value);
    std::size_t skip = std::min(value.size(), result.date.size() + 1);
    result.text = std::string(value.substr(skip));
    return result;
}

void RunDueCheck(AppWindows& windows, CheckCaller caller) {
    year_month_day today = Today();
    const std::string stateFile = LastCheckFileName();
    // The editor's check must never wait for a login check's windows: it only records its day.
    std::optional<CheckTurn> turn;
    if (caller != CheckCaller::AfterSave)
        turn.emplace(stateFile);
    const std::optional<LastCheck> last = ReadLastCheck(stateFile);
    if (caller == CheckCaller::Daily && last && last->day == today)
        return;
    const std::optional<MissedDays> missed = DaysMissedSince(last, today);

    DataFile dataFile(DataFileName); // reads nothing yet
    CheckOutcome outcome;
    if (missed || MayShowSomething(caller, dataFile.FileName(), today, outcome.beforeDays))
        outcome = RunCheck(windows, caller, dataFile, today, missed);
    // Every line that could be read has been shown: the day counts as checked.
    const LastCheck now = AfterCheck(last, today, outcome.beforeDays);
    if (!last || last->day != now.day || last->coveredUntil != now.coveredUntil)
        WriteLastCheck(stateFile, now); // a check that cannot record its day still ran
    if (!outcome.unreadable.empty())
        ThrowUnreadableDates(outcome.unreadable);
}

void RunFullDueCheck(AppWindows& windows, CheckCaller caller) {
    DataFile dataFile(DataFileName);
    CheckOutcome outcome = RunCheck(windows, caller, dataFile, Today(), std::nullopt);
    if (!outcome.unreadable.empty())
        ThrowUnreadableDates(outcome.unreadable);
}
