#pragma once
// Locks on local table files between processes and between two opens in one
// process. They are open-file-description locks (fcntl F_OFD_SETLK): owned by
// the open file, not by the process, so two windows of one program that each
// opened the table conflict just as two programs do, and closing one open
// never drops the locks of another.
//
// The locked bytes lie far beyond any real table, so they never cover data
// and readers that do not lock are not disturbed:
//
//   OFFSET                      LENGTH  MEANING
//   kOpenLockOffset             1       read lock: open shared; write lock: exclusive
//   kAppendLockOffset           1       held while the record count changes
//   kRecordLockBase + recno     1       the record is locked (RLOCK)
//   kRecordLockBase             2^32    the whole table is locked (FLOCK)

#include <QString>
#include <cstdint>
#include <set>

namespace tav {

constexpr std::int64_t kOpenLockOffset = std::int64_t(1) << 40;
constexpr std::int64_t kAppendLockOffset = kOpenLockOffset + 1;
constexpr std::int64_t kRecordLockBase = kOpenLockOffset + 16;
constexpr std::int64_t kRecordLockSpan = std::int64_t(1) << 32;

// How often a record or table lock is tried before it fails, and the pause
// between two tries. One setting for the whole program (SET REPROCESS).
struct LockRetry {
    int attempts = 1;
    int waitMs = 100;
};
LockRetry lockRetry();
void setLockRetry(const LockRetry &retry);

enum class LockOutcome { Locked, Busy, Failed };

// One byte range lock on `fd`. `exclusive` false takes a read lock. With
// `wait` the call blocks until the range is free. Failed means the system
// refused for another reason than a conflicting lock (errno is kept).
LockOutcome lockRange(int fd, std::int64_t start, std::int64_t length, bool exclusive, bool wait = false);
void unlockRange(int fd, std::int64_t start, std::int64_t length);

// The record and table locks of one open table file. Locks are tried
// lockRetry().attempts times with lockRetry().waitMs between the tries.
// Everything is released when the file descriptor is closed.
class TableLocks {
public:
    explicit TableLocks(int fd = -1) : fd_(fd) {}
    void setFd(int fd) { fd_ = fd; }

    bool lockRecord(std::uint32_t recno);
    void unlockRecord(std::uint32_t recno);
    bool isRecordLocked(std::uint32_t recno) const { return records_.count(recno) != 0; }
    bool lockTable();
    void unlockTable();
    bool isTableLocked() const { return table_; }
    // Drops every record and the table lock (UNLOCK ALL).
    void unlockAll();
    // Forgets the locks without touching the file, after the descriptor has
    // been replaced by one that holds no locks.
    void forget();

private:
    bool tryWithRetry(std::int64_t start, std::int64_t length);

    int fd_;
    std::set<std::uint32_t> records_;
    bool table_ = false;
};

}  // namespace tav
