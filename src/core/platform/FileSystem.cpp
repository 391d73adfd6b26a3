#include "core/platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr std::string_view TempSuffix = ".tmp-";
constexpr std::size_t TempUniquePart = 6; // the XXXXXX of mkstemp
constexpr std::string_view MkstempLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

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
        if (n == 0)
            errno = ENOSPC;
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

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::string& fileName) {
    Fd dir(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // the rename has happened; a folder that cannot be synced changes nothing
}

// Attributes the process may not read or set (trusted.*, security.* as an ordinary user), or
// that the file system does not keep, stay as the system has them.
bool AttributeOutOfReach(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// The names of a file's extended attributes, through listxattr or flistxattr; none where the
// file system has none. False when they cannot be read.
template <class List> bool AttributeNames(List list, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size <= 0)
            return size == 0 || errno == ENOTSUP;
        std::string buffer(std::size_t(size), '\0');
        ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (got < 0)
            return false;
        for (std::size_t at = 0; at < std::size_t(got);) {
            std::size_t end = buffer.find('\0', at);
            names.push_back(buffer.substr(at, end - at));
            at = end + 1;
        }
        return true;
    }
}

// -1 with errno when the value cannot be read.
ssize_t AttributeValue(const std::string& fileName, const std::string& name, std::string& value) {
    for (;;) {
        ssize_t size = ::getxattr(fileName.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return size;
        value.assign(std::size_t(size), '\0');
        ssize_t got = ::getxattr(fileName.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0 || errno != ERANGE)
            return got;
    }
}

// Gives the temporary file `fd` the extended attributes of `fileName`, the POSIX ACL among them
// (system.posix_acl_access), and removes those it inherited that the old file did not have, such
// as a folder's default ACL that the user had taken off the file.
bool CopyAttributes(const std::string& fileName, int fd) {
    std::vector<std::string> wanted, inherited;
    if (!AttributeNames([&](char* list, std::size_t size) { return ::listxattr(fileName.c_str(), list, size); },
                        wanted) ||
        !AttributeNames([&](char* list, std::size_t size) { return ::flistxattr(fd, list, size); }, inherited))
        return false;
    for (const std::string& name : inherited)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(fd, name.c_str()) != 0 &&
            !AttributeOutOfReach(errno))
            return false;
    std::string value;
    for (const std::string& name : wanted) {
        ssize_t size = AttributeValue(fileName, name, value);
        if (size < 0 && errno != ENODATA && !AttributeOutOfReach(errno))
            return false;
        if (size >= 0 && ::fsetxattr(fd, name.c_str(), value.data(), std::size_t(size), 0) != 0 &&
            !AttributeOutOfReach(errno))
            return false;
    }
    return true;
}

// Gives the temporary file the old file's owner and group. Another user's file can only be
// given back by a process allowed to (root): for any other it is refused, since the rename
// would take the file from its owner. A group the process may not give lends the new file no
// more rights than others had on the old one.
bool KeepOwner(int fd, const struct stat& old, mode_t& mode, std::string& refusal) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid) {
        if (::fchown(fd, old.st_uid, old.st_gid) == 0)
            return true;
        if (errno == EPERM)
            refusal = "the file belongs to another user";
        return false;
    }
    if (now.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        if (errno != EPERM)
            return false;
        mode &= ~(070 & ~((mode & 07) << 3));
    }
    return true;
}

// `old` is the file to keep the owner, mode and attributes of, if any. The owner first, so that
// a refused file costs no write; the mode and the attributes after the bytes, since a write
// takes away the set-user-ID bit and file capabilities.
bool WriteTempFile(Fd& temp, const std::string& fileName, const struct stat* old, mode_t mode, std::string_view bytes,
                   std::string& refusal) {
    if (old && !KeepOwner(temp.get(), *old, mode, refusal))
        return false;
    return WriteAll(temp.get(), bytes) && (!old || CopyAttributes(fileName, temp.get())) &&
           ::fchmod(temp.get(), mode) == 0 && ::fsync(temp.get()) == 0 && temp.close();
}

bool ReplaceThroughTempFile(const std::string& fileName, const struct stat* old, std::string_view bytes,
                            const ReplaceOptions& options, ReplaceFailure& failure) {
    std::string tempName = TempFileTemplate(fileName, options.tempNames);
    Fd temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (temp.get() < 0) {
        failure.atCreation = true;
        failure.error = errno;
        return false;
    }
    const mode_t mode = old ? old->st_mode & 07777 : options.mode.value_or(NewFileMode());
    if (!WriteTempFile(temp, fileName, old, mode, bytes, failure.refusal) ||
        ::rename(tempName.c_str(), fileName.c_str()) != 0) {
        failure.error = failure.refusal.empty() ? errno : 0;
        ::unlink(tempName.c_str());
        return false;
    }
    if (options.syncFolder)
        SyncFolder(fileName);
    return true;
}
} // namespace

