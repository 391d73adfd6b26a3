/*
 * Writes a small state file as a whole and looks up single values in text the caller has already
 * read.
 */
#include "core/platform/StateFile.h"

#include "core/platform/FileSystem.h"

#include <algorithm>
#include <filesystem>

bool WriteStateFile(const std::string& fileName, std::string_view contents) {
    // The folder comes first, because the lock file is created in it.
    if (MakeFolderChain(std::filesystem::path(fileName).parent_path().string()) != 0)
        return false;
    ReplacementLock lock;
    if (!lock.Acquire(fileName))
        return false;
    // Must follow Acquire: without the lock this could delete a live writer's temporary file.
    RemoveStaleTempFiles(fileName);
    return ReplaceFileAtomically(fileName, contents);
}

std::optional<std::string_view> StateFileValue(std::string_view text, std::string_view key) {
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A bare prefix test, so the key must carry its separator: "day" would also match "days=3"
        // and return "s=3". The result points into the caller's text.
        if (line.starts_with(key))
            return line.substr(key.size());
        begin = end + 1;
    }
    return std::nullopt;
}
