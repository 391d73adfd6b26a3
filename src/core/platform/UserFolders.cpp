/*
 * Derives the per-user folders from the environment, with the home folder as fallback, and builds
 * the error log's path on them. An empty string means that no folder was found, and it is passed
 * up until DataFolderOrProgramFolder puts the program's folder in its place.
 */
#include "core/platform/UserFolders.h"

#include "core/platform/ProgramFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // Without a usable HOME, the user database is asked for the real user's home.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// The XDG base-directory rule: a variable counts only when it holds an absolute path.
std::string xdgDir(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    std::string home = homeDir();
    return home.empty() ? std::string() : home + fallbackBelowHome;
}

std::string withoutTrailingDelim(std::string path) {
    // Stops at one character, so the root folder stays "/".
    while (path.size() > 1 && path.back() == PathDelim)
        path.pop_back();
    return path;
}
} // namespace

std::string UserDataFolder() {
    return withoutTrailingDelim(xdgDir("XDG_DATA_HOME", "/.local/share"));
}

std::string UserConfigFolder() {
    return withoutTrailingDelim(xdgDir("XDG_CONFIG_HOME", "/.config"));
}

std::string GetStateFolder() {
    return withoutTrailingDelim(xdgDir("XDG_STATE_HOME", "/.local/state"));
}

std::string GetUserUnitFolder() {
    std::string config = UserConfigFolder();
    // An empty folder is returned as it is; appending would yield "/systemd/user" below the root.
    return config.empty() ? config : config + "/systemd/user";
}

// The folder is either empty or an absolute path (see xdgDir), never blanks alone.
std::string DataFolderOrProgramFolder() {
    std::string dir = UserDataFolder();
    if (dir.empty())
        return GetApplicationPath();
    return MakePath(dir);
}

std::string ErrorLogPathBelowDataFolder(std::string_view folder) {
    // The data folder already ends in a delimiter, so one leading delimiter is dropped.
    if (!folder.empty() && folder.front() == PathDelim)
        folder.remove_prefix(1);
    std::string dataDir = DataFolderOrProgramFolder();
    // Both sides end in a delimiter or are empty, so plain text comparison is enough.
    if (dataDir == GetApplicationPath())
        return {};
    // With data folder /home/u/.local/share/, folder "/notes" and program file "app", this gives
    // /home/u/.local/share/notes/app_Err.log. An empty folder puts the log directly into the data
    // folder.
    return dataDir + MakePath(folder) + ExtractFileNameWithoutExt(GetApplicationFileName()) + "_Err.log";
}