int OpenRegularFile(const std::string& fileName, int flags, int& error, std::size_t* size) {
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

std::string GermanFileErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "Keine Berechtigung";
    case ENOTDIR:
        return "Ist kein Verzeichnis";
    case EISDIR:
        return "Ist ein Verzeichnis";
    case ENOENT:
        return "Datei oder Verzeichnis nicht gefunden";
    case EROFS:
        return "Das Dateisystem ist nur lesbar";
    case ENOSPC:
        return "Auf dem Gerät ist kein Speicherplatz mehr frei";
    case EDQUOT:
        return "Das Speicherkontingent ist erschöpft";
    case ENAMETOOLONG:
        return "Der Dateiname ist zu lang";
    case ELOOP:
        return "Zu viele Ebenen symbolischer Verknüpfungen";
    case EIO:
        return "Ein- oder Ausgabefehler";
    case ENOTEMPTY:
        return "Das Verzeichnis ist nicht leer";
    default:
        return "Systemfehler " + std::to_string(error);
    }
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

std::optional<FileStamp> FileStamp::Of(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::string FileStamp::Text() const {
    return std::to_string(device) + ' ' + std::to_string(inode) + ' ' + std::to_string(size) + ' ' +
           std::to_string(modified.tv_sec) + ' ' + std::to_string(modified.tv_nsec);
}

bool FileStamp::ModifiedWithin(std::chrono::milliseconds span) const {
    using namespace std::chrono;
    const auto stamp = seconds(modified.tv_sec) + nanoseconds(modified.tv_nsec);
    const auto age = system_clock::now().time_since_epoch() - stamp;
    return age < span && age > -span;
}

std::string FileStampOf(const std::string& fileName) {
    const std::optional<FileStamp> stamp = FileStamp::Of(fileName);
    return stamp ? stamp->Text() : std::string();
}

int MakeFolderChain(const std::string& folder, mode_t mode) {
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

ReplacementLock::~ReplacementLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ReplacementLock::Acquire(const std::string& fileName) {
    if (fd_ >= 0)
        return true;
    const std::string lockName = fileName + ".lock";
    int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // In a folder shared with a group, the member who saved first created the lock file with
    // their umask; a lock needs no write permission.
    if (fd < 0 && errno == EACCES)
        fd = ::open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
    return Lock(fd);
}

bool ReplacementLock::AcquireFolder(const std::string& folder) {
    return fd_ >= 0 || Lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool ReplacementLock::Lock(int fd) {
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

std::string LinkTarget(const std::string& fileName) {
    std::filesystem::path name = fileName;
    for (int hops = 0; hops < 40; ++hops) { // the system's own bound on links in a path
        char target[PATH_MAX];
        ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        if (n < 0 || std::size_t(n) == sizeof target)
            return name.string();
        std::filesystem::path next(std::string(target, std::size_t(n)));
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    return fileName;
}

std::string TempFileTemplate(const std::string& fileName, TempFileNames names) {
    std::filesystem::path path = fileName;
    std::string name = (names == TempFileNames::Hidden ? "." : "") + path.filename().string() +
                       std::string(TempSuffix) + std::string(TempUniquePart, 'X');
    return (path.parent_path() / name).string();
}

void RemoveStaleTempFiles(const std::string& linkOrFile, const ReplaceOptions& options) {
    const std::string fileName = options.followLinks ? LinkTarget(linkOrFile) : linkOrFile;
    const std::string pattern =
        std::filesystem::path(TempFileTemplate(fileName, options.tempNames)).filename().string();
    const std::string_view prefix = std::string_view(pattern).substr(0, pattern.size() - TempUniquePart);
    DIR* dir = ::opendir(FolderOf(fileName).c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != pattern.size() || !name.starts_with(prefix) ||
            name.substr(prefix.size()).find_first_not_of(MkstempLetters) != std::string_view::npos)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool ReplaceFileAtomically(const std::string& linkOrFile, std::string_view bytes, const ReplaceOptions& options,
                           ReplaceFailure* failure) {
    ReplaceFailure ignored;
    ReplaceFailure& why = failure ? *failure : ignored;
    why = {};
    const std::string fileName = options.followLinks ? LinkTarget(linkOrFile) : linkOrFile;
    if (!options.keepOldFile)
        return ReplaceThroughTempFile(fileName, nullptr, bytes, options, why);
    if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        why.error = errno;
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(fileName.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        why.error = errno;
        return false;
    }
    if (exists && old.st_nlink > 1) {
        why.refusal = "the file has other hard links";
        return false;
    }
    return ReplaceThroughTempFile(fileName, exists ? &old : nullptr, bytes, options, why);
}
