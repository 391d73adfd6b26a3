// Installing and removing the program's error handlers. main() installs them before anything
// else and removes them last; the GUI's application object hands escaping exceptions to the
// exception dialog only while they are installed.
#pragma once

// Starts throw tracking, switches the application's exception event and logging on, and
// clears ErrorFileName (main sets it right after).
void InstallErrorHandlers();
// Reverses InstallErrorHandlers and clears ErrorFileName.
void RemoveErrorHandlers();
bool ErrorHandlersInstalled();

// Start-up and shut-down order in one object: handlers on construction, off on destruction.
class ExceptionHandlersGuard {
public:
    ExceptionHandlersGuard() { InstallErrorHandlers(); }
    ~ExceptionHandlersGuard() { RemoveErrorHandlers(); }
    ExceptionHandlersGuard(const ExceptionHandlersGuard&) = delete;
    ExceptionHandlersGuard& operator=(const ExceptionHandlersGuard&) = delete;
};
