// Which of Qt's window-system plugins the program asks for. Debian's GNOME starts a Wayland
// session, where Xwayland serves X11 too: the program prefers X11 wherever an X server answers,
// so that users get the windows the tests see (reminders kept on top, a pick list placed where
// it is asked to be), and runs natively on Wayland only where there is no X server.
#pragma once

#include <string>
#include <vector>

struct DisplayEnvironment {
    // QT_QPA_PLATFORM, or the value of a -platform argument: the user's own choice.
    std::string chosen;
    bool xServerReachable = false;
    bool waylandDisplay = false;
};

// The plugin to ask Qt for; empty leaves the choice to Qt (the user's choice, or nothing to
// choose from, where Qt reports the missing display itself).
std::string PreferredPlatform(const DisplayEnvironment& environment);

// The environment of this process: the variables, the command line, and whether the X server
// named by DISPLAY accepts a connection.
DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv);

// The command line for the application object: the program's own, with "-platform NAME" added
// when PreferredPlatform() names one. The choice reaches Qt alone and is not inherited through
// the environment by programs started from ours (the browser showing the help page).
class PlatformArguments {
public:
    PlatformArguments(int argc, char** argv);
    PlatformArguments(const PlatformArguments&) = delete;
    PlatformArguments& operator=(const PlatformArguments&) = delete;

    // Adds an option and its value right after the program's name, where an option of the same
    // name given by the user still overrides it.
    void AddAfterProgram(const char* option, const char* value);

    // Qt keeps references to both for the application's lifetime, and removes what it has read.
    int& Argc() { return argc_; }
    char** Argv() { return pointers_.data(); }

private:
    // Points Argv() at the stored arguments again.
    void Point();

    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};
