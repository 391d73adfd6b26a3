// Birthdays and anniversaries from address books: vCard 2.1, 3.0 and 4.0 as exported by real
// programs (folded lines, escapes, CHARSET and QUOTED-PRINTABLE, a byte-order mark, CR LF or LF).
// Plain C++: the check's side of the program must stay free of Qt, and so does this.
#pragma once

#include "core/exchange/ImportedRows.h"

#include <optional>
#include <string_view>

// Each BDAY becomes a recurring row "Geburtstag <name>", each ANNIVERSARY (and its X- forms) one
// "Jahrestag <name>"; the name is FN, else N. A date with a year keeps it; one without stays
// without. Cards without such a date, or whose date or name cannot be used, are skipped with a
// reason. Throws EImportError for a file that holds no card, a line that breaks the format or a
// card that does not end, and when no card of the file has a date.
ImportResult ReadVCards(std::string_view bytes);

// The date of a vCard value: "YYYY-MM-DD", "YYYYMMDD", "--MM-DD", "--MMDD", each optionally with
// a time after "T". Gives "dd.mm.yyyy", or "dd.mm." for a date without a year (also for the year
// 0000, which some phones write for one); none for anything else, or a date that does not exist.
std::optional<std::string> VCardDateText(std::string_view value);
