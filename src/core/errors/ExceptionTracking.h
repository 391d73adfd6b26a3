// Throw-site stacks. Every `throw` of the program's own code passes through one hook in the
// core (each library and the program are linked with --wrap=__cxa_throw), which records,
// per thread, where the exception was raised and the raw frames that led there. Names and
// source lines are resolved only when a report asks for them, so a throw stays cheap.
#pragma once

#include "core/platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

struct ThrowRecord {
    static constexpr std::size_t MaxFrames = 64;

    // Return address of the throw site: the code address the reports name.
    std::uintptr_t address = 0;
    LocalDateTime stamp;
    // Raw return addresses, innermost (the throwing function) first.
    void* frames[MaxFrames] = {};
    std::size_t frameCount = 0;
    // Identity of the thrown object, to tell this throw from a later one.
    const void* object = nullptr;
    const std::type_info* type = nullptr;

    // One line per frame: "[ADDRESS] function (Line N, "file")", the parts that the debug
    // information does not know left out.
    std::vector<std::string> FrameLines() const;
};

// The throw hook records only between these two calls.
void StartExceptionTracking();
void StopExceptionTracking();
bool ExceptionTrackingActive();

// The calling thread's last recorded throw, or null when none was recorded.
const ThrowRecord* LastThrowRecord();

// The demangled name of a type ("EConvertError", "std::out_of_range").
std::string ExceptionClassName(const std::type_info& type);

// "%p" of the reports: upper-case hexadecimal, at least eight digits.
std::string FormatCodeAddress(std::uintptr_t address);

// Where a code address lies: the file name of the loaded module (the program or a library)
// and the offset from the module's load base, which stays the same from run to run and which
// addr2line resolves against that file. std::nullopt when no loaded module holds the address.
struct CodeLocation {
    std::string module;
    std::uintptr_t offset = 0;
};
std::optional<CodeLocation> LocateCode(std::uintptr_t address);
// "libRudurozCore.so+0xB075"; empty when no loaded module holds the address.
std::string FormatCodeLocation(std::uintptr_t address);

// What the handlers need to know about the exception being handled.
struct CaughtException {
    std::string className;
    std::string message;
    // Throw address; 0 when the throw was not recorded (e.g. raised inside the C++ library).
    std::uintptr_t address = 0;
    // The throw's stack, when it was recorded for this very exception.
    std::optional<ThrowRecord> record;
};

// Describes the exception currently being handled; call it inside a catch block.
CaughtException DescribeCurrentException();
