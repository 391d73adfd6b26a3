// The ini engine on arbitrary files: parse any bytes, run every read and write the program
// uses on what was parsed, commit, and read the result back. Beyond "no crash, no leak":
// - a write that is refused changes nothing; a write that is taken reads back at once;
// - the committed file reads back exactly as the object saw it before the commit;
// - the committed file is a fixed point: parsing and serialising it gives the same bytes;
// - when a second writer committed between this object's read and its commit (as the editor
//   may while the login check waits for its messages), every section this object did not
//   change keeps the other writer's lines, and one where it only deleted lines keeps all the
//   other writer's lines but those;
// - files come in every encoding the store meets (UTF-16 LE and BE, UTF-8 with stray bytes,
//   UTF-32): decoding and encoding again gives the bytes back, but for stray bytes, which
//   become UTF-8; a commit keeps the file's encoding; a file in an encoding the store cannot
//   read is reported on every use and never changed.
// - no line that is no entry (a comment, a switched-off appointment, a blank line, other text)
//   disappears or moves to another section, unless the writer erased its section: the file as
//   the commit found it and the file it wrote hold the same such lines in the same order.
// Files come as raw bytes or as lines of an appointment file kept by hand (comments, lines
// without a key, blank lines inside the lists); the second writer is another copy of the
// program or a hand edit that inserts such lines.
#include "FuzzSupport.h"
#include "core/errors/Exceptions.h"
#include "core/store/IniDocument.h"
#include "core/store/IniFile.h"
#include "core/store/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
using fuzz::Fail;
using fuzz::ReadBytes;
using fuzz::WriteBytes;

std::string g_file;

using Lines = std::vector<std::pair<std::string, std::string>>;

// A name as the engine compares it, for names in ASCII; "" for any other, which an ASCII name
// never equals.
std::string Folded(std::string_view name) {
    std::string folded(TrimIniBlanks(name));
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return {};
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return folded;
}

// The section names of a file, as its headers spell them.
std::set<std::string> SectionNames(const std::string& bytes) {
    std::set<std::string> names;
    std::string_view rest = bytes, name;
    while (!rest.empty()) {
        std::size_t end = rest.find_first_of("\r\n");
        if (IniDocument::HeaderLine(rest.substr(0, end), name))
            names.insert(std::string(name));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
}

// What a read gives for a value that was written: no surrounding blanks, one pair of quotes off.
std::string AsRead(std::string_view value) {
    std::string_view v = TrimIniBlanks(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Texts reach the engine as the program hands them over: valid UTF-8, here decoded from raw
// bytes as Windows-1252 or as UTF-8 with stray bytes, as the first byte says.
std::string TextFrom(std::string_view raw) {
    if (raw.empty())
        return {};
    FileEncoding as = raw.front() & 1 ? FileEncoding::Windows1252 : FileEncoding::Utf8;
    return DecodeFileTextAs(raw.substr(1), as);
}

// Names the program uses, names from the file itself, or new text.
std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& seen) {
    static const char* const known[] = {"Regular", "Once", "Information", "BeforeDate", "AutoCheck",
                                        "Row1",    "ROW1", " Row2 ",      "",           "Übersicht"};
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return known[in.ConsumeIntegralInRange<std::size_t>(0, std::size(known) - 1)];
    case 1:
        if (!seen.empty())
            return seen[in.ConsumeIntegralInRange<std::size_t>(0, seen.size() - 1)];
        [[fallthrough]];
    default:
        return TextFrom(in.ConsumeRandomLengthString(40));
    }
}

// The file's lines as the engine cuts them: CR LF, LF or CR end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        std::size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        text.remove_prefix(next);
    }
    return lines;
}

