/*
 * Joins the format readers and the calendar writer with the file system. ImportFile reads the
 * bytes, lets HoldsCalendar choose the reader and puts the file's name before the message of an
 * EImportError. ExportCalendarFile builds the whole text before it touches the target file;
 * RudurozExportDataFile feeds it from the data file.
 */
#include "core/exchange/ExchangeFiles.h"

#include "core/exchange/Calendar.h"
#include "core/exchange/DataFileLists.h"
#include "core/exchange/VCardReader.h"
#include "core/platform/Clock.h"
#include "core/platform/FileSystem.h"
#include "core/store/DataFile.h"

#include <cctype>
#include <cerrno>

namespace {
std::string Quoted(const std::string& fileName) {
    return "\xE2\x80\x9E" + fileName + "\xE2\x80\x9C";
}

// A calendar begins with BEGIN:VCALENDAR; anything else is read as vCards, whose reader names
// what it misses.
bool HoldsCalendar(std::string_view bytes) {
    // The first 4096 bytes decide, so no more than these are copied and put into upper case.
    std::string head(bytes.substr(0, 4096));
    for (char& c : head)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t calendar = head.find("BEGIN:VCALENDAR");
    // npos is the largest size_t, so a head without BEGIN:VCARD passes this comparison; where both
    // stand, the earlier one wins.
    return calendar != std::string::npos && calendar < head.find("BEGIN:VCARD");
}
} // namespace

ImportResult ImportFile(const std::string& fileName) {
    const std::string prefix = "Die Datei " + Quoted(fileName) + " kann nicht gelesen werden: ";
    std::string bytes, failure;
    FileReadResult read = ReadWholeFile(fileName, bytes, &failure);
    if (read == FileReadResult::Missing)
        throw EImportError(prefix + GermanFileErrorText(ENOENT));
    if (read != FileReadResult::Ok)
        throw EImportError(prefix + failure);
    try {
        return HoldsCalendar(bytes) ? ReadCalendar(bytes) : ReadVCards(bytes);
    } catch (const EImportError& e) {
        // The readers get bytes and no file name, so the name is added here.
        throw EImportError(prefix + e.what());
    }
}

std::vector<std::string> ExportCalendarFile(const std::string& fileName, const std::vector<ImportedRow>& rows,
                                            int warningDays) {
    CalendarExport calendar = WriteCalendar(rows, warningDays, Today(), Clock::now());
    ReplaceFailure failure;
    if (!ReplaceFileAtomically(fileName, calendar.text, {}, &failure))
        throw Exception("Die Datei " + Quoted(fileName) + " kann nicht geschrieben werden: " +
                        (failure.refusal.empty() ? GermanFileErrorText(failure.error) : failure.refusal));
    return calendar.skipped;
}

std::vector<std::string> RudurozExportDataFile(const std::string& fileName) {
    DataFile file(DataFileName);
    return ExportCalendarFile(fileName, ReadDataFileLists(file), ReadWarningDays(file));
}
