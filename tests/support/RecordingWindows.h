// Stands in for the program's windows in the tests, the benchmarks and the fuzz targets: records, in
// order, what the core asked them to show, and shows nothing. Plain C++, so that it can drive the
// Qt-free check.
#pragma once

#include "core/AppWindows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class RecordingWindows : public AppWindows {
public:
    enum class Window { Reminder, MissedAppointments, Information, ApplicationError, Editor };

    struct Shown {
        Window window;
        std::string dateText; // a reminder's date; for the missed appointments the day older ones were not looked at
        std::string text;     // a reminder's appointment, the text of an information or an error
        std::vector<MissedAppointment> missed;
    };

    std::vector<Shown> shown;

    long Count(Window window) const {
        return std::count_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.window == window; });
    }
    std::vector<Shown> Of(Window window) const {
        std::vector<Shown> of;
        std::copy_if(shown.begin(), shown.end(), std::back_inserter(of),
                     [&](const Shown& s) { return s.window == window; });
        return of;
    }
    // What was shown as a reader of a test expects it: "Termin <date>: <appointment>" for a reminder;
    // "Verpasst:", then "  <date>: <appointment>" for each missed appointment and "  nicht vor <date>"
    // for their window; the text itself for an information or an error; nothing for the editor.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Shown& s : shown) {
            if (s.window == Window::Reminder) {
                lines.push_back("Termin " + s.dateText + ": " + s.text);
            } else if (s.window == Window::MissedAppointments) {
                lines.push_back("Verpasst:");
                for (const auto& appointment : s.missed)
                    lines.push_back("  " + appointment.dateText + ": " + appointment.appointment);
                if (!s.dateText.empty())
                    lines.push_back("  nicht vor " + s.dateText);
            } else if (s.window != Window::Editor) {
                lines.push_back(s.text);
            }
        }
        return lines;
    }

    void ShowReminder(const std::string& dateText, const std::string& appointment) override {
        shown.push_back({Window::Reminder, dateText, appointment, {}});
    }
    void ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                const std::string& notLookedBefore) override {
        shown.push_back({Window::MissedAppointments, notLookedBefore, {}, missed});
    }
    void ShowInformation(const std::string& text) override { shown.push_back({Window::Information, {}, text, {}}); }
    void ShowApplicationError(const std::string& text) override {
        shown.push_back({Window::ApplicationError, {}, text, {}});
    }
    void RunEditor() override { shown.push_back({Window::Editor, {}, {}, {}}); }
};
