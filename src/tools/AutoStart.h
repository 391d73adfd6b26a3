// The login check's autostart entry: a desktop entry in the user's autostart folder that starts
// the program with "/t". Plain C++: no Qt here.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* AutoStartEntryName = "Ruduroz überprüfen.desktop";

// The user's autostart folder without trailing separator; empty when it cannot be named.
std::string GetAutoStartFolder();

// One argument of an Exec line, quoted so that the launcher passes exactly these bytes:
// double quotes around it, backslash before ", `, $ and \, and % written %%.
std::string DesktopExecArgument(std::string_view argument);
// A value of type string: backslash, line break, tab and carriage return escaped.
std::string DesktopStringValue(std::string_view value);

// The entry's whole text for the given program file. Throws Exception when the path cannot
// be written into a desktop entry (not UTF-8, or other control characters).
std::string AutoStartEntryText(std::string_view programFile);

// Writes the entry into `folder` as one atomic replacement, creating the folder chain.
// Throws Exception naming the entry and the reason when it cannot be written.
void CreateAutoStartEntry(const std::string& folder, std::string_view programFile);
// Removes the entry; a missing entry is no failure. Throws Exception naming the entry otherwise.
void DeleteAutoStartEntry(const std::string& folder);
