/*
 * Guards the delivery of each event with RunGuarded and sets up texts and identity on
 * construction.
 */
#include "gui/errors/GuardedApplication.h"

#include "gui/errors/GuardedCall.h"
#include "gui/platform/DesktopIdentity.h"

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    LoadQtGermanTexts();
    ApplyDesktopIdentity();
}

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when the delivery throws, so the event counts as not handled.
    bool handled = false;
    RunGuarded(receiver, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
