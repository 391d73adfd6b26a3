#include "gui/GuiWindows.h"

#include "gui/editor/EditorWindow.h"
#include "gui/errors/GuardedApplication.h"
#include "gui/platform/DesktopIdentity.h"
#include "gui/platform/DisplayPlatform.h"
#include "gui/reminder/MissedAppointmentsWindow.h"
#include "gui/reminder/ReminderWindow.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
bool quietFailedStart = false;

// Qt ends a process whose display cannot be opened with abort(). The caller has its report on
// standard error already; this adds Qt's reason and ends as a failed start: exit code 1.
void ExitOnFailedStart(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (quietFailedStart) {
        if (type == QtFatalMsg)
            std::_Exit(0);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::_Exit(1);
}

// The application object with ExitOnFailedStart in force while it connects to the display.
class StartedApplication {
public:
    StartedApplication(int* argc, char** argv)
        : previous_(qInstallMessageHandler(ExitOnFailedStart))
        , arguments_(*argc, argv) {
        NameWindowsInArguments(arguments_);
        app_ = std::make_unique<GuardedApplication>(arguments_.Argc(), arguments_.Argv());
        qInstallMessageHandler(previous_);
    }

    // Qt 6.4's Wayland plugin now and then deadlocks while it disconnects (its event thread waits
    // for a read that the GUI thread never makes), and a login check would never end: there the
    // process ends without that farewell, which the compositor does not need.
    ~StartedApplication() {
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            (void)app_.release();
    }

private:
    QtMessageHandler previous_;
    PlatformArguments arguments_;
    std::unique_ptr<GuardedApplication> app_;
};

class GuiWindows final : public AppWindows {
public:
    GuiWindows(int* argc, char** argv)
        : app_(argc, argv) {}

    void ShowReminder(const std::string& dateText, const std::string& appointment) override {
        ShowReminderWindow(dateText, appointment);
    }

    void ShowMissedAppointments(const std::vector<MissedAppointment>& missed,
                                const std::string& notLookedBefore) override {
        ShowMissedAppointmentsWindow(missed, notLookedBefore);
    }

    void ShowInformation(const std::string& text) override {
        MessageBox::show(nullptr, QMessageBox::Information, QStringLiteral("Information"), QString::fromStdString(text),
                         QMessageBox::Ok);
    }

    void ShowApplicationError(const std::string& text) override {
        MessageBox::show(nullptr, QMessageBox::Critical, QStringLiteral("Application Error"),
                         QString::fromStdString(text), QMessageBox::Ok);
    }

    void RunEditor() override { RunEditorWindow(*this); }

private:
    StartedApplication app_;
};
} // namespace

extern "C" __attribute__((visibility("default"))) AppWindows* RudurozCreateWindows(int* argc, char** argv,
                                                                                   bool quietFailedStart) {
    ::quietFailedStart = quietFailedStart;
    return new GuiWindows(argc, argv);
}
