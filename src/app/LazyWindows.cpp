/*
 * Forwards each window request to an implementation taken from a shared library, which is loaded
 * at the first request and kept in gui_ for later ones. All five calls go through Gui(), so
 * whichever comes first does the loading and can throw Exception.
 */
#include "app/LazyWindows.h"

#include "core/errors/Exceptions.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/GuiWindows.h"

#include <dlfcn.h>

namespace {
const char* const GuiLibraryName = "libRudurozGui.so";
}

LazyWindows::LazyWindows(int& argc, char** argv, bool quietFailedStart)
    : argc_(argc)
    , argv_(argv)
    , quietFailedStart_(quietFailedStart) {}

// The library stays loaded: Qt does not support being unloaded from a running process.
LazyWindows::~LazyWindows() = default;

AppWindows& LazyWindows::Gui() {
    if (!gui_) {
        std::string path = GetApplicationPath() + GuiLibraryName;
        // RTLD_NOW resolves undefined functions here, so a library that cannot be linked gives a
        // null handle and a dlerror() text instead of failing at a later call.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw Exception(std::string("Cannot load the user interface: ") + dlerror());
        auto create = reinterpret_cast<GuiWindowsFactory>(dlsym(handle, GuiWindowsFactoryName));
        if (!create)
            throw Exception(std::string("Cannot load the user interface: ") + dlerror());
        // Reached only when both lookups succeeded; after a failure gui_ stays null and the next
        // request tries again.
        gui_.reset(create(&argc_, argv_, quietFailedStart_));
    }
    return *gui_;
}

void LazyWindows::ShowReminder(const std::string& dateText, const std::string& appointment) {
    Gui().ShowReminder(dateText, appointment);
}

void LazyWindows::ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                         const std::string& notLookedBefore) {
    Gui().ShowMissedAppointments(missed, notLookedBefore);
}

void LazyWindows::ShowInformation(const std::string& text) {
    Gui().ShowInformation(text);
}

void LazyWindows::ShowApplicationError(const std::string& text) {
    Gui().ShowApplicationError(text);
}

void LazyWindows::RunEditor() {
    Gui().RunEditor();
}
