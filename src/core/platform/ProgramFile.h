// The running program's file and folder, and the path rules built on them. Plain C++: no Qt here.
#pragma once

#include <string>
#include <string_view>

inline constexpr char PathDelim = '/';

// The title that names the application and prefixes composed message-box titles.
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

// Folder of the running program file, ending in PathDelim.
std::string GetApplicationPath();
// Full path of the running program file.
std::string GetApplicationFileName();

std::string MakePath(std::string_view path);
std::string ExtractFileNameWithoutExt(std::string_view path);
std::string ExtractFilePath(std::string_view path);
