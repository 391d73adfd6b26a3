#include "IniFile.h"

#include "IniDocument.h"
#include "tools/ZavExceptions.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

struct TIniFile::Change {
    bool erase = false;
    std::string section, key, value;
};

namespace {
// Thrown inside UpdateFile and turned into the one message the caller sees.
struct WriteFailed {};

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void CheckSectionName(std::string_view section)
{
    if (HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw Exception("Invalid ini section name (line break or \"]\"): " + std::string(section));
}

void CheckKeyName(std::string_view key)
{
    std::string_view name = TrimIniBlanks(key);
    if (name.empty())
        throw Exception("Invalid ini key name: the name is empty");
    if (HasLineBreak(name) || name.find('=') != std::string_view::npos || name.front() == '[' || name.front() == ';')
        throw Exception("Invalid ini key name (line break, \"=\", or a leading \"[\" or \";\"): " + std::string(key));
}

void CheckValue(std::string_view value)
{
    if (HasLineBreak(value))
        throw Exception("Invalid ini value (line break): " + std::string(value));
}

// Decimal with an optional minus, or hexadecimal after "0x", "0X" or "$".
bool ParseInteger(std::string_view text, long& result)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2), base = 16;
    else if (text.starts_with("$"))
        text.remove_prefix(1), base = 16;
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    if (base == 16) {
        unsigned long value = 0;
        auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
        if (ec != std::errc() || ptr != end || value > static_cast<unsigned long>(LONG_MAX))
            return false;
        result = static_cast<long>(value);
        return true;
    }
    auto [ptr, ec] = std::from_chars(text.data(), end, result, 10);
    return ec == std::errc() && ptr == end;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (it may report a late write error).
    bool close()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

enum class ReadResult { Ok, Missing, Failed };

// Whole regular file into `bytes`. Anything but a regular file (a folder, a pipe) fails,
// and a pipe never blocks the reader.
ReadResult ReadFileBytes(const std::string& fileName, std::string& bytes)
{
    Fd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadResult::Failed;
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            return ReadResult::Ok;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // EFBIG when a size limit stops us and SIGXFSZ is ignored, ENOSPC, EIO
            throw WriteFailed{};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string FolderOf(const std::string& fileName)
{
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string BaseNameOf(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }

// Commits of all copies of the program go through this lock, held from the re-read to the
// rename. It lies in a file of its own: the data file is replaced by every commit, and a
// lock on a replaced file would serialise nothing.
Fd LockFile(const std::string& fileName)
{
    Fd lock(::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0)
        throw WriteFailed{};
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throw WriteFailed{};
    return lock;
}

const char* TempSuffix = ".tmp-";

// Under the lock no other commit is writing, so every temporary file of ours that is still
// there was left by a process that died while saving.
void RemoveStaleTempFiles(const std::string& fileName)
{
    std::string prefix = BaseNameOf(fileName) + TempSuffix;
    std::string folder = FolderOf(fileName);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

mode_t NewFileMode(const std::string& fileName)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::string& fileName)
{
    Fd dir(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // the rename has happened; a folder that cannot be synced changes nothing
}

// Replaces the file by `bytes` in one rename; on failure the old file stays and no
// temporary file is left.
void ReplaceFile(const std::string& fileName, std::string_view bytes)
{
    std::string tempName = fileName + TempSuffix + "XXXXXX";
    Fd temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (temp.get() < 0)
        throw WriteFailed{};
    try {
        if (::fchmod(temp.get(), NewFileMode(fileName)) != 0)
            throw WriteFailed{};
        WriteAll(temp.get(), bytes);
        if (::fsync(temp.get()) != 0 || !temp.close())
            throw WriteFailed{};
        if (::rename(tempName.c_str(), fileName.c_str()) != 0)
            throw WriteFailed{};
    } catch (const WriteFailed&) {
        ::unlink(tempName.c_str());
        throw;
    }
    SyncFolder(fileName);
}
} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::~TIniFile() = default;

IniDocument& TIniFile::Document() const
{
    if (!document_) {
        std::string bytes;
        bool ok = ReadFileBytes(fileName_, bytes) == ReadResult::Ok;
        document_ = std::make_unique<IniDocument>(ok ? IniDocument::FromBytes(bytes) : IniDocument());
    }
    return *document_;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const { return Document().KeyNames(section); }

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    std::string value;
    if (!Document().FindValue(section, key, value))
        return std::string(defaultValue);
    return value;
}

long TIniFile::ReadInteger(std::string_view section, std::string_view key, long defaultValue) const
{
    std::string text;
    long value = 0;
    if (Document().FindValue(section, key, text) && ParseInteger(text, value))
        return value;
    return defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const { return Document().HasSection(section); }

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    CheckSectionName(section);
    CheckKeyName(key);
    CheckValue(value);
    Document().SetValue(section, key, value);
    changes_.push_back({false, std::string(section), std::string(key), std::string(value)});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, long value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section)
{
    CheckSectionName(section);
    Document().EraseSection(section);
    changes_.push_back({true, std::string(section), {}, {}});
}

void TIniFile::UpdateFile()
{
    if (changes_.empty())
        return;
    try {
        Fd lock = LockFile(fileName_);
        std::string bytes;
        ReadResult read = ReadFileBytes(fileName_, bytes);
        if (read == ReadResult::Failed)
            throw WriteFailed{}; // writing over a file we could not read would lose it
        IniDocument current = read == ReadResult::Ok ? IniDocument::FromBytes(bytes) : IniDocument();
        for (const Change& change : changes_) {
            if (change.erase)
                current.EraseSection(change.section);
            else
                current.SetValue(change.section, change.key, change.value);
        }
        RemoveStaleTempFiles(fileName_);
        ReplaceFile(fileName_, current.ToBytes());
        *document_ = std::move(current);
        changes_.clear();
    } catch (const WriteFailed&) {
        throw EIniFileException("Unable to write to " + fileName_);
    }
}
