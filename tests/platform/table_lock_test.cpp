// Record and table locks between processes and between two opens in one
// process, with the retry count.

#include "platform/table/local_table.h"
#include "platform/table/table_lock.h"
#include "locking_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
    test::LockingProcess child(path_, {{kOpenLockOffset, false}, {kRecordLockBase + 2, true}});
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
