#include "core/store/IniScan.h"

#include "core/platform/FileSystem.h"
#include "core/store/IniDocument.h"
#include "core/store/TextCodec.h"
#include "core/text/AsciiCase.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t ChunkSize = 1 << 14;
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t None = std::string_view::npos;

class Scanner {
public:
    Scanner(const std::vector<std::string_view>& sections, const IniScanVisitor& visit)
        : sections_(sections)
        , visit_(visit)
        , entered_(sections.size(), false) {}

    // False when the scan cannot go on.
    bool Line(std::string_view line) {
        std::string_view name;
        if (IniDocument::HeaderLine(line, name)) {
            EnterSection(name);
            return true;
        }
        IniScanLine scanned{current_, first_, {}, {}};
        if (current_ == None || !IniDocument::EntryLine(line, scanned.key, scanned.value))
            return true;
        return visit_(scanned);
    }

private:
    void EnterSection(std::string_view name) {
        current_ = None;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            if (EqualsIgnoringAsciiCase(name, sections_[i])) {
                first_ = !entered_[i];
                entered_[i] = true;
                current_ = i;
                return;
            }
        }
    }

    const std::vector<std::string_view>& sections_;
    const IniScanVisitor& visit_;
    std::vector<bool> entered_;
    std::size_t current_ = None;
    bool first_ = false;
};

// The file's bytes in pieces, cut into lines as the store cuts them (CR LF, LF or CR).
class LineReader {
public:
    explicit LineReader(FileReader& file)
        : file_(file)
        , buffer_(ChunkSize, '\0') {}

    // Calls line(text) for every line; false when reading failed, the text is UTF-16 or
    // UTF-32, or line() returned false.
    template <typename OnLine> bool ForEachLine(OnLine&& line) {
        for (;;) {
            if (!Fill())
                return false;
            Start start = atFileStart_ ? ReadStart() : Start::Text;
            if (start == Start::Wide)
                return false;
            if (start == Start::Text) {
                std::string_view text;
                while (NextLine(text))
                    if (!line(text))
                        return false;
            }
            if (eof_)
                return begin_ == end_ || line(std::string_view(buffer_).substr(begin_, end_ - begin_));
        }
    }

private:
    enum class Start { Wait, Text, Wide };

    bool Fill() {
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == buffer_.size()) // a line longer than the buffer
            buffer_.resize(buffer_.size() * 2);
        std::ptrdiff_t n = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0)
            return false;
        eof_ = n == 0;
        end_ += std::size_t(n);
        nextCr_ = nextLf_ = None;
        return true;
    }

    // A leading byte-order mark is not part of the text. Text in UTF-16 or UTF-32 has no ASCII
    // bytes to cut into lines. Waits for the four bytes that tell.
    Start ReadStart() {
        std::string_view head = std::string_view(buffer_).substr(0, end_);
        if (head.size() < 4 && !eof_)
            return Start::Wait;
        if (StartsAsWideText(head))
            return Start::Wide;
        if (head.starts_with(Utf8Bom))
            begin_ = Utf8Bom.size();
        atFileStart_ = false;
        return Start::Text;
    }

    // The next position of c at or after from, remembered so that a file of lone CRs or lone
    // LFs is not searched again for the other character at every line.
    std::size_t Find(char c, std::size_t& cached) {
        if (cached == None || cached < begin_) {
            const void* at = std::memchr(buffer_.data() + begin_, c, end_ - begin_);
            cached = at ? std::size_t(static_cast<const char*>(at) - buffer_.data()) : end_;
        }
        return cached;
    }

    // A complete line; a CR at the end of the data waits for a possible LF.
    bool NextLine(std::string_view& text) {
        std::size_t lineEnd = std::min(Find('\r', nextCr_), Find('\n', nextLf_));
        if (lineEnd == end_ || (buffer_[lineEnd] == '\r' && lineEnd + 1 == end_ && !eof_))
            return false;
        std::size_t next = lineEnd + 1;
        if (buffer_[lineEnd] == '\r' && next < end_ && buffer_[next] == '\n')
            ++next;
        text = std::string_view(buffer_).substr(begin_, lineEnd - begin_);
        begin_ = next;
        return true;
    }

    FileReader& file_;
    std::string buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::size_t nextCr_ = None, nextLf_ = None;
    bool eof_ = false;
    bool atFileStart_ = true;
};
} // namespace

IniScanResult ScanIniSections(const std::string& fileName, const std::vector<std::string_view>& sections,
                              const IniScanVisitor& visit) {
    FileReader file(fileName);
    if (file.Opened() != FileReadResult::Ok)
        return file.Opened() == FileReadResult::Missing ? IniScanResult::Missing : IniScanResult::Unsure;
    Scanner scanner(sections, visit);
    LineReader reader(file);
    bool done = reader.ForEachLine([&](std::string_view line) { return scanner.Line(line); });
    return done ? IniScanResult::Done : IniScanResult::Unsure;
}
