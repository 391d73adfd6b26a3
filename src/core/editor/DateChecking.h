// The date rules of the editor's save: typed date cells brought into the two stored forms.
// Plain C++: no Qt here, so the rules are tested without a display.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which list a date cell belongs to: recurring dates keep "dd.mm." when typed without a year,
// one-time dates always get the full form "dd.mm.yyyy".
enum class DateList { Recurring, OneTime };

// The decimal text of `value` right-aligned in |width| characters; never cut. A negative
// width pads with "0" instead of blanks.
std::string IntStr(long value, int width);

// The stored form of one typed date cell, or std::nullopt when the cell is blank (it stays
// as it is). `today` decides the year of a one-time date typed without one: the year of its
// next occurrence, today or later. Throws EConvertError when the text is no date.
std::optional<std::string> NormalizeDateCell(std::string_view cell, DateList list, std::chrono::year_month_day today);

// The warning for a cell that is no date; quotes the cell as typed.
std::string InvalidDateMessage(std::string_view cell);
// The warning for a row with a text but no date; quotes the text.
std::string MissingDateMessage(std::string_view text);

// Normalises `cells` (the date column's data rows) from the last to the first, rewriting each
// in place; `texts` are the same rows' appointment texts. Stops at the first row whose date
// is no date, or is blank beside a text that would be lost without it, and returns its index;
// the cells below it are already rewritten, those above it untouched. std::nullopt when every
// row passed.
std::optional<std::size_t> NormalizeDateColumn(std::vector<std::string>& cells, const std::vector<std::string>& texts,
                                               DateList list, std::chrono::year_month_day today);
