#include "core/editor/DateChecking.h"

#include "core/errors/Exceptions.h"
#include "core/platform/ProgramFile.h"
#include "core/store/DateText.h"
#include "core/text/Blanks.h"
#include "core/text/Words.h"

using namespace std::chrono;

namespace {
std::string yearText(year y) {
    return std::to_string(int(y));
}

std::string dayMonthText(year_month_day date) {
    return IntStr(long(unsigned(date.day())), -2) + "." + IntStr(long(unsigned(date.month())), -2) + ".";
}

// Day and month of a text "d.m." that carries no year. Read in the current year first; a
// 29 February that only fails for want of a leap year is still a day that comes every fourth year.
month_day readDayMonth(const std::string& text, year_month_day today) {
    try {
        year_month_day date = StrToDate(text + yearText(today.year()));
        return date.month() / date.day();
    } catch (const EConvertError&) {
        year_month_day leap = ReadDayAndMonth(text);
        if (leap.month() / leap.day() != February / 29)
            throw;
        return February / 29;
    }
}

// The first year in which the day is today or later; a 29 February waits for its leap year.
year nextOccurrence(month_day md, year_month_day today) {
    for (year y = today.year(); y <= year(9999); ++y) {
        year_month_day candidate = y / md;
        if (candidate.ok() && sys_days(candidate) >= sys_days(today))
            return y;
    }
    throw EConvertError("'" + dayMonthText(year(2000) / md) + "' is not a valid date");
}

// The cell's text with a closing dot added where a day and month were typed without one.
std::string completedText(const std::string& cell) {
    std::string text = cell;
    TrimControlsAndBlanks(text);
    if (text.find('.') == std::string::npos)
        return text;
    std::size_t afterMonthStart = cell.find('.') + 2;
    if (afterMonthStart >= cell.size() || cell.find('.', afterMonthStart) == std::string::npos)
        text += '.';
    return text;
}
} // namespace

std::string IntStr(long value, int width) {
    std::string digits = std::to_string(value);
    std::size_t field = width < 0 ? std::size_t(-long(width)) : std::size_t(width);
    if (digits.size() >= field)
        return digits;
    return std::string(field - digits.size(), width < 0 ? '0' : ' ') + digits;
}

std::optional<std::string> NormalizeDateCell(std::string_view cell, DateList list, year_month_day today) {
    // A date as the editor stored it stays as it is; most cells of a save are such dates. A
    // one-time date without year gains one: it takes the general way.
    year_month_day stored;
    if (ReadStoredForm(cell, stored) && (cell.size() == 10 || list == DateList::Recurring))
        return std::string(cell);
    std::string text(cell);
    TrimControlsAndBlanks(text);
    if (text.empty())
        return std::nullopt;
    text = completedText(std::string(cell));
    if (!DateTextHasYear(text)) {
        month_day md = readDayMonth(text, today);
        if (list == DateList::Recurring)
            return dayMonthText(year(2000) / md);
        return FormatDate(nextOccurrence(md, today) / md);
    }
    // The year the reader took, also one below 100 written with three or four digits: the check
    // reads the stored text back the same way. A recurring date's short year lies in the past.
    if (list == DateList::Recurring)
        return FormatDate(ReadRecurringDateWithYear(text, today));
    return FormatDate(StrToDate(text));
}

std::string InvalidDateMessage(std::string_view cell) {
    return ExcerptForMessage(cell) + " ist kein gültiges Datum!";
}

std::string MissingDateMessage(std::string_view text) {
    return "Der Termin „" + ExcerptForMessage(text) + "“ hat kein Datum!";
}

std::optional<std::size_t> NormalizeDateColumn(std::vector<std::string>& cells, const std::vector<std::string>& texts,
                                               DateList list, year_month_day today) {
    for (std::size_t i = cells.size(); i-- > 0;) {
        try {
            if (std::optional<std::string> normalized = NormalizeDateCell(cells[i], list, today))
                cells[i] = *normalized;
            else if (i < texts.size() && !IsBlankText(texts[i]))
                return i;
        } catch (const EConvertError&) {
            return i;
        }
    }
    return std::nullopt;
}
