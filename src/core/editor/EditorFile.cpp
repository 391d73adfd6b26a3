#include "core/editor/EditorFile.h"

#include "core/errors/Exceptions.h"
#include "core/platform/AutoStart.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/store/DataFileLayout.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
constexpr std::array<DateList, 2> BothLists{DateList::Recurring, DateList::OneTime};

bool AutoStartEntryExists() {
    std::error_code error;
    return std::filesystem::exists(MakePath(GetAutoStartFolder()) + AutoStartEntryName, error);
}
} // namespace

const char* ListSection(DateList list) {
    return list == DateList::Recurring ? SectionRegular : SectionOnce;
}

EditorSettings EditorFile::Load(EditorFileWindow& window) {
    EditorSettings settings;
    {
        DataFile file(DataFileName);
        const int days = file.ReadInteger(SectionInformation, KeyBeforeDate, BeforeDateInEditorByDefault);
        settings.warningDays = std::clamp(days, 0, MaxWarningDays);
        autoStartOn_ = file.ReadBool(SectionInformation, KeyAutoCheck, AutoCheckByDefault);
        for (DateList list : BothLists) {
            try {
                window.LoadList(list, file);
                listLoaded_[Index(list)] = true;
            } catch (const std::exception& e) {
                listLoaded_[Index(list)] = false;
                window.ShowWarning("Die Liste „" + window.ListName(list) +
                                   "“ konnte nicht geladen werden und wird beim Beenden nicht gespeichert.\n\n" +
                                   e.what());
            }
        }
        loaded_ = ReadStoredState(file);
    }
    if (autoStartOn_)
        autoStartOn_ = AutoStartEntryExists();
    settings.autoStartOn = autoStartOn_;
    return settings;
}

bool EditorFile::Save(EditorFileWindow& window) {
    for (DateList list : BothLists)
        if (!ListLoaded(list))
            window.ShowWarning("Die Liste „" + window.ListName(list) +
                               "“ wird nicht gespeichert, weil sie nicht vollständig geladen werden konnte.");

    // Each attempt looks at the file through one object, which also writes: another copy that
    // saved in between makes the commit refuse, and the next attempt looks again. A file that
    // changes at every look is reported instead of tried for ever.
    for (int attempt = 1;; ++attempt) {
        DataFile file(DataFileName);
        if (!ConfirmReplacingChanges(file, window))
            return false;
        if (attempt == 1)
            UpdateAutoStart(window.AutoStartWanted(), window);
        if (WriteAll(file, window))
            return true;
        if (attempt == MaxSaveAttempts)
            throw EIniFileException("Unable to write to " + file.FileName());
    }
}

// Every line of the lists, comments and blank lines included: a line added by hand while the
// window was open is a change that the save asks about.
EditorFile::StoredState EditorFile::ReadStoredState(const IniFile& file) const {
    StoredState state;
    for (DateList list : BothLists) {
        if (!ListLoaded(list))
            continue;
        const std::string section = ListSection(list);
        for (std::string& line : file.ReadSectionText(section))
            state.push_back(section + '\n' + std::move(line));
    }
    for (const char* key : {KeyBeforeDate, KeyAutoCheck})
        state.push_back(file.ReadString(SectionInformation, key, "\n")); // no value holds a line break
    return state;
}

// True when `file` still holds what the window loaded, or when the user agrees to replace what
// another copy of the program saved since.
bool EditorFile::ConfirmReplacingChanges(const IniFile& file, EditorFileWindow& window) {
    StoredState now = ReadStoredState(file);
    if (now == loaded_)
        return true;
    if (!window.ConfirmReplacingChanges())
        return false;
    loaded_ = std::move(now);
    return true;
}

// Both lists and the settings in one commit through `file`, made only while the file holds what
// that object read: false, with nothing written, when another copy of the program saved since.
bool EditorFile::WriteAll(IniFile& file, EditorFileWindow& window) {
    for (DateList list : BothLists)
        if (ListLoaded(list))
            window.WriteList(list, file);
    file.WriteInteger(SectionInformation, KeyBeforeDate, window.WarningDays());
    file.WriteBool(SectionInformation, KeyAutoCheck, window.AutoStartWanted());
    if (!file.UpdateFileIfUnchanged())
        return false;
    loaded_ = ReadStoredState(file);
    return true;
}

// Creates or deletes the autostart entry and the daily check when `wanted` differs from the
// state at the load; kept on, renews those that no longer start this program.
void EditorFile::UpdateAutoStart(bool wanted, EditorFileWindow& window) const {
    if (!wanted && !autoStartOn_)
        return;
    const std::string folder = GetAutoStartFolder();
    if (folder.empty())
        return;
    // Kept on, what no longer starts this program is written anew: an entry that names a program
    // since moved or removed, or one deleted by hand, would leave the box ticked and the login
    // check dead.
    const bool keptOn = wanted && autoStartOn_;
    const std::string program = GetApplicationFileName();
    try {
        if (!wanted)
            DeleteAutoStartEntry(folder);
        else if (!keptOn || !AutoStartEntryIsCurrent(folder, program))
            CreateAutoStartEntry(folder, program);
    } catch (const Exception& e) {
        // The save goes on; the user must know that the login check will not follow the box.
        window.ShowWarning(e.what());
        return;
    }
    // The daily check follows the login entry: created when it is, removed when it is.
    try {
        if (!wanted)
            DeleteDailyCheck(GetUserUnitFolder());
        else if (!keptOn || !DailyCheckIsCurrent(GetUserUnitFolder(), program))
            CreateDailyCheck(GetUserUnitFolder(), program);
    } catch (const Exception& e) {
        window.ShowWarning(std::string("Die tägliche Prüfung konnte nicht ") + (wanted ? "angelegt" : "gelöscht") +
                           " werden.\n\n" + e.what());
    }
}
