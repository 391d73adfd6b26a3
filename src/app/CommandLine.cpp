/*
 * Runs the calls that need no window and turns them into an exit status, or returns no value so
 * that the caller goes on with the call itself. The first argument selects help, list or export,
 * and each of these checks its own remaining arguments before it touches a file. Results go to
 * standard output and messages to standard error, so a script can read the one without the other.
 * Listing tries a quick look first and reads the data file only if something may be due; export
 * loads its library only when asked for.
 */
#include "app/CommandLine.h"

#include "core/exchange/DataFileLists.h"
#include "core/exchange/DueList.h"
#include "core/exchange/ExchangeFiles.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/store/DataFile.h"
#include "core/store/DateText.h"
#include "core/text/Utf8.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono;

namespace {
// Kept apart from 1 so that a script can tell a wrong call from a file that failed. HelpText
// promises these numbers to the user, so both must change together.
constexpr int ExitBadCall = 2;
// A recurring date is listed once, on its next day: a longer look ahead would miss its later years.
constexpr int MaxListDays = 366;

const char* const HelpText =
    "Aufruf:\n"
    "  ruduroz                        öffnet den Editor der Termine\n"
    "  ruduroz /t                     die Prüfung bei der Anmeldung: ein Fenster für jeden fälligen Termin\n"
    "  ruduroz --list [TAGE] [--json] schreibt die Termine von heute bis in TAGE Tagen (ohne Angabe:\n"
    "                                 die Vorwarnzeit) in die Standardausgabe, nach Datum, ohne Fenster;\n"
    "                                 mit --json als JSON-Feld\n"
    "  ruduroz --export DATEI         schreibt beide Listen als iCalendar-Datei (.ics), ohne Fenster\n"
    "  ruduroz --help                 zeigt diese Hilfe\n"
    "\n"
    "Exit-Status: 0 erledigt, 1 die Datendatei oder DATEI ließ sich nicht lesen oder schreiben,\n"
    "2 falscher Aufruf.\n";

// Hands back the status, so a caller can report and leave in one return statement.
int BadCall(const std::string& message) {
    std::fprintf(stderr, "Ruduroz: %s\nruduroz --help zeigt alle Aufrufe.\n", message.c_str());
    return ExitBadCall;
}

std::string Quoted(std::string_view text) {
    return "\xE2\x80\x9E" + std::string(text) + "\xE2\x80\x9C";
}

int Fail(const std::exception& e) {
    std::fprintf(stderr, "Ruduroz: %s\n", e.what());
    return 1;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t length = Utf8SequenceAt(text, i, cp);
        if (length == 0) {
            // A byte that starts no valid sequence becomes the replacement character. Stepping on
            // by exactly one byte lets the text behind it be read again; adding the length of 0
            // would loop forever.
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(cp));
            out += buffer;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out + "\"";
}

// Only 1 takes the singular: 0 gives (0 Jahre), 1 gives (1 Jahr).
std::string YearsText(int years) {
    return "(" + std::to_string(years) + (years == 1 ? " Jahr)" : " Jahre)");
}

void PrintLines(const std::vector<DueItem>& due) {
    for (const DueItem& item : due) {
        std::string line = FormatDate(item.date) + " " + WeekdayAbbreviation(item.date) + " " + item.text;
        // Tests whether a number is present, not whether it differs from zero, so an item with 0
        // years still shows them.
        if (item.years)
            line += " " + YearsText(*item.years);
        std::printf("%s\n", line.c_str());
    }
}

std::string IsoDate(year_month_day date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buffer;
}

// Scripts get an array, an empty one too.
void PrintJson(const std::vector<DueItem>& due) {
    std::string out = "[";
    for (const DueItem& item : due) {
        // The opening bracket alone has length 1, so anything longer means an item was already
        // written. This puts separators only between items.
        out += out.size() > 1 ? ",\n " : "";
        // Only the text is escaped. Date and weekday go in as they are and must stay free of
        // quotes and backslashes.
        out += "{\"date\": \"" + IsoDate(item.date) + "\", \"weekday\": \"" + WeekdayAbbreviation(item.date) +
               "\", \"text\": " + JsonString(item.text);
        if (item.years)
            out += ", \"years\": " + std::to_string(*item.years);
        out += "}";
    }
    std::printf("%s]\n", out.c_str());
}

// The check for at most three digits comes before the conversion, so stoi can neither throw nor
// overflow. 366 is accepted, 367 is refused although days has been set by then, and a sign is
// refused as a non-digit.
bool ReadDays(std::string_view text, int& days) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    days = std::stoi(std::string(text));
    return days <= MaxListDays;
}

