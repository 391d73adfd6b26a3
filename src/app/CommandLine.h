// The modes without a window: --list, --export and --help. They load neither Qt nor, but for
// --export, the calendar library.
#pragma once

#include <optional>

// The exit code of a mode without a window (0 done, 1 the data file or the target could not be
// read or written, 2 a bad option or argument); none when the arguments ask for the editor or
// the check, which keep every argument they always took.
std::optional<int> RunCommandLine(int argc, char** argv);
