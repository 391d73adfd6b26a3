#include "core/editor/EditorSize.h"

#include "core/platform/FileSystem.h"
#include "core/platform/UserFolders.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace {
const std::string_view WidthKey = "Width=";
const std::string_view HeightKey = "Height=";

std::optional<int> SideOf(std::string_view text, std::string_view key) {
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with(key)) {
            line.remove_prefix(key.size());
            int value = 0;
            const auto [ptr, error] = std::from_chars(line.data(), line.data() + line.size(), value);
            if (error != std::errc() || ptr != line.data() + line.size() || value <= 0 || value > LargestWindowSide)
                return std::nullopt;
            return value;
        }
        begin = end + 1;
    }
    return std::nullopt;
}
} // namespace

std::string EditorSizeFileName() {
    const std::string folder = GetStateFolder();
    return folder.empty() ? folder : folder + "/ZAV Software/ZAV Ruduroz/EditorSize";
}

std::optional<WindowSize> ReadEditorSize(const std::string& fileName) {
    std::string text;
    if (fileName.empty() || ReadWholeFile(fileName, text) != FileReadResult::Ok)
        return std::nullopt;
    const std::optional<int> width = SideOf(text, WidthKey);
    const std::optional<int> height = SideOf(text, HeightKey);
    if (!width || !height)
        return std::nullopt;
    return WindowSize{*width, *height};
}

bool WriteEditorSize(const std::string& fileName, WindowSize size) {
    if (fileName.empty() || size.width <= 0 || size.height <= 0 || size.width > LargestWindowSide ||
        size.height > LargestWindowSide)
        return false;
    if (MakeFolderChain(std::filesystem::path(fileName).parent_path().string()) != 0)
        return false;
    ReplacementLock lock;
    if (!lock.Acquire(fileName))
        return false;
    RemoveStaleTempFiles(fileName);
    return ReplaceFileAtomically(fileName, "[EditorSize]\n" + std::string(WidthKey) + std::to_string(size.width) +
                                               "\n" + std::string(HeightKey) + std::to_string(size.height) + "\n");
}
