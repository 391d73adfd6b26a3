/*
 * Reads date texts into calendar dates, tests them, and writes them back. ReadDate holds the
 * lenient rules for StrToDate and ReadRecurringDateWithYear, which differ in where the current
 * year comes from and in how a short year is completed. ReadStoredForm is a strict reader for the
 * fixed-width forms, and DateBeforeToday tries it before it falls back on StrToDate. IsDateText
 * checks the shape alone and accepts days that do not exist. The lenient readers throw on bad
 * text, while ReadStoredForm and IsDateText return false.
 */
#include "core/store/DateText.h"

#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Blanks.h"
#include "core/text/Words.h"

#include <string>
#include <utility>

using namespace std::chrono;

namespace {
// A cursor over a text it does not own. Blanks are consumed even when the wanted character or
// number then fails to appear.
class DateScanner {
public:
    explicit DateScanner(std::string_view text)
        : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Digits after optional blanks; reading stops once the value has reached 1000.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // The limit keeps the value at 9999 or below, so it cannot overflow. Of "12345" it takes
        // 1234 and leaves the "5", which ReadDate then rejects.
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && value < 1000) {
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The year ending in `y`'s last two digits in the window of 50 years before to 49 after.
int WindowedYear(int y, int currentYear) {
    // In 2026 the window starts at 1976: 76 gives 1976, while 75 gives 1975, which lies before the
    // window and becomes 2075.
    int base = currentYear - 50;
    int year = base - base % 100 + y % 100;
    return year < base ? year + 100 : year;
}

// The latest year up to the current one that ends in `y`'s last two digits.
int PastYear(int y, int currentYear) {
    // In 2026, 26 stays 2026, while 56 first gives 2056 and drops back to 1956.
    int year = currentYear - currentYear % 100 + y % 100;
    return year > currentYear ? year - 100 : year;
}

[[noreturn]] void NotADate(std::string_view text) {
    throw EConvertError("'" + ExcerptForMessage(text) + "' is not a valid date");
}

// The reading rules; `shortYear` gives the year that a one- or two-digit year stands for.
// `currentYear` is asked only where the text needs it: a full date is read without the clock.
template <typename CurrentYear>
year_month_day ReadDate(std::string_view text, CurrentYear currentYear, int (*shortYear)(int, int)) {
    DateScanner scan(text);
    int d = 0, m = 0, y = 0, digits = 0;
    if (!scan.Number(d, digits) || !scan.Take('.') || !scan.Number(m, digits))
        NotADate(text);
    scan.SkipBlanks();
    if (scan.AtEnd()) {
        y = currentYear();
    } else {
        // A second dot demands a year: "24.12" has ended above with the current year, but "24.12."
        // throws here.
        if (!scan.Take('.') || !scan.Number(y, digits))
            NotADate(text);
        // The count of digits decides, not the value: "56" is completed to a full year, "0056"
        // stays the year 56.
        if (digits <= 2)
            y = shortYear(y, currentYear());
        scan.Take('.');
        scan.SkipBlanks();
        if (!scan.AtEnd())
            NotADate(text);
    }
    // Tested before the conversion below, because the chrono day and month types hold only small
    // numbers and could turn a 257 into a valid day.
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1 || y > 9999)
        NotADate(text);
    year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    // Catches days their month lacks, such as "31.04.2024", and "29.02" when the current year is
    // no leap year.
    if (!date.ok())
        NotADate(text);
    return date;
}
} // namespace

year_month_day StrToDate(std::string_view text) {
    const auto currentYear = [] { return static_cast<int>(Today().year()); };
    return ReadDate(text, currentYear, WindowedYear);
}

year_month_day ReadRecurringDateWithYear(std::string_view text, year_month_day today) {
    const auto currentYear = [today] { return static_cast<int>(today.year()); };
    return ReadDate(text, currentYear, PastYear);
}

year_month_day ReadDayAndMonth(std::string_view text) {
    // The text must bring its closing dot: "24.12" would become "24.122000", whose month reads as
    // 1220 and is rejected.
    return StrToDate(std::string(text) + "2000");
}

