// The reminder window is read as one alert: the date line, then the appointment.
#include "gui/widgets/AlertAccessible.h"

#include <QCoreApplication>

namespace {
void RegisterReminderWindowAsAlert() {
    AlertAccessibility::RegisterAlertWindow(
        "ReminderWindow", [](const QWidget* w) { return AlertAccessibility::SpokenText(w, "InfoLabel"); },
        [](const QWidget* w) { return AlertAccessibility::SpokenText(w, "TerminName"); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(RegisterReminderWindowAsAlert)
