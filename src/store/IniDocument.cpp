/*
 * Splits decoded ini text into sections of raw lines, answers lookups on them, edits them and
 * joins them back into bytes. FromBytes sends each line either to a new section or, through
 * ParseLine and AddLine, to the section opened last. Lines keep their full text and record key and
 * value as offsets, so untouched lines are written out as they were read. Two levels of index,
 * section name to position and key name to line, use folded names and must be kept in step with
 * every insertion or removal.
 */
#include "IniDocument.h"

#include "TextCodec.h"

#include <utility>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    return pos;
}

std::size_t TrimEnd(std::string_view s, std::size_t begin, std::size_t end)
{
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return end;
}

bool IsBlankLine(std::string_view s) { return SkipBlanks(s, 0) == s.size(); }

// "[name]" up to the last "]" of the line; false for any other line.
bool SectionHeaderName(std::string_view line, std::string& name)
{
    std::size_t open = SkipBlanks(line, 0);
    if (open == line.size() || line[open] != '[')
        return false;
    std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < open)
        return false;
    name = std::string(TrimIniBlanks(line.substr(open + 1, close - open - 1)));
    return true;
}

std::string_view WithoutEnclosingQuotes(std::string_view v)
{
    // The length test keeps a lone quote character as it is. Quotes that differ, as in "a', stay,
    // and only the outer pair goes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] != '\r' && text[pos] != '\n')
            continue;
        lines.emplace_back(text.substr(start, pos - start));
        // CR LF counts as one break, so it does not produce an extra empty line.
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
            ++pos;
        start = pos + 1;
    }
    // A final line break adds no empty line after it; otherwise each load and save would lengthen
    // the file by one line.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}
} // namespace

std::string_view TrimIniBlanks(std::string_view s)
{
    std::size_t begin = SkipBlanks(s, 0);
    return s.substr(begin, TrimEnd(s, begin, s.size()) - begin);
}

std::string FoldIniName(std::string_view name)
{
    std::string folded(TrimIniBlanks(name));
    for (std::size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < folded.size()) {
            // Latin-1 capitals (U+00C0..U+00DE but the multiplication sign), as in "Übersicht".
            unsigned char next = static_cast<unsigned char>(folded[i + 1]);
            // In UTF-8 these capitals lie 0x20 below their small letters in the second byte: "Ü"
            // is C3 9C and becomes C3 BC. 0x97 is the multiplication sign.
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                folded[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return folded;
}

// The section without a header exists from the start, so FromBytes has a place for lines that come
// before any header.
IniDocument::IniDocument() { sections_.emplace_back(); }

IniDocument::Line IniDocument::ParseLine(std::string text)
{
    Line line;
    line.text = std::move(text);
    // The view must be taken after the move, since it has to point into the text the offsets
    // describe.
    std::string_view s = line.text;
    std::size_t begin = SkipBlanks(s, 0);
    std::size_t equals = s.find('=', begin);
    if (begin == s.size() || s[begin] == ';' || s[begin] == '[' || equals == std::string_view::npos)
        return line;
    std::size_t keyEnd = TrimEnd(s, begin, equals);
    // A line such as "=x" has no name before the sign and stays plain text.
    if (keyEnd == begin)
        return line;
    line.keyBegin = begin;
    line.keyEnd = keyEnd;
    line.valueBegin = SkipBlanks(s, equals + 1);
    // For "  Name = A B " the key spans 2 to 6 and the value 9 to 12, the ends being exclusive.
    line.valueEnd = TrimEnd(s, line.valueBegin, s.size());
    return line;
}

void IniDocument::AddLine(Section& section, Line line)
{
    // try_emplace leaves an existing entry alone, so the first of several equal keys wins. The
    // index is taken before the line is appended and the key before it is moved away.
    if (line.IsKey())
        section.keyIndex.try_emplace(FoldIniName(line.Key()), section.lines.size());
    section.lines.push_back(std::move(line));
}

IniDocument IniDocument::FromBytes(std::string_view bytes)
{
    IniDocument doc;
    for (std::string& text : SplitLines(DecodeFileText(bytes))) {
        std::string name;
        if (SectionHeaderName(text, name)) {
            Section& section = doc.sections_.emplace_back();
            section.hasHeader = true;
            section.name = std::move(name);
            // Offsets stay zero here, so a header like "[a=b]" never counts as a key.
            section.lines.push_back(Line{std::move(text)});
        } else {
            AddLine(doc.sections_.back(), ParseLine(std::move(text)));
        }
    }
    doc.RebuildSectionIndex();
    return doc;
}

std::string IniDocument::ToBytes() const
{
    std::string text;
    for (const Section& section : sections_) {
        for (const Line& line : section.lines) {
            text += line.text;
            text += "\r\n";
        }
    }
    return EncodeFileText(text);
}

void IniDocument::RebuildSectionIndex()
{
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader)
            sectionIndex_.try_emplace(FoldIniName(sections_[i].name), i);
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const
{
    auto it = sectionIndex_.find(FoldIniName(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::Find(std::string_view section)
{
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

bool IniDocument::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    const Section* s = Find(section);
    if (!s)
        return names;
    for (std::size_t i = 0; i < s->lines.size(); ++i) {
        const Line& line = s->lines[i];
        // A repeated key is indexed under its first line only, so later copies fail this
        // comparison.
        if (line.IsKey() && s->keyIndex.at(FoldIniName(line.Key())) == i)
            names.emplace_back(line.Key());
    }
    return names;
}

bool IniDocument::FindValue(std::string_view section, std::string_view key, std::string& value) const
{
    const Section* s = Find(section);
    if (!s)
        return false;
    auto it = s->keyIndex.find(FoldIniName(key));
    if (it == s->keyIndex.end())
        return false;
    value = WithoutEnclosingQuotes(s->lines[it->second].Value());
    return true;
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    Section* s = Find(section);
    if (!s) {
        s = &sections_.emplace_back();
        s->hasHeader = true;
        s->name = TrimIniBlanks(section);
        s->lines.push_back(Line{"[" + s->name + "]"});
        // Appending moves no other section, so one new entry is enough and no rebuild is needed.
        sectionIndex_.try_emplace(FoldIniName(section), sections_.size() - 1);
    }
    std::string folded = FoldIniName(key);
    if (auto it = s->keyIndex.find(folded); it != s->keyIndex.end()) {
        Line& line = s->lines[it->second];
        // The key keeps the file's spelling but loses the blanks around it: "Name = 1" set to 2
        // becomes "Name=2".
        line = ParseLine(std::string(line.Key()) + "=" + std::string(value));
        return;
    }
    // After the section's last line that is not blank, so that blank lines keep separating it
    // from the next section. Only blank lines follow, so no key's line number moves.
    std::size_t at = s->lines.size();
    // Stopping at 1 keeps the header line first. With "[a]", "x=1" and a blank line, the new key
    // goes to position 2.
    while (at > 1 && IsBlankLine(s->lines[at - 1].text))
        --at;
    Line line = ParseLine(std::string(TrimIniBlanks(key)) + "=" + std::string(value));
    s->keyIndex.emplace(std::move(folded), at);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniDocument::EraseSection(std::string_view section)
{
    std::string folded = FoldIniName(section);
    // Removes every section of that name, because a later duplicate would otherwise become the one
    // that lookups find.
    std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && FoldIniName(s.name) == folded; });
    // Removal shifts the positions of later sections, so the old index entries no longer hold.
    RebuildSectionIndex();
}
