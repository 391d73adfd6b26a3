/*
 * Picks the help page's path by testing two places on disk in turn, both derived from the running
 * program's folder.
 */
#include "HelpFile.h"

#include "ProgramFile.h"

#include <filesystem>
#include <system_error>

namespace {
const char* const HelpFileName = "hilfe.html";
// From the installed program folder, <prefix>/lib/ruduroz, to <prefix>/share/ruduroz: the layout
// of cmake/RudurozInstall.cmake.
const char* const InstalledHelpFolder = "../../share/ruduroz";

bool isFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error code, a failed lookup counts as no file instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}
} // namespace

std::string HelpFilePath() {
    const std::filesystem::path programFolder = GetApplicationPath();
    const std::filesystem::path beside = programFolder / HelpFileName;
    if (isFile(beside))
        return beside.string();
    // Normalising is purely textual: /usr/lib/ruduroz/../../share/ruduroz becomes
    // /usr/share/ruduroz.
    const std::filesystem::path installed =
        (programFolder / InstalledHelpFolder / HelpFileName).lexically_normal();
    return isFile(installed) ? installed.string() : beside.string();
}
