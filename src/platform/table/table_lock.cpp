/*
 * Takes and releases byte range locks through fcntl and remembers in TableLocks what this open
 * holds. Record and table locks go through tryWithRetry(), which repeats lockRange() while another
 * open is in the way. The set of record numbers and the table flag must agree with what the system
 * holds, because they decide whether a call reaches the file at all.
 */
#include "platform/table/table_lock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>

namespace tav {
namespace {

std::atomic<int> retryAttempts{1};
std::atomic<int> retryWaitMs{100};

struct flock rangeOf(short type, std::int64_t start, std::int64_t length)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length);
    fl.l_pid = 0;  // required for OFD locks
    return fl;
}

}  // namespace

LockRetry lockRetry()
{
    return LockRetry{retryAttempts.load(), retryWaitMs.load()};
}

void setLockRetry(const LockRetry &retry)
{
    retryAttempts = std::max(1, retry.attempts);
    retryWaitMs = std::max(0, retry.waitMs);
}

LockOutcome lockRange(int fd, std::int64_t start, std::int64_t length, bool exclusive, bool wait)
{
    struct flock fl = rangeOf(exclusive ? F_WRLCK : F_RDLCK, start, length);
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return LockOutcome::Locked;
        // A signal cut the call short. That says nothing about the range, so the call is repeated
        // at once and does not count as one of the caller's attempts.
        if (errno == EINTR)
            continue;
        return (errno == EAGAIN || errno == EACCES) ? LockOutcome::Busy : LockOutcome::Failed;
    }
}

void unlockRange(int fd, std::int64_t start, std::int64_t length)
{
    struct flock fl = rangeOf(F_UNLCK, start, length);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool TableLocks::tryWithRetry(std::int64_t start, std::int64_t length)
{
    const LockRetry retry = lockRetry();
    for (int attempt = 1;; ++attempt) {
        const LockOutcome outcome = lockRange(fd_, start, length, true);
        if (outcome == LockOutcome::Locked)
            return true;
        // Waiting helps against a conflicting lock but not against another error. With attempts 3
        // and waitMs 100, a busy range is tried three times with two pauses.
        if (outcome == LockOutcome::Failed || attempt >= retry.attempts)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry.waitMs));
    }
}

bool TableLocks::lockRecord(std::uint32_t recno)
{
    if (records_.count(recno) || table_) {
        // The table lock already covers this byte. Noting the number makes unlockTable() keep it
        // locked.
        records_.insert(recno);
        return true;
    }
    if (!tryWithRetry(kRecordLockBase + recno, 1))
        return false;
    records_.insert(recno);
    return true;
}

void TableLocks::unlockRecord(std::uint32_t recno)
{
    // Under a table lock the byte stays locked, since releasing it would open a hole in the
    // table's range.
    if (records_.erase(recno) && !table_)
        unlockRange(fd_, kRecordLockBase + recno, 1);
}

bool TableLocks::lockTable()
{
    if (table_)
        return true;
    // The range covers this open's own record locks too; the system merges
    // them into the one lock, which unlockTable() splits again.
    if (!tryWithRetry(kRecordLockBase, kRecordLockSpan))
        return false;
    table_ = true;
    return true;
}

void TableLocks::unlockTable()
{
    if (!table_)
        return;
    table_ = false;
    // Release the gaps between the records still locked, so that those stay
    // locked without a moment in which another open could take them.
    std::int64_t from = kRecordLockBase;
    // The set runs in ascending order. With records 3 and 4 locked, the bytes for 0 to 2 are
    // released here, nothing between 3 and 4, and the rest from 5 after the loop.
    for (std::uint32_t recno : records_) {
        const std::int64_t at = kRecordLockBase + recno;
        if (at > from)
            unlockRange(fd_, from, at - from);
        from = at + 1;
    }
    const std::int64_t end = kRecordLockBase + kRecordLockSpan;
    if (end > from)
        unlockRange(fd_, from, end - from);
}

void TableLocks::unlockAll()
{
    records_.clear();
    table_ = false;
    unlockRange(fd_, kRecordLockBase, kRecordLockSpan);
}

void TableLocks::forget()
{
    records_.clear();
    table_ = false;
}

}  // namespace tav
