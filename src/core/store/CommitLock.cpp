/*
 * Reads a file for a commit over and over until it looks complete and at rest, or about two
 * seconds have passed. The lock file also carries a note: RememberCommit writes the committed
 * file's stamp into it, and ReadSettledFile compares with it through LeftByLastCommit. Both use
 * the lock's descriptor, so the lock has to be acquired first.
 */
#include "core/store/CommitLock.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {
// How long a file must rest before a commit takes it, and how long a commit waits for that at most.
constexpr std::chrono::milliseconds SettleQuiet(200), SettleStep(50), SettleLimit(2000);
void (*settleWaitHook)() = nullptr;
} // namespace

FileReadResult CommitLock::ReadSettledFile(const std::string& fileName, std::string& bytes, const std::string* known,
                                           const std::string& knownStamp) const {
    const auto deadline = std::chrono::steady_clock::now() + SettleLimit;
    for (;;) {
        const std::optional<FileStamp> before = FileStamp::Of(fileName);
        FileReadResult read = ReadWholeFile(fileName, bytes);
        if (read != FileReadResult::Ok)
            return read;
        const std::optional<FileStamp> after = FileStamp::Of(fileName);
        const bool whole = before && after && *before == *after && after->size == off_t(bytes.size());
        const std::string stamp = after ? after->Text() : std::string();
        const bool asRead = known && bytes == *known && stamp == knownStamp;
        // Without the two exceptions, commits in quick succession would each wait out the 200 ms
        // after the one before.
        if (whole && (asRead || LeftByLastCommit(stamp) || !after->ModifiedWithin(SettleQuiet)))
            return read;
        if (std::chrono::steady_clock::now() >= deadline)
            return read;
        if (settleWaitHook)
            settleWaitHook();
        std::this_thread::sleep_for(SettleStep);
    }
}

bool CommitLock::LeftByLastCommit(const std::string& stamp) const {
    char mark[160];
    const int fd = lock_.Descriptor();
    ssize_t n = fd >= 0 ? ::pread(fd, mark, sizeof mark, 0) : -1;
    // An empty lock file gives n = 0 and matches nothing, not even an empty stamp.
    return n > 0 && std::string_view(mark, std::size_t(n)) == stamp;
}

bool CommitLock::RememberCommit(const std::string& fileName) const {
    const std::string mark = FileStampOf(fileName);
    const int fd = lock_.Descriptor();
    // The file is cut to length after the write: behind a shorter stamp the tail of a longer old
    // one would remain and spoil the comparison.
    return fd >= 0 && ::pwrite(fd, mark.data(), mark.size(), 0) == ssize_t(mark.size()) &&
           ::ftruncate(fd, off_t(mark.size())) == 0;
}

void SetSettleWaitHookForTesting(void (*hook)()) {
    settleWaitHook = hook;
}
