#include "DataFileIO.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::string_view TempSuffix = ".tmp-";
constexpr std::size_t TempUniquePart = 6; // the XXXXXX of mkstemp

class Fd {
public:
    explicit Fd(int fd)
        : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (it may report a late write error).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // EFBIG when a size limit stops us and SIGXFSZ is ignored, ENOSPC, EIO
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& fileName) {
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The old file's permissions, or those of a new file under the process's umask.
mode_t NewFileMode(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::string& fileName) {
    Fd dir(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // the rename has happened; a folder that cannot be synced changes nothing
}

bool WriteTempFile(int fd, const std::string& fileName, std::string_view bytes, Fd& temp) {
    return ::fchmod(fd, NewFileMode(fileName)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0 && temp.close();
}
} // namespace

FileReader::FileReader(const std::string& fileName)
    : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    if (fd_ < 0) {
        opened_ = errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    opened_ = FileReadResult::Ok;
    size_ = static_cast<std::size_t>(st.st_size);
}

FileReader::~FileReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::ptrdiff_t FileReader::Read(char* buffer, std::size_t size) {
    if (opened_ != FileReadResult::Ok)
        return -1;
    ssize_t n;
    do
        n = ::read(fd_, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

FileReadResult ReadWholeFile(const std::string& fileName, std::string& bytes) {
    FileReader file(fileName);
    if (file.Opened() != FileReadResult::Ok)
        return file.Opened();
    bytes.clear();
    bytes.reserve(file.Size());
    char buffer[65536];
    for (;;) {
        std::ptrdiff_t n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            return FileReadResult::Failed;
        if (n == 0)
            return FileReadResult::Ok;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

CommitLock::~CommitLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool CommitLock::Acquire(const std::string& fileName) {
    if (fd_ >= 0)
        return true;
    int fd = ::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    return true;
}

void RemoveStaleTempFiles(const std::string& fileName) {
    std::string prefix = std::filesystem::path(fileName).filename().string() + std::string(TempSuffix);
    std::string folder = FolderOf(fileName);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + TempUniquePart && name.starts_with(prefix))
            ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

bool ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    std::string tempName = fileName + std::string(TempSuffix) + std::string(TempUniquePart, 'X');
    Fd temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (temp.get() < 0)
        return false;
    if (!WriteTempFile(temp.get(), fileName, bytes, temp) || ::rename(tempName.c_str(), fileName.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return false;
    }
    SyncFolder(fileName);
    return true;
}
