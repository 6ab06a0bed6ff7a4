/*
 * Takes row locks with repeated tries and reports failure in a message box; Add() appends first
 * and then relies on rlc() for the lock.
 */
#include "foundation/record_lock.h"

#include "foundation/utility.h"
#include "platform/table/table_lock.h"

namespace tav {

namespace {

constexpr int kLockTries = 3;

}  // namespace

bool rlc(DataScope &scope)
{
    LockRetry retry = lockRetry();
    retry.attempts = kLockTries;
    setLockRetry(retry);
    if (ResultSet *table = scope.current()) {
        for (int attempt = 0; attempt < kLockTries; ++attempt)
            if (table->lockRecord())
                return true;
    }
    messagebox2(QStringLiteral("Nem sikerült a rekordzárolás!"));
    return false;
}

bool Add(DataScope &scope)
{
    ResultSet *table = scope.current();
    // Without a current table nothing is appended, and rlc() then reports the failed lock.
    if (table && !table->appendBlank()) {
        messagebox2(table->lastError());
        return false;
    }
    return rlc(scope);
}

}  // namespace tav
