#include "app/ApplicationError.h"

#include "core/errors/ExceptionTracking.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>

namespace {
std::string currentExceptionClass() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "Exception";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : type->name();
}
} // namespace

std::string ApplicationErrorText(const std::exception& e) {
    std::string message = e.what();
    if (message.empty() || message.back() != '.')
        message += '.';
    // The module that holds the throw and the offset within it: the same in every run, and
    // what addr2line needs, where the absolute address changes with each start.
    const std::uintptr_t address = DescribeCurrentException().address;
    std::string module = ExtractFileNameWithoutExt(GetApplicationFileName());
    std::uintptr_t offset = address;
    if (std::optional<CodeLocation> location = LocateCode(address)) {
        module = location->module;
        offset = location->offset;
    }
    return "Exception " + currentExceptionClass() + " in module " + module + " at " + FormatCodeAddress(offset) +
           ".\n" + message;
}
