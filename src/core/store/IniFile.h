// The ini engine: the rules of the Windows profile functions, without their buffer limits.
//
// A IniFile reads its file once, on first use, and keeps what it read. Reads see the file as
// it was plus this object's own changes. A file that exists but cannot be read (no permission,
// a folder, a pipe, text in an encoding the store cannot read) raises EIniFileException
// "Unable to read <file>: <reason>" on the first use, so that nobody takes it for an empty
// file and writes over it. Changes reach the disk only through UpdateFile(), as one atomic
// replacement of the whole file; an object destroyed without UpdateFile() leaves the file as
// it was.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument;

// The integer rule of ReadInteger, on the value as read: a 32-bit integer, written in decimal
// with an optional minus, or in hexadecimal after "0x", "0X" or "$" with at most 32 bits
// ("0xFFFFFFFF" is -1); false for anything else.
bool ParseIniInteger(std::string_view text, int& result);

class IniFile {
public:
    explicit IniFile(std::string fileName);
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Key names of a section in file order; empty for a missing file or section.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Every entry line of every section of that name in file order, duplicate names included,
    // with values as ReadString gives them: for lists whose key names carry no meaning. A line
    // without a key that begins with a date text ("15.08.,Oma") is an entry with the key "" and
    // the line as value; blank lines and comments are none.
    std::vector<std::pair<std::string, std::string>> ReadSectionLines(std::string_view section) const;
    // Every line of every section of that name, header lines included, as the file has them:
    // what a hand edit of the section may have changed.
    std::vector<std::string> ReadSectionText(std::string_view section) const;
    // Names compare without regard to letter case. Blanks around a value and one pair of
    // enclosing single or double quotes are not part of it.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal with optional minus, or hexadecimal with "0x", "0X" or "$"; anything else gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Any integer but 0 is true; a text that is no integer gives the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool SectionExists(std::string_view section) const;

    // An existing key is replaced in place, a new key appended at the end of its section, a
    // new section at the end of the file. A section or key name or a value that would break
    // the file's line structure (a line break, and for names "=", "[" or "]" where they
    // matter) raises Exception and changes nothing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the section's header line and all its lines.
    void EraseSection(std::string_view section);
    // Removes one line that ReadSectionLines gave as this key and value, wherever it stands
    // then: a commit applies it to the file as it finds it, so that lines another writer added
    // or changed meanwhile stay. A section left with nothing but its header goes with it; one
    // that keeps comments or blank lines stays.
    void DeleteLine(std::string_view section, std::string_view key, std::string_view value);
    // The lines ReadSectionLines gives become these keys and values, the first line the first
    // pair and so on over every block of the section; lines left over go, pairs left over follow
    // the last of them. Comments, blank lines and every other line stay where they stand. A
    // section that has no such other lines is erased and written anew at the end of the file,
    // as EraseSection and WriteString would. Names and values are checked as WriteString
    // checks them, all before anything changes.
    void ReplaceSectionLines(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines);

    // Writes the changes made through this object: takes the data file's advisory lock (on
    // "<file>.lock" beside it), re-reads the file (so another process's changes to other
    // sections survive), applies the changes in their order, writes a temporary file beside
    // it, flushes it and renames it over the old one. Temporary files left by a process that
    // died while saving are removed. On failure raises EIniFileException "Unable to write to
    // <file>", followed by the reason where the file was refused because the replacement would
    // take it from its owner or split it from its other hard links; the file stays as it was
    // and the changes stay pending. Does nothing when there
    // is nothing to write, and leaves the file alone when its bytes would stay the same.
    void UpdateFile();
    // UpdateFile, but only while the file holds what this object read or last wrote: false,
    // with nothing written and the changes pending, when another writer changed it since.
    bool UpdateFileIfUnchanged();

private:
    enum class ChangeKind { Write, Erase, DeleteLine, ReplaceLines };
    struct Change;
    IniDocument& Document() const;
    bool Commit(bool onlyIfUnchanged);
    // The changes made through this object, applied again to `document` in their order.
    void Replay(IniDocument& document) const;
    void Record(ChangeKind kind, std::string_view section, std::string_view key, std::string_view value);

    std::string fileName_;
    mutable std::unique_ptr<IniDocument> document_;
    std::vector<Change> changes_;
    std::string changeTexts_;
    // The bytes the document was read from or last committed. A commit that finds the file
    // unchanged writes the document as it is, without parsing the file and replaying the
    // changes a second time.
    mutable bool readMissing_ = false; // whether the file was missing then
    mutable std::string readBytes_;
    mutable std::string readStamp_; // FileStampOf the file as it was read or written
};