// The lines of a file that are neither headers nor entries, each with the folded name of the
// section it stands in ("\x01" before the first header), leaving out the sections in `left`.
// Sections whose names are not ASCII are left out too: Folded cannot match them.
using Sectioned = std::vector<std::pair<std::string, std::string>>;
Sectioned OtherLines(const std::string& bytes, const std::set<std::string>& left) {
    Sectioned result;
    std::string text = DecodeFileText(bytes), section = "\x01";
    for (std::string_view line : SplitLines(text)) {
        std::string_view name, key, value;
        if (IniDocument::HeaderLine(line, name)) {
            section = Folded(name);
            continue;
        }
        if (IniDocument::EntryLine(line, key, value) || section.empty() || left.count(section))
            continue;
        result.emplace_back(section, line);
    }
    return result;
}

// One line of an appointment file kept by hand.
std::string HandLine(FuzzedDataProvider& in) {
    static const char* const fixed[] = {"[Regular]",
                                        "[Once]",
                                        "[Information]",
                                        "[ once ]",
                                        "[REGULAR]",
                                        "[Andere]",
                                        "; Geburtstage der Familie",
                                        ";Row3=01.04.,Tante",
                                        "# Notiz",
                                        "",
                                        "  \t",
                                        "15.08.,Oma",
                                        " 5 . 3 . 2030 , Zahnarzt ",
                                        "01.01.2000,vorbei",
                                        "24.12",
                                        "31.02.,falsch",
                                        "Row1=24.12.,Heiligabend",
                                        "Eintrag=01.05.,Maifeier",
                                        "BeforeDate=3",
                                        "garbage",
                                        "=ohne Namen",
                                        "[kaputt"};
    if (in.ConsumeIntegralInRange(0, 5) > 0)
        return fixed[in.ConsumeIntegralInRange<std::size_t>(0, std::size(fixed) - 1)];
    std::string line = in.ConsumeRandomLengthString(30);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
    return line;
}

std::string HandFile(FuzzedDataProvider& in) {
    static const char* const endings[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    for (int lines = in.ConsumeIntegralInRange(0, 40); lines > 0; --lines)
        bytes += HandLine(in) + endings[in.ConsumeIntegralInRange(0, 2)];
    return bytes;
}

// A hand edit: a few such lines inserted anywhere, saved a while ago (a file changed in the last
// moment makes a commit wait for it to rest).
// A text editor keeps the file's encoding: UTF-16 text is edited as text, 8-bit text as bytes.
void HandEdit(FuzzedDataProvider& in) {
    std::string bytes = ReadBytes(g_file);
    FileEncoding encoding = FileEncoding::Windows1252;
    try {
        DecodeFileText(bytes, encoding);
    } catch (const UnreadableEncoding&) {
        return; // no editor opens it
    }
    const bool wide = encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be;
    std::string text = wide ? DecodeFileText(bytes) : bytes;
    for (int steps = in.ConsumeIntegralInRange(1, 4); steps > 0; --steps) {
        std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, text.size());
        at = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        text.insert(at, HandLine(in) + "\r\n");
    }
    WriteBytes(g_file, wide ? EncodeFileText(text, encoding) : text);
    const timespec past[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, g_file.c_str(), past, 0);
}

// A second writer, as another copy of the program: its own object over the file as it is,
// a few changes, its own commit.
void SecondWriter(FuzzedDataProvider& in, const std::vector<std::string>& names) {
    if (in.ConsumeBool())
        return HandEdit(in);
    IniFile other(g_file);
    for (int steps = in.ConsumeIntegralInRange(1, 4); steps > 0; --steps) {
        std::string section = PickName(in, names), key = PickName(in, names);
        try {
            if (in.ConsumeBool())
                other.WriteString(section, key, TextFrom(in.ConsumeRandomLengthString(40)));
            else
                other.EraseSection(section);
        } catch (const Exception&) {
        }
    }
    other.UpdateFile();
}

struct Session {
    IniFile file{g_file};
    std::vector<std::string> sections, keys;
    std::set<std::pair<std::string, std::string>> touched; // (section, key); key "" for a whole section
    std::set<std::string> changed;                         // folded names of sections written or erased
    std::set<std::string> erased;                          // folded names of sections erased
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> deleted; // folded section, line

