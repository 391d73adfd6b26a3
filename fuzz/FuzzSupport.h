// What the fuzz targets share: failing with a message, whole-file reads and writes, a private
// folder for their files, and the heap's peak use while one input runs.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fuzz {
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The private folder lies in memory where the machine has /dev/shm. Its name carries the
// process id, so that the next run removes the folders of targets that were stopped before
// their atexit handler could (libFuzzer ends on a timeout or a crash with _exit).
inline std::string g_tempDir;

inline void RemoveTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_tempDir, ec);
}

// Folders "zav-fuzz-<name>-<pid>-*" below `parent` whose process is gone.
inline void RemoveStaleTempDirs(const std::string& parent, const std::string& name) {
    const std::string prefix = "zav-fuzz-" + name + "-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        std::string folder = entry.path().filename().string();
        if (!folder.starts_with(prefix))
            continue;
        long pid = std::strtol(folder.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ec);
    }
}

// Creates the folder, removed again at exit; aborts when none can be made.
inline const std::string& MakeTempDir(const std::string& name) {
    for (const char* parent : {"/dev/shm", "/tmp"}) {
        RemoveStaleTempDirs(parent, name);
        std::string pattern = std::string(parent) + "/zav-fuzz-" + name + "-" + std::to_string(::getpid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            g_tempDir = pattern;
            std::atexit(RemoveTempDir);
            return g_tempDir;
        }
    }
    std::abort();
}

// The heap's highest use above its level at the last Reset, seen through the sanitizer's
// allocation hooks; Install once, before the first input. Signed: blocks allocated before
// Install may be freed after it.
class HeapPeak {
public:
    static void Install() { __sanitizer_install_malloc_and_free_hooks(Allocated, Freed); }
    static void Reset() {
        base_ = current_.load();
        peak_ = base_.load();
    }
    static std::size_t Peak() { return static_cast<std::size_t>(std::max<std::int64_t>(peak_ - base_, 0)); }

private:
    static void Allocated(const volatile void*, std::size_t size) {
        const std::int64_t now = current_ += static_cast<std::int64_t>(size);
        std::int64_t peak = peak_;
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    static void Freed(const volatile void* pointer) {
        current_ -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
    }

    static inline std::atomic<std::int64_t> current_{0};
    static inline std::atomic<std::int64_t> base_{0};
    static inline std::atomic<std::int64_t> peak_{0};
};
} // namespace fuzz
