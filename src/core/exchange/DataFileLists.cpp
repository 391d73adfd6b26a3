/*
 * Gathers the rows of both sections in one vector and reads the warning days; a line in which
 * ExtractData finds no date yields no row, and an entry without text still does.
 */
#include "core/exchange/DataFileLists.h"

#include "core/reminder/DueCheck.h"
#include "core/store/DataFileLayout.h"
#include "core/store/IniFile.h"

std::vector<ImportedRow> ReadDataFileLists(const IniFile& file) {
    std::vector<ImportedRow> rows;
    for (DateList list : {DateList::Recurring, DateList::OneTime}) {
        for (const auto& [key, value] :
             file.ReadSectionLines(list == DateList::Recurring ? SectionRegular : SectionOnce)) {
            DateAndText data = ExtractData(value);
            if (!data.date.empty())
                rows.push_back({list, std::move(data.date), std::move(data.text)});
        }
    }
    return rows;
}

int ReadWarningDays(const IniFile& file) {
    return file.ReadInteger(SectionInformation, KeyBeforeDate, BeforeDateInCheckByDefault);
}
