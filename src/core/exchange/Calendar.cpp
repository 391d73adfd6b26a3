/*
 * Converts list rows to an iCalendar text and back. WriteCalendar makes one all-day event with an
 * alarm per row, and gives dates without a year a start year together with a marker property.
 * ReadCalendar first checks the block structure, then lets libical parse the text and turns each
 * event into a one-time or recurring row; the marker takes the year away again. Rows or events
 * that don't fit go to the skipped list with a reason, while a file that is unusable as a whole
 * raises EImportError.
 */
#include "core/exchange/Calendar.h"

#include "core/store/DateText.h"
#include "core/text/Utf8.h"
#include "core/text/Windows1252.h"
#include "core/text/Words.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

using namespace std::chrono;

namespace {
// Marks a yearly event whose date has no year in the list: the calendar needs a first year,
// the list must not get one back.
constexpr const char* NoYearProperty = "X-ZAV-NO-YEAR";

// Freeing a component also frees the properties and components added to it. Therefore only the
// root is held by a Component; the raw pointers inside the tree belong to their parents and must
// not be freed separately.
struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// libical's default is to abort on an error; a bad file must never end the program.
void LibicalErrorsAreNotFatal() {
    icalerror_set_errors_are_fatal(0);
}

icaltimetype AsIcalDate(year_month_day date) {
    // The null date carries libical's is_date mark, so the property is written as a date without a
    // time, which makes the event last all day.
    icaltimetype t = icaltime_null_date();
    t.year = int(date.year());
    t.month = int(unsigned(date.month()));
    t.day = int(unsigned(date.day()));
    return t;
}

std::string TwoDigits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
    return buffer;
}

// FNV-1a: the same row gives the same UID on every machine and in every export.
std::string RowHash(const ImportedRow& row) {
    std::uint64_t hash = 14695981039346656037ull;
    // The list letter is part of the key, so the same date and text in both lists get different
    // UIDs. Changing this key changes the UIDs of all rows, and calendars that imported an earlier
    // export would then see new events.
    const std::string key = (row.list == DateList::Recurring ? "R\n" : "O\n") + row.date + "\n" + row.text;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

bool IsLeap(year y) {
    return y.is_leap();
}

// Where the event starts and whether its rule must name the last day of February.
struct EventStart {
    year_month_day date;
    bool noYear = false;
    bool lastOfFebruary = false;
};

// A recurring date without year starts in the current year; 29 February in the last leap year
// up to it, falling on the 28th in the years between, as the reminders have it.
EventStart RecurringStart(const std::string& dateText, year_month_day today) {
    if (DateTextHasYear(dateText)) {
        // A 29 February with a year keeps that year, but still needs the last-of-February rule to
        // show up in common years.
        year_month_day first = ReadRecurringDateWithYear(dateText, today);
        return {first, false, first.month() == February && first.day() == 29d};
    }
    year_month_day dayAndMonth = ReadDayAndMonth(dateText);
    if (dayAndMonth.month() == February && dayAndMonth.day() == 29d) {
        // With today in 2023 the loop steps back to 2020, giving 29.02.2020 as a start that really
        // exists.
        year y = today.year();
        while (!IsLeap(y))
            --y;
        return {y / February / 29d, true, true};
    }
    return {today.year() / dayAndMonth.month() / dayAndMonth.day(), true, false};
}

// A one-time date without year falls on its next occurrence, as its reminder does.
year_month_day OneTimeDate(const std::string& dateText, year_month_day today) {
    if (DateTextHasYear(dateText))
        return StrToDate(dateText);
    year_month_day dayAndMonth = ReadDayAndMonth(dateText);
    // Today itself still counts. With today at 10.03.2024, "05.03." has passed and becomes
    // 05.03.2025, while "10.03." stays in 2024. The loop ends in the following year at the latest,
    // as any date there is later than today.
    for (year y = today.year();; ++y) {
        year_month_day date = y / dayAndMonth.month() / dayAndMonth.day();
        // 29 February in a common year is moved to the 28th.
        if (!date.ok())
            date = y / February / 28d;
        if (date >= today)
            return date;
    }
}

icalcomponent* Alarm(const std::string& text, int warningDays) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(text.c_str()));
    icaltriggertype trigger{};
    // The null time tells libical that the trigger is relative, so the duration below is used.
    trigger.time = icaltime_null_time();
    // In days, as the warning days are counted: libical would write 7 days as one week.
    trigger.duration = icaldurationtype_null_duration();
    // The sign is kept apart from the amount: 3 warning days become a negative duration of 3 days,
    // before the start. Zero or a negative number fires at the start itself.
    trigger.duration.is_neg = warningDays > 0 ? 1 : 0;
    trigger.duration.days = static_cast<unsigned>(std::max(warningDays, 0));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    return alarm;
}

