/*
 * Reads settings from an ini file through a document parsed on first use, and saves changes back
 * by replacing the whole file. A change goes two ways at once: into the document, so that later
 * reads see it, and into a list of recorded changes. A commit compares the file on disk with the
 * bytes last read or written. If they match, it writes the document as it stands; otherwise it
 * parses the new bytes and replays the recorded changes on them. Both paths must give the same
 * result, so document and record have to stay in step.
 */
#include "core/store/IniFile.h"

#include "core/errors/Exceptions.h"
#include "core/store/CommitLock.h"
#include "core/store/IniDocument.h"
#include "core/store/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

// The names and value lie in changeTexts_, one after another from `at`: a save records
// thousands of changes, and a string each would cost as much as the rest of the write.
struct IniFile::Change {
    ChangeKind kind = ChangeKind::Write;
    // An erase has no key and no value; a replacement of lines has no key and carries its joined
    // pairs as the value.
    std::size_t at = 0, sectionSize = 0, keySize = 0, valueSize = 0;
};

namespace {
// find_first_of would call memchr once per character.
bool HasLineBreak(std::string_view s) {
    return std::ranges::any_of(s, [](char c) { return c == '\r' || c == '\n'; });
}

void CheckSectionName(std::string_view section) {
    if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw Exception("Invalid ini section name (line break or \"]\"): " + std::string(section));
}

// Tests the name without its outer blanks, so a key of blanks alone counts as empty. "[" and ";"
// matter only in front: "a[1]" passes, "[a" does not.
void CheckKeyName(std::string_view key) {
    std::string_view name = TrimIniBlanks(key);
    if (name.empty())
        throw Exception("Invalid ini key name: the name is empty");
    if (HasLineBreak(name) || name.find('=') != std::string_view::npos || name.front() == '[' || name.front() == ';')
        throw Exception("Invalid ini key name (line break, \"=\", or a leading \"[\" or \";\"): " + std::string(key));
}

void CheckValue(std::string_view value) {
    if (HasLineBreak(value))
        throw Exception("Invalid ini value (line break): " + std::string(value));
}

// The pairs of ReplaceSectionLines as recorded: "key=value" lines, each ending in a line
// feed. Keys hold no "=" and values no line break, so the first "=" and the line feed split them.
std::vector<std::pair<std::string_view, std::string_view>> SplitLines(std::string_view joined) {
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    while (!joined.empty()) {
        std::size_t end = joined.find('\n');
        std::string_view line = joined.substr(0, end);
        std::size_t equals = line.find('=');
        lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        // Relies on the closing line feed of every line: without one, end would be npos, end + 1
        // would wrap to 0 and the loop would not advance.
        joined.remove_prefix(end + 1);
    }
    return lines;
}
} // namespace

bool ParseIniInteger(std::string_view text, int& result) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2), base = 16;
    else if (text.starts_with("$"))
        text.remove_prefix(1), base = 16;
    // A prefix with no digits after it, such as "0x" or "$", is no integer.
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    if (base == 16) {
        // Parsed as unsigned so that all 32 bits fit and a minus after the prefix is refused; the
        // cast then maps 0x80000000 to -2147483648.
        std::uint32_t value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
        if (ec != std::errc() || ptr != end)
            return false;
        result = static_cast<std::int32_t>(value);
        return true;
    }
    // Text left over makes the call fail, but the digits before it have already been stored:
    // "12abc" returns false with result 12. Callers must not use result after false.
    auto [ptr, ec] = std::from_chars(text.data(), end, result, 10);
    return ec == std::errc() && ptr == end;
}

IniFile::IniFile(std::string fileName)
    : fileName_(std::move(fileName)) {}

IniFile::~IniFile() = default;

