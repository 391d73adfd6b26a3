/*
 * Keeps a window's width and height as two key lines in a small text file. Reader and writer apply
 * the same range, 1 to LargestWindowSide, so a size that was written passes when read back; a size
 * counts only when both sides are valid.
 */
#include "core/editor/EditorSize.h"

#include "core/platform/FileSystem.h"
#include "core/platform/StateFile.h"
#include "core/platform/UserFolders.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace {
const std::string_view WidthKey = "Width=";
const std::string_view HeightKey = "Height=";

std::optional<int> SideOf(std::string_view text, std::string_view key) {
    const std::optional<std::string_view> side = StateFileValue(text, key);
    if (!side)
        return std::nullopt;
    int value = 0;
    const auto [ptr, error] = std::from_chars(side->data(), side->data() + side->size(), value);
    // The number must fill the whole value: "800px" stops at the "p" and is refused, "99999999999"
    // overflows int and sets error, and 40000 converts but exceeds 32767.
    if (error != std::errc() || ptr != side->data() + side->size() || value <= 0 || value > LargestWindowSide)
        return std::nullopt;
    return value;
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
    // An empty name, as EditorSizeFileName() gives without a state folder, is refused here before
    // anything is written.
    if (fileName.empty() || size.width <= 0 || size.height <= 0 || size.width > LargestWindowSide ||
        size.height > LargestWindowSide)
        return false;
    return WriteStateFile(fileName, "[EditorSize]\n" + std::string(WidthKey) + std::to_string(size.width) + "\n" +
                                        std::string(HeightKey) + std::to_string(size.height) + "\n");
}
