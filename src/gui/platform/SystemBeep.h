// The program's beeps. On X11 the X server's bell, which the desktop plays as its alert sound;
// where the window system has no bell of its own (Wayland), the desktop's event sound from the
// freedesktop sound theme; nothing where no user can hear (the offscreen platform).
#pragma once

#include <QString>

#include <functional>

namespace SystemBeep {

enum class Sound {
    Message, // a reminder or message shown: the platform's plain message beep
    Refused, // a key the control does not take
    Error,   // the exception dialog
};

enum class Route { Bell, EventSound, Silent };

// How a beep sounds on the window-system plugin of that name.
Route RouteFor(const QString& platformName);
// The sound theme's event id for a sound ("dialog-information", "bell", "dialog-error").
const char* EventId(Sound sound);

void Play(Sound sound);

// Tests: every beep is handed to the recorder with the route it would take, and not played.
// An empty function plays them again.
using Recorder = std::function<void(Sound, Route)>;
void SetRecorder(Recorder recorder);

} // namespace SystemBeep
