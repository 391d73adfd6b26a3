// The exception dialog is read as one alert: its title, then the message. The report stays
// readable in its own text field once the details are shown.
#include "gui/widgets/AlertAccessible.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
void RegisterExceptionDialog() {
    AlertAccessibility::RegisterAlertWindow(
        "ExceptionDialog", [](const QWidget* w) { return w->windowTitle(); },
        [](const QWidget* w) { return AlertAccessibility::SpokenText(w, "TextLabel"); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(RegisterExceptionDialog)
