// Import and export as files: what the editor's buttons and the command line call. Part of the
// calendar library (libRudurozCalendar.so), which the program loads only for these.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <string>
#include <vector>

// Reads a vCard or iCalendar file, whichever it holds. Throws EImportError "Die Datei „<name>“
// kann nicht gelesen werden: <reason>", and nothing is taken then.
ImportResult ImportFile(const std::string& fileName);

// Writes the rows as an iCalendar file, replacing `fileName` whole or not at all. Gives the
// rows left out, each with its reason. Throws Exception with a German message when the file
// cannot be written.
std::vector<std::string> ExportCalendarFile(const std::string& fileName, const std::vector<ImportedRow>& rows,
                                            int warningDays);

// The same for the data file's lists and warning days, for the command line, which loads the
// library by name and finds this by ExportDataFileName. Throws EIniFileException for a data
// file that cannot be read.
inline constexpr const char* CalendarLibraryName = "libRudurozCalendar.so";
inline constexpr const char* ExportDataFileName = "RudurozExportDataFile";
using ExportDataFileFunction = std::vector<std::string> (*)(const std::string& fileName);
extern "C" std::vector<std::string> RudurozExportDataFile(const std::string& fileName);