int List(int argc, char** argv) {
    bool json = false;
    std::optional<int> days;
    // The two arguments may come in either order, but each only once. A first number that is out
    // of range, such as 400, gets the message with the limits; a second number or a repeated
    // --json falls through to the general one.
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        int value = 0;
        if (arg == "--json" && !json)
            json = true;
        else if (!days && ReadDays(arg, value))
            days = value;
        else if (!days && arg.find_first_not_of("0123456789") == std::string_view::npos && !arg.empty())
            return BadCall("TAGE muss eine Zahl von 0 bis " + std::to_string(MaxListDays) + " sein, nicht " +
                           Quoted(arg) + ".");
        else
            return BadCall("--list versteht " + Quoted(arg) + " nicht: erlaubt sind TAGE und --json.");
    }
    // Most runs have nothing to print: they cost what the login check costs then.
    if (NothingDueAtAGlance(DataFile::FullName(DataFileName), Today(), days)) {
        // Plain output stays empty here, but JSON still needs its empty array to be parseable.
        if (json)
            PrintJson({});
        return 0;
    }
    // Declared outside the try block because it is reported after the list has been printed.
    std::vector<std::string> unreadable;
    try {
        DataFile file(DataFileName);
        const std::vector<ImportedRow> rows = ReadDataFileLists(file);
        // The warning time is read from the file only if no TAGE was given; an explicit 0 counts
        // as given.
        const std::vector<DueItem> due = DueWithin(rows, Today(), days ? *days : ReadWarningDays(file), unreadable);
        if (json)
            PrintJson(due);
        else
            PrintLines(due);
    } catch (const std::exception& e) {
        return Fail(e);
    }
    // Unreadable entries do not hold back the good ones, which are already printed. Status 1 tells
    // a script that the list is incomplete.
    for (const std::string& line : unreadable)
        std::fprintf(stderr, "Ruduroz: %s\n", line.c_str());
    return unreadable.empty() ? 0 : 1;
}

int Export(int argc, char** argv) {
    // RunCommandLine guarantees at least two arguments, so fewer than three means the name is
    // missing. An empty name or a surplus argument gets the other message.
    if (argc != 3 || std::string_view(argv[2]).empty())
        return BadCall(argc < 3 ? "--export braucht den Namen der Datei, die es schreiben soll."
                                : "--export nimmt genau eine DATEI.");
    const std::string path = GetApplicationPath() + CalendarLibraryName;
    // RTLD_NOW resolves all functions at once, so a library with unmet needs fails here with a
    // message and not in the middle of an export.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto exportDataFile =
        library ? reinterpret_cast<ExportDataFileFunction>(dlsym(library, ExportDataFileName)) : nullptr;
    // Covers both a library that did not load and one that lacks the function; dlerror then
    // describes whichever step failed.
    if (!exportDataFile) {
        std::fprintf(stderr, "Ruduroz: Die Bibliothek für iCalendar fehlt: %s\n", dlerror());
        return 1;
    }
    try {
        // Entries left out are named on standard error, but the status stays 0, unlike unreadable
        // entries in List.
        for (const std::string& skipped : exportDataFile(argv[2]))
            std::fprintf(stderr, "Ruduroz: nicht exportiert: %s\n", skipped.c_str());
    } catch (const std::exception& e) {
        return Fail(e);
    }
    return 0;
}
} // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    const std::string_view mode = argv[1];
    if (mode == "--help") {
        if (argc > 2)
            return BadCall("--help nimmt keine weiteren Angaben.");
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (mode == "--list")
        return List(argc, argv);
    if (mode == "--export")
        return Export(argc, argv);
    // Taking the first two characters works for shorter arguments too. Anything without the two
    // dashes, such as /t, passes on to the caller.
    if (mode.substr(0, 2) == "--")
        return BadCall("Unbekannte Option " + Quoted(mode) + ".");
    return std::nullopt;
}
