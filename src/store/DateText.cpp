/*
 * Reads dates typed as day, month and optional year, and writes them in a fixed form. StrToDate
 * moves a DateScanner from left to right through the text and throws EConvertError as soon as a
 * part does not fit. DateBeforeToday fills in a missing year before it hands the text to
 * StrToDate.
 */
#include "DateText.h"

#include "tools/Clock.h"
#include "tools/ZavExceptions.h"

#include <cstdio>
#include <utility>

using namespace std::chrono;

namespace {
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
        // The limit keeps long digit runs from overflowing: "20245" yields 2024 and leaves the 5,
        // which StrToDate then refuses as trailing text.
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
    // With 2024 as the current year the window runs from 1974 to 2073: 74 gives 1974, while 73
    // gives 1973 first, which lies below the base and becomes 2073.
    int base = currentYear - 50;
    int year = base - base % 100 + y % 100;
    return year < base ? year + 100 : year;
}

[[noreturn]] void NotADate(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid date");
}
} // namespace

year_month_day StrToDate(std::string_view text) {
    DateScanner scan(text);
    int d = 0, m = 0, y = 0, digits = 0;
    // The clock only where the text needs it: a full date is read without it.
    auto currentYear = [] { return static_cast<int>(Today().year()); };
    if (!scan.Number(d, digits) || !scan.Take('.') || !scan.Number(m, digits))
        NotADate(text);
    scan.SkipBlanks();
    // "24.12" takes the current year; "24.12." is refused, because a second dot demands a year.
    if (scan.AtEnd()) {
        y = currentYear();
    } else {
        if (!scan.Take('.') || !scan.Number(y, digits))
            NotADate(text);
        // The digits count, not the value: "05" is moved into the window, "0005" is the year 5.
        if (digits <= 2)
            y = WindowedYear(y, currentYear());
        scan.Take('.');
        scan.SkipBlanks();
        if (!scan.AtEnd())
            NotADate(text);
    }
    // Checked before the conversion, because day and month are only specified for values up to
    // 255. The ok() below then refuses days the month lacks, such as 31.04.
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1 || y > 9999)
        NotADate(text);
    year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    if (!date.ok())
        NotADate(text);
    return date;
}

void StrKuerzenBlanks(std::string& s) {
    // Control characters such as tabs count as blanks. Without the cast, bytes of umlauts could be
    // negative and would be trimmed too.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t begin = 0;
    while (begin < s.size() && isBlank(s[begin]))
        ++begin;
    std::size_t end = s.size();
    while (end > begin && isBlank(s[end - 1]))
        --end;
    s = s.substr(begin, end - begin);
}

bool DateBeforeToday(std::string s) {
    return DateBeforeToday(std::move(s), Today());
}

// False for a text with fewer than two dots, and for today itself. On 25.12.2024 "24.12." is
// completed to 24.12.2024 and is before today. A text with two dots that is no date throws
// EConvertError.
bool DateBeforeToday(std::string s, year_month_day today) {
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
    StrKuerzenBlanks(yearPart);
    if (yearPart.empty())
        yearPart = std::to_string(static_cast<int>(today.year()));
    return today > StrToDate(dayPart + "." + monthPart + "." + yearPart);
}

std::string FormatDate(year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return text;
}
