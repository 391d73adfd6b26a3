// The entry point of the GUI library: the windows of the program behind the AppWindows seam.
#pragma once

#include "core/AppWindows.h"

// Name of the factory the program looks up after loading the GUI library.
inline constexpr const char* GuiWindowsFactoryName = "RudurozCreateWindows";
// `quietFailedStart`: a display that cannot be opened ends the process at once with exit code 0
// and without a word, as for a daily run whose session has gone; otherwise with Qt's reason and 1.
using GuiWindowsFactory = AppWindows* (*)(int* argc, char** argv, bool quietFailedStart);

extern "C" AppWindows* RudurozCreateWindows(int* argc, char** argv, bool quietFailedStart);
