// An ini file held in memory as its lines, by the rules of the Windows profile functions.
// Lines the rules do not recognise (comments, garbage, blank lines) are kept as they were, so
// that a rewrite changes only what was written. Lookups go through an index on the folded
// name, so reading every key of a section costs one pass, not one pass per key.
#pragma once

#include "core/store/TextCodec.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class IniDocument {
public:
    IniDocument();
    ~IniDocument();
    // Lines point into the document's own text: a copy would point into the original.
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;

    // Any bytes parse; lines may end in CR LF, LF or CR. Throws UnreadableEncoding for bytes
    // in an encoding the store cannot read (DecodeFileText).
    static IniDocument FromBytes(std::string_view bytes);
    // Every line ends in CR LF, in the encoding the bytes were read in (EncodeFileText).
    std::string ToBytes() const;

    bool HasSection(std::string_view section) const;
    // Key names as spelt in the file, in file order; a name repeated later is listed once.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The value of the first key of that name in the first section of that name, without its
    // surrounding blanks and one pair of enclosing quotes; false when there is none.
    bool FindValue(std::string_view section, std::string_view key, std::string& value) const;
    // Every entry line of every section of that name, in file order, duplicates included, with
    // values as FindValue gives them: lists whose key names carry no meaning read this way,
    // so that a hand-edited second block, a copied line or a line without a key is not hidden.
    std::vector<std::pair<std::string, std::string>> AllKeysAndValues(std::string_view section) const;
    // Every line of every section of that name, header lines included, as the file has them.
    std::vector<std::string> AllLines(std::string_view section) const;

    // The line rules on their own, for readers that go through a file line by line without
    // building a document. A section header "[name]" gives its trimmed name. An entry is a key
    // line, which gives its trimmed name and the value as reads return it, or a line without a
    // key whose text up to its first comma is a date text ("15.08.,Oma"), which gives the key ""
    // and the line without its surrounding blanks. Blank lines, comments (";" first) and other
    // text are no entries.
    static bool HeaderLine(std::string_view line, std::string_view& name);
    static bool EntryLine(std::string_view line, std::string_view& key, std::string_view& value);

    // Callers check names and values first (they must not break a line).
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    void EraseSection(std::string_view section);
    // Removes the first entry line, in any section of that name, with this key name ("" for a
    // line without a key) and this value as reads give it; a section left with nothing but its
    // header goes with it, one that keeps other lines (comments, blank lines) stays. False when
    // there is no such line.
    bool DeleteLine(std::string_view section, std::string_view key, std::string_view value);
    // The section's entry lines (AllKeysAndValues) become these lines: the k-th entry line, in
    // file order over every block of that name, becomes the k-th "key=value", surplus entry
    // lines go, further lines follow the last entry line. Every other line of the section
    // stays where it stands. A section of nothing but entry lines is written as one block at
    // the end of the file instead, as erasing it and writing the keys would; so is a missing one.
    void ReplaceEntries(std::string_view section,
                        const std::vector<std::pair<std::string_view, std::string_view>>& entries);

private:
    struct FoldedHash {
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    // Keys are views of trimmed names inside the document's text.
    using NameIndex = std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual>;

    struct Line {
        std::string_view text;
        // The trimmed key name and value as offsets into text; keyEnd == keyBegin: no key.
        std::size_t keyBegin = 0, keyEnd = 0, valueBegin = 0, valueEnd = 0;
        bool firstOfName = false; // the key that reads see; later duplicates are hidden
        bool IsKey() const { return keyEnd > keyBegin; }
        std::string_view Key() const { return text.substr(keyBegin, keyEnd - keyBegin); }
        std::string_view Value() const { return text.substr(valueBegin, valueEnd - valueBegin); }
    };
    struct Section {
        bool hasHeader = false; // false only for the lines before the first header
        std::string_view name;
        std::vector<Line> lines; // header line first when hasHeader
        NameIndex keyIndex;      // folded name -> its first line
    };

    static Line ParseLine(std::string_view text);
    static bool IsEntry(const Line& line);
    static bool KeylessEntry(const Line& line, std::string_view& value);
    // The line "key=value" as a write makes it.
    Line NewKeyLine(std::string_view key, std::string_view value);
    Section& AppendSection(std::string_view section);
    bool ReplaceEntriesInPlace(const std::vector<std::size_t>& blocks,
                               const std::vector<std::pair<std::string_view, std::string_view>>& entries);
    void EraseSections(std::vector<std::size_t> indexes);
    static void AddLine(Section& section, Line line);
    static void RebuildKeyIndex(Section& section);
    template <typename Visit> void ForEachSectionNamed(std::string_view section, Visit&& visit) const;
    // A copy of the pieces joined that stays where it is for the document's life.
    std::string_view Store(std::initializer_list<std::string_view> pieces);
    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    void RebuildSectionIndex();

    // The decoded file and the lines written since, in blocks that never reallocate.
    std::vector<std::unique_ptr<std::string>> storage_;
    std::vector<Section> sections_;
    NameIndex sectionIndex_; // folded name -> first section of that name
    FileEncoding encoding_ = FileEncoding::Windows1252;
};

// Without leading and trailing blanks and tabs.
std::string_view TrimIniBlanks(std::string_view s);