// Loads on the first call and returns the same document afterwards. When reading or decoding
// throws, document_ is still empty, so the next use tries again. A missing file gives an empty
// document, and readMissing_ keeps it apart from an existing empty file.
IniDocument& IniFile::Document() const {
    if (!document_) {
        std::string bytes, failure;
        std::string stamp = FileStampOf(fileName_); // before: a change while reading makes it stale
        FileReadResult read = ReadWholeFile(fileName_, bytes, &failure);
        if (read == FileReadResult::Failed)
            throw EIniFileException("Unable to read " + fileName_ + ": " + failure);
        bool ok = read == FileReadResult::Ok;
        try {
            document_ = std::make_unique<IniDocument>(ok ? IniDocument::FromBytes(bytes) : IniDocument());
        } catch (const UnreadableEncoding& e) {
            throw EIniFileException("Unable to read " + fileName_ + ": " + e.what());
        }
        readMissing_ = read == FileReadResult::Missing;
        readBytes_ = ok ? std::move(bytes) : std::string();
        readStamp_ = std::move(stamp);
    }
    return *document_;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    return Document().KeyNames(section);
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionLines(std::string_view section) const {
    return Document().AllKeysAndValues(section);
}

std::vector<std::string> IniFile::ReadSectionText(std::string_view section) const {
    return Document().AllLines(section);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    std::string value;
    if (!Document().FindValue(section, key, value))
        return std::string(defaultValue);
    return value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    std::string text;
    // A separate variable, because a failed parse may leave part of a number in it; defaultValue
    // must come back untouched.
    int value = 0;
    if (Document().FindValue(section, key, text) && ParseIniInteger(text, value))
        return value;
    return defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
    return Document().HasSection(section);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // All checks run before the document is touched, so a refused write leaves neither a changed
    // document nor a record.
    CheckSectionName(section);
    CheckKeyName(key);
    CheckValue(value);
    Document().SetValue(section, key, value);
    Record(ChangeKind::Write, section, key, value);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) {
    CheckSectionName(section);
    Document().EraseSection(section);
    // Recorded even if the document has no such section: a replay then also erases one that
    // another writer added meanwhile.
    Record(ChangeKind::Erase, section, {}, {});
}

void IniFile::DeleteLine(std::string_view section, std::string_view key, std::string_view value) {
    // Recorded only when a line was really removed. A request that matched nothing here therefore
    // cannot remove a matching line that appears in the file later.
    if (Document().DeleteLine(section, key, value))
        Record(ChangeKind::DeleteLine, section, key, value);
}

void IniFile::ReplaceSectionLines(std::string_view section,
                                  const std::vector<std::pair<std::string, std::string>>& lines) {
    CheckSectionName(section);
    std::string joined;
    for (const auto& [key, value] : lines) {
        CheckKeyName(key);
        CheckValue(value);
        joined.append(key).append(1, '=').append(value).append(1, '\n');
    }
    // The pairs are split from the joined text that is also recorded, so a replay works from the
    // same input as this call.
    Document().ReplaceEntries(section, SplitLines(joined));
    Record(ChangeKind::ReplaceLines, section, {}, joined);
}

void IniFile::Record(ChangeKind kind, std::string_view section, std::string_view key, std::string_view value) {
    // The start is taken before the texts are appended. With section "A", key "k" and value "12"
    // recorded first, at is 0 and the next change starts at 4. Offsets stay valid when
    // changeTexts_ reallocates, where views would not.
    changes_.push_back({kind, changeTexts_.size(), section.size(), key.size(), value.size()});
    changeTexts_.append(section).append(key).append(value);
}

void IniFile::UpdateFile() {
    Commit(false);
}

bool IniFile::UpdateFileIfUnchanged() {
    return Commit(true);
}

bool IniFile::Commit(bool onlyIfUnchanged) {
    // Past this point document_ is set, since every recorded change went through Document() first.
    // With nothing recorded the result is true without a look at the file.
    if (changes_.empty())
        return true;
    CommitLock lock;
    std::string bytes;
    // Starts as Failed so that a lock that was not acquired ends in the same exception as a failed
    // read.
    FileReadResult read = FileReadResult::Failed;
    if (lock.Acquire(fileName_)) {
        RemoveStaleTempFiles(fileName_); // also when this commit turns out to change nothing
        read = lock.ReadSettledFile(fileName_, bytes, readMissing_ ? nullptr : &readBytes_, readStamp_);
    }
    // Writing over a file that could not be read would lose it.
    if (read == FileReadResult::Failed)
        throw EIniFileException("Unable to write to " + fileName_);
    // An empty file and a missing one hold the same bytes, but one of them was created meanwhile.
    bool changedSinceRead = (read == FileReadResult::Missing) != readMissing_ || bytes != readBytes_;
    // Leaves before anything is modified: the changes stay recorded and a later UpdateFile can
    // still apply them.
    if (changedSinceRead && onlyIfUnchanged)
        return false;
    // A file as it was read: the document already is that file with the changes applied.
    std::optional<IniDocument> replayed;
    if (changedSinceRead) {
        try {
            replayed.emplace(read == FileReadResult::Ok ? IniDocument::FromBytes(bytes) : IniDocument());
        } catch (const UnreadableEncoding&) { // saved meanwhile in an encoding we cannot write back
            throw EIniFileException("Unable to write to " + fileName_);
        }
        Replay(*replayed);
    }
    std::string newBytes = (replayed ? *replayed : *document_).ToBytes();
    // Rewriting the same bytes would change nothing but the file's time stamp.
    bool unchanged = read == FileReadResult::Ok && newBytes == bytes;
    ReplaceFailure failure;
    if (!unchanged && !ReplaceFileAtomically(fileName_, newBytes, {}, &failure))
        throw EIniFileException("Unable to write to " + fileName_ +
                                (failure.refusal.empty() ? "" : ": " + failure.refusal));
    // From here on the file holds newBytes. The object's own state is updated only now, so an
    // exception from a failed replacement leaves document, read bytes and changes as they were,
    // ready for another attempt.
    if (!unchanged)
        lock.RememberCommit(fileName_);
    readStamp_ = FileStampOf(fileName_);
    // Takes over what other writers added, so that later reads match the file just saved.
    if (replayed)
        *document_ = std::move(*replayed);
    readBytes_ = std::move(newBytes);
    readMissing_ = false;
    changes_.clear();
    changeTexts_.clear();
    return true;
}

// Cuts each change's section, key and value back out of changeTexts_ by the recorded sizes. Order
// matters: an erase followed by a write leaves the section with the new key, the reverse leaves no
// section.
void IniFile::Replay(IniDocument& document) const {
    std::string_view texts = changeTexts_;
    for (const Change& change : changes_) {
        std::string_view section = texts.substr(change.at, change.sectionSize);
        std::size_t keyAt = change.at + change.sectionSize;
        std::string_view key = texts.substr(keyAt, change.keySize);
        std::string_view value = texts.substr(keyAt + change.keySize, change.valueSize);
        switch (change.kind) {
        case ChangeKind::Write:
            document.SetValue(section, key, value);
            break;
        case ChangeKind::Erase:
            document.EraseSection(section);
            break;
        case ChangeKind::DeleteLine:
            // The result is ignored: if another writer has already removed the line, there is
            // nothing left to do.
            document.DeleteLine(section, key, value);
            break;
        case ChangeKind::ReplaceLines:
            document.ReplaceEntries(section, SplitLines(value));
            break;
        }
    }
}
