/*
 * Checks the two text formats the login stores: a password stream that can only be verified, and a
 * rights stream that can be opened again. Each test makes a stream for a user, then reads it back
 * unchanged, damaged or under another identity, and compares the check value returned. Both
 * formats start with the three-digit login key, which several users can share, so the tests also
 * use ids with equal keys. Outcomes are kept apart: a wrong password or a broken seal is one
 * answer, text that cannot be parsed is another and carries an error message.
 */
#include "platform/crypto/login_cipher.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tav {
namespace {

const QByteArray kSecret = "telephely-titok";

TEST(LoginCipher, KeyIsTheLastThreeDigitsOfTheUserId)
{
    // Short ids are padded with zeros (42 gives "042"), long ones lose their leading digits (1234
    // gives "234"), and the sign is dropped (-7 gives "007").
    const struct {
        qint64 userid;
        const char *key;
    } cases[] = {{0, "000"}, {1, "001"}, {42, "042"}, {999, "999"}, {1234, "234"}, {-7, "007"}};
    for (const auto &c : cases)
        EXPECT_EQ(loginKey(c.userid), c.key) << c.userid;
    EXPECT_TRUE(loginCipherAvailable());
}

TEST(LoginCipher, PasswordStreamVerifiesTheRightPasswordOnly)
{
    // Exactly the longest accepted password; a stream for 21 characters is refused at creation.
    const QString twenty = "abcdefghij0123456789";
    struct Case {
        QString stored;
        QString typed;
        PasswordCheck expected;
    };
    const Case cases[] = {
        {"titok", "titok", PasswordCheck::Right},
        {"titok", "Titok", PasswordCheck::Wrong},  // letter case counts
        {"titok", "  titok ", PasswordCheck::Right},  // blanks around are not part of it
        {" titok", "titok", PasswordCheck::Right},
        {"titok", "titok2", PasswordCheck::Wrong},
        {"titok", "", PasswordCheck::Wrong},
        {"Árvíztűrő", "Árvíztűrő", PasswordCheck::Right},
        {"Árvíztűrő", QString("A\u0301rvi\u0301ztu\u030Br\u0151"), PasswordCheck::Right},  // decomposed accents
        {twenty, twenty, PasswordCheck::Right},
        {twenty, twenty + "x", PasswordCheck::Wrong},  // a 21st character never matches
        {twenty, twenty.left(19), PasswordCheck::Wrong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.stored + " / " + c.typed).toStdString());
        const IoResult<QString> stream = makePasswordStream(1, c.stored);
        // ASSERT leaves the test here on failure, so value() below is read only from a successful
        // result.
        ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
        const PasswordResult r = verifyPassword(1, stream.value(), c.typed);
        EXPECT_EQ(r.check, c.expected);
        // A mismatch is a normal answer: the error stays empty for Wrong as well as for Right.
        EXPECT_TRUE(r.error.isEmpty());
    }
}

TEST(LoginCipher, PasswordStreamKeepsNoPasswordAndFitsAVarchar)
{
    const QString a = makePasswordStream(42, "Titok123").value();
    const QString b = makePasswordStream(42, "Titok123").value();
    EXPECT_NE(a, b);  // a fresh salt each time
    for (const QString &s : {a, b}) {
        // The fields are key, version and iteration count, then the salt and derived key in
        // base64, separated by "$".
        EXPECT_TRUE(s.startsWith("042$1$200000$")) << s.toStdString();
        EXPECT_FALSE(s.contains("Titok"));
        EXPECT_TRUE(QRegularExpression("^[!-~]+$").match(s).hasMatch()) << s.toStdString();
        EXPECT_LT(s.size(), 100);
    }
}

TEST(LoginCipher, PasswordStreamRefusesWhatCouldNeverLogIn)
{
    // Blanks around a password are dropped, so three spaces count as empty just like the null
    // string.
    for (const QString &password : {QString(), QString("   "), QString(21, 'x')}) {
        const IoResult<QString> r = makePasswordStream(1, password);
        EXPECT_FALSE(r.ok()) << password.toStdString();
        EXPECT_FALSE(r.error().isEmpty());
    }
}

