#include "core/errors/ExceptionTracking.h"

#define BOOST_STACKTRACE_LINK
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/safe_dump_to.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <memory>

namespace {
std::atomic<bool> tracking{false};

// A few throws are kept, so that an exception thrown and caught while another one unwinds
// does not hide the stack of the one that reaches the handler.
constexpr std::size_t KeptRecords = 4;

struct ThreadRecords {
    std::array<ThrowRecord, KeptRecords> records;
    std::size_t next = 0;
    std::size_t count = 0;
    bool recording = false;
};

ThreadRecords& threadRecords() {
    static thread_local ThreadRecords records;
    return records;
}

// Fills the next slot of this thread's ring; never throws, never allocates.
void Record(void* object, const std::type_info* type, void* throwSite) noexcept {
    ThreadRecords& own = threadRecords();
    if (own.recording)
        return;
    own.recording = true;
    ThrowRecord& rec = own.records[own.next];
    void* raw[ThrowRecord::MaxFrames + 8];
    std::size_t total = boost::stacktrace::safe_dump_to(raw, sizeof raw);
    std::size_t n = total > 0 ? total - 1 : 0; // the dump ends with a null entry
    // Frames of the hook itself come first; the throwing function starts at its return address.
    std::size_t first = 0;
    while (first < n && raw[first] != throwSite)
        ++first;
    if (first == n)
        first = 0;
    rec.frameCount = std::min(n - first, ThrowRecord::MaxFrames);
    std::copy(raw + first, raw + first + rec.frameCount, rec.frames);
    rec.address = reinterpret_cast<std::uintptr_t>(throwSite);
    rec.object = object;
    rec.type = type;
    rec.stamp = LocalNow();
    own.next = (own.next + 1) % KeptRecords;
    own.count = std::min(own.count + 1, KeptRecords);
    own.recording = false;
}

const ThrowRecord* FindRecord(const void* object, const std::type_info* type) {
    ThreadRecords& own = threadRecords();
    for (std::size_t i = 1; i <= own.count; ++i) {
        const ThrowRecord& rec = own.records[(own.next + KeptRecords - i) % KeptRecords];
        if (rec.object == object && rec.type && type && *rec.type == *type)
            return &rec;
    }
    return nullptr;
}

std::string FileNamePart(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*));

// The one throw hook of the process; the program and both libraries bind to it at link time.
[[noreturn]] __attribute__((visibility("default"), noinline)) void
__wrap___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    if (tracking.load(std::memory_order_relaxed))
        Record(object, type, __builtin_return_address(0));
    __real___cxa_throw(object, type, destructor);
}
}

void StartExceptionTracking() {
    tracking = true;
}
void StopExceptionTracking() {
    tracking = false;
}
bool ExceptionTrackingActive() {
    return tracking;
}

const ThrowRecord* LastThrowRecord() {
    ThreadRecords& own = threadRecords();
    if (own.count == 0)
        return nullptr;
    return &own.records[(own.next + KeptRecords - 1) % KeptRecords];
}

std::vector<std::string> ThrowRecord::FrameLines() const {
    std::vector<std::string> lines;
    lines.reserve(frameCount);
    for (std::size_t i = 0; i < frameCount; ++i) {
        // A return address may already belong to the next source line; the call lies just before it.
        boost::stacktrace::frame frame(static_cast<const char*>(frames[i]) - 1);
        std::string line = "[" + FormatCodeAddress(reinterpret_cast<std::uintptr_t>(frames[i])) + "]";
        if (std::string name = frame.name(); !name.empty())
            line += " " + name;
        if (std::size_t number = frame.source_line(); number > 0)
            line += " (Line " + std::to_string(number) + ", \"" + FileNamePart(frame.source_file()) + "\")";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ExceptionClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string FormatCodeAddress(std::uintptr_t address) {
    char text[2 * sizeof address + 1];
    std::snprintf(text, sizeof text, "%08" PRIXPTR, address);
    return text;
}

std::optional<CodeLocation> LocateCode(std::uintptr_t address) {
    Dl_info info{};
    if (address == 0 || dladdr(reinterpret_cast<const void*>(address), &info) == 0 || !info.dli_fname ||
        !info.dli_fbase)
        return std::nullopt;
    return CodeLocation{FileNamePart(info.dli_fname), address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

std::string FormatCodeLocation(std::uintptr_t address) {
    std::optional<CodeLocation> location = LocateCode(address);
    if (!location)
        return {};
    char offset[2 * sizeof address + 1];
    std::snprintf(offset, sizeof offset, "%" PRIXPTR, location->offset);
    return location->module + "+0x" + offset;
}

CaughtException DescribeCurrentException() {
    CaughtException caught;
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return caught;
    caught.className = ExceptionClassName(*type);
    const void* object = nullptr;
    try {
        throw;
    } catch (const std::exception& e) {
        caught.message = e.what();
        // The most derived object is the one that was thrown.
        object = dynamic_cast<const void*>(&e);
    } catch (...) {
    }
    if (const ThrowRecord* rec = object ? FindRecord(object, type) : nullptr) {
        caught.address = rec->address;
        caught.record = *rec;
    }
    return caught;
}
