#include "core/platform/UserFolders.h"

#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"

#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {
std::string trimmed(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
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
    while (path.size() > 1 && path.back() == PathDelim)
        path.pop_back();
    return path;
}
} // namespace

std::string GetSpecialFolder(int csidl) {
    switch (csidl) {
    case CSIDL_APPDATA:
        return withoutTrailingDelim(xdgDir("XDG_DATA_HOME", "/.local/share"));
    case CSIDL_STARTUP: {
        std::string config = xdgDir("XDG_CONFIG_HOME", "/.config");
        return config.empty() ? config : withoutTrailingDelim(config) + "/autostart";
    }
    default:
        return {};
    }
}

std::string GetStateFolder() {
    return withoutTrailingDelim(xdgDir("XDG_STATE_HOME", "/.local/state"));
}

std::string GetUserUnitFolder() {
    std::string config = xdgDir("XDG_CONFIG_HOME", "/.config");
    return config.empty() ? config : withoutTrailingDelim(config) + "/systemd/user";
}

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value)
            return true;
    return false;
}

std::string GetAppDataDir() {
    std::string dir = GetSpecialFolder(CSIDL_APPDATA);
    if (trimmed(dir).empty())
        return GetApplicationPath();
    return MakePath(dir);
}

std::string SetAppErrorFile(std::string_view folder) {
    if (!folder.empty() && folder.front() == PathDelim)
        folder.remove_prefix(1);
    std::string dataDir = GetAppDataDir();
    if (dataDir == GetApplicationPath())
        return {};
    return dataDir + MakePath(folder) + ExtractFileNameWithoutExt(GetApplicationFileName()) + "_Err.log";
}

void IgnoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