icalcomponent* Event(const ImportedRow& row, const std::string& uid, int warningDays, year_month_day today,
                     icaltimetype stamp) {
    // The date is worked out before any libical object is created, so a date that throws leaves no
    // half-built event behind to leak.
    EventStart start;
    if (row.list == DateList::Recurring)
        start = RecurringStart(row.date, today);
    else
        start.date = OneTimeDate(row.date, today);
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(AsIcalDate(start.date)));
    // The end of an all-day event is exclusive, so it is the following day. Going through sys_days
    // carries over month and year ends: 31.12.2024 ends on 01.01.2025.
    icalcomponent_add_property(event, icalproperty_new_dtend(AsIcalDate(sys_days(start.date) + days(1))));
    icalcomponent_add_property(event, icalproperty_new_summary(row.text.c_str()));
    // Transparent events do not mark the day as busy.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (row.list == DateList::Recurring) {
        icalrecurrencetype rule;
        // Clearing fills the by_ lists with libical's end marker, so setting element 0 below gives
        // a list of exactly one value. Zeroing the struct would not do that.
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_YEARLY_RECURRENCE;
        // Day -1 is the last day of the month, so the event falls on 28 or 29 February. A plain
        // yearly rule starting on the 29th would occur in leap years only.
        if (start.lastOfFebruary) {
            rule.by_month[0] = 2;
            rule.by_month_day[0] = -1;
        }
        icalcomponent_add_property(event, icalproperty_new_rrule(rule));
    }
    if (start.noYear) {
        icalproperty* noYear = icalproperty_new_x("TRUE");
        icalproperty_set_x_name(noYear, NoYearProperty);
        icalcomponent_add_property(event, noYear);
    }
    icalcomponent_add_component(event, Alarm(row.text, warningDays));
    return event;
}

std::string AsString(icalcomponent* component) {
    // The _r variant hands the buffer to the caller, so it is copied and then released here.
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    return result;
}
} // namespace

