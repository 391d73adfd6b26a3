// An ini file held in memory as its lines, by the rules of the Windows profile functions.
// Lines the rules do not recognise (comments, garbage, blank lines) are kept as they were, so
// that a rewrite changes only what was written. Lookups go through an index on the folded
// name, so reading every key of a section costs one pass, not one pass per key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IniDocument {
public:
    IniDocument();
    // Any bytes parse; lines may end in CR LF, LF or CR.
    static IniDocument FromBytes(std::string_view bytes);
    // Every line ends in CR LF; see EncodeFileText for the encoding.
    std::string ToBytes() const;

    bool HasSection(std::string_view section) const;
    // Key names as spelt in the file, in file order; a name repeated later is listed once.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The value of the first key of that name in the first section of that name, without its
    // surrounding blanks and one pair of enclosing quotes; false when there is none.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;

    // Callers check names and values first (they must not break a line).
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);

private:
    struct Line {
        std::string text;
        // The trimmed key name and value as offsets into text; keyEnd == keyBegin: no key.
        std::size_t keyBegin = 0, keyEnd = 0, valueBegin = 0, valueEnd = 0;
        bool IsKey() const { return keyEnd > keyBegin; }
        std::string_view Key() const { return std::string_view(text).substr(keyBegin, keyEnd - keyBegin); }
        std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueEnd - valueBegin); }
    };
    struct Section {
        bool hasHeader = false; // false only for the lines before the first header
        std::string name;
        std::vector<Line> lines; // header line first when hasHeader
        std::unordered_map<std::string, std::size_t> keyIndex; // folded name -> first line
    };

    static Line ParseLine(std::string text);
    static void AddLine(Section& section, Line line);
    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    void RebuildSectionIndex();

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // folded name -> first section
};

// The name as the lookups compare it: without surrounding blanks, letters in lower case.
std::string FoldIniName(std::string_view name);
// Without leading and trailing blanks and tabs.
std::string_view TrimIniBlanks(std::string_view s);
