// The only way the core reaches a window. The GUI half implements it; tests replace it.
#pragma once

#include <string>
#include <vector>

// A recurring appointment whose day fell between two checks, so that no reminder showed it.
struct MissedAppointment {
    std::string dateText; // with the year it fell in
    std::string appointment;
};

class AppWindows {
public:
    virtual ~AppWindows() = default;

    // The stay-on-top reminder for one due appointment; returns when the user has closed it.
    virtual void ShowReminder(const std::string& dateText, const std::string& appointment) = 0;
    // One stay-on-top window listing the missed appointments. `notLookedBefore` is the date text of
    // the first day looked at when older days were not, else empty. Returns when it is closed.
    virtual void ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                        const std::string& notLookedBefore) = 0;
    // The standard message box titled "Information" with an OK button.
    virtual void ShowInformation(const std::string& text) = 0;
    // The plain box titled "Application Error" for an error that escaped the check.
    virtual void ShowApplicationError(const std::string& text) = 0;
    // Editor mode: creates the editor window, shows it modally and frees it.
    virtual void RunEditor() = 0;
};
