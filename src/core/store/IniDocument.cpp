/*
 * Keeps an INI text as sections of lines, so that edits leave other lines as they were and ToBytes
 * can write everything back in order. Lines, keys and section names are views into the blocks of
 * storage_; new text goes in through Store, and replaced text stays there. sectionIndex_ and each
 * section's keyIndex find the first section or key of a name, without regard to case, by its
 * position, so whatever shifts positions must rebuild them. A section name may occur more than
 * once: Find gives the first block, ForEachSectionNamed visits them all. The first element of
 * sections_ has no header and holds the lines ahead of the first one.
 */
#include "core/store/IniDocument.h"

#include "core/store/DateText.h"
#include "core/store/TextCodec.h"
#include "core/text/AsciiCase.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view s, std::size_t pos) {
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    return pos;
}

// Returns the new end, which does not fall below begin, so a range of blanks alone becomes empty.
std::size_t TrimEnd(std::string_view s, std::size_t begin, std::size_t end) {
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return end;
}

bool IsBlankLine(std::string_view s) {
    return SkipBlanks(s, 0) == s.size();
}

// "[name]" up to the last "]" of the line; false for any other line.
bool SectionHeaderName(std::string_view line, std::string_view& name) {
    std::size_t open = SkipBlanks(line, 0);
    if (open == line.size() || line[open] != '[')
        return false;
    // Searching from the right lets a name contain "]": "[a]b]" is named "a]b". Text after the
    // last bracket is ignored.
    std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < open)
        return false;
    name = TrimIniBlanks(line.substr(open + 1, close - open - 1));
    return true;
}

std::string_view WithoutEnclosingQuotes(std::string_view v) {
    // Only one matching pair goes. The length test keeps a lone quote, which is both front and
    // back, from being taken for a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

unsigned char FoldedAfterC3(unsigned char c) {
    // In UTF-8 these capitals are C3 80 to C3 9E, and the small letter lies 0x20 higher: "Ü" is C3
    // 9C, "ü" is C3 BC. 0x97 is the multiplication sign.
    return c >= 0x80 && c <= 0x9E && c != 0x97 ? static_cast<unsigned char>(c + 0x20) : c;
}

// Letters compare without regard to case: ASCII, and the Latin-1 capitals (U+00C0..U+00DE
// but the multiplication sign) as UTF-8, as in "Übersicht". Calls fold(byte) per byte.
template <typename Fold> void ForEachFoldedByte(std::string_view s, Fold&& fold) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A C3 at the very end has no second byte; it takes the other branch instead of reading
        // past the text.
        if (c == 0xC3 && i + 1 < s.size()) {
            fold(c);
            fold(FoldedAfterC3(static_cast<unsigned char>(s[++i])));
        } else {
            fold(static_cast<unsigned char>(FoldedAscii(s[i])));
        }
    }
}

// Calls onLine(lineText) for each line of `text`; lines end in CR LF, LF or CR.
// Two memchr calls per line: the next LF, then a CR before it, which ends the line first.
template <typename OnLine> void ForEachLine(std::string_view text, OnLine&& onLine) {
    const char* const textEnd = text.data() + text.size();
    const char* start = text.data();
    while (start < textEnd) {
        auto* lf = static_cast<const char*>(std::memchr(start, '\n', std::size_t(textEnd - start)));
        const char* searchEnd = lf ? lf : textEnd;
        auto* cr = static_cast<const char*>(std::memchr(start, '\r', std::size_t(searchEnd - start)));
        const char* end = cr ? cr : searchEnd;
        onLine(std::string_view(start, std::size_t(end - start)));
        // Steps over CR LF as one line end. In "a\r\nb" the CR is at 1 and the LF at 2, so the
        // next line starts at 3. A line end that closes the text adds no empty line after it.
        start = end + (end < textEnd && *end == '\r' && end + 1 == lf ? 2 : 1);
    }
}

// The least capacity of a block that Store creates, 65536 bytes; a longer text gets a block of its
// own size.
constexpr std::size_t StorageBlock = 1 << 16;
} // namespace

std::string_view TrimIniBlanks(std::string_view s) {
    std::size_t begin = SkipBlanks(s, 0);
    return s.substr(begin, TrimEnd(s, begin, s.size()) - begin);
}

