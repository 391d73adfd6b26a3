/*
 * Finds the running program through /proc and cuts paths as plain text, without looking at the
 * disk.
 */
#include "ProgramFile.h"

#include <filesystem>
#include <system_error>

namespace {
std::string& title() {
    // Built on the first call, so static initialisers elsewhere can already use it.
    static std::string t;
    return t;
}
} // namespace

const std::string& ApplicationTitle() {
    return title();
}
void SetApplicationTitle(std::string t) {
    title() = std::move(t);
}

std::string GetApplicationFileName() {
    std::error_code ec;
    // A link that cannot be read gives an empty name, and GetApplicationPath is then empty too.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string GetApplicationPath() {
    return MakePath(ExtractFilePath(GetApplicationFileName()));
}

std::string MakePath(std::string_view path) {
    std::string result(path);
    // Empty stays empty: a delimiter added here would turn "no folder" into the root.
    if (!result.empty() && result.back() != PathDelim)
        result += PathDelim;
    return result;
}

std::string ExtractFilePath(std::string_view path) {
    auto slash = path.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileNameWithoutExt(std::string_view path) {
    auto slash = path.rfind(PathDelim);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searched in the name alone, so a dot in a folder does not count; "a.tar.gz" gives "a.tar".
    auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}
