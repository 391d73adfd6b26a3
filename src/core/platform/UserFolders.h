// The platform layer: where the desktop keeps per-user folders. Everything that differs
// between operating systems stays behind these functions.
#pragma once

#include <string>
#include <string_view>

// Folder identifiers kept from the Windows shell so that callers read the same.
inline constexpr int CSIDL_STARTUP = 7;
inline constexpr int CSIDL_APPDATA = 26;

// The folder's path without trailing separator; empty when it cannot be determined
// (no home directory) or the identifier is unknown.
std::string GetSpecialFolder(int csidl);

// Where per-user state lives that is no user data ($XDG_STATE_HOME, else ~/.local/state), without
// trailing separator; empty when no home can be found.
std::string GetStateFolder();

// The folder of the user's own systemd units ($XDG_CONFIG_HOME/systemd/user), without trailing
// separator; empty when no home can be found.
std::string GetUserUnitFolder();

// Whether the environment names a display that windows could be shown on (X11 or Wayland).
bool HasDisplay();

// The per-user data folder ending in PathDelim, or the program's folder when there is none.
std::string GetAppDataDir();

// The error-log path for a folder below the data folder, or empty when the data folder is
// the program's own folder (the log then lies beside the program under its default name).
std::string SetAppErrorFile(std::string_view folder);

// A file-size limit (ulimit -f) ends a process that writes past it by a signal; ignored, the
// write fails instead, and the program reports it like a full disk.
void IgnoreFileSizeLimitSignal();