// Names that FoldedEqual calls equal must hash alike, or lookups would miss them. A change to the
// folding therefore belongs in both.
std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ULL; // FNV-1a
    ForEachFoldedByte(name, [&](unsigned char c) { hash = (hash ^ c) * 1099511628211ULL; });
    return hash;
}

// The same folding as ForEachFoldedByte, on both names in step and without copies.
bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    // Folding replaces byte by byte and keeps the length, so names of different length cannot be
    // equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca == 0xC3 || cb == 0xC3) {
            if (ca != cb)
                return false;
            // Moves on to the byte after C3 and compares it folded. If C3 ends both names there is
            // nothing more to compare.
            if (++i < a.size() &&
                FoldedAfterC3(static_cast<unsigned char>(a[i])) != FoldedAfterC3(static_cast<unsigned char>(b[i])))
                return false;
        } else if (FoldedAscii(a[i]) != FoldedAscii(b[i])) {
            return false;
        }
    }
    return true;
}

IniDocument::IniDocument() {
    // The section without header exists from the start, so lines ahead of any header have a place.
    // The erasing methods pick sections by their header and so leave it alone.
    sections_.emplace_back();
}
IniDocument::~IniDocument() = default;
// Views survive a move: the strings sit behind unique_ptr, so their characters stay where they are
// while the pointers change hands.
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

// Joins the pieces into one contiguous text that lives as long as the document's storage, and
// returns a view of it.
std::string_view IniDocument::Store(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    std::string* block = storage_.empty() ? nullptr : storage_.back().get();
    // A block must not grow beyond its capacity: the string would reallocate and every view into
    // it would dangle. The pieces may themselves be such views, as the key in SetValue is.
    if (!block || block->capacity() - block->size() < size) {
        storage_.push_back(std::make_unique<std::string>());
        block = storage_.back().get();
        block->reserve(std::max(StorageBlock, size));
    }
    std::size_t at = block->size();
    for (std::string_view piece : pieces)
        block->append(piece); // within the reserved capacity: earlier views stay valid
    return std::string_view(*block).substr(at, size);
}

// Records where key and value lie: in " Name = Anna " the key spans 1 to 5 and the value 8 to 12,
// ends excluded. The first "=" divides, so a value may contain more of them. Comments, lines
// beginning with "[", and lines without "=" or without a name before it come back with their text
// alone. Whether the key is the first of its name is left to the caller.
IniDocument::Line IniDocument::ParseLine(std::string_view text) {
    Line line;
    line.text = text;
    std::size_t begin = SkipBlanks(text, 0);
    std::size_t equals = text.find('=', begin);
    if (begin == text.size() || text[begin] == ';' || text[begin] == '[' || equals == std::string_view::npos)
        return line;
    std::size_t keyEnd = TrimEnd(text, begin, equals);
    if (keyEnd == begin)
        return line;
    line.keyBegin = begin;
    line.keyEnd = keyEnd;
    line.valueBegin = SkipBlanks(text, equals + 1);
    line.valueEnd = TrimEnd(text, line.valueBegin, text.size());
    return line;
}

bool IniDocument::HeaderLine(std::string_view line, std::string_view& name) {
    return SectionHeaderName(line, name);
}

bool IniDocument::KeylessEntry(const Line& line, std::string_view& value) {
    if (line.IsKey())
        return false;
    // A date begins with a digit: a comment (";") or a header never passes.
    std::string_view text = TrimIniBlanks(line.text);
    // Only the part before the first comma has to look like a date: "24.12.,Anna" is tested as
    // "24.12.". Without a comma the whole line is tested.
    if (!IsDateText(text.substr(0, text.find(','))))
        return false;
    value = text;
    return true;
}

bool IniDocument::IsEntry(const Line& line) {
    std::string_view value;
    return line.IsKey() || KeylessEntry(line, value);
}

// Reads a single line outside any document. Key and value are views into the caller's text and
// last no longer than it does; an entry without key yields an empty key.
bool IniDocument::EntryLine(std::string_view line, std::string_view& key, std::string_view& value) {
    Line parsed = ParseLine(line);
    if (parsed.IsKey()) {
        key = parsed.Key();
        value = WithoutEnclosingQuotes(parsed.Value());
        return true;
    }
    key = {};
    return KeylessEntry(parsed, value);
}

