// One pass over an ini file in pieces, without holding the file or building a document: the
// login check's way to find out cheaply that it has nothing to show.
//
// The scan sees exactly the keys and values that TIniFile's reads see (the first section of a
// name, the first key of a name in it, values trimmed and unquoted), but as the file's bytes,
// not decoded. That is enough for decisions on ASCII text (dates, numbers), because every
// non-ASCII byte decodes to non-ASCII text in every encoding the store reads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class IniScanResult {
    Done,    // the whole file was seen
    Missing, // no such file: it reads as empty
    Unsure,  // the scan cannot stand in for a real read (the file could not be read, a key name
             // that is not ASCII in a section asked for, or the visitor stopped it)
};

// Calls visit(section, key, value) for every key that reads see in the sections named in
// `sections` (compared without regard to case; `section` is the index into `sections`), in
// file order. The views are valid during the call only. visit returns false to stop the scan,
// which then ends Unsure.
using IniScanVisitor = std::function<bool(std::size_t section, std::string_view key, std::string_view value)>;
IniScanResult ScanIniSections(const std::string& fileName, const std::vector<std::string_view>& sections,
                              const IniScanVisitor& visit);