CalendarExport WriteCalendar(const std::vector<ImportedRow>& rows, int warningDays, year_month_day today,
                             system_clock::time_point stamp) {
    LibicalErrorsAreNotFatal();
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(), icalproperty_new_prodid("-//ZAV Software//" ZAV_PRODUCT_NAME " " ZAV_PRODUCT_VERSION "//DE"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stampUtc =
        icaltime_from_timet_with_zone(system_clock::to_time_t(stamp), 0, icaltimezone_get_utc_timezone());
    CalendarExport result;
    std::map<std::string, int> seen;
    for (const ImportedRow& row : rows) {
        std::string uid = RowHash(row);
        // Equal rows share a hash but need distinct UIDs: the second one gets "-2", the third
        // "-3". The count follows the row order and includes rows that are skipped below.
        if (int n = ++seen[uid]; n > 1)
            uid += "-" + std::to_string(n);
        uid += "@ruduroz";
        try {
            // Event throws before anything is added to the calendar, so a skipped row leaves no
            // trace in the text.
            icalcomponent_add_component(calendar.get(), Event(row, uid, warningDays, today, stampUtc));
        } catch (const EConvertError& e) {
            result.skipped.push_back(std::string(e.what()) + ": " + row.text);
        }
    }
    result.text = AsString(calendar.get());
    return result;
}

namespace {
std::string Readable(const char* text) {
    std::string s = text ? text : "";
    // The choice is made for the whole text: a single invalid byte makes every byte be read as
    // Windows-1252, so a lone E4 becomes "ä". A null pointer gives an empty string.
    if (IsValidUtf8(s))
        return s;
    std::string out;
    for (char c : s)
        AppendUtf8(out, FromWindows1252(static_cast<unsigned char>(c)));
    return out;
}

std::string DateText(int y, int m, int d, bool withYear) {
    std::string text = TwoDigits(d) + "." + TwoDigits(m) + ".";
    if (withYear) {
        char buffer[8];
        // The buffer suits the four-digit years that ReadEvent lets through; year 5 is written as
        // "0005".
        std::snprintf(buffer, sizeof buffer, "%04d", y);
        text += buffer;
    }
    return text;
}

// The start as its own time zone has it; a UTC time as the local clock shows it.
icaltimetype LocalStart(icaltimetype start) {
    // All-day dates must not be shifted, and times that are not in UTC already show their own wall
    // clock.
    if (start.is_date || !icaltime_is_utc(start))
        return start;
    std::time_t t = icaltime_as_timet(start);
    std::tm local{};
    localtime_r(&t, &local);
    // The date is replaced along with the time, because the shift can cross midnight: 23:30 UTC on
    // the 4th is 00:30 on the 5th where the clock is one hour ahead.
    start.year = local.tm_year + 1900;
    start.month = local.tm_mon + 1;
    start.day = local.tm_mday;
    start.hour = local.tm_hour;
    start.minute = local.tm_min;
    start.zone = nullptr;
    return start;
}

bool Empty(const short* list) {
    // libical ends each by_ list with this marker, so finding it first means that the rule part is
    // absent.
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool OnlyValue(const short* list, int value) {
    return Empty(list) || (list[0] == value && list[1] == ICAL_RECURRENCE_ARRAY_MAX);
}

// Every year on the start's day: FREQ=YEARLY, its interval 1, and nothing that picks other days
// (29 February may fall back on the last day of the month).
bool IsPlainYearly(const icalrecurrencetype& rule, icaltimetype start) {
    if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1)
        return false;
    const bool leapDay = start.month == 2 && start.day == 29;
    // BYMONTH and BYMONTHDAY may be present if they only repeat the start. For a start on 29
    // February, -1 is accepted as well, which is the rule Event writes; for a start on the 28th,
    // -1 is refused because it would mean another day in leap years.
    return Empty(rule.by_second) && Empty(rule.by_minute) && Empty(rule.by_hour) && Empty(rule.by_day) &&
           Empty(rule.by_year_day) && Empty(rule.by_week_no) && Empty(rule.by_set_pos) &&
           OnlyValue(rule.by_month, start.month) &&
           (OnlyValue(rule.by_month_day, start.day) || (leapDay && OnlyValue(rule.by_month_day, -1)));
}

std::string Line(const char* what, const std::string& summary) {
    return std::string(what) + ": \xE2\x80\x9E" + summary + "\xE2\x80\x9C";
}

void ReadEvent(icalcomponent* event, ImportResult& result) {
    const std::string summary = AsCellText(Readable(icalcomponent_get_summary(event)));
    // A changed instance carries its own start and would otherwise be added as a separate row
    // beside its series.
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        result.skipped.push_back(Line("Geänderter Einzeltermin einer Serie", summary));
        return;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
        result.skipped.push_back(Line("Abgesagter Termin", summary));
        return;
    }
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimetype start = startProperty ? LocalStart(icalproperty_get_dtstart(startProperty)) : icaltime_null_time();
    const year_month_day date{year(start.year), month(unsigned(start.month)), day(unsigned(start.day))};
    // Without a start property the fields are zero and the date is not valid either. Years outside
    // 1 to 9999 would not fit the four-digit form of DateText.
    if (!startProperty || icaltime_is_null_time(start) || !date.ok() || start.year < 1 || start.year > 9999) {
        result.skipped.push_back(Line("Termin ohne gültigen Beginn", summary));
        return;
    }
    std::string text = summary;
    // A row holds only a date, so the time of day is kept in the text, as in "Zahnarzt, 09:30".
    if (!start.is_date)
        text += ", " + TwoDigits(start.hour) + ":" + TwoDigits(start.minute);
    icalproperty* ruleProperty = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!ruleProperty) {
        result.rows.push_back({DateList::OneTime, DateText(start.year, start.month, start.day, true), text});
        return;
    }
    // libical continues from the position that the search for the first rule left in the event, so
    // no other property search may come in between. A second rule means the series is more than
    // plain yearly.
    if (icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY) ||
        !IsPlainYearly(icalproperty_get_rrule(ruleProperty), start)) {
        result.skipped.push_back(Line("Termin mit einer anderen Wiederholung als jährlich", summary));
        return;
    }
    bool noYear = false;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
        noYear = noYear || std::string_view(icalproperty_get_x_name(p)) == NoYearProperty;
    // An exported "29.02." that was given the start year 2020 returns as "29.02." because the
    // marker suppresses the year.
    result.rows.push_back({DateList::Recurring, DateText(start.year, start.month, start.day, !noYear), text});
}

