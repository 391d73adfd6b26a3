// The entry point of the GUI library: the windows of the program behind the AppWindows seam.
#pragma once

#include "tools/AppWindows.h"

// Name of the factory the program looks up after loading the GUI library.
inline constexpr const char* GuiWindowsFactoryName = "RudurozCreateWindows";
using GuiWindowsFactory = AppWindows* (*)(int* argc, char** argv);

extern "C" AppWindows* RudurozCreateWindows(int* argc, char** argv);
