/*
 * Runs writeLoginStreams on the demo database and judges what it stored through the readers,
 * verifyPassword for the password and openRightsStream for the rights. One test covers a write
 * that succeeds, the other covers calls that must fail. In both, the rows are fetched with plain
 * SQL, so the outcome doesn't rest on the writer's own answer alone.
 */
#include "foundation/login_streams.h"

#include "demo_database_fixture.h"
#include "platform/crypto/login_cipher.h"

using namespace tav;

namespace {

using LoginStreams = tav::test::DemoDatabaseTest;

TEST_F(LoginStreams, WritesThePasswordAndTheRightsOfEachProgramMakingMissingRows)
{
    db::Connection connection = database_.connect();
    const QByteArray secret = siteSecret();
    ASSERT_EQ(secret, QByteArray("tavirka-alap-pecset"));
    const db::Status written = writeLoginStreams(connection, secret, 2, QStringLiteral("uj jelszo"),
                                                 {{0, QByteArray("10101")}, {7, QByteArray("1")}});
    ASSERT_TRUE(written.ok()) << written.error().text().toStdString();

    // The stored text has to pass the check for user 2, yet must not hold the typed password in
    // readable form.
    const QString password = sqliteValue(QStringLiteral("select password from users where userid=2"));
    EXPECT_EQ(verifyPassword(2, password, QStringLiteral("uj jelszo")).check, PasswordCheck::Right);
    EXPECT_FALSE(password.contains(QStringLiteral("uj jelszo")));
    struct Row {
        int prgid;
        QByteArray rights;
    };
    for (const Row &row : {Row{0, "10101"}, Row{7, "1"}}) {
        SCOPED_TRACE(row.prgid);
        const QString where = QStringLiteral(" from jog_prg where userid=2 and prgid=%1").arg(row.prgid);
        // A count of one holds for both ways of writing: a missing row was added, and an existing
        // one was changed and not doubled.
        EXPECT_EQ(sqliteValue(QStringLiteral("select count(*)") + where), QStringLiteral("1"));
        EXPECT_EQ(sqliteValue(QStringLiteral("select statusz") + where), QStringLiteral("E"));
        const RightsResult opened = openRightsStream(secret, 2, row.prgid, sqliteValue(QStringLiteral("select jogok") + where));
        EXPECT_EQ(opened.check, RightsCheck::Ok);
        EXPECT_EQ(opened.rights, row.rights);
    }
}

TEST_F(LoginStreams, WritesNothingWhenAStreamCannotBeMade)
{
    struct Case {
        const char *why;
        QByteArray secret;
        QString password;
    };
    // Each case spoils one input. The second password has 21 characters, one over the limit,
    // beside a secret that isn't empty.
    const QList<Case> cases = {
        {"no site secret", QByteArray(), QStringLiteral("jelszo")},
        {"a password over 20 characters", QByteArray("titok"), QString(21, QLatin1Char('x'))},
    };
    const QString before = sqliteValue(QStringLiteral("select password from users where userid=2"));
    const QString rightsBefore = sqliteValue(QStringLiteral("select jogok from jog_prg where userid=2 and prgid=0"));
    db::Connection connection = database_.connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(writeLoginStreams(connection, c.secret, 2, c.password, {{0, QByteArray("1")}}).ok());
        // Both values are compared after each call, so a half-done write, with the password stored
        // and the rights not, would show here.
        EXPECT_EQ(sqliteValue(QStringLiteral("select password from users where userid=2")), before);
        EXPECT_EQ(sqliteValue(QStringLiteral("select jogok from jog_prg where userid=2 and prgid=0")), rightsBefore);
    }
}

}  // namespace
