#include "app/ApplicationError.h"
#include "app/CommandLine.h"
#include "app/LazyWindows.h"
#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/platform/AutoStart.h"
#include "core/platform/ProcessEnvironment.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/text/Words.h"

#include <cstdio>
#include <optional>
#include <string_view>

int main(int argc, char** argv) {
    IgnoreFileSizeLimitSignal();
    // Error handlers first and off last; the log lies beside the data file.
    ExceptionHandlersGuard handlers;
    ErrorFileName = ErrorLogPathBelowDataFolder(ExtractFilePath(DataFileName));
    SetApplicationTitle("ZAV Ruduroz");
    if (std::optional<int> exitCode = RunCommandLine(argc, argv))
        return *exitCode;
    const bool check = argc > 1 && std::string_view(argv[1]) == "/t";
    const bool daily = check && argc > 2 && std::string_view(argv[2]) == DailyCheckArgument;
    // The timer also fires when no one is logged in to see a window, or after the session's
    // display has gone: that is no check, and no failure.
    if (daily && !HasDisplay())
        return 0;
    LazyWindows windows(argc, argv, daily);

    if (check) {
        try {
            RunDueCheck(windows, daily ? CheckCaller::Daily : CheckCaller::Login);
        } catch (const std::exception& e) {
            std::string text = ApplicationErrorText(e);
            std::fprintf(stderr, "%s\n", text.c_str());
            try {
                windows.ShowApplicationError(text);
            } catch (const std::exception&) {
                // No display: standard error has the report already.
            }
            return 1;
        }
        return 0;
    }
    try {
        windows.RunEditor();
    } catch (const std::exception& e) {
        // The user interface could not be loaded: standard error is the only place left.
        std::fprintf(stderr, "%s\n", ApplicationErrorText(e).c_str());
        return 1;
    }
    return 0;
}
