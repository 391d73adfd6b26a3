// One pass over an ini file in pieces, without holding the file or building a document: the
// login check's way to find out cheaply that it has nothing to show.
//
// The scan sees exactly the entry lines that IniFile::ReadSectionLines sees (every section of
// a name, every key line in it, values trimmed and unquoted, and the lines without a key that
// begin with a date text, with the key ""), but as the file's bytes, not decoded. That is
// enough for decisions on ASCII text (dates, numbers, the names of settings), because every
// non-ASCII byte decodes to non-ASCII text in every 8-bit encoding the store reads. A file in
// UTF-16 (or UTF-32) is left to the full read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class IniScanResult {
    Done,    // the whole file was seen
    Missing, // no such file: it reads as empty
    Unsure,  // the scan cannot stand in for a real read (the file could not be read, its text is
             // UTF-16 or UTF-32, or the visitor stopped it)
};

// One entry line of a section asked for. The views are valid during the visit only.
struct IniScanLine {
    std::size_t section;     // index into the sections asked for
    bool firstSectionOfName; // reads of single settings see only the first section of a name
    std::string_view key;
    std::string_view value;
};

// Calls visit for every entry line in the sections named in `sections` (compared without regard
// to case), in file order. visit returns false to stop the scan, which then ends Unsure.
using IniScanVisitor = std::function<bool(const IniScanLine& line)>;
IniScanResult ScanIniSections(const std::string& fileName, const std::vector<std::string_view>& sections,
                              const IniScanVisitor& visit);