    void Remember(const std::string& section, const std::string& key) {
        changed.insert(Folded(section));
        sections.push_back(section);
        if (!key.empty())
            keys.push_back(key);
        touched.insert({section, key});
    }

    void Write(FuzzedDataProvider& in, int kind) {
        std::string section = PickName(in, sections), key = PickName(in, keys);
        std::string before = file.ReadString(section, key, "\x01");
        std::string value = kind == 0 ? TextFrom(in.ConsumeRandomLengthString(80)) : std::string();
        int number = in.ConsumeIntegral<int>();
        try {
            if (kind == 0)
                file.WriteString(section, key, value);
            else if (kind == 1)
                file.WriteInteger(section, key, number);
            else
                file.WriteBool(section, key, number & 1);
        } catch (const Exception&) {
            if (file.ReadString(section, key, "\x01") != before)
                Fail("a refused write changed the value");
            return;
        }
        Remember(section, key);
        std::string expected = kind == 0   ? AsRead(value)
                               : kind == 1 ? std::to_string(number)
                                           : (number & 1 ? "1" : "0");
        if (file.ReadString(section, key, "\x01") != expected)
            Fail("a write does not read back", section + "/" + key);
        if (kind == 1 && file.ReadInteger(section, key, number ^ 1) != number)
            Fail("an integer does not read back");
    }

    void DeleteLine(FuzzedDataProvider& in) {
        std::string section = PickName(in, sections);
        Lines lines = file.ReadSectionLines(section);
        if (lines.empty())
            return;
        const auto& [key, value] = lines[in.ConsumeIntegralInRange<std::size_t>(0, lines.size() - 1)];
        file.DeleteLine(section, key, value);
        if (file.ReadSectionLines(section).size() != lines.size() - 1)
            Fail("a deleted line is still there", section + "/" + key);
        touched.insert({section, ""});
        deleted.push_back({Folded(section), {key, value}});
    }

    // The editor's save of a list: its rows take the places of the section's entries.
    void ReplaceLines(FuzzedDataProvider& in) {
        std::string section = PickName(in, sections);
        std::vector<std::pair<std::string, std::string>> rows;
        for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
            rows.emplace_back(in.ConsumeBool() ? "Row" + std::to_string(rows.size() + 1) : PickName(in, keys),
                              TextFrom(in.ConsumeRandomLengthString(40)));
        const Sectioned before = NonEntryLines(file, section);
        try {
            file.ReplaceSectionLines(section, rows);
        } catch (const Exception&) {
            if (NonEntryLines(file, section) != before)
                Fail("a refused replacement changed the section", section);
            return;
        }
        Lines lines = file.ReadSectionLines(section);
        if (lines.size() != rows.size())
            Fail("the replaced section does not hold the rows", section);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (Folded(lines[i].first) != Folded(rows[i].first) || lines[i].second != AsRead(rows[i].second))
                Fail("a replaced row does not read back", section + "/" + rows[i].first);
        changed.insert(Folded(section));
        sections.push_back(section);
        touched.insert({section, ""});
    }

    // The section's lines that are no entries, as ReadSectionText gives them.
    static Sectioned NonEntryLines(const IniFile& file, const std::string& section) {
        Sectioned result;
        for (const std::string& line : file.ReadSectionText(section)) {
            std::string_view name, key, value;
            if (!IniDocument::HeaderLine(line, name) && !IniDocument::EntryLine(line, key, value))
                result.emplace_back(section, line);
        }
        return result;
    }