// The outcomes the login tells apart: another user's stream, and a stream
// that cannot be read at all.
TEST(LoginCipher, PasswordStreamOfAnotherKeyOrUnreadable)
{
    const QString stream = makePasswordStream(1, "titok").value();
    EXPECT_EQ(verifyPassword(2, stream, "titok").check, PasswordCheck::ForeignKey);
    // 1001 also has the key 001, so the prefix matches and only the comparison of the derived key
    // can reject it.
    EXPECT_EQ(verifyPassword(1001, stream, "titok").check, PasswordCheck::Wrong);  // same key, another user
    EXPECT_EQ(verifyPassword(1, "", "titok").check, PasswordCheck::Wrong);  // no such user

    QString otherHash = stream;
    // Swapping to 'B' when the character is already 'A' guarantees a change. The text keeps its
    // length and stays valid base64, so the stream is still readable and the answer is Wrong, not
    // Unreadable.
    otherHash[otherHash.size() - 5] = otherHash[otherHash.size() - 5] == QLatin1Char('A') ? 'B' : 'A';
    EXPECT_EQ(verifyPassword(1, otherHash, "titok").check, PasswordCheck::Wrong);

    // All start with 001, the key of user 1, so none is turned away as ForeignKey. "AAAA" decodes
    // to three bytes, which is too short for a derived key.
    const QString unreadable[] = {
        "001titok",                                  // a plain stream
        "001$2$200000$AAAA$AAAA",                    // unknown version
        "001$1$abc$AAAA$AAAA",                       // iterations not a number
        "001$1$0$AAAA$AAAA",                         // no iterations
        "001$1$999999999$AAAA$AAAA",                 // more than a login may spend
        "001$1$1000$!!!!$AAAA",                      // not base64
        "001$1$1000$AAAA$AAAA",                      // derived key of the wrong size
        stream + "$",                                // an extra field
    };
    for (const QString &s : unreadable) {
        const PasswordResult r = verifyPassword(1, s, "titok");
        EXPECT_EQ(r.check, PasswordCheck::Unreadable) << s.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(LoginCipher, RightsStreamRoundTripsAndStaysReadable)
{
    // Rights are raw bytes. The explicit length 8 keeps the leading zero byte, and '%' and '$'
    // must survive although the stream uses them for escapes and separators.
    const QByteArray cases[] = {
        "",
        "1101",
        "1",
        QByteArray("\x00\x1f?%$ \x7f\xff", 8),
        QByteArray(9999, '1'),
    };
    for (const QByteArray &rights : cases) {
        SCOPED_TRACE(rights.left(20).toHex().toStdString());
        const IoResult<QString> stream = makeRightsStream(kSecret, 7, 0, rights);
        ASSERT_TRUE(stream.ok()) << stream.error().toStdString();
        EXPECT_TRUE(QRegularExpression("^[ -~]+$").match(stream.value()).hasMatch());
        const RightsResult r = openRightsStream(kSecret, 7, 0, stream.value());
        EXPECT_EQ(r.check, RightsCheck::Ok);
        EXPECT_EQ(r.rights, rights);
    }
    // Key "007", then the length right-aligned in four characters ("   4"), the rights "1101", and
    // the version before the tag. Four characters hold at most 9999, hence the refusal of 10000
    // bytes below.
    EXPECT_TRUE(makeRightsStream(kSecret, 7, 0, "1101").value().startsWith("007   41101$1$"));
    EXPECT_FALSE(makeRightsStream(kSecret, 7, 0, QByteArray(10000, '1')).ok());
    EXPECT_FALSE(makeRightsStream("", 7, 0, "1101").ok());  // no secret: nothing to seal with
}

TEST(LoginCipher, ChangedRightsStreamIsDetected)
{
    const QString stream = makeRightsStream(kSecret, 7, 0, "0101").value();
    QString moreRights = stream;
    moreRights.replace("   40101", "   41111");
    QString longer = stream;
    // The length is raised to 5 along with the added character, so the stream stays consistent and
    // only the tag reveals the change.
    longer.replace("   40101", "   501011");
    const struct {
        QByteArray secret;
        qint64 userid, prgid;
        QString stream;
    } cases[] = {
        {kSecret, 7, 0, moreRights},
        {kSecret, 7, 0, longer},
        {"masik-telephely", 7, 0, stream},  // sealed with another site secret
        {kSecret, 8, 0, stream},            // another user's stream
        {kSecret, 8, 0, QString(stream).replace(0, 3, "008")},
        {kSecret, 1007, 0, stream},         // the same key, another user
        {kSecret, 7, 3, stream},            // the rights of another program
    };
    // Changed rights must never reach the caller, so the result is empty besides being marked
    // Tampered.
    for (const auto &c : cases) {
        const RightsResult r = openRightsStream(c.secret, c.userid, c.prgid, c.stream);
        EXPECT_EQ(r.check, RightsCheck::Tampered) << c.stream.toStdString();
        EXPECT_TRUE(r.rights.isEmpty());
    }
}

TEST(LoginCipher, UnreadableRightsStreamSaysWhy)
{
    // A valid stream is needed for two cases: one changes only its version, the other opens it
    // without a secret, which leaves nothing to check the tag with and so counts as Unreadable,
    // not Tampered.
    const QString stream = makeRightsStream(kSecret, 7, 0, "0101").value();
    const struct {
        QByteArray secret;
        QString stream;
    } cases[] = {
        {kSecret, "0070101"},                      // no tag
        {kSecret, "007   40101$1$***"},            // tag not base64
        {kSecret, "007   4%G101$1$AAAA"},          // bad escape
        {kSecret, "007   4010%$1$AAAA"},           // cut escape
        {kSecret, QString(stream).replace("$1$", "$2$")},
        {kSecret, "00$1$AAAA"},
        {"", stream},                              // the secret is missing
    };
    for (const auto &c : cases) {
        const RightsResult r = openRightsStream(c.secret, 7, 0, c.stream);
        EXPECT_EQ(r.check, RightsCheck::Unreadable) << c.stream.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
    }
    // A blank column needs no tag and gives the same result as a sealed stream of empty rights.
    const RightsResult empty = openRightsStream(kSecret, 7, 0, "  ");
    EXPECT_EQ(empty.check, RightsCheck::Ok);  // an empty column: no rights
    EXPECT_TRUE(empty.rights.isEmpty());
}

}  // namespace
}  // namespace tav
