// The store's file-system layer: whole-file reads, the commit lock and atomic replacement.
// Everything here is POSIX; a port to another system replaces this unit alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class FileReadResult { Ok, Missing, Failed };

// The file opened for reading as every reader of the data file opens it: anything but a
// regular file (a folder, a pipe) is Failed, and a pipe never blocks the reader. Closed with
// the object.
class FileReader {
public:
    explicit FileReader(const std::string& fileName);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    // Ok when the file is open for reading.
    FileReadResult Opened() const { return opened_; }
    // The size the file had when it was opened.
    std::size_t Size() const { return size_; }
    // Up to `size` bytes into `buffer`: their number, 0 at the end, -1 on an error.
    std::ptrdiff_t Read(char* buffer, std::size_t size);

private:
    int fd_ = -1;
    FileReadResult opened_ = FileReadResult::Failed;
    std::size_t size_ = 0;
};

// The whole file into `bytes`, opened as FileReader opens it.
FileReadResult ReadWholeFile(const std::string& fileName, std::string& bytes);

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

private:
    int fd_ = -1;
};

// Removes the temporary files that commits killed on the way left beside the file. Only safe
// under the CommitLock: then no other commit is writing one.
void RemoveStaleTempFiles(const std::string& fileName);

// Replaces the file by `bytes` through a temporary file beside it, flushed to disk and renamed
// over the old one; the caller holds the CommitLock. False on any failure: the old file is
// then as it was and no temporary file of this call is left.
bool ReplaceFileAtomically(const std::string& fileName, std::string_view bytes);
