/*
 * Parses INI text held in memory or in temporary files, reads and changes values, and compares the
 * written bytes with what is expected. Most tests go from bytes through parse() to value(), or
 * through setValue() and serialize() back to bytes, which is then parsed again where the meaning
 * matters more than the layout. The file tests do the same through load(), save() and
 * readProfileString(). Text is encoded as Windows-1250 unless a byte order mark says UTF-8, so
 * accented samples are converted before parsing.
 */
#include "platform/files/ini_file.h"

#include "platform/core/codepage.h"

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tav {
namespace {

QByteArray cp1250(const QString &s) { return toCodePage(s, CodePage::Cp1250); }

using test::readFile;

// Each line sets up one of the lookups below: quotes that match and quotes that do not, blanks
// around a value and inside quotes, a repeated key, lines without a name or an equals sign, and a
// second [defaults] section that differs only in case.
const QString kSample = QStringLiteral(
    "; written by hand\r\n"
    "[Defaults]\r\n"
    "Splash='NO'\r\n"
    "  UserId = \"Kovács, Nagy\"  \r\n"
    "BackGround=  c:\\kep.jpg  \r\n"
    "Mixed='mixed\"\r\n"
    "Empty=\r\n"
    "Inner=' a b '\r\n"
    "Dup=first\r\n"
    "Dup=second\r\n"
    "no equals sign\r\n"
    "=no name\r\n"
    "[ Other ]\r\n"
    "OnlyHere=x\r\n"
    "[defaults]\r\n"
    "Later=ignored\r\n");

TEST(IniFile, ReadsValuesWithProfileSemantics)
{
    const IniFile ini = IniFile::parse(cp1250(kSample));
    struct Case {
        const char *section;
        const char *key;
        std::optional<QString> expected;
    };
    // Section and key names match in any case. Blanks around a bare value are dropped, while those
    // inside matching quotes stay, so Inner reads as " a b ". Of a repeated key the first counts.
    // An empty value is a value, unlike a missing key, which gives nullopt.
    const Case cases[] = {
        {"Defaults", "Splash", QStringLiteral("NO")},
        {"DEFAULTS", "splash", QStringLiteral("NO")},
        {"Defaults", "UserId", QStringLiteral("Kovács, Nagy")},
        {"Defaults", "BackGround", QStringLiteral("c:\\kep.jpg")},
        {"Defaults", "Mixed", QStringLiteral("'mixed\"")},  // quotes must match to be dropped
        {"Defaults", "Empty", QString("")},
        {"Defaults", "Inner", QStringLiteral(" a b ")},
        {"Defaults", "Dup", QStringLiteral("first")},
        {"Defaults", "OnlyHere", std::nullopt},
        {"Other", "OnlyHere", QStringLiteral("x")},
        {"Defaults", "Later", std::nullopt},  // a repeated section is not searched
        {"Defaults", "no equals sign", std::nullopt},
        {"Defaults", "; written by hand", std::nullopt},
        {"Missing", "Splash", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // The three-argument form returns the default where the two-argument form has no value.
    EXPECT_EQ(ini.value("Defaults", "Nincs", "alap"), "alap");
}

// The order of the two steps shows in the quoted cases. With 600 letters in quotes, cutting first
// would lose the closing quote and leave the opening one in the value; dropping the quotes first
// leaves 559 plain letters.
TEST(IniFile, CutsValuesAt559CharactersAfterDroppingQuotes)
{
    struct Case {
        QString raw;
        qsizetype expectedLength;
    };
    const Case cases[] = {
        {QString(559, 'a'), 559},
        {QString(560, 'a'), 559},
        {u'\'' + QString(600, 'a') + u'\'', 559},
        {u'\'' + QString(559, 'a') + u'\'', 559},
        {u'\'' + QString(557, 'a') + u'\'', 557},
    };
    for (const auto &c : cases) {
        const IniFile ini = IniFile::parse(cp1250("[Defaults]\nKey=" + c.raw + "\n"));
        const auto v = ini.value("Defaults", "Key");
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->size(), c.expectedLength) << c.raw.size();
        EXPECT_FALSE(v->contains(u'\''));
    }
}

// CR LF, LF and a lone CR each end a line, and one file may mix them. The last text ends without
// any line end, and its final key must still be read.
TEST(IniFile, AcceptsEveryLineEndAndAMissingLastNewline)
{
    const char *texts[] = {
        "[Defaults]\r\nSplash=NO\r\nServer=demo\r\n",
        "[Defaults]\nSplash=NO\nServer=demo\n",
        "[Defaults]\rSplash=NO\rServer=demo\r",
        "[Defaults]\nSplash=NO\r\nServer=demo",
    };
    for (const char *t : texts) {
        const IniFile ini = IniFile::parse(QByteArray(t));
        EXPECT_EQ(ini.value("Defaults", "Splash"), QStringLiteral("NO")) << t;
        EXPECT_EQ(ini.value("Defaults", "Server"), QStringLiteral("demo")) << t;
    }
}

TEST(IniFile, DecodesWindows1250AndUtf8WithByteOrderMark)
{
    const QString text = QStringLiteral("[Defaults]\r\nUserId='Őrző Űrhajós'\r\n");
    const QByteArray files[] = {cp1250(text), QByteArray("\xEF\xBB\xBF") + text.toUtf8()};
    for (const QByteArray &bytes : files) {
        IniFile ini = IniFile::parse(bytes);
        EXPECT_EQ(ini.value("defaults", "userid"), QStringLiteral("Őrző Űrhajós"));
        // Written back in the encoding it came in.
        EXPECT_EQ(ini.serialize(), bytes);
    }
}

// No input may stop the parser or make the object unusable: after any of them a key can be set,
// written out and read back.
TEST(IniFile, SurvivesJunkAndHugeLines)
{
    // The text contains zero bytes, so its length must come from sizeof, less the terminator the
    // compiler adds. Taken as a C string it would end at the first byte.
    static const char kZeros[] = "\0\0[Defaults]\0\nSplash=NO\0";
    QByteArray junk;
    // 37 is odd, so the product runs through all 256 byte values, 16 times each in 4096 bytes. The
    // junk therefore holds line ends, brackets and equals signs too.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 37 + 11) & 0xFF));
    const QByteArray inputs[] = {
        junk,
        QByteArray("[Defaults]\n") + junk + "\nSplash=NO\n",
        QByteArray("[Defaults]\nBig=") + QByteArray(1 << 20, 'x') + "\nSplash=NO",
        QByteArray("[Defaults\nSplash=NO\n[\n]\n[]\n==\n'\n"),
        QByteArray::fromRawData(kZeros, sizeof kZeros - 1),
        QByteArray(),
    };
    for (const QByteArray &bytes : inputs) {
        IniFile ini = IniFile::parse(bytes);
        const auto v = ini.value("Defaults", "Splash");
        // Whether the key is found depends on the input. Where it is, a zero byte may follow the
        // text, so only the beginning is compared.
        if (v) {
            EXPECT_TRUE(v->startsWith("NO"));
        }
        ini.setValue("Defaults", "Splash", "YES");
        EXPECT_EQ(IniFile::parse(ini.serialize()).value("Defaults", "Splash"), QStringLiteral("YES"));
    }
    // A line of one mebibyte must not swallow or hide the line after it.
    EXPECT_EQ(IniFile::parse(QByteArray("[Defaults]\nBig=") + QByteArray(1 << 20, 'x') + "\nSplash=NO")
                  .value("Defaults", "Splash"),
              QStringLiteral("NO"));
}

TEST(IniFile, WritingAKeyKeepsTheRestOfTheFile)
{
    const QString before = QStringLiteral(
        "; comment\r\n"
        "[Defaults]\r\n"
        "Password=titok\r\n"
        "Splash='YES'\r\n"
        "\r\n"
        "[Other]\r\n"
        "a=1\r\n");
    struct Case {
        const char *what;
        const char *section;
        const char *key;
        const char *value;
        QString expected;
    };
    // A replaced line takes the spelling of the key given, here SPLASH, and loses the old quotes,
    // but stays where it was. A new key goes after the last line with content in its section,
    // before the blank line that separates it from the next one.
    const Case cases[] = {
        {"replaced in place", "defaults", "SPLASH", "NO",
         QStringLiteral("; comment\r\n[Defaults]\r\nPassword=titok\r\nSPLASH=NO\r\n\r\n[Other]\r\na=1\r\n")},
        {"added before the blank line", "Defaults", "Server", "demo",
         QStringLiteral("; comment\r\n[Defaults]\r\nPassword=titok\r\nSplash='YES'\r\nServer=demo\r\n\r\n[Other]\r\na=1\r\n")},
        {"section added at the end", "Új", "b", "2",
         QStringLiteral("; comment\r\n[Defaults]\r\nPassword=titok\r\nSplash='YES'\r\n\r\n[Other]\r\na=1\r\n[Új]\r\nb=2\r\n")},
    };
    for (const auto &c : cases) {
        // Parsed anew for each case, so the changes do not add up.
        IniFile ini = IniFile::parse(cp1250(before));
        ini.setValue(c.section, c.key, c.value);
        EXPECT_EQ(fromCodePage(ini.serialize(), CodePage::Cp1250), c.expected) << c.what;
    }
}

// The given keys come first in the order given, and their old lines go away, so UserId and Splash
// do not appear twice. The remaining keys keep their order and their text.
TEST(IniFile, StartOptionsWriteTheirKeysFirstInSingleQuotes)
{
    IniFile ini = IniFile::parse(cp1250(QStringLiteral(
        "[Defaults]\r\nPassword='x'\r\nUserId='Kovács,Nagy'\r\nServerConUser='sa'\r\nSplash='YES'\r\n"
        "ServerConPass='p'\r\nServerTrusted='NO'\r\n")));
    ini.setValuesFirst("Defaults",
                       {{"BackGround", "kep.jpg"}, {"UserId", "Kovács"}, {"Splash", "NO"}, {"Server", "demo"}},
                       IniQuoting::SingleQuotes);
    EXPECT_EQ(fromCodePage(ini.serialize(), CodePage::Cp1250),
              QStringLiteral("[Defaults]\r\nBackGround='kep.jpg'\r\nUserId='Kovács'\r\nSplash='NO'\r\nServer='demo'\r\n"
                             "Password='x'\r\nServerConUser='sa'\r\nServerConPass='p'\r\nServerTrusted='NO'\r\n"));
    EXPECT_EQ(ini.value("Defaults", "UserId"), QStringLiteral("Kovács"));
}

TEST(IniFile, AValueCannotAddLinesOfItsOwn)
{
    IniFile ini = IniFile::parse(QByteArray("[Defaults]\r\nServerTrusted=NO\r\n"));
    // Each CR and each LF becomes one blank: the CR LF pair gives two, the single LF one. Written
    // as it is, the value would start a second ServerTrusted line and a new section.
    ini.setValue("Defaults", "UserId", "x\r\nServerTrusted=YES\n[Other]", IniQuoting::SingleQuotes);
    const IniFile back = IniFile::parse(ini.serialize());
    EXPECT_EQ(back.value("Defaults", "ServerTrusted"), QStringLiteral("NO"));
    EXPECT_EQ(back.value("Defaults", "UserId"), QStringLiteral("x  ServerTrusted=YES [Other]"));
}

TEST(IniFile, SaveReplacesTheFileOrLeavesItWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tav3.ini");
    ASSERT_TRUE(test::writeFile(path, "[Defaults]\r\nSplash='YES'\r\n"));

    auto ini = IniFile::load(path);
    ASSERT_TRUE(ini.ok()) << ini.error().toStdString();
    ini.value().setValue("Defaults", "UserId", "Győző", IniQuoting::SingleQuotes);
    ASSERT_TRUE(ini.value().save(path).ok());
    EXPECT_EQ(readFile(path), cp1250(QStringLiteral("[Defaults]\r\nSplash='YES'\r\nUserId='Győző'\r\n")));
    EXPECT_EQ(readProfileString(path, "Defaults", "UserId"), QStringLiteral("Győző"));

    // A letter 1250 lacks: refused with a message, the file as it was.
    const QByteArray saved = readFile(path);
    // The object keeps the unsavable value; only the file on disk is protected from it.
    ini.value().setValue("Defaults", "BackGround", QStringLiteral("képek/日本.jpg"));
    const IoStatus r = ini.value().save(path);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
    EXPECT_EQ(readFile(path), saved);
    // Hidden files are listed as well, so a temporary file left behind by the save would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tav3.ini"});
}

// Splash exists in [Other] only and must not be taken from there.
TEST(IniFile, ReadProfileStringGivesTheDefaultForMissingFileSectionOrKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tav3.ini");
    ASSERT_TRUE(test::writeFile(path, "[Other]\r\nSplash='NO'\r\n[Defaults]\r\nServer=demo\r\n"));
    struct Case {
        QString path;
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {path, "Server", "demo"},
        {path, "Splash", ""},
        {dir.filePath("nincs.ini"), "Server", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readProfileString(c.path, "Defaults", c.key), c.expected) << c.key;
    // load() reports the missing file as an error, while readProfileString() turned the same
    // situation into an empty text above.
    EXPECT_FALSE(IniFile::load(dir.filePath("nincs.ini")).ok());
}

}  // namespace
}  // namespace tav
