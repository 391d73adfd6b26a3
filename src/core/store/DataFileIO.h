// The store's file-system layer: whole-file reads, the commit lock and atomic replacement.
// Everything here is POSIX; a port to another system replaces this unit alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class FileReadResult { Ok, Missing, Failed };

// The error of an open that found something other than a regular file; otherwise an errno.
inline constexpr int NotRegularFile = -1;

// Opens a file as the program opens every file it keeps (the data file, the error log):
// anything but a regular file (a folder, a pipe, a device) is refused, and opening never
// blocks, not even on a pipe without a writer or reader. `flags` are open(2)'s; a file that
// O_CREAT creates gets mode 0666 less the umask. Returns the descriptor (and the file's size
// in `size` when given), or -1 with `error`.
int OpenRegularFile(const std::string& fileName, int flags, int& error, std::size_t* size = nullptr);
// The reason behind an error of OpenRegularFile or of a read, as a sentence fragment.
std::string FileErrorText(int error);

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

// Serialises the commits of all processes to one file, from the re-read to the rename. The
// lock lies on "<file>.lock": the file itself is replaced by every commit, and a lock on a
// replaced file would serialise nothing. Released by the destructor, or by the system when
// the process dies.
class CommitLock {
public:
    CommitLock() = default;
    ~CommitLock();
    CommitLock(const CommitLock&) = delete;
    CommitLock& operator=(const CommitLock&) = delete;
    // Blocks until the lock is ours; false when the lock file cannot be opened or created.
    bool Acquire(const std::string& fileName);
    // The same, with the lock on the folder itself: for folders that others read, where a lock
    // file would stand among their files. False when the folder cannot be opened.
    bool AcquireFolder(const std::string& folder);

    // ReadWholeFile for a commit, with the lock held, once the file has settled. A program that
    // writes the file in place (a text editor without a lock of ours) leaves a half file while
    // it writes: a commit made on it would keep only that half. So a file that changed while it
    // was read, or that another program changed within the last moment, is read again once it
    // has rested for a moment, up to a few seconds in all (a file that never rests is taken as
    // it is). A file still as the committing object read it (the bytes `known`, read when the
    // file had the stamp `knownStamp`), or as the last commit under this lock left it, is taken
    // at once.
    FileReadResult ReadSettledFile(const std::string& fileName, std::string& bytes, const std::string* known,
                                   const std::string& knownStamp) const;
    // Notes the file as this commit leaves it, in the lock file, for ReadSettledFile; false
    // when that failed, which only costs the next commit a moment's wait.
    bool RememberCommit(const std::string& fileName) const;

private:
    bool Lock(int fd);
    bool LeftByLastCommit(const std::string& stamp) const;

    int fd_ = -1;
};

// What tells one state of a file from another without reading it (its identity, size and time
// of modification), as text; empty when the file cannot be looked at.
std::string FileStampOf(const std::string& fileName);

// Called each time ReadSettledFile waits for the file to rest, before it sleeps; nothing by
// default. Tests finish their in-place write from here.
void SetSettleWaitHookForTesting(void (*hook)());

// The file a name stands for: symbolic links followed, also to a target that does not exist
// yet. The name itself when it is no link, or when the links go round in a circle.
std::string LinkTarget(const std::string& fileName);

// How one kind of file names the temporary files that replace it: "<name>.tmp-" and six
// characters of mkstemp, beside the file. Hidden ones begin with ".", for folders whose readers
// take every visible file for one of their own (autostart entries, systemd units).
enum class TempFileNames { Visible, Hidden };

// The mkstemp template of a temporary file for `fileName`.
std::string TempFileTemplate(const std::string& fileName, TempFileNames names);

// Removes the temporary files of `fileName`'s kind that writers killed on the way left beside
// it: regular files whose names are exactly of that pattern, nothing that merely looks alike.
// Only safe under the lock that every writer of that kind holds while its temporary file
// exists (the CommitLock, or the folder's lock): then none of them belongs to a live writer.
void RemoveStaleTempFilesBeside(const std::string& fileName, TempFileNames names);
// RemoveStaleTempFilesBeside for the data file's kind, beside the link's target for a link.
void RemoveStaleTempFiles(const std::string& fileName);

// Replaces the file by `bytes` through a temporary file beside it, flushed to disk and renamed
// over the old one; the caller holds the CommitLock. A symbolic link stays a link: its target
// is replaced, in the target's folder. The new file keeps the old one's group, mode, ACL and
// other extended attributes as far as the process may set them; a group it may not give lends
// the new file no more rights than others had. A file the process may not write is refused,
// although its folder would allow the rename: the user made it read-only. A file that the
// replacement would split is refused as well, with the reason in `refusal`: one that belongs to
// another user (when the process may not give it back), and one with other hard links, which
// would keep the old content. False on any failure: the old file is then as it was and no
// temporary file of this call is left.
bool ReplaceFileAtomically(const std::string& fileName, std::string_view bytes, std::string* refusal = nullptr);
