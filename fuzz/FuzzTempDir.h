// A private folder for a fuzz target's files, in memory where the machine has /dev/shm. Its
// name carries the process id, so that the next run removes the folders of targets that were
// stopped before their atexit handler could (libFuzzer ends on a timeout or a crash with _exit).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {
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
} // namespace fuzz
