// The data file's commit: one process at a time, from the re-read to the rename, and a re-read
// that waits for a file another program is still writing.
#pragma once

#include "core/platform/FileSystem.h"

#include <string>

// Serialises the commits of all processes to one file (its ReplacementLock). Released by the
// destructor, or by the system when the process dies.
class CommitLock {
public:
    // Blocks until the lock is ours; false when the lock file cannot be opened or created.
    bool Acquire(const std::string& fileName) { return lock_.Acquire(fileName); }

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
    bool LeftByLastCommit(const std::string& stamp) const;

    ReplacementLock lock_;
};

// Called each time ReadSettledFile waits for the file to rest, before it sleeps; nothing by
// default. Tests finish their in-place write from here.
void SetSettleWaitHookForTesting(void (*hook)());
