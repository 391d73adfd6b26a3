// The platform layer: where the desktop keeps per-user folders. Everything that differs
// between operating systems stays behind these functions.
#pragma once

#include <string>
#include <string_view>

// Where per-user data files live ($XDG_DATA_HOME, else ~/.local/share), without trailing
// separator; empty when no home can be found.
std::string UserDataFolder();

// Where per-user settings live ($XDG_CONFIG_HOME, else ~/.config), without trailing separator;
// empty when no home can be found.
std::string UserConfigFolder();

// Where per-user state lives that is no user data ($XDG_STATE_HOME, else ~/.local/state), without
// trailing separator; empty when no home can be found.
std::string GetStateFolder();

// The folder of the user's own systemd units ($XDG_CONFIG_HOME/systemd/user), without trailing
// separator; empty when no home can be found.
std::string GetUserUnitFolder();

// UserDataFolder ending in PathDelim, or the program's folder when there is none.
std::string DataFolderOrProgramFolder();

// The error-log path for a folder below the data folder, or empty when the data folder is
// the program's own folder (the log then lies beside the program under its default name).
std::string ErrorLogPathBelowDataFolder(std::string_view folder);
