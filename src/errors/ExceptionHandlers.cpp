/*
 * Switches exception tracking on and off, with the flag by which ZAVApplication::notify chooses
 * between showing a dialog and rethrowing.
 */
#include "ExceptionHandlers.h"

#include "ExceptionTracking.h"
#include "SimpleExceptionLog.h"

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