[[noreturn]] void FailAt(std::size_t line, const std::string& text) {
    throw EImportError("Zeile " + std::to_string(line) + ": " + text);
}

// libical reads past what it does not understand without saying where: the structure is
// checked here first, so that a broken file is named by its line. Folded lines count as one.
void CheckStructure(std::string_view text) {
    // Names and line numbers of the blocks still open, the innermost last.
    std::vector<std::pair<std::string, std::size_t>> open;
    std::size_t number = 0, begin = 0;
    bool calendar = false;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        // Counted before blank and continuation lines are skipped, so the number in a message is
        // that of the line in a text editor.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ' ' || line.front() == '\t')
            continue;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            FailAt(number, "Diese Zeile hat keinen Namen mit Doppelpunkt vor dem Wert.");
        std::string name(line.substr(0, colon));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string value(line.substr(colon + 1));
        for (char& c : value)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // BEGIN and END values pass through the same steps, so they still compare equal after
        // upper-casing and shortening. c_str() loses nothing, because ReadCalendar has already
        // refused NUL bytes.
        value = ExcerptForMessage(Readable(value.c_str()), 40);
        if (name == "BEGIN") {
            calendar = calendar || value == "VCALENDAR";
            open.emplace_back(value, number);
        } else if (name == "END") {
            if (open.empty() || open.back().first != value)
                FailAt(number, "END:" + value + " passt nicht zu " +
                                   (open.empty() ? std::string("keinem BEGIN")
                                                 : "BEGIN:" + open.back().first + " aus Zeile " +
                                                       std::to_string(open.back().second)) +
                                   ".");
            open.pop_back();
        }
    }
    if (!calendar)
        throw EImportError("Die Datei enthält keinen Kalender (BEGIN:VCALENDAR fehlt).");
    // Of several unclosed blocks the innermost is reported.
    if (!open.empty())
        FailAt(open.back().second,
               "BEGIN:" + open.back().first + " endet nicht (END:" + open.back().first + " fehlt).");
}
} // namespace

ImportResult ReadCalendar(std::string_view bytes) {
    // A byte order mark would become part of the first line's name, and BEGIN would not be
    // recognised.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // A NUL byte would end the C string given to the parser, and everything after it would be lost
    // silently.
    if (bytes.find('\0') != std::string_view::npos)
        throw EImportError("Die Datei enthält keinen Kalender, sondern Binärdaten.");
    CheckStructure(bytes);
    LibicalErrorsAreNotFatal();
    // The view need not end in a NUL, which the parser requires, so it gets a copy.
    const std::string text(bytes);
    Component root(icalparser_parse_string(text.c_str()));
    if (!root)
        throw EImportError("Die Datei enthält keinen Kalender (BEGIN:VCALENDAR fehlt).");
    ImportResult result;
    std::size_t events = 0;
    auto readCalendar = [&](icalcomponent* calendar) {
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            ++events;
            ReadEvent(e, result);
        }
    };
    // libical returns a single calendar as the root itself, but puts several top-level ones under
    // a common root component.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        readCalendar(root.get());
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            readCalendar(c);
    }
    // Skipped events are counted too, so a file with nothing but unsuitable events returns its
    // reasons instead of this error.
    if (events == 0)
        throw EImportError("Der Kalender enthält keinen Termin (VEVENT).");
    return result;
}
