#include "core/store/DataFile.h"

#include "core/platform/FileSystem.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/text/Words.h"

#include <filesystem>
#include <system_error>

namespace {
std::string WorkingName(std::string_view fileName) {
    if (fileName.find_first_not_of(' ') == std::string_view::npos)
        return ExtractFileNameWithoutExt(GetApplicationFileName()) + ".ini";
    return std::string(fileName);
}

// A name with a leading separator lies below the data folder, unless the data folder is the
// program's own folder; then the file lies beside the program.
bool BelowDataFolder(std::string_view workingName) {
    return !workingName.empty() && workingName.front() == PathDelim &&
           DataFolderOrProgramFolder() != GetApplicationPath();
}
} // namespace

std::string DataFile::FullName(std::string_view fileName) {
    std::string name = WorkingName(fileName);
    if (name.empty() || name.front() != PathDelim)
        return name;
    if (BelowDataFolder(name))
        return DataFolderOrProgramFolder() + name.substr(1);
    return GetApplicationPath() + name.substr(name.rfind(PathDelim) + 1);
}

DataFile::DataFile(std::string_view fileName)
    : IniFile(FullName(fileName)) {
    if (!BelowDataFolder(WorkingName(fileName)))
        return;
    std::error_code ec;
    if (!std::filesystem::exists(FileName(), ec) && !ec)
        MakeFolderChain(std::filesystem::path(FileName()).parent_path().string());
    // A folder that cannot be created is not reported here: reads give the defaults, and the
    // first write reports "Unable to write to".
}
