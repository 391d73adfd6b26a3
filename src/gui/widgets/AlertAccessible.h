// Windows that assistive technology reads as one alert, so that a screen reader speaks their
// whole message when they appear: the window's role is an alert, and its name and description
// are texts of its controls. The interface is made only when assistive technology asks.
#pragma once

#include <QString>

class QWidget;

namespace AlertAccessibility {

using TextOf = QString (*)(const QWidget* window);

// Windows of class `className` (the Qt class name) are read as alerts. Call once per class,
// when the application object is created.
void RegisterAlertWindow(const char* className, TextOf name, TextOf description);

// Message boxes are read as alerts with their message as description (Qt reads only their
// title as name, the message as value). Call once the application object stands.
void ReadMessageBoxesAsAlerts();

// The text of the child `objectName` of `window` (a label or a plain text edit) as it is read
// aloud: without the break opportunities that wrap long words on the screen.
QString SpokenText(const QWidget* window, const char* objectName);

} // namespace AlertAccessibility
