// Record and table locks between processes and between two opens in one
// process, with the retry count.

#include "platform/local_table.h"
#include "platform/table_lock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tav;

namespace {

// Restores the program-wide retry setting when a test ends.
class RetryScope {
public:
    explicit RetryScope(LockRetry retry) : saved_(lockRetry()) { setLockRetry(retry); }
    ~RetryScope() { setLockRetry(saved_); }

private:
    LockRetry saved_;
};

// A child process that opens `path` shared, locks record `recno` as a table
// open does, tells the parent, and keeps the lock until release() or the end
// of the object.
class LockingChild {
public:
    LockingChild(const QString &path, std::uint32_t recno)
    {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here on: the child must not touch the
            // parent's threads or heap state.
            const int fd = ::open(file.constData(), O_RDWR);
            const bool ok = fd >= 0 && lockRange(fd, kOpenLockOffset, 1, false) == LockOutcome::Locked &&
                            lockRange(fd, kRecordLockBase + recno, 1, true) == LockOutcome::Locked;
            char c = ok ? 'y' : 'n';
            (void)!::write(ready_[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        locked_ = pid_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    ~LockingChild() { release(); }

    bool locked() const { return locked_; }
    void release()
    {
        if (pid_ <= 0)
            return;
        (void)!::write(release_[1], "x", 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            ::close(fd);
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

class TableLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.filePath(QStringLiteral("zar.dbf"));
        Field f;
        f.name = QStringLiteral("A");
        f.type = Type::Character;
        f.width = 3;
        auto created = LocalTable::create(path_, {f}, TableOpenMode::Shared);
        ASSERT_TRUE(created.ok()) << created.error.message.toStdString();
        for (int i = 0; i < 3; ++i)
            created.store->appendBlank();
    }
    std::shared_ptr<RowStore> openShared()
    {
        auto r = LocalTable::open(path_);
        EXPECT_TRUE(r.ok()) << r.error.message.toStdString();
        return r.store;
    }

    QTemporaryDir dir_;
    QString path_;
};

}  // namespace

TEST_F(TableLockTest, ARecordLockedByAnotherProcessIsRefusedAfterTheRetries)
{
    RetryScope retry({3, 1});
    LockingChild child(path_, 2);
    ASSERT_TRUE(child.locked());
    auto store = openShared();
    EXPECT_FALSE(store->lockRecord(2));
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_TRUE(store->lockRecord(1)) << "other records stay free";
    EXPECT_FALSE(store->lockTable()) << "the table lock needs every record";
    child.release();
    EXPECT_TRUE(store->lockRecord(2));
    EXPECT_TRUE(store->lockTable());
}

TEST_F(TableLockTest, TwoOpensInOneProcessLockAgainstEachOther)
{
    auto first = openShared();
    auto second = openShared();
    ASSERT_TRUE(first->lockRecord(1));
    EXPECT_TRUE(first->lockRecord(1)) << "locking again what one holds succeeds";
    EXPECT_FALSE(second->lockRecord(1));
    EXPECT_TRUE(second->lockRecord(2));
    EXPECT_FALSE(first->lockTable());
    // A record another open holds is not written; others are, with a lock of their own.
    EXPECT_FALSE(first->replace(2, 0, Value::character(QStringLiteral("x"))));
    EXPECT_FALSE(first->setDeleted(2, true));
    EXPECT_TRUE(first->replace(3, 0, Value::character(QStringLiteral("y"))));
    EXPECT_TRUE(second->lockRecord(3)) << "the write's own lock is gone again";
    second->unlockRecord(3);
    second->unlockRecord(2);
    ASSERT_TRUE(first->lockTable());
    EXPECT_FALSE(second->lockRecord(3));
    // Giving up the table lock keeps the records locked one by one.
    first->unlockTable();
    EXPECT_FALSE(second->lockRecord(1));
    EXPECT_TRUE(second->lockRecord(3));
    first->unlockRecord(1);
    EXPECT_TRUE(second->lockRecord(1));
    // Closing an open drops its locks.
    second.reset();
    EXPECT_TRUE(first->lockRecord(3));
}

TEST_F(TableLockTest, TheRetryCountIsOneSettingForTheProgram)
{
    RetryScope scope({1, 100});
    setLockRetry({0, -5});
    EXPECT_EQ(lockRetry().attempts, 1) << "at least one try";
    EXPECT_EQ(lockRetry().waitMs, 0);
    setLockRetry({3, 100});
    EXPECT_EQ(lockRetry().attempts, 3);
}
