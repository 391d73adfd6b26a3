/*
 * Compares rows by a key of list, normalised date and trimmed text, and words the result for the
 * user. RowsToAdd puts the existing rows' keys into a set and then tries each imported row against
 * it; ImportSummary turns the counts into sentences. Keys serve the comparison alone: the rows to
 * add are handed on as they were read.
 */
#include "core/exchange/ImportMerge.h"

#include "core/platform/Clock.h"
#include "core/store/DateText.h"
#include "core/text/Blanks.h"

#include <set>
#include <tuple>

using namespace std::chrono;

namespace {
constexpr std::size_t SkippedNamed = 10;

std::string Trimmed(std::string text) {
    TrimControlsAndBlanks(text);
    return text;
}

// The stored form of a date that reads as one; any other text as it stands. A recurring date's
// short year is the one the reminders count from.
std::string DateKey(const ImportedRow& row) {
    std::string text = Trimmed(row.date);
    if (text.empty())
        return text;
    try {
        // "5.3" gets its missing dot and becomes "05.03.": the first six characters of the
        // formatted date leave off the year.
        if (!DateTextHasYear(text))
            return FormatDate(ReadDayAndMonth(text.back() == '.' ? text : text + ".")).substr(0, 6);
        return FormatDate(row.list == DateList::Recurring ? ReadRecurringDateWithYear(text, Today()) : StrToDate(text));
    } catch (const EConvertError&) {
        return text;
    }
}

using Key = std::tuple<DateList, std::string, std::string>;

Key KeyOf(const ImportedRow& row) {
    // The list is part of the key, so the same date and text in the other list is no duplicate.
    return {row.list, DateKey(row), Trimmed(row.text)};
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

MergeOutcome RowsToAdd(const std::vector<ImportedRow>& existing, const std::vector<ImportedRow>& imported) {
    std::set<Key> there;
    for (const ImportedRow& row : existing)
        there.insert(KeyOf(row));
    MergeOutcome outcome;
    for (const ImportedRow& row : imported) {
        // A new key stays in the set, so a second copy within the import counts as already there.
        if (there.insert(KeyOf(row)).second)
            outcome.toAdd.push_back(row);
        else
            ++outcome.alreadyThere;
    }
    return outcome;
}

std::string ImportSummary(const std::string& fileName, const MergeOutcome& outcome,
                          const std::vector<std::string>& skipped) {
    std::string text = "Aus \xE2\x80\x9E" + fileName +
                       "\xE2\x80\x9C \xC3\xBC"
                       "bernommen: " +
                       Count(outcome.toAdd.size(), "Termin", "Termine") + ".";
    if (outcome.alreadyThere > 0)
        text += "\nSchon in der Liste: " + Count(std::size_t(outcome.alreadyThere), "Termin", "Termine") + ".";
    if (!skipped.empty()) {
        text += "\n\xC3\x9C"
                "bersprungen: " +
                Count(skipped.size(), "Eintrag", "Eintr\xC3\xA4ge") + ":";
        // With 12 entries skipped, ten are named and the last line says "und 2 weitere."
        for (std::size_t i = 0; i < skipped.size() && i < SkippedNamed; ++i)
            text += "\n\xE2\x80\xA2 " + skipped[i];
        if (skipped.size() > SkippedNamed)
            text += "\nund " + std::to_string(skipped.size() - SkippedNamed) + " weitere.";
    }
    if (!outcome.toAdd.empty())
        text += "\nGespeichert wird erst mit \xE2\x80\x9E"
                "Beenden\xE2\x80\x9C.";
    return text;
}
