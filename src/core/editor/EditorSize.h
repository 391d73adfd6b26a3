// The editor window's size as the user left it, remembered in the state folder for the next
// opening: a setting of the desktop, not of the appointments, so never in the data file.
#pragma once

#include <optional>
#include <string>

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// No screen is this large: a stored size beyond it was not written by the program.
inline constexpr int LargestWindowSide = 32767;

// The file below the user's state folder; empty when there is no home.
std::string EditorSizeFileName();

// The size in the file; none when the file is missing, cannot be read, or holds no plausible size.
std::optional<WindowSize> ReadEditorSize(const std::string& fileName);
// Replaces the file as a whole, its folder chain created first; false when that failed.
bool WriteEditorSize(const std::string& fileName, WindowSize size);