    void Step(FuzzedDataProvider& in) {
        switch (in.ConsumeIntegralInRange(0, 10)) {
        case 0: {
            std::string section = PickName(in, sections);
            std::vector<std::string> names = file.ReadSection(section);
            Lines lines = file.ReadSectionLines(section);
            // Each name's first line, spelt as the name, holds the value its own read gives.
            for (const std::string& name : names) {
                auto first =
                    std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == name; });
                if (first == lines.end() || first->second != file.ReadString(section, name, "\x01"))
                    Fail("a line differs from its key's read", section + "/" + name);
            }
            keys.insert(keys.end(), names.begin(), names.end());
            sections.push_back(section);
            break;
        }
        case 1:
            file.ReadString(PickName(in, sections), PickName(in, keys), " ");
            break;
        case 2:
            file.ReadInteger(PickName(in, sections), PickName(in, keys), 1);
            break;
        case 3:
            file.ReadBool(PickName(in, sections), PickName(in, keys), true);
            break;
        case 4:
            file.SectionExists(PickName(in, sections));
            break;
        case 5:
        case 6:
        case 7:
            Write(in, in.ConsumeIntegralInRange(0, 2));
            break;
        case 8:
            DeleteLine(in);
            break;
        case 9:
            ReplaceLines(in);
            break;
        default: {
            std::string section = PickName(in, sections);
            try {
                file.EraseSection(section);
            } catch (const Exception&) {
                break;
            }
            if (file.SectionExists(section))
                Fail("an erased section is still there", section);
            Remember(section, "");
            erased.insert(Folded(section));
        }
        }
    }

    // After a second writer's commit: what this object did not change is the other's.
    void CheckOtherWritersLinesKept(const std::string& othersBytes) const {
        IniFile others(g_file + ".other");
        WriteBytes(g_file + ".other", othersBytes);
        IniFile reread(g_file);
        for (const std::string& section : SectionNames(othersBytes)) {
            std::string folded = Folded(section);
            if (folded.empty() || changed.count(folded))
                continue;
            Lines expected = others.ReadSectionLines(section);
            for (const auto& entry : deleted) {
                if (entry.first != folded)
                    continue;
                const std::pair<std::string, std::string>& line = entry.second;
                if (!line.first.empty() && Folded(line.first).empty())
                    return; // a key outside ASCII: no independent way to match it here
                auto match = std::find_if(expected.begin(), expected.end(), [&](const auto& candidate) {
                    bool sameKey =
                        line.first.empty() ? candidate.first.empty() : Folded(candidate.first) == Folded(line.first);
                    return sameKey && candidate.second == line.second;
                });
                if (match != expected.end())
                    expected.erase(match);
            }
            if (reread.ReadSectionLines(section) != expected)
                Fail("the commit changed another writer's lines in", section);
        }
    }

    // The committed file, read by a new object, shows what this object showed.
    void CheckCommitted() const {
        IniFile reread(g_file);
        for (const auto& [section, key] : touched) {
            if (reread.SectionExists(section) != file.SectionExists(section))
                Fail("section lost or gained by the commit", section);
            if (reread.ReadSection(section) != file.ReadSection(section))
                Fail("key list changed by the commit", section);
            for (const std::string& name : file.ReadSection(section))
                if (reread.ReadString(section, name, "\x01") != file.ReadString(section, name, "\x01"))
                    Fail("value changed by the commit", section + "/" + name);
        }
    }
};
// Decoding and encoding again in the same encoding gives the bytes back, but for the stray
// bytes of UTF-8, which come back as UTF-8.
void CheckCodecRoundTrip(const std::string& bytes, const std::string& text, FileEncoding encoding) {
    const std::string again = EncodeFileText(text, encoding);
    if (DecodeFileText(again) != text)
        Fail("the text changed on its way through the encoder and back");
    const bool utf8 = encoding == FileEncoding::Utf8 || encoding == FileEncoding::Utf8WithBom;
    const bool stray = utf8 && !fuzz::IsWellFormedUtf8(bytes);
    if (stray ? !fuzz::IsWellFormedUtf8(again) : again != bytes)
        Fail("the encoder did not give back the bytes it was read from");
}

