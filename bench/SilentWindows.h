// The program's windows for a benchmark: nothing is shown, every window only counted.
#pragma once

#include "core/AppWindows.h"
#include "core/errors/Exceptions.h"

#include <string>

namespace bench {

class SilentWindows final : public AppWindows {
public:
    void ShowReminder(const std::string&, const std::string&) override { ++shown; }
    void ShowMissedAppointments(const std::vector<MissedAppointment>&, const std::string&) override { ++shown; }
    void ShowInformation(const std::string&) override { ++shown; }
    void ShowApplicationError(const std::string&) override { ++shown; }
    void RunEditor() override { throw Exception("no editor in a benchmark"); }
    long shown = 0;
};

} // namespace bench
