/*
 * Reads the data file whole and replaces it in one step, so that a reader opening it finds either
 * the old or the new content. A commit takes the CommitLock, re-reads through ReadSettledFile,
 * writes with ReplaceFileAtomically and then calls RememberCommit, still under the lock.
 * RememberCommit stores the new file's stamp in the lock file, where the next commit recognises it
 * and skips the waiting time. Writers that do not take the lock are noticed only by the stamps and
 * the quiet period.
 */
#include "DataFileIO.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::string_view TempSuffix = ".tmp-";
constexpr std::size_t TempUniquePart = 6; // the XXXXXX of mkstemp

// Owns one descriptor; -1 stands for none, so the result of a failed open can be passed in
// directly.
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

// A write may take only part of the bytes: if 4 of 10 are accepted, the next round goes on with
// the other 6.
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
    // The umask can only be read by setting it, hence the second call that puts it back. With a
    // umask of 022 a new file gets 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The new name is an entry in the folder, so flushing the file alone would not make the rename
// survive a power failure.
void SyncFolder(const std::string& fileName) {
    Fd dir(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // the rename has happened; a folder that cannot be synced changes nothing
}

// How long a file must rest before a commit takes it, and how long a commit waits for that at most.
constexpr std::chrono::milliseconds SettleQuiet(200), SettleStep(50), SettleLimit(2000);
void (*settleWaitHook)() = nullptr;

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static std::optional<FileStamp> Of(const std::string& fileName) {
        struct stat st {};
        if (::stat(fileName.c_str(), &st) != 0)
            return std::nullopt;
        return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    // This is also the form kept in the lock file. The blanks keep neighbouring numbers apart: "1
    // 23" and "12 3" stay different.
    std::string Text() const {
        return std::to_string(device) + ' ' + std::to_string(inode) + ' ' + std::to_string(size) + ' ' +
               std::to_string(modified.tv_sec) + ' ' + std::to_string(modified.tv_nsec);
    }
    bool operator==(const FileStamp& other) const { return Text() == other.Text(); }
    // Modified within the last moment, by the system's clock that the time stamp comes from.
    bool RecentlyModified() const {
        using namespace std::chrono;
        const auto stamp = seconds(modified.tv_sec) + nanoseconds(modified.tv_nsec);
        const auto age = system_clock::now().time_since_epoch() - stamp;
        // A stamp 150 ms old is recent, one 250 ms old is not. The lower bound lets a stamp far in
        // the future count as old; otherwise such a file would hold up commits until the limit.
        return age < SettleQuiet && age > -SettleQuiet;
    }
};

// `fd` is the descriptor inside `temp`. The steps stop at the first failure, and the data is on
// disk before the caller renames the file. If a step before the close fails, the destructor of
// `temp` closes it.
bool WriteTempFile(int fd, const std::string& fileName, std::string_view bytes, Fd& temp) {
    return ::fchmod(fd, NewFileMode(fileName)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0 && temp.close();
}
} // namespace

int OpenRegularFile(const std::string& fileName, int flags, int& error, std::size_t* size) {
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer. The type is then
    // checked on the open descriptor, so it belongs to the very file that will be read.
    int fd = ::open(fileName.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
        ::close(fd);
        return -1;
    }
    if (size)
        *size = static_cast<std::size_t>(st.st_size);
    return fd;
}

std::string FileErrorText(int error) {
    if (error == NotRegularFile)
        return "not a regular file";
    return std::strerror(error);
}

FileReader::FileReader(const std::string& fileName)
    : fd_(OpenRegularFile(fileName, O_RDONLY, error_, &size_)) {
    if (fd_ >= 0)
        opened_ = FileReadResult::Ok;
    else // a folder on the way that is a file: no data file can be there either
        opened_ = error_ == ENOENT || error_ == ENOTDIR ? FileReadResult::Missing : FileReadResult::Failed;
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
    if (n < 0)
        error_ = errno;
    return n;
}

// `bytes` stays untouched when the file is missing or cannot be opened; after a read error it
// holds the part read so far.
FileReadResult ReadWholeFile(const std::string& fileName, std::string& bytes, std::string* failure) {
    FileReader file(fileName);
    auto failed = [&] {
        if (failure)
            *failure = file.FailureText();
        return FileReadResult::Failed;
    };
    if (file.Opened() == FileReadResult::Failed)
        return failed();
    if (file.Opened() != FileReadResult::Ok)
        return file.Opened();
    bytes.clear();
    // Only a hint for the allocation: the loop reads until the end is reported, so a file that has
    // grown is still taken whole.
    bytes.reserve(file.Size());
    char buffer[65536];
    for (;;) {
        std::ptrdiff_t n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            return failed();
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
    // A lock already held is kept, whatever name is passed; one object therefore serves one file.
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
    // Set only once the lock is obtained, so a descriptor of 0 or more means that the lock is
    // held.
    fd_ = fd;
    return true;
}

std::string FileStampOf(const std::string& fileName) {
    const std::optional<FileStamp> stamp = FileStamp::Of(fileName);
    return stamp ? stamp->Text() : std::string();
}

// Reads again every 50 ms until the file is at rest, for 2 seconds at most; after that the last
// read is returned as it is, also with Ok. The quiet period is waived when bytes and stamp equal
// what the caller already knows, or when the last commit left the file in this state.
FileReadResult CommitLock::ReadSettledFile(const std::string& fileName, std::string& bytes, const std::string* known,
                                           const std::string& knownStamp) const {
    const auto deadline = std::chrono::steady_clock::now() + SettleLimit;
    for (;;) {
        const std::optional<FileStamp> before = FileStamp::Of(fileName);
        FileReadResult read = ReadWholeFile(fileName, bytes);
        if (read != FileReadResult::Ok)
            return read;
        const std::optional<FileStamp> after = FileStamp::Of(fileName);
        // Equal stamps on both sides of the read and a matching size show that nobody wrote
        // meanwhile: a stamp of 1200 bytes with only 800 read means another round.
        const bool whole = before && after && *before == *after && after->size == off_t(bytes.size());
        const std::string stamp = after ? after->Text() : std::string();
        const bool asRead = known && bytes == *known && stamp == knownStamp;
        if (whole && (asRead || LeftByLastCommit(stamp) || !after->RecentlyModified()))
            return read;
        if (std::chrono::steady_clock::now() >= deadline)
            return read;
        if (settleWaitHook)
            settleWaitHook();
        std::this_thread::sleep_for(SettleStep);
    }
}

bool CommitLock::LeftByLastCommit(const std::string& stamp) const {
    // Five numbers of at most 20 characters and four blanks make 104, so a stamp fits.
    char mark[160];
    ssize_t n = fd_ >= 0 ? ::pread(fd_, mark, sizeof mark, 0) : -1;
    return n > 0 && std::string_view(mark, std::size_t(n)) == stamp;
}

// Call it after the rename, which gives the file a new inode and so a new stamp. Cutting the lock
// file to length removes the tail of a longer earlier mark, which would spoil the comparison.
bool CommitLock::RememberCommit(const std::string& fileName) const {
    const std::optional<FileStamp> stamp = FileStamp::Of(fileName);
    const std::string mark = stamp ? stamp->Text() : std::string();
    return fd_ >= 0 && ::pwrite(fd_, mark.data(), mark.size(), 0) == ssize_t(mark.size()) &&
           ::ftruncate(fd_, off_t(mark.size())) == 0;
}

void SetSettleWaitHookForTesting(void (*hook)()) {
    settleWaitHook = hook;
}

// Renaming onto a link would replace the link and not the file behind it. A relative target counts
// from the link's folder: /a/data.ini pointing to ../b/x.ini gives /a/../b/x.ini.
std::string LinkTarget(const std::string& fileName) {
    std::filesystem::path name = fileName;
    for (int hops = 0; hops < 40; ++hops) { // the system's own bound on links in a path
        char target[PATH_MAX];
        ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        // An error means that the name is no link, or does not exist, and so is the end of the
        // chain. A full buffer may hold a cut-off target and is not followed.
        if (n < 0 || std::size_t(n) == sizeof target)
            return name.string();
        std::filesystem::path next(std::string(target, std::size_t(n)));
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    return fileName;
}

void RemoveStaleTempFiles(const std::string& fileName) {
    std::string target = LinkTarget(fileName);
    std::string prefix = std::filesystem::path(target).filename().string() + std::string(TempSuffix);
    std::string folder = FolderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // For data.ini the prefix has 13 characters, so only names of exactly 19 match;
        // data.ini.tmp-old stays.
        if (name.size() == prefix.size() + TempUniquePart && name.starts_with(prefix))
            ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

bool ReplaceFileAtomically(const std::string& linkOrFile, std::string_view bytes) {
    const std::string fileName = LinkTarget(linkOrFile);
    // A rename needs write permission for the folder only, so without this check a read-only file
    // would be replaced. A file that does not exist yet is allowed.
    if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return false;
    // In the same folder as the target, because a rename cannot cross file systems.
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