void IniDocument::AddLine(Section& section, Line line) {
    // try_emplace keeps an existing entry, so the index stays with the first line of a name and
    // later duplicates are not marked. The size before push_back is this line's position.
    if (line.IsKey())
        line.firstOfName = section.keyIndex.try_emplace(line.Key(), section.lines.size()).second;
    section.lines.push_back(line);
}

IniDocument IniDocument::FromBytes(std::string_view bytes) {
    IniDocument doc;
    // The decoded text becomes the first storage block, which the parsed lines point into.
    // encoding_ is passed along here and used again by ToBytes.
    doc.storage_.push_back(std::make_unique<std::string>(DecodeFileText(bytes, doc.encoding_)));
    std::string_view text = *doc.storage_.back();
    // A first pass counts each section's lines, so that the second fills containers of the
    // right size instead of growing them line by line.
    std::vector<std::size_t> lineCounts{0};
    std::string_view name;
    ForEachLine(text, [&](std::string_view line) {
        if (SectionHeaderName(line, name))
            lineCounts.push_back(0);
        // A header counts as a line of the section it opens. Lines ahead of the first header go to
        // element 0.
        ++lineCounts.back();
    });
    doc.sections_.reserve(lineCounts.size());
    doc.sections_.front().lines.reserve(lineCounts.front());
    ForEachLine(text, [&](std::string_view line) {
        if (SectionHeaderName(line, name)) {
            Section& section = doc.sections_.emplace_back();
            section.hasHeader = true;
            section.name = name;
            // Both passes use the same header test, so the section just added and its count share
            // one position.
            std::size_t count = lineCounts[doc.sections_.size() - 1];
            section.lines.reserve(count);
            section.keyIndex.reserve(count);
            section.lines.push_back(Line{line});
        } else {
            AddLine(doc.sections_.back(), ParseLine(line));
        }
    });
    doc.RebuildSectionIndex();
    return doc;
}

// Every line ends in CR LF, the last one included, whatever line ends the text was read with;
// hence the 2 added per line.
std::string IniDocument::ToBytes() const {
    std::size_t size = 0;
    for (const Section& section : sections_)
        for (const Line& line : section.lines)
            size += line.text.size() + 2;
    std::string text;
    text.reserve(size);
    for (const Section& section : sections_) {
        for (const Line& line : section.lines) {
            text += line.text;
            text += "\r\n";
        }
    }
    return EncodeFileText(text, encoding_);
}

void IniDocument::RebuildSectionIndex() {
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader)
            sectionIndex_.try_emplace(sections_[i].name, i);
}

// The pointer goes into sections_ and must not be used after a section is added or erased.
const IniDocument::Section* IniDocument::Find(std::string_view section) const {
    auto it = sectionIndex_.find(TrimIniBlanks(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

bool IniDocument::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

// Lists the keys of the first section of that name in file order, a repeated key once and in its
// first spelling. Entries without key are left out.
std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = Find(section)) {
        names.reserve(s->keyIndex.size());
        for (const Line& line : s->lines)
            if (line.firstOfName)
                names.emplace_back(line.Key());
    }
    return names;
}

// Visits matching positions in ascending order. It scans all sections because the index knows only
// the first of a name. The visitor must not add or erase sections.
template <typename Visit> void IniDocument::ForEachSectionNamed(std::string_view section, Visit&& visit) const {
    std::string_view name = TrimIniBlanks(section);
    FoldedEqual equal;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader && equal(sections_[i].name, name))
            visit(i);
}

// Unlike KeyNames, this covers all sections of the name and keeps repeated keys. An entry without
// key has an empty first part and its trimmed line as the second.
std::vector<std::pair<std::string, std::string>> IniDocument::AllKeysAndValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string_view value;
    ForEachSectionNamed(section, [&](std::size_t i) {
        for (const Line& line : sections_[i].lines) {
            if (line.IsKey())
                entries.emplace_back(line.Key(), WithoutEnclosingQuotes(line.Value()));
            else if (KeylessEntry(line, value))
                entries.emplace_back(std::string(), value);
        }
    });
    return entries;
}

