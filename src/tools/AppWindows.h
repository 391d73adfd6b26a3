// The only way the core reaches a window. The GUI half implements it; tests replace it.
#pragma once

#include <string>

class AppWindows {
public:
    virtual ~AppWindows() = default;

    // The stay-on-top reminder for one due appointment; returns when the user has closed it.
    virtual void ShowReminder(const std::string& dateText, const std::string& appointment) = 0;
    // The standard message box titled "Information" with an OK button.
    virtual void ShowInformation(const std::string& text) = 0;
    // The plain box titled "Application Error" for an error that escaped the check.
    virtual void ShowApplicationError(const std::string& text) = 0;
    // Editor mode: creates the editor window, shows it modally and frees it.
    virtual void RunEditor() = 0;
};
