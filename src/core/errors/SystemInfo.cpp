/*
 * Formats the report's system lines. The overloads with full parameters only turn given text and
 * numbers into a line, while the short ones fetch the values from uname or /proc/cpuinfo and pass
 * them on. A source that cannot be read leads to empty fields and zeros, not to an error, so a
 * report can still be made.
 */
#include "core/errors/SystemInfo.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace {
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// The value of "key : value" in the first processor's block of /proc/cpuinfo.
std::string cpuField(std::string_view cpuinfo, std::string_view key) {
    std::size_t pos = 0;
    while (pos < cpuinfo.size()) {
        std::size_t end = cpuinfo.find('\n', pos);
        std::string_view line = cpuinfo.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? cpuinfo.size() : end + 1;
        // The first blank line ends the first processor's block; without this stop, a key missing
        // there could be answered from another processor.
        if (trim(line).empty())
            break;
        auto colon = line.find(':');
        // The whole key is compared, so "model" does not match "model name". Splitting at the
        // first colon keeps later colons in the value.
        if (colon != std::string_view::npos && trim(line.substr(0, colon)) == key)
            return std::string(trim(line.substr(colon + 1)));
    }
    return {};
}

bool hasFlag(const std::string& flags, std::string_view flag) {
    std::istringstream words(flags);
    std::string word;
    // Compares whole words, so "mmxext" alone does not count as "mmx".
    while (words >> word)
        if (word == flag)
            return true;
    return false;
}

std::string readFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Pentium's flawed divider gets this quotient wrong in the fourth digit.
bool fdivFlaw() {
    // volatile makes the division happen at run time on the actual processor; the compiler could
    // otherwise work out the result itself.
    volatile double x = 4195835.0;
    volatile double y = 3145727.0;
    return x - (x / y) * y >= 1.0;
}
} // namespace

std::string ProgramLine(std::string_view productName, std::string_view version) {
    return "Program  : " + std::string(productName) + " " + std::string(version);
}

std::string SystemLine(std::string_view osName, std::string_view machine, std::string_view release,
                       std::string_view version) {
    unsigned numbers[3] = {0, 0, 0};
    std::string rel(release);
    const char* p = rel.c_str();
    for (unsigned& n : numbers) {
        char* end = nullptr;
        // The number is stored before the stop is checked, so the last one counts too:
        // "5.15.167-generic" gives 5, 15 and 167, shown as "Build: A7". Parts that are missing
        // stay 0.
        n = unsigned(std::strtoul(p, &end, 10));
        if (end == p || *end != '.') {
            p = end;
            break;
        }
        p = end + 1;
    }
    char head[64];
    std::snprintf(head, sizeof head, "Version: %u.%u, Build: %X, ", numbers[0], numbers[1], numbers[2]);
    std::string detail(release);
    if (!version.empty())
        detail += " " + std::string(version);
    return "System   : " + std::string(osName) + " " + std::string(machine) + ", " + head + "\"" + detail + "\"";
}

std::string SystemLine(std::string_view osName) {
    utsname name{};
    if (uname(&name) != 0)
        return SystemLine(osName, "", "", "");
    return SystemLine(osName, name.machine, name.release, name.version);
}

std::string ProcessorLine(std::string_view cpuinfo, bool fdivBug) {
    // /proc/cpuinfo writes a decimal point whatever the user's locale says.
    std::string field = cpuField(cpuinfo, "cpu MHz");
    double frequency = 0;
    // A missing or unreadable field leaves frequency at 0, shown as "0 MHz"; "2893.202" is rounded
    // to 2893.
    std::from_chars(field.data(), field.data() + field.size(), frequency);
    long mhz = std::lround(frequency);
    return "Processor: " + cpuField(cpuinfo, "vendor_id") + ", " + cpuField(cpuinfo, "model name") + ", " +
           std::to_string(mhz) + " MHz " + (hasFlag(cpuField(cpuinfo, "flags"), "mmx") ? "MMX" : "") +
           (fdivBug ? " [FDIV Bug]" : "");
}

std::string ProcessorLine() {
    return ProcessorLine(readFile("/proc/cpuinfo"), fdivFlaw());
}

std::string DisplayLine(int width, int height, int bitsPerPixel) {
    char text[96];
    std::snprintf(text, sizeof text, "Display  : %dx%d pixels, %d bpp", width, height, bitsPerPixel);
    return text;
}