bool DateBeforeToday(std::string s) {
    return DateBeforeToday(std::move(s), Today());
}

bool DateBeforeToday(std::string s, year_month_day today) {
    year_month_day stored;
    // The length test keeps out "dd.mm.", which ReadStoredForm would place in the year 2000 and so
    // make long past; here a missing year means today's.
    if (s.size() == 10 && ReadStoredForm(s, stored)) // the editor's own form, read the same way
        return today > stored;
    std::size_t firstDot = s.find('.');
    if (firstDot == std::string::npos)
        return false;
    std::string dayPart = s.substr(0, firstDot);
    std::string rest = s.substr(firstDot + 1);
    std::size_t secondDot = rest.find('.');
    if (secondDot == std::string::npos)
        return false;
    std::string monthPart = rest.substr(0, secondDot);
    std::string yearPart = rest.substr(secondDot + 1);
    TrimControlsAndBlanks(yearPart);
    if (yearPart.empty())
        yearPart = std::to_string(static_cast<int>(today.year()));
    return today > StrToDate(dayPart + "." + monthPart + "." + yearPart);
}

bool DateTextHasYear(std::string_view s) {
    // Without a first dot, npos + 1 wraps to 0, the second search fails as well, and the result is
    // false.
    std::size_t secondDot = s.find('.', s.find('.') + 1);
    return secondDot != std::string_view::npos &&
           s.find_first_of("0123456789", secondDot + 1) != std::string_view::npos;
}

bool OneTimeDatePassed(const std::string& s, year_month_day today) {
    // The year test has to come first: DateBeforeToday would read "01.02." in today's year and
    // count it as passed from 2 February on.
    return DateTextHasYear(s) && DateBeforeToday(s, today);
}

bool ReadStoredForm(std::string_view text, year_month_day& date) {
    auto number = [&](std::size_t at, std::size_t digits, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int d = 0, m = 0, y = 2000;
    // The size test stands first because the accesses after it, including those in number, do not
    // check bounds. With six characters y keeps its 2000.
    if ((text.size() != 6 && text.size() != 10) || text[2] != '.' || text[5] != '.' || !number(0, 2, d) ||
        !number(3, 2, m) || (text.size() == 10 && !number(6, 4, y)) || y < 1)
        return false;
    date = year(y) / month(unsigned(m)) / day(unsigned(d));
    // The date is assigned even if it does not exist, so callers may use it only after a true
    // result.
    return date.ok();
}

bool IsDateText(std::string_view text) {
    std::size_t pos = 0;
    auto blanks = [&] {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    auto number = [&](std::size_t maxDigits) {
        blanks();
        std::size_t start = pos;
        while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        // A longer run of digits fails instead of being cut: "123." is no day.
        return pos > start && (pos == text.size() || text[pos] < '0' || text[pos] > '9');
    };
    auto take = [&](char c) {
        blanks();
        if (pos == text.size() || text[pos] != c)
            return false;
        ++pos;
        return true;
    };
    if (!number(2) || !take('.') || !number(2))
        return false;
    // A missing year is no failure here; whatever is left unread decides below. "24.12." ends
    // cleanly, "24.12.20035" leaves its "5" and is refused.
    if (take('.') && number(4))
        take('.');
    blanks();
    return pos == text.size();
}

// Without printf, whose format parsing cost more than the date itself: every save formats
// every date cell.
std::string FormatDate(year_month_day date) {
    auto digit = [](unsigned value) { return static_cast<char>('0' + value % 10); };
    unsigned d = static_cast<unsigned>(date.day()), m = static_cast<unsigned>(date.month());
    std::string text{digit(d / 10), digit(d), '.', digit(m / 10), digit(m), '.'};
    std::string y = std::to_string(static_cast<int>(date.year()));
    // Zeros fill the year to four digits, so that year 56 is written "0056" and not read back as a
    // short year.
    text.append(y.size() < 4 ? 4 - y.size() : 0, '0');
    return text + y;
}
