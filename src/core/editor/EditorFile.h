// The editor's side of the data file: it loads the two lists and the two settings, and saves
// them back in one write that replaces only what it loaded; it brings the login check in line
// with the box. Plain C++: the window takes part through EditorFileWindow, so that these rules
// are tested without a display.
#pragma once

#include "core/editor/DateChecking.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class IniFile;

// The data file's section that holds the list.
const char* ListSection(DateList list);

// What the load and the save ask of the editor window.
class EditorFileWindow {
public:
    virtual ~EditorFileWindow() = default;

    // Fills the list from its section of `file`. Throws when the list does not load whole,
    // and leaves it empty then.
    virtual void LoadList(DateList list, IniFile& file) = 0;
    // Writes the list's rows into its section of `file`, in place of those there; rows blank
    // in both cells are dropped first.
    virtual void WriteList(DateList list, IniFile& file) = 0;
    // The list's name as the user sees it.
    virtual std::string ListName(DateList list) const = 0;
    // The settings as the window holds them when the save writes them.
    virtual int WarningDays() = 0;
    virtual bool AutoStartWanted() const = 0;
    // Asks whether to replace what another copy of the program saved since the load: true to
    // replace it.
    virtual bool ConfirmReplacingChanges() = 0;
    // A warning box; returns when the user has answered it.
    virtual void ShowWarning(const std::string& text) = 0;
};

// The settings as the window shows them after a load.
struct EditorSettings {
    int warningDays = 0;
    bool autoStartOn = false;
};

class EditorFile {
public:
    // So many times the save looks at the file again when another copy saved in between.
    static constexpr int MaxSaveAttempts = 10;

    // Reads the settings and fills both lists. A list that does not load whole is named to
    // the user and never saved, so that its lines in the file stay as they are. The login
    // check counts as on only while its entry exists.
    EditorSettings Load(EditorFileWindow& window);

    // Writes both lists and the settings in one write, after the user agreed where another
    // copy saved since the load; brings the login check in line with the box on the first
    // attempt. False when the user keeps the other copy's save (nothing written). Throws
    // EIniFileException when the file changed at every one of MaxSaveAttempts looks.
    bool Save(EditorFileWindow& window);

    bool ListLoaded(DateList list) const { return listLoaded_[Index(list)]; }
    // Whether the login check was on at the load: the save changes it only where the box differs.
    bool AutoStartOn() const { return autoStartOn_; }

private:
    // What a save replaces (both lists and the two settings), as the data file holds it.
    using StoredState = std::vector<std::string>;

    static std::size_t Index(DateList list) { return list == DateList::Recurring ? 0 : 1; }
    StoredState ReadStoredState(const IniFile& file) const;
    bool ConfirmReplacingChanges(const IniFile& file, EditorFileWindow& window);
    bool WriteAll(IniFile& file, EditorFileWindow& window);
    void UpdateAutoStart(bool wanted, EditorFileWindow& window) const;

    // The state loaded, or the one the user agreed to replace; none when the file could not be
    // read. A save that finds another state asks before it replaces it.
    std::optional<StoredState> loaded_;
    std::array<bool, 2> listLoaded_{true, true};
    bool autoStartOn_ = false;
};
