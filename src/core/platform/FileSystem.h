// The program's one way to files: reads that never block, folder chains, locks, atomic
// replacement, and the texts for what went wrong. Everything here is POSIX; a port to another
// system replaces this unit alone. Plain C++: no Qt here.
#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

enum class FileReadResult { Ok, Missing, Failed };

// The error of an open that found something other than a regular file; otherwise an errno.
inline constexpr int NotRegularFile = -1;

// Opens a file as the program opens every file it keeps (the data file, the error log):
// anything but a regular file (a folder, a pipe, a device) is refused, and opening never
// blocks, not even on a pipe without a writer or reader. `flags` are open(2)'s; a file that
// O_CREAT creates gets mode 0666 less the umask. Returns the descriptor (and the file's size
// in `size` when given), or -1 with `error`.
int OpenRegularFile(const std::string& fileName, int flags, int& error, std::size_t* size = nullptr);
// The reason behind an error of OpenRegularFile or of a read, as the system words it: a
// sentence fragment for the store's messages.
std::string FileErrorText(int error);
// The reason behind an errno in German, for messages the user reads in the program's windows
// whatever the system's language: a sentence without its full stop.
std::string GermanFileErrorText(int error);

// The file opened for reading by OpenRegularFile. Closed with the object.
class FileReader {
public:
    explicit FileReader(const std::string& fileName);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    // Ok when the file is open for reading.
    FileReadResult Opened() const { return opened_; }
    // Why opening or the last read failed.
    std::string FailureText() const { return FileErrorText(error_); }
    // The size the file had when it was opened.
    std::size_t Size() const { return size_; }
    // Up to `size` bytes into `buffer`: their number, 0 at the end, -1 on an error.
    std::ptrdiff_t Read(char* buffer, std::size_t size);

private:
    // Before fd_: the open that initialises fd_ sets them.
    int error_ = 0;
    std::size_t size_ = 0;
    int fd_ = -1;
    FileReadResult opened_ = FileReadResult::Failed;
};

// The whole file into `bytes`, opened as FileReader opens it; on Failed, `failure` says why.
FileReadResult ReadWholeFile(const std::string& fileName, std::string& bytes, std::string* failure = nullptr);

// What tells one state of a file from another without reading it: its identity, size and time
// of modification.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // None when the file cannot be looked at.
    static std::optional<FileStamp> Of(const std::string& fileName);
    std::string Text() const;
    bool operator==(const FileStamp& other) const { return Text() == other.Text(); }
    // Modified less than `span` ago (or ahead), by the system's clock that the time stamp comes from.
    bool ModifiedWithin(std::chrono::milliseconds span) const;
};

// FileStamp::Of as text; empty when the file cannot be looked at.
std::string FileStampOf(const std::string& fileName);

// Creates the folder and every missing folder above it, each with `mode` less the umask. An
// existing folder, or a link to one, is fine. Returns 0, or the errno of the failure: ENOTDIR
// when a file is in the way.
int MakeFolderChain(const std::string& folder, mode_t mode = 0777);

// Serialises the replacements of one file (or of the files in one folder) by all processes:
// an exclusive lock, released by the destructor, or by the system when the process dies.
class ReplacementLock {
public:
    ReplacementLock() = default;
    ~ReplacementLock();
    ReplacementLock(const ReplacementLock&) = delete;
    ReplacementLock& operator=(const ReplacementLock&) = delete;
    // Blocks until the lock on "<file>.lock" is ours: the file itself is replaced by every
    // writer, and a lock on a replaced file would serialise nothing. False when the lock file
    // cannot be opened or created.
    bool Acquire(const std::string& fileName);
    // The same, with the lock on the folder itself: for folders that others read, where a lock
    // file would stand among their files. False when the folder cannot be opened.
    bool AcquireFolder(const std::string& folder);
    // The open lock file while the lock is held, else -1: a lock file may carry a note of the
    // holder's.
    int Descriptor() const { return fd_; }

private:
    bool Lock(int fd);

    int fd_ = -1;
};

// The file a name stands for: symbolic links followed, also to a target that does not exist
// yet. The name itself when it is no link, or when the links go round in a circle.
std::string LinkTarget(const std::string& fileName);

// How one kind of file names the temporary files that replace it: "<name>.tmp-" and six
// characters of mkstemp, beside the file. Hidden ones begin with ".", for folders whose readers
// take every visible file for one of their own (autostart entries, systemd units).
enum class TempFileNames { Visible, Hidden };

// The mkstemp template of a temporary file for `fileName`.
std::string TempFileTemplate(const std::string& fileName, TempFileNames names);

// How ReplaceFileAtomically treats one kind of file.
struct ReplaceOptions {
    TempFileNames tempNames = TempFileNames::Visible;
    // A symbolic link stays a link: its target is replaced, in the target's folder. Otherwise
    // the link itself is replaced by the file.
    bool followLinks = true;
    // The user's own file (the data file, the state file): the new file keeps the old one's
    // owner, group, mode, ACL and other extended attributes, and what the replacement would
    // take from its owner or split is refused. Otherwise the new file is simply the process's.
    bool keepOldFile = true;
    // The permission bits of a new file, and of every file that keeps nothing of the old one;
    // by default 0666 less the umask.
    std::optional<mode_t> mode;
    // Sync the folder after the rename, so that the replacement survives a crash of the system.
    bool syncFolder = true;
};

// Why ReplaceFileAtomically failed.
struct ReplaceFailure {
    bool atCreation = false; // the temporary file could not be created; else writing or renaming failed
    int error = 0;           // the errno of the failed step; 0 for a refusal
    std::string refusal;     // for a file the replacement was refused for: why
};

// Removes the temporary files that replacements of `fileName` with these options leave when
// the writer is killed on the way: regular files whose names are exactly of that pattern,
// nothing that merely looks alike, beside the link's target when links are followed. Only safe
// under the ReplacementLock that every writer of that kind holds while its temporary file
// exists: then none of them belongs to a live writer.
void RemoveStaleTempFiles(const std::string& fileName, const ReplaceOptions& options = {});

// Replaces the file by `bytes` through a temporary file beside it, flushed to disk and renamed
// over the old one; the caller holds the file's ReplacementLock. With `keepOldFile`: a group
// the process may not give lends the new file no more rights than others had on the old one;
// a file the process may not write is refused, although its folder would allow the rename (the
// user made it read-only); a file that the replacement would split is refused as well, with the
// reason in the failure's `refusal`: one that belongs to another user (when the process may not
// give it back), and one with other hard links, which would keep the old content. False on any
// failure: the old file is then as it was and no temporary file of this call is left.
bool ReplaceFileAtomically(const std::string& fileName, std::string_view bytes, const ReplaceOptions& options = {},
                           ReplaceFailure* failure = nullptr);
