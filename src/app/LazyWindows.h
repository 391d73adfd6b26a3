// Loads the GUI library the first time a window is asked for.
#pragma once

#include "core/AppWindows.h"

#include <memory>

class LazyWindows final : public AppWindows {
public:
    // `quietFailedStart` as GuiWindowsFactory takes it.
    LazyWindows(int& argc, char** argv, bool quietFailedStart = false);
    ~LazyWindows() override;

    void ShowReminder(const std::string& dateText, const std::string& appointment) override;
    void ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                const std::string& notLookedBefore) override;
    void ShowInformation(const std::string& text) override;
    void ShowApplicationError(const std::string& text) override;
    void RunEditor() override;

    bool IsLoaded() const { return gui_ != nullptr; }

private:
    // Throws Exception when the library or its factory cannot be found.
    AppWindows& Gui();

    int& argc_;
    char** argv_;
    bool quietFailedStart_;
    std::unique_ptr<AppWindows> gui_;
};
