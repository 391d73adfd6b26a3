#include "gui/errors/GuardedCall.h"

#include "core/errors/ExceptionHandlers.h"
#include "core/errors/Exceptions.h"
#include "gui/errors/ExceptionDialog.h"

#include <cstdio>
#include <optional>

void RunGuarded(QObject* sender, const std::function<void()>& slot) {
    std::optional<CaughtException> caught;
    try {
        slot();
        return;
    } catch (const EAbort&) {
        return;
    } catch (...) {
        if (!ErrorHandlersInstalled())
            throw;
        caught = DescribeCurrentException();
    }
    // The dialog runs its own event loop; it is shown after the catch block has ended.
    try {
        ExceptionDialog::HandleException(sender, *caught);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception in the exception handler\n");
    }
}
