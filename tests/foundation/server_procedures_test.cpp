/*
 * Checks the statement text built for the posting procedures, which needs no database, and the
 * reading of a user's settings with sp_USETUP_select, which leaves its rows in the set usetup of
 * the caller's scope.
 */
#include "foundation/server_procedures.h"

#include "sql_fixture.h"

using namespace tav;
using tav::test::SqlFixture;

namespace {

// One blank separates the name from a field of ten: 345 gets 7 blanks of padding, so 8 stand
// before it. The id of eleven digits makes the statement longer.
TEST(PostingStatement, IdsRightAlignedInTenAndNeverCut)
{
    struct Case {
        Posting procedure;
        qint64 id;
        const char *statement;
    };
    const Case cases[] = {
        {Posting::sp_konyvel, 345, "exec sp_konyvel        345"},
        {Posting::sp_konyvel_back, 1, "exec sp_konyvel_back          1"},
        {Posting::sp_konyvel_kot, 9999999999, "exec sp_konyvel_kot 9999999999"},
        {Posting::sp_konyvel_kotback, 12345678901, "exec sp_konyvel_kotback 12345678901"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(postingStatement(c.procedure, c.id), QString::fromLatin1(c.statement));
}

using ServerProcedures = SqlFixture;

TEST_F(ServerProcedures, UserSettingsLandInUsetup)
{
    database_.sqlite(QStringLiteral(
        "create table usetup (setupid integer, setupnev text, setuptip text, ertekdef text, ertekek text,"
        " setupprg integer, setuplap integer, lapsor integer);"
        "create table usetupert (setupid integer, userid integer, ertek text);"
        "insert into usetup values (9, 'Könyvelési év', 'C', '2024', '', 0, 0, 0);"
        "insert into usetupert values (9, 1234, '2025');"));
    // User 7 has no row in usetupert and gets the default 2024; user 1234 gets the stored 2025.
    // The second call must replace the set left by the first.
    for (const qint64 user : {qint64(7), qint64(1234)}) {
        ASSERT_TRUE(sp_USETUP_select(SqlCaller{&scope_, nullptr}, user));
        const auto usetup = scope_.set(QStringLiteral("usetup"));
        ASSERT_TRUE(usetup);
        EXPECT_EQ(usetup->value(QStringLiteral("ertek"))->text(), user == 7 ? QStringLiteral("2024") : QStringLiteral("2025"));
    }
    EXPECT_TRUE(host_.calls().isEmpty());
}

}  // namespace
