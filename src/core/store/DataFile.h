// The data file: an ini file whose relative name lies below the user's data folder.
#pragma once

#include "core/store/IniFile.h"

// The program's data file, relative to the data folder (leading separator).
inline constexpr const char* DataFileName = "/ZAV Software/ZAV Ruduroz/ZAVTerm.ini";

class DataFile : public IniFile {
public:
    // An empty or blank name means the program's name with ".ini". A name with a leading
    // separator lies below DataFolderOrProgramFolder(); its folder chain is created when the file does
    // not exist yet (a failure is silent: reads give the defaults, the first write fails).
    // When the data folder is the program's folder the file lies beside the program.
    explicit DataFile(std::string_view fileName);

    static std::string FullName(std::string_view fileName);
};
