#include "core/errors/ExceptionHandlers.h"

#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionTracking.h"

namespace {
bool eventInstalled = false;
}

void InitializeHandler() {
    StartExceptionTracking();
    eventInstalled = true;
    LoggingOn = true;
    ErrorFileName.clear();
}

void UnInitializeHandler() {
    eventInstalled = false;
    StopExceptionTracking();
    ErrorFileName.clear();
}

bool ApplicationExceptionEventInstalled() {
    return eventInstalled;
}