std::vector<std::string> IniDocument::AllLines(std::string_view section) const {
    std::vector<std::string> lines;
    ForEachSectionNamed(section, [&](std::size_t i) {
        // The header lines are part of the result, one for each section of the name.
        for (const Line& line : sections_[i].lines)
            lines.emplace_back(line.text);
    });
    return lines;
}

// On false, value keeps what the caller put there. With a repeated key the first line counts.
bool IniDocument::FindValue(std::string_view section, std::string_view key, std::string& value) const {
    const Section* s = Find(section);
    if (!s)
        return false;
    auto it = s->keyIndex.find(TrimIniBlanks(key));
    if (it == s->keyIndex.end())
        return false;
    value = WithoutEnclosingQuotes(s->lines[it->second].Value());
    return true;
}

IniDocument::Section& IniDocument::AppendSection(std::string_view section) {
    std::string_view name = TrimIniBlanks(section);
    std::string_view header = Store({"[", name, "]"});
    Section& s = sections_.emplace_back();
    s.hasHeader = true;
    // The name is taken from the stored header, behind its "[", since the caller's text may not
    // outlive the call.
    s.name = header.substr(1, name.size());
    s.lines.push_back(Line{header});
    sectionIndex_.try_emplace(s.name, sections_.size() - 1);
    return s;
}

IniDocument::Line IniDocument::NewKeyLine(std::string_view key, std::string_view value) {
    // Parsing the stored copy gives a line whose views do not depend on the arguments. Blanks
    // around the value are written, but Value() leaves them out.
    return ParseLine(Store({TrimIniBlanks(key), "=", value}));
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = Find(section);
    if (!s)
        s = &AppendSection(section);
    std::string_view keyName = TrimIniBlanks(key);
    if (auto it = s->keyIndex.find(keyName); it != s->keyIndex.end()) {
        Line& line = s->lines[it->second];
        // Keeps the key as the file spells it. The index entry still refers to the old line's
        // text, which remains in storage_.
        line = ParseLine(Store({line.Key(), "=", value}));
        // ParseLine does not set this mark, and without it KeyNames would lose the key.
        line.firstOfName = true;
        return;
    }
    // After the section's last line that is not blank, so that blank lines keep separating it
    // from the next section. Only blank lines follow, so no key's line number moves.
    std::size_t at = s->lines.size();
    // Stops at 1 so that the new line cannot land ahead of the header. With a header, one key and
    // one blank line, at goes from 3 to 2.
    while (at > 1 && IsBlankLine(s->lines[at - 1].text))
        --at;
    Line line = NewKeyLine(keyName, value);
    line.firstOfName = true;
    s->keyIndex.emplace(line.Key(), at);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

// Needed after lines were removed or replaced. If the first of two equal keys is gone, the second
// now enters the index and gets the mark.
void IniDocument::RebuildKeyIndex(Section& section) {
    section.keyIndex.clear();
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        Line& line = section.lines[i];
        if (line.IsKey())
            line.firstOfName = section.keyIndex.try_emplace(line.Key(), i).second;
    }
}

// Removes the first matching line among all sections of the name, and no further one. The key
// matches without regard to case, the value must match exactly once its quotes are off. An empty
// key finds entries without key.
bool IniDocument::DeleteLine(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view keyName = TrimIniBlanks(key);
    FoldedEqual equal;
    auto matches = [&](const Line& line) {
        std::string_view keyless;
        if (line.IsKey())
            return equal(line.Key(), keyName) && WithoutEnclosingQuotes(line.Value()) == value;
        return keyName.empty() && KeylessEntry(line, keyless) && keyless == value;
    };
    std::size_t found = sections_.size(), at = 0;
    ForEachSectionNamed(section, [&](std::size_t i) {
        const std::vector<Line>& lines = sections_[i].lines;
        for (std::size_t l = 1; found == sections_.size() && l < lines.size(); ++l)
            if (matches(lines[l]))
                found = i, at = l;
    });
    if (found == sections_.size())
        return false;
    Section& s = sections_[found];
    s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(at));
    // A section reduced to its header is removed as a whole. Otherwise the lines behind the gap
    // have moved up and the index must follow.
    if (s.lines.size() == 1)
        EraseSections({found});
    else
        RebuildKeyIndex(s);
    return true;
}

