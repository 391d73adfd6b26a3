/*
 * Reads the environment and sets the process-wide handling of one signal.
 */
#include "core/platform/ProcessEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

bool HasDisplay() {
    // A variable that is set but empty counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value)
            return true;
    return false;
}

void IgnoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
