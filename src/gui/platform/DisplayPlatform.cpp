/*
 * Chooses Qt's window-system plugin and builds the command line that carries the choice. The
 * constructor copies the arguments and, right after the program's name, has the environment
 * gathered and turned into a plugin name. An explicit choice by the user ends this early, before
 * any display is probed. Each change to the stored strings must be followed by Point(), which
 * rebuilds the pointers Qt is given.
 */
#include "gui/platform/DisplayPlatform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
// An unset variable and one set to nothing both come back as an empty string.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A set DISPLAY is no proof: a session's variables outlive its X server.
bool XServerAnswers() {
    if (Variable("DISPLAY").empty())
        return false;
    // xcb_connect() never returns null, even on failure, so the error is asked for separately and
    // the connection is released in both cases.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The Wayland client library's own rule: WAYLAND_DISPLAY, else wayland-0 in the runtime folder.
bool WaylandSocketPresent() {
    if (!Variable("WAYLAND_DISPLAY").empty())
        return true;
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    // With an error code, exists() reports an unreadable folder as false instead of throwing.
    std::error_code error;
    return !runtime.empty() && std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", error);
}

std::string PlatformArgument(int argc, char** argv) {
    // The loop stops one short of the end, so a last "-platform" without a value is not taken as a
    // choice.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    }
    return {};
}
} // namespace

std::string PreferredPlatform(const DisplayEnvironment& environment) {
    if (!environment.chosen.empty())
        return {};
    if (environment.xServerReachable)
        return "xcb";
    if (environment.waylandDisplay)
        return "wayland";
    return {};
}

DisplayEnvironment CurrentDisplayEnvironment(int argc, char** argv) {
    DisplayEnvironment environment;
    environment.chosen = PlatformArgument(argc, argv);
    if (environment.chosen.empty())
        environment.chosen = Variable("QT_QPA_PLATFORM");
    if (!environment.chosen.empty())
        return environment; // no need to probe what will not be used
    environment.xServerReachable = XServerAnswers();
    environment.waylandDisplay = WaylandSocketPresent();
    return environment;
}

PlatformArguments::PlatformArguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        storage_.emplace_back(argv[i]);
        if (i == 0) {
            const std::string platform = PreferredPlatform(CurrentDisplayEnvironment(argc, argv));
            if (!platform.empty()) {
                storage_.emplace_back("-platform");
                storage_.push_back(platform);
            }
        }
    }
    Point();
}

void PlatformArguments::AddAfterProgram(const char* option, const char* value) {
    const auto at = storage_.begin() + (storage_.empty() ? 0 : 1);
    storage_.insert(at, {option, value});
    Point();
}

// Inserting can move the strings, and short ones keep their characters inside the object, so no
// old pointer may be kept. The closing null is not counted in argc_, as in main().
void PlatformArguments::Point() {
    pointers_.clear();
    for (std::string& argument : storage_)
        pointers_.push_back(argument.data());
    argc_ = static_cast<int>(storage_.size());
    pointers_.push_back(nullptr);
}
