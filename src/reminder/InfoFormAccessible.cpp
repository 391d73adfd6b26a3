// The reminder window is read as one alert: the date line, then the appointment.
#include "tools/AlertAccessible.h"

#include <QCoreApplication>

namespace {
void RegisterInfoForm() {
    AlertAccessibility::RegisterAlertWindow(
        "TInfoForm", [](const QWidget* w) { return AlertAccessibility::SpokenText(w, "InfoLabel"); },
        [](const QWidget* w) { return AlertAccessibility::SpokenText(w, "TerminName"); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(RegisterInfoForm)
