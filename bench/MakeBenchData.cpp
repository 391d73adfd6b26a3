// Writes benchmark data: a data file with N recurring and N one-time appointments, and the same
// appointments as a reminder script for remind(1).
//
//   bench_makedata COUNT INI-FILE [REMIND-FILE] [--due]
//
// Dates are spread over the year. Without --due nothing is due today or tomorrow (the check's
// default warning window) and no one-time date has passed, so that a login check shows nothing.
// With --due the first three entries of each list fall on today.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

using namespace std::chrono;

namespace {
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

year_month_day LocalToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) / day(unsigned(local.tm_mday));
}

std::string TwoDigits(unsigned n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", n % 100);
    return text;
}

// Day and month of the i-th entry, spread over a common year; the warning window is left out
// unless the entry is one of the due ones.
year_month_day SpreadDate(long i, year y, year_month_day today, bool due) {
    if (due)
        return today;
    long dayOfYear = (i * 7919) % 365;
    for (;;) {
        year_month_day date = sys_days(year(2001) / January / 1d) + days(dayOfYear);
        year_month_day inYear = y / date.month() / date.day();
        long ahead = (sys_days(inYear) - sys_days(today)).count();
        if (ahead < 0 || ahead > 1)
            return inYear;
        dayOfYear = (dayOfYear + 3) % 365;
    }
}

// Texts hold an umlaut in the file's encoding, Windows-1252, as the editor writes them.
std::string AppointmentText(const char* kind, long i, bool windows1252) {
    std::string umlaut = windows1252 ? "\xFC" : "\xC3\xBC";
    return std::string(kind) + " Nr. " + std::to_string(i) + " bei M" + umlaut + "ller, 10 Uhr";
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT INI-FILE [REMIND-FILE] [--due]\n", argv[0]);
        return 2;
    }
    long count = std::atol(argv[1]);
    std::ofstream ini(argv[2], std::ios::binary);
    std::ofstream rem;
    bool due = false;
    for (int a = 3; a < argc; ++a) {
        if (std::string_view(argv[a]) == "--due")
            due = true;
        else
            rem.open(argv[a], std::ios::binary);
    }
    year_month_day today = LocalToday();

    ini << "[Information]\r\nBeforeDate=1\r\nAutoCheck=1\r\n[Regular]\r\n";
    for (long i = 0; i < count; ++i) {
        year_month_day d = SpreadDate(i, today.year(), today, due && i < 3);
        std::string dm = TwoDigits(unsigned(d.day())) + "." + TwoDigits(unsigned(d.month())) + ".";
        ini << "Row" << i + 1 << "=" << dm << "," << AppointmentText("Geburtstag", i, true) << "\r\n";
        if (rem)
            rem << "REM " << unsigned(d.day()) << " " << MonthNames[unsigned(d.month()) - 1] << " MSG "
                << AppointmentText("Geburtstag", i, false) << "\n";
    }
    ini << "[Once]\r\n";
    for (long i = 0; i < count; ++i) {
        year y = today.year() + years(1 + i % 5);
        year_month_day d = SpreadDate(i, y, today, due && i < 3);
        std::string full =
            TwoDigits(unsigned(d.day())) + "." + TwoDigits(unsigned(d.month())) + "." + std::to_string(int(d.year()));
        ini << "Row" << i + 1 << "=" << full << "," << AppointmentText("Termin", i, true) << "\r\n";
        if (rem)
            rem << "REM " << unsigned(d.day()) << " " << MonthNames[unsigned(d.month()) - 1] << " " << int(d.year())
                << " MSG " << AppointmentText("Termin", i, false) << "\n";
    }
    return ini && (!rem.is_open() || rem) ? 0 : 1;
}
