/*
 * Runs Qt's event delivery inside a try block, so that an exception from an event handler ends in
 * a dialog, or on stderr when the dialog throws too.
 */
#include "ZAVApplication.h"

#include "errors/ExceptionHandlers.h"
#include "errors/ZAVExceptDlg.h"
#include "tools/ZavExceptions.h"

#include <cstdio>
#include <optional>

ZAVApplication::ZAVApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

ZAVApplication::~ZAVApplication() = default;

bool ZAVApplication::notify(QObject* receiver, QEvent* event) {
    std::optional<CaughtException> caught;
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // EAbort ends the event without a message.
        return false;
    } catch (...) {
        if (!ApplicationExceptionEventInstalled())
            throw;
        // The description is kept here because the dialog opens after the exception is gone.
        caught = DescribeCurrentException();
    }
    // The dialog runs its own event loop; it is shown after the catch block has ended.
    try {
        TExceptionDialog::ExceptionHandler(receiver, *caught);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in the exception handler\n");
    }
    return false;
}
