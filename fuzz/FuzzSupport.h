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

// The bytes as a data file of another kind, so that inputs reach every encoding the store
// meets. Kinds 1 and 2: UTF-16 LE and BE after the byte-order mark, an ASCII byte as its
// character and a byte above ASCII together with the next as one unit; a high surrogate takes
// a low one from the next byte above ASCII, so that surrogates come paired, alone and cut off,
// and a last odd byte stays odd. Kind 3: UTF-8 but for stray bytes, every other byte above
// ASCII as the UTF-8 of its Latin-1 character. Kind 4: after UTF-32's byte-order mark. Any
// other kind: the bytes as they are.
inline std::string AsDataFileOfKind(std::string_view raw, int kind) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(raw[at]); };
    std::string out;
    if (kind == 1 || kind == 2) {
        const bool bigEndian = kind == 2;
        out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        auto unit = [&](unsigned u) {
            char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        };
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (byte(i) < 0x80) {
                unit(byte(i));
            } else if (i + 1 == raw.size()) {
                out += raw[i];
            } else {
                unsigned u = unsigned(byte(i)) << 8 | byte(i + 1);
                unit(u);
                ++i;
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < raw.size() && byte(i + 1) >= 0x80)
                    unit(0xDC00 | (byte(++i) & 0x7F) << 3);
            }
        }
    } else if (kind == 3) {
        bool asUtf8 = false;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (byte(i) >= 0x80)
                asUtf8 = !asUtf8;
            if (byte(i) >= 0x80 && asUtf8) {
                out += static_cast<char>(0xC0 | byte(i) >> 6);
                out += static_cast<char>(0x80 | (byte(i) & 0x3F));
            } else {
                out += raw[i];
            }
        }
    } else if (kind == 4) {
        out = std::string("\xFF\xFE\0\0", 4) + std::string(raw);
    } else {
        out = raw;
    }
    return out;
}

// Whether the bytes begin with the byte-order mark of UTF-16 or UTF-32, or as UTF-16 of two
// ASCII characters without a mark.
inline bool IsWideText(std::string_view bytes) {
    auto unit = [&](std::size_t at, bool bigEndian) {
        const char high = bytes[at + (bigEndian ? 0 : 1)], low = bytes[at + (bigEndian ? 1 : 0)];
        return high == '\0' && low != '\0' && static_cast<unsigned char>(low) < 0x80;
    };
    const bool utf16WithoutMark =
        bytes.size() >= 4 && ((unit(0, false) && unit(2, false)) || (unit(0, true) && unit(2, true)));
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
           bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) || utf16WithoutMark;
}

// Well-formed UTF-8, by the standard's table of byte ranges.
inline bool IsWellFormedUtf8(std::string_view s) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(s[at])); };
    for (std::size_t i = 0; i < s.size();) {
        unsigned lead = byte(i), length = 0, low = 0x80, high = 0xBF; // the second byte's range
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, low = lead == 0xE0 ? 0xA0 : low, high = lead == 0xED ? 0x9F : high;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, low = lead == 0xF0 ? 0x90 : low, high = lead == 0xF4 ? 0x8F : high;
        if (length == 0 || s.size() - i < length)
            return false;
        for (unsigned k = 1; k < length; ++k)
            if (byte(i + k) < (k == 1 ? low : 0x80) || byte(i + k) > (k == 1 ? high : 0xBF))
                return false;
        i += length;
    }
    return true;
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