// The encodings a commit may turn a file into: its own; UTF-8 with a byte-order mark for
// Windows-1252 text that gained a character outside it, or UTF-8 text that begins as a mark;
// Windows-1252 for UTF-8 text left with ASCII alone, which can be either.
bool EncodingKept(FileEncoding before, FileEncoding after, const std::string& written) {
    if (after == before)
        return true;
    if (after == FileEncoding::Utf8WithBom)
        return before == FileEncoding::Windows1252 || before == FileEncoding::Utf8;
    return before == FileEncoding::Utf8 && after == FileEncoding::Windows1252 &&
           std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every use reports the file as unreadable, with the codec's reason; nothing changes it.
void CheckUnreadableRefused(const std::string& original, const std::string& reason) {
    const std::string expected = "Unable to read " + g_file + ": " + reason;
    IniFile file(g_file);
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            if (attempt == 0)
                file.ReadSectionLines("Regular");
            else if (attempt == 1)
                file.SectionExists("Information");
            else
                file.WriteString("Once", "Row1", "01.01.2030,x");
            Fail("a file in an encoding the store cannot read was read");
        } catch (const EIniFileException& e) {
            if (e.what() != expected)
                Fail("an unreadable file reported as", e.what());
        }
    }
    file.UpdateFile(); // nothing to write: the write above was refused
    if (ReadBytes(g_file) != original)
        Fail("a file in an encoding the store cannot read changed");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = fuzz::MakeTempDir("ini") + "/ZAVTerm.ini";
    return 0;
}

bool ReadableText(const std::string& bytes) {
    try {
        DecodeFileText(bytes);
        return true;
    } catch (const UnreadableEncoding&) {
        return false;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string raw = in.ConsumeBool() ? HandFile(in) : in.ConsumeRandomLengthString(1 << 16);
    const std::string original = fuzz::AsDataFileOfKind(raw, in.ConsumeIntegralInRange(0, 9));
    WriteBytes(g_file, original);
    FileEncoding encoding;
    try {
        CheckCodecRoundTrip(original, DecodeFileText(original, encoding), encoding);
    } catch (const UnreadableEncoding& e) {
        CheckUnreadableRefused(original, e.what());
        return 0;
    }

    const bool secondWriter = in.ConsumeBool();
    const int steps = in.ConsumeIntegralInRange(0, 32);
    Session session;
    for (int step = 0; step < steps && in.remaining_bytes() > 0; ++step)
        session.Step(in);
    if (secondWriter)
        SecondWriter(in, session.sections);
    const std::string othersBytes = ReadBytes(g_file);
    if (!ReadableText(othersBytes)) {
        // A hand edit left text the store cannot read: a commit must refuse it, not write over it.
        try {
            session.file.UpdateFile();
        } catch (const EIniFileException&) {
        }
        if (ReadBytes(g_file) != othersBytes)
            Fail("a commit wrote over a file it cannot read");
        return 0;
    }
    session.file.UpdateFile(); // a commit on a healthy disk must not fail
    std::string written = ReadBytes(g_file);
    if (session.touched.empty() && written != othersBytes)
        Fail("a session without changes rewrote the file");
    if (secondWriter)
        session.CheckOtherWritersLinesKept(othersBytes);
    else
        session.CheckCommitted();
    if (!session.touched.empty() && IniDocument::FromBytes(written).ToBytes() != written)
        Fail("the committed file is no fixed point of parse and serialise");
    // The encoding of the file as the commit found it, which a second writer may have changed.
    FileEncoding found, after;
    DecodeFileText(othersBytes, found);
    DecodeFileText(written, after);
    if (!EncodingKept(found, after, written))
        Fail("the commit changed the file's encoding");
    if (OtherLines(written, session.erased) != OtherLines(othersBytes, session.erased))
        Fail("a line that is no entry disappeared or moved");
    return 0;
}
