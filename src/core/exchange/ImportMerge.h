// What an import adds to the lists: the rows not there yet, as if typed, and the summary the
// user is told.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <string>
#include <vector>

struct MergeOutcome {
    std::vector<ImportedRow> toAdd; // in the order of the file
    int alreadyThere = 0;           // rows whose date and text the list holds, or the file held before
};

// A row is there already when its list holds a row of the same date and text; dates compare by
// the day they name ("5.3." is "05.03."), texts as written but for blanks at their ends.
MergeOutcome RowsToAdd(const std::vector<ImportedRow>& existing, const std::vector<ImportedRow>& imported);

// "Aus „<file>“ übernommen: …", the rows already there, and the entries skipped with their reasons
// (the first ten, then how many more).
std::string ImportSummary(const std::string& fileName, const MergeOutcome& outcome,
                          const std::vector<std::string>& skipped);
