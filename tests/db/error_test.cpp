/*
 * Checks how an error decides whether the failed work may be sent again, and how it presents the
 * driver's diagnostic records. The decision combines two inputs: what the records say and how far
 * the statement had come when it failed. Repeating is right when nothing can have been applied,
 * since otherwise a change could be made twice.
 */
#include "db/error.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

struct ClassCase {
    const char *what;
    QList<DiagRecord> records;
    Stage stage;
    bool transient;
};

// The same lost link is transient up to Prepare but not from Execute on, because the server may
// already have done the work. A deadlock victim was rolled back, so it is transient even at
// Execute. PartlyApplied overrides a busy database, as an earlier statement has taken effect. A
// warning does not count either way, while a permanent error beside a deadlock makes the whole
// error permanent.
TEST(Error, TransientOnlyWhenNothingWasApplied)
{
    const DiagRecord lost{QStringLiteral("08S01"), 0, QStringLiteral("Communication link failure")};
    const DiagRecord deadlock{QStringLiteral("40001"), 1205, QStringLiteral("deadlock victim")};
    // HY000 is ODBC's general error, so the state alone cannot show a lock. SQLite's native codes
    // 5 and 6 do, and where the native code is 0 the message text has to.
    const DiagRecord busy{QStringLiteral("HY000"), 5, QStringLiteral("database is locked")};
    const DiagRecord lockedText{QStringLiteral("HY000"), 0, QStringLiteral("[SQLite]database is locked (5)")};
    const DiagRecord tableLocked{QStringLiteral("HY000"), 6, QStringLiteral("database table is locked")};
    const DiagRecord syntax{QStringLiteral("42000"), 102, QStringLiteral("Incorrect syntax")};
    const DiagRecord constraint{QStringLiteral("23000"), 2627, QStringLiteral("duplicate key")};
    const DiagRecord warning{QStringLiteral("01000"), 0, QStringLiteral("changed database context")};
    const DiagRecord timeout{QStringLiteral("HYT00"), 0, QStringLiteral("timeout expired")};
    const ClassCase cases[] = {
        {"link lost before sending", {lost}, Stage::Prepare, true},
        {"link lost while connecting", {lost}, Stage::Connect, true},
        {"link lost after sending", {lost}, Stage::Execute, false},
        {"link lost while fetching", {lost}, Stage::Fetch, false},
        {"deadlock victim", {deadlock}, Stage::Execute, true},
        {"deadlock with a warning beside it", {warning, deadlock}, Stage::Execute, true},
        {"sqlite busy", {busy}, Stage::Execute, true},
        {"sqlite locked by text", {lockedText}, Stage::Execute, true},
        {"sqlite table locked", {tableLocked}, Stage::Execute, true},
        {"busy after an earlier statement ran", {busy}, Stage::PartlyApplied, false},
        {"syntax", {syntax}, Stage::Execute, false},
        {"constraint", {constraint}, Stage::Execute, false},
        {"timeout", {timeout}, Stage::Execute, false},
        {"deadlock and a syntax error", {deadlock, syntax}, Stage::Execute, false},
        {"no records", {}, Stage::Prepare, false},
        {"only a warning", {warning}, Stage::Execute, false},
    };
    for (const ClassCase &c : cases) {
        const Error e(QStringLiteral("x"), c.records, c.stage);
        EXPECT_EQ(e.isTransient(), c.transient) << c.what;
    }
}

// The summary comes first, then one line per record as `[state] (native code) message`, in the
// order received. sqlState() and nativeCode() speak for the first record, here 42S02 and 1. The
// statement is kept apart and is not in the text.
TEST(Error, TextHoldsEveryRecord)
{
    const Error e(QStringLiteral("Hiba"),
                  {{QStringLiteral("42S02"), 1, QStringLiteral("no such table: x")},
                   {QStringLiteral("01000"), 0, QStringLiteral("note")}},
                  Stage::Execute, QStringLiteral("select * from x"));
    EXPECT_EQ(e.sqlState(), QStringLiteral("42S02"));
    EXPECT_EQ(e.nativeCode(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("Hiba\n[42S02] (1) no such table: x\n[01000] (0) note"));
    EXPECT_EQ(e.statement(), QStringLiteral("select * from x"));
}

}  // namespace
}  // namespace tav::db
