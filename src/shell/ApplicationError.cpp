/*
 * Composes the report for the exception being handled: class, module, code address and message. It
 * has to run inside the catch block, because the class name comes from the current exception and
 * not from `e`.
 */
#include "ApplicationError.h"

#include "errors/ExceptionTracking.h"
#include "tools/uZavTools.h"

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
    // "Disk full" becomes "Disk full."; a text that already ends in a period stays as it is.
    std::string message = e.what();
    if (message.empty() || message.back() != '.')
        message += '.';
    std::string address = FormatCodeAddress(DescribeCurrentException().address);
    return "Exception " + currentExceptionClass() + " in module " +
           ExtractFileNameWithoutExt(GetApplicationFileName()) + " at " + address + ".\n" + message;
}
