// Where the help page lies. Plain C++: no Qt here.
#pragma once

#include <string>

// The help page beside the program (the build folder, or a program folder copied anywhere), else
// where an installation keeps it, the share folder of the program's prefix. With neither present
// it names the first, the place that a warning tells the user to look.
std::string HelpFilePath();
