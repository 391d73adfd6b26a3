#include "app/ApplicationError.h"

#include "core/errors/ExceptionTracking.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"

std::string ApplicationErrorText(const std::exception& e) {
    std::string message = e.what();
    if (message.empty() || message.back() != '.')
        message += '.';
    // The module that holds the throw and the offset within it: the same in every run, and
    // what addr2line needs, where the absolute address changes with each start.
    const CaughtException caught = DescribeCurrentException();
    std::string module = ExtractFileNameWithoutExt(GetApplicationFileName());
    std::uintptr_t offset = caught.address;
    if (std::optional<CodeLocation> location = LocateCode(caught.address)) {
        module = location->module;
        offset = location->offset;
    }
    const std::string className = caught.className.empty() ? "Exception" : caught.className;
    return "Exception " + className + " in module " + module + " at " + FormatCodeAddress(offset) + ".\n" + message;
}
