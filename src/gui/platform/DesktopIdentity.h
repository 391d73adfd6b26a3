// How the desktop knows the program's windows: by the menu entry they belong to, whose name and
// icon the taskbar, the window switcher and the overview show, however the program was started
// (from the menu, the login entry, the daily timer or a terminal).
#pragma once

class PlatformArguments;

// The menu entry's base name (ruduroz.desktop): the desktop file name, which Qt hands to Wayland
// as the app id, and the X11 instance name.
inline constexpr const char* DesktopEntryName = "ruduroz";
// The X11 window class, which the menu entry names as its StartupWMClass.
inline constexpr const char* WindowClassName = "Ruduroz";

// Before the application object exists: the X11 instance name follows argv[0] unless the command
// line names it.
void NameWindowsInArguments(PlatformArguments& arguments);

// Once the application object exists, before the first window: the desktop file name, the
// window class and the icon of every window.
void ApplyDesktopIdentity();

// Qt's own texts (context menus, the words Qt draws in its widgets) in German, whatever the
// system's language, as the program's own texts are. False when Qt's German translation is not
// installed: Qt's texts then stay English.
bool LoadQtGermanTexts();
