/*
 * Pins the exact text of the procedure calls, in which numbers are padded with blanks to a minimum
 * width and a longer number is written out whole.
 */
#include "db/server_procedures.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

TEST(ServerProcedures, FixedWidthsAndWholeNumbers)
{
    // The widths are 3 for a user id, 2 for a setup id, and 3, 5 and 10 in the history call. The
    // blank after the procedure name comes on top.
    const std::pair<QString, const char *> cases[] = {
        {usetupSelectStatement(5), "sp_USETUP_select   5"},
        {usetupSelectStatement(1234), "sp_USETUP_select 1234"},
        {setupSelectStatement(3), "sp_SETUP_select  3"},
        {setupSelectStatement(100), "sp_SETUP_select 100"},
        {historyInsertStatement(5, 12, 345, u'J'), "exec sp_history_insert   5,   12,       345,J"},
        {historyInsertStatement(1000, 123456, 12345678901, u'T'), "exec sp_history_insert 1000,123456,12345678901,T"},
    };
    for (const auto &[got, want] : cases)
        EXPECT_EQ(got, QString::fromUtf8(want));
}

}  // namespace
}  // namespace tav::db
