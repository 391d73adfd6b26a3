/*
 * Implements the program's AppWindows interface with Qt windows. The application object is a
 * member, so it exists before a window opens and lives as long as the GuiWindows object. Both
 * message boxes are shown without a parent.
 */
#include "GuiWindows.h"

#include "editor/Termed.h"
#include "errors/ZAVApplication.h"
#include "reminder/InfoForm.h"
#include "tools/MessageBox.h"

#include <QApplication>
#include <memory>

namespace {
class GuiWindows final : public AppWindows {
public:
    GuiWindows(int* argc, char** argv)
        : app_(*argc, argv) {}

    void ShowReminder(const std::string& dateText, const std::string& appointment) override {
        CallForm(dateText, appointment);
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
    ZAVApplication app_;
};
} // namespace

// C linkage keeps the name equal to GuiWindowsFactoryName, by which it is looked up. The caller
// receives the object created with new.
extern "C" __attribute__((visibility("default"))) AppWindows* RudurozCreateWindows(int* argc, char** argv) {
    return new GuiWindows(argc, argv);
}
