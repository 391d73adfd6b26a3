#include "gui/platform/SystemBeep.h"

#include <QApplication>

#include <canberra.h>

#include <memory>

namespace {
SystemBeep::Recorder& TestRecorder() {
    static SystemBeep::Recorder instance;
    return instance;
}

struct ContextDeleter {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};

// One context for the process: it connects to the sound server once, and a sound still playing
// when its caller returns (the reminder's, while the window waits) is not cut off.
ca_context* SoundContext() {
    static const std::unique_ptr<ca_context, ContextDeleter> context = [] {
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return std::unique_ptr<ca_context, ContextDeleter>();
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "ZAV Ruduroz", CA_PROP_APPLICATION_ID,
                                "example.ruduroz.Ruduroz", CA_PROP_APPLICATION_ICON_NAME, "ruduroz", nullptr);
        return std::unique_ptr<ca_context, ContextDeleter>(created);
    }();
    return context.get();
}

// False when the theme has no such sound or no sound server can play it.
bool PlayEventSound(SystemBeep::Sound sound) {
    ca_context* context = SoundContext();
    return context && ca_context_play(context, 0, CA_PROP_EVENT_ID, SystemBeep::EventId(sound), nullptr) == CA_SUCCESS;
}
} // namespace

namespace SystemBeep {

Route RouteFor(const QString& platformName) {
    if (platformName == QLatin1String("xcb"))
        return Route::Bell;
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return Route::Silent;
    return Route::EventSound;
}

const char* EventId(Sound sound) {
    switch (sound) {
    case Sound::Refused:
        return "bell";
    case Sound::Error:
        return "dialog-error";
    case Sound::Message:
        break;
    }
    return "dialog-information";
}

void Play(Sound sound) {
    const Route route = RouteFor(QGuiApplication::platformName());
    if (TestRecorder()) {
        TestRecorder()(sound, route);
        return;
    }
    switch (route) {
    case Route::EventSound:
        if (PlayEventSound(sound))
            return;
        break;
    case Route::Silent:
        return;
    case Route::Bell:
        break;
    }
    QApplication::beep();
}

void SetRecorder(Recorder newRecorder) {
    TestRecorder() = std::move(newRecorder);
}

} // namespace SystemBeep
