/*
 * Switches throw tracking, logging and the installed flag together; a custom ErrorFileName must be
 * set after InstallErrorHandlers, which clears any earlier value.
 */
#include "core/errors/ExceptionHandlers.h"

#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionTracking.h"

namespace {
bool handlersInstalled = false;
}

void InstallErrorHandlers() {
    StartExceptionTracking();
    handlersInstalled = true;
    LoggingOn = true;
    ErrorFileName.clear();
}

void RemoveErrorHandlers() {
    handlersInstalled = false;
    StopExceptionTracking();
    ErrorFileName.clear();
}

bool ErrorHandlersInstalled() {
    return handlersInstalled;
}
