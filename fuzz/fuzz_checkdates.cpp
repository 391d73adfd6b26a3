// The check's date logic on one appointment, against dates worked out here with std::chrono
// from the day, month and year the input chose, not from the text the check reads: a date
// without year falls on its next occurrence (a 29 February on the 28th in a common year), a
// recurring date with a year does so from that year on and counts its years, a two-digit year
// lies within 50 years before and 49 after the current one (in the recurring list it is the
// latest year up to the current one with those digits), an appointment is due from 0 to
// BeforeDate days ahead, and a one-time appointment with a year before today is announced and
// removed. A date that does not exist ends the check with the conversion error, having shown
// and changed nothing.
#include "FuzzSupport.h"
#include "RecordingWindows.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/store/DateText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {
using fuzz::Fail;
using fuzz::ReadBytes;
using fuzz::WriteBytes;

std::string g_file;

enum class Form { DayMonthDot, DayMonth, FourDigitYear, TwoDigitYear };

struct Appointment {
    unsigned d, m;
    int y; // as written: 1..9999, or 0..99 for two digits
    Form form;
    bool once;
};

// Padded with zeros to `width` when `pad`, or when the input says so.
std::string Number(FuzzedDataProvider& in, unsigned value, int width, bool pad = false) {
    std::string digits = std::to_string(value);
    if ((in.ConsumeBool() || pad) && int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    return (in.ConsumeBool() ? " " : "") + digits + (in.ConsumeBool() ? " " : "");
}

std::string DateText(FuzzedDataProvider& in, const Appointment& a) {
    std::string text = Number(in, a.d, 2) + "." + Number(in, a.m, 2);
    switch (a.form) {
    case Form::DayMonthDot:
        return text + ".";
    case Form::DayMonth:
        return text;
    case Form::FourDigitYear:
        // Three or more digits are taken as written; fewer would be a windowed year.
        return text + "." + Number(in, unsigned(a.y), 4, true) + (in.ConsumeBool() ? "." : "");
    case Form::TwoDigitYear:
        return text + "." + Number(in, unsigned(a.y), 2);
    }
    return text;
}

// The day and month in this year or the next, whichever is the first today or later.
year_month_day NextOccurrence(unsigned d, unsigned m, year_month_day today) {
    for (year y : {today.year(), today.year() + years(1)}) {
        year_month_day date = y / month(m) / day(d);
        if (!date.ok())
            date = y / February / 28d;
        if (sys_days(date) >= sys_days(today))
            return date;
    }
    return today; // unreachable: next year's date lies after today
}

// The written date: the first day of a recurring date with a year.
std::optional<year_month_day> Written(const Appointment& a, year_month_day today) {
    int y = a.y;
    if (a.form == Form::TwoDigitYear && a.once) {
        int base = int(today.year()) - 50;
        y = base - base % 100 + a.y;
        if (y < base)
            y += 100;
    } else if (a.form == Form::TwoDigitYear) {
        for (y = int(today.year()); y % 100 != a.y;)
            --y;
    }
    year_month_day date = year(y) / month(a.m) / day(a.d);
    return y >= 1 && y <= 9999 && date.ok() ? std::optional(date) : std::nullopt;
}

// The date the check must take, or none for a date that does not exist.
std::optional<year_month_day> Expected(const Appointment& a, year_month_day today) {
    const year thisYear = today.year();
    switch (a.form) {
    case Form::DayMonthDot: {
        if (!(year(2000) / month(a.m) / day(a.d)).ok())
            return std::nullopt;
        return NextOccurrence(a.d, a.m, today);
    }
    case Form::DayMonth: {
        year_month_day date = thisYear / month(a.m) / day(a.d);
        return date.ok() ? std::optional(date) : std::nullopt;
    }
    case Form::FourDigitYear:
    case Form::TwoDigitYear: {
        std::optional<year_month_day> written = Written(a, today);
        if (!written || a.once || sys_days(*written) >= sys_days(today))
            return written;
        return NextOccurrence(a.d, a.m, today);
    }
    }
    return std::nullopt;
}

// What the reminder adds to the text: the years since a recurring date's written year.
std::string YearsNote(const Appointment& a, year_month_day today, year_month_day date) {
    if (a.once || (a.form != Form::FourDigitYear && a.form != Form::TwoDigitYear))
        return {};
    const int count = int(date.year()) - int(Written(a, today)->year());
    return count == 0 ? "" : count == 1 ? " (1 Jahr)" : " (" + std::to_string(count) + " Jahre)";
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& home = fuzz::MakeTempDir("checkdates");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    DataFile folders(DataFileName);
    g_file = folders.FileName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    year_month_day today = year(in.ConsumeIntegralInRange(1700, 9900)) / month(in.ConsumeIntegralInRange(1u, 12u)) /
                           day(in.ConsumeIntegralInRange(1u, 31u));
    if (!today.ok())
        today = year_month_day(sys_days(today.year() / today.month() / last));
    Appointment a{};
    a.once = in.ConsumeBool();
    a.form = in.PickValueInArray({Form::DayMonthDot, Form::DayMonth, Form::FourDigitYear, Form::TwoDigitYear});
    a.d = in.ConsumeIntegralInRange(0u, 32u);
    a.m = in.ConsumeIntegralInRange(0u, 13u);
    a.y = a.form == Form::TwoDigitYear ? in.ConsumeIntegralInRange(0, 99) : in.ConsumeIntegralInRange(1, 9999);
    if (in.ConsumeBool()) { // near today, where the window and the passing are decided
        sys_days near = sys_days(today) + days(in.ConsumeIntegralInRange(-3, 20));
        year_month_day n(near);
        a.d = unsigned(n.day()), a.m = unsigned(n.month());
        if (a.form == Form::FourDigitYear)
            a.y = int(n.year());
        else if (a.form == Form::TwoDigitYear)
            a.y = int(n.year()) % 100;
    }
    const int beforeDays = in.ConsumeIntegralInRange(-2, 20);
    const std::string text = DateText(in, a);
    const std::string bytes = std::string(a.once ? "[Once]" : "[Regular]") + "\r\nRow1=" + text +
                              ",Termin\r\n[Information]\r\nBeforeDate=" + std::to_string(beforeDays) + "\r\n";
    WriteBytes(g_file, bytes);
    Clock::setLocalNowForTesting(LocalDateTime{today});

    RecordingWindows windows;
    bool stopped = false;
    try {
        RunFullDueCheck(windows, CheckCaller::Login);
    } catch (const EConvertError&) {
        stopped = true;
    }
    const std::vector<RecordingWindows::Shown> reminders = windows.Of(RecordingWindows::Window::Reminder);
    const long announced = windows.Count(RecordingWindows::Window::MissedAppointments) +
                           windows.Count(RecordingWindows::Window::Information);
    const std::optional<year_month_day> expected = Expected(a, today);
    const std::string detail = "'" + text + "' on " + FormatDate(today);
    if (!expected) {
        if (!stopped || !reminders.empty() || announced || ReadBytes(g_file) != bytes)
            Fail("a date that does not exist did not stop the check cleanly", detail);
        return 0;
    }
    if (stopped)
        Fail("a date that exists stopped the check", detail);
    const long ahead = (sys_days(*expected) - sys_days(today)).count();
    const bool due = ahead >= 0 && ahead <= beforeDays;
    if (reminders.size() != (due ? 1u : 0u))
        Fail(due ? "a due appointment was not shown" : "an appointment was shown that is not due", detail);
    if (due && StrToDate(reminders.front().dateText) != *expected)
        Fail("the reminder names another date", detail + " -> " + reminders.front().dateText);
    if (due && reminders.front().text != "Termin" + YearsNote(a, today, *expected))
        Fail("the reminder counts the years wrongly", detail + " -> " + reminders.front().text);
    const bool withYear = a.form == Form::FourDigitYear || a.form == Form::TwoDigitYear;
    const bool passed = a.once && withYear && ahead < 0;
    if (announced != (passed ? 1 : 0))
        Fail(passed ? "a passed appointment was not announced" : "an appointment was announced as passed", detail);
    if ((ReadBytes(g_file).find("Row1=") == std::string::npos) != passed)
        Fail(passed ? "a passed appointment stayed in the file" : "an appointment was removed", detail);
    return 0;
}
