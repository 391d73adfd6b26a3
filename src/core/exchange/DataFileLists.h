// The two lists as the data file holds them, for the exports and the terminal list.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <vector>

class IniFile;

// Every line of both lists with a date, recurring ones first, each in file order; the date and
// text as the due-date check splits them. Throws EIniFileException for a file that cannot be read.
std::vector<ImportedRow> ReadDataFileLists(const IniFile& file);

// The warning days as the check reads them.
int ReadWarningDays(const IniFile& file);
