// The small files of the program's own state beside the user's data (the last check's day, the
// editor's size): one key and value a line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Replaces the file as one piece under its ReplacementLock, its folder made where missing, so
// that two processes writing it at once leave one whole file. False where any step fails; the
// old file then stays as it was.
bool WriteStateFile(const std::string& fileName, std::string_view contents);

// The text after `key` on the first line of `text` that starts with it; lines end in LF or CR LF.
std::optional<std::string_view> StateFileValue(std::string_view text, std::string_view key);