void IniDocument::EraseSections(std::vector<std::size_t> indexes) {
    // Erasing from the highest position down keeps the remaining ones valid: with 1 and 3, erasing
    // 1 first would move section 3 to 2.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    for (std::size_t i : indexes)
        sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
    RebuildSectionIndex();
}

void IniDocument::EraseSection(std::string_view section) {
    std::vector<std::size_t> blocks;
    ForEachSectionNamed(section, [&](std::size_t i) { blocks.push_back(i); });
    EraseSections(std::move(blocks));
}

void IniDocument::ReplaceEntries(std::string_view section,
                                 const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    std::vector<std::size_t> blocks;
    ForEachSectionNamed(section, [&](std::size_t i) { blocks.push_back(i); });
    // Editing in place comes first because it preserves comments and blank lines. Otherwise all
    // sections of the name are dropped and a single one is appended at the end of the document, or
    // none if there are no entries.
    if (ReplaceEntriesInPlace(blocks, entries))
        return;
    EraseSections(std::move(blocks));
    if (entries.empty())
        return;
    Section& s = AppendSection(section);
    s.lines.reserve(entries.size() + 1);
    for (const auto& [key, value] : entries)
        AddLine(s, NewKeyLine(key, value));
}

// False, with nothing changed, for a section that holds no line but its headers and entries.
bool IniDocument::ReplaceEntriesInPlace(const std::vector<std::size_t>& blocks,
                                        const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    // Blank lines count as lines to preserve, just as comments do. Skipping the first line is
    // valid because a section found by name holds at least its header.
    bool ownLines = std::ranges::any_of(blocks, [&](std::size_t b) {
        const std::vector<Line>& lines = sections_[b].lines;
        return std::any_of(lines.begin() + 1, lines.end(), [](const Line& line) { return !IsEntry(line); });
    });
    // Also leaves when no section has the name, before blocks.front() is used below.
    if (!ownLines)
        return false;
    std::size_t next = 0;
    // Where the entries that no line took go: after the last entry line, else after the first
    // block's last line that is not blank.
    std::size_t restBlock = blocks.front(), restAt = 0;
    std::vector<std::size_t> emptied;
    for (std::size_t b : blocks) {
        std::vector<Line>& lines = sections_[b].lines;
        std::vector<Line> kept;
        kept.reserve(lines.size());
        bool removed = false;
        for (const Line& line : lines) {
            // The address identifies the header, which is kept like any line that is not an entry.
            if (&line == &lines.front() || !IsEntry(line)) {
                kept.push_back(line);
            } else if (next < entries.size()) {
                // New entries take over the old entry lines in order. If x, y and z replace a and
                // b with a comment between them, the result is x, comment, y, and z follows y as a
                // remaining entry.
                kept.push_back(NewKeyLine(entries[next].first, entries[next].second));
                ++next;
                restBlock = b, restAt = kept.size();
            } else {
                removed = true;
            }
        }
        lines = std::move(kept);
        // A section that was a bare header before stays; only one that lost entries here is
        // dropped. Lines are removed only once all entries are placed, so no remaining entry can
        // be headed for a dropped section.
        if (removed && lines.size() == 1)
            emptied.push_back(b);
    }
    // 0 means that no line took an entry, since a position after a replaced line is at least 2.
    if (restAt == 0) {
        const std::vector<Line>& lines = sections_[restBlock].lines;
        restAt = lines.size();
        while (restAt > 1 && IsBlankLine(lines[restAt - 1].text))
            --restAt;
    }
    std::vector<Line> rest;
    for (; next < entries.size(); ++next)
        rest.push_back(NewKeyLine(entries[next].first, entries[next].second));
    std::vector<Line>& target = sections_[restBlock].lines;
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(restAt), rest.begin(), rest.end());
    // Must run before the erasing below, which shifts the positions listed in blocks.
    for (std::size_t b : blocks)
        RebuildKeyIndex(sections_[b]);
    if (!emptied.empty())
        EraseSections(std::move(emptied));
    return true;
}
