/*
 * Checks the general helpers: message boxes, the rights test, the settings reader, month names,
 * number parsing, printer control strings and the activity log. A scripted UI host stands in for
 * the screen; it records each box and answers from a queue, so a test can check both the answer
 * and what the user would have seen. Several helpers read process-wide public variables, which the
 * tests set before the call and mostly clear afterwards so that nothing carries over. Those that
 * read files get them from temporary folders written by the test itself.
 */
#include "foundation/utility.h"

#include "platform/state/clock.h"
#include "platform/table/local_table.h"
#include "platform/files/mem_file.h"
#include "platform/rows/result_set.h"
#include "platform/state/public_variables.h"
#include "platform/ui/scripted_ui_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tav;

namespace {

using Kind = ScriptedUiHost::Kind;

TEST(Messagebox2, DefaultsStyleAndTitle)
{
    ScriptedUiHost host;
    ScopedUiHost scoped(host);
    // With no answer queued, the scripted host returns 1. Style and title are optional, and the
    // first box shows what they become when left out: 48 and the program's own title.
    EXPECT_EQ(messagebox2(QStringLiteral("egy")), 1);
    EXPECT_EQ(messagebox2(QStringLiteral("kettő"), msgbox::IconInformation), 1);
    EXPECT_EQ(messagebox2(QStringLiteral("három"), msgbox::IconStop, QStringLiteral("Saját")), 1);
    const auto boxes = host.calls(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Tavirka üzenő"));
    EXPECT_EQ(boxes[1].style, 64);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Tavirka üzenő"));
    EXPECT_EQ(boxes[2].style, 16);
    EXPECT_EQ(boxes[2].title, QStringLiteral("Saját"));
}

TEST(Messagebox2, QuestionGivesYesOrNo)
{
    ScriptedUiHost host;
    ScopedUiHost scoped(host);
    // Queued answers are used up in order, one for each box, so the first question gets yes (6)
    // and the second gets no (7).
    host.queueAnswer(msgbox::AnswerYes);
    host.queueAnswer(msgbox::AnswerNo);
    EXPECT_EQ(messagebox2(QStringLiteral("Folytatja?"), msgbox::Question), 6);
    EXPECT_EQ(messagebox2(QStringLiteral("Folytatja?"), msgbox::Question), 7);
}

TEST(Jogos, TestsOneCharacterOfTheRightsString)
{
    struct Case { const char *rights; const char *menukod; bool granted; };
    // The menu code is a position counted from 1 in the rights string: in "1101" code 4 reads the
    // last '1' and code 3 the '0'. A code that is empty, zero, negative, not a number or past the
    // end refuses just like a '0'.
    const Case cases[] = {
        {"1101", "4", true},
        {"1101", "1", true},
        {"1101", " 2", true},
        {"1101", "3", false},   // the character is '0'
        {"1101", "5", false},   // past the end
        {"1101", "0", false},
        {"1101", "-1", false},
        {"1101", "abc", false},
        {"1101", "", false},
        {"", "1", false},
        {"1121", "3", false},   // only '1' grants
    };
    const QString refusal = QStringLiteral("Sajnálom, a művelet végrehajtására nincs joga");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " / " + c.menukod);
        // A new host for each case, so the count of one box below covers this call alone.
        ScriptedUiHost host;
        ScopedUiHost scoped(host);
        publicVariables().fkodjog = QString::fromLatin1(c.rights);
        EXPECT_EQ(jogos(QString::fromLatin1(c.menukod)), c.granted);
        const auto boxes = host.calls(Kind::MessageBox);
        if (c.granted) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            // A refusal has to be told to the user exactly once; a granted right shows nothing.
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, refusal);
            EXPECT_EQ(boxes[0].style, 16);
            EXPECT_EQ(boxes[0].title, QStringLiteral("Tavirka üzenő"));
        }
    }
    // The rights string is shared by the whole process, so it is emptied for the tests that
    // follow.
    publicVariables().fkodjog.clear();
}

TEST(TxtSorBe, ReadsKeysOfTheDefaultsSection)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tav3.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Server stands in both sections with different values, so a reader that ignored section
    // headings would return "masik". The byte E9 is "é" in code page 1250 and isn't valid UTF-8 in
    // this place, so reading the file as UTF-8 would spoil the name.
    f.write("[Egyeb]\r\nServer=masik\r\nCsak=itt\r\n"
            "[Defaults]\r\nSplash='NO'\r\nServer=\"demo\"\r\nUserId=Gazda B\xe9la , Kis   \r\n"
            "BackGround=C:\\kepek\\hatter.bmp\r\n");
    f.close();

    struct Case { const char *key; const char *value; };
    const Case cases[] = {
        {"Splash", "NO"},                      // single quotes dropped
        {"splash", "NO"},                      // key case ignored
        {"Server", "demo"},                    // double quotes dropped, other section ignored
        {"Csak", ""},                          // only in another section
        {"Password", ""},                      // missing key
        {"UserId", "Gazda B\xc3\xa9la , Kis"},  // right-trimmed, read as code page 1250
        {"BackGround", "C:\\kepek\\hatter.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(txt_sor_be(QString::fromLatin1(c.key), ini), QString::fromUtf8(c.value));
    }
    // A missing file gives an empty text, the same as a missing key, so the caller can't tell the
    // two apart.
    EXPECT_EQ(txt_sor_be(QStringLiteral("Splash"), dir.filePath(QStringLiteral("nincs.ini"))), QString());
}

TEST(TxtSorBe, CutsLongValues)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tav3.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Defaults]\r\nBackGround=" + QByteArray(600, 'x') + "\r\n");
    f.close();
    // Of the 600 characters written after the equals sign, 559 come back and the last 41 are
    // dropped without an error.
    EXPECT_EQ(txt_sor_be(QStringLiteral("BackGround"), ini).size(), 559);
}

TEST(MonthName, GivesHungarianNames)
{
    const char *names[] = {"Január", "Február", "Március", "Április", "Május", "Június",
                           "Július", "Augusztus", "Szeptember", "Október", "November", "December"};
    // Months count from 1 and the array from 0. The numbers just outside the range, 0 and 13, give
    // an empty text.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(month_name(i), QString::fromUtf8(names[i - 1])) << i;
    EXPECT_EQ(month_name(0), QString());
    EXPECT_EQ(month_name(13), QString());
}

TEST(LeadingNumber, ReadsTheNumberATextStartsWith)
{
    struct Case { const char *text; const char *number; };
    // Reading skips leading blanks and stops at the first character that can't continue the
    // number, so "1.2.3" gives 1.2. Text without a digit at the start, even a lone "-", gives 0
    // and no error.
    const Case cases[] = {
        {"12", "12"}, {"  12abc", "12"}, {"-3.5x", "-3.5"}, {"+4", "4"}, {"7.", "7"},
        {".5", "0.5"}, {"abc", "0"}, {"", "0"}, {"-", "0"}, {"1.2.3", "1.2"}, {"2025 ", "2025"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), *Decimal::parse(QString::fromLatin1(c.number))) << c.text;
}

}  // namespace

namespace {

// Gives each test an empty working folder and an empty program folder, both of which may hold a
// printers.mem, and public variables without control strings.
class Printvezbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(work()));
        ASSERT_TRUE(QDir().mkpath(program()));
        PublicVariables &pv = publicVariables();
        // Reset to no value, so that a control string found after the call must have come from a
        // file in this test.
        pv.tc_condensed.reset();
        pv.tc_noncondensed.reset();
        // A known value, so that a test can notice if a file overwrites the user's rights.
        pv.fkodjog = QStringLiteral("0000");
    }
    void TearDown() override { publicVariables().fkodjog.clear(); }
    QString work() const { return dir_.filePath(QStringLiteral("munka")); }
    QString program() const { return dir_.filePath(QStringLiteral("program")); }
    static void write(const QString &folder, const MemVariables &variables)
    {
        ASSERT_TRUE(writeMemFile(QDir(folder).filePath(QStringLiteral("printers.mem")), variables).ok());
    }

    QTemporaryDir dir_;
    ScriptedUiHost host_;
    ScopedUiHost scoped_{host_};
};

// The order matters: a later test replaces the value of the first entry by index.
const MemVariables kControls = {
    {QStringLiteral("TC_CONDENSED"), Value::character(QStringLiteral("\x1b\x0f"))},
    {QStringLiteral("TC_NONCONDENSED"), Value::character(QStringLiteral("\x1b\x12"))},
};

TEST_F(Printvezbe, FallsBackToTheProgramFolder)
{
    // The working folder has no file, so the strings can only come from the program folder, and
    // the fallback happens without any message.
    write(program(), kControls);
    EXPECT_TRUE(printvezbe(work(), program()));
    EXPECT_EQ(publicVariables().tc_condensed, QStringLiteral("\x1b\x0f"));
    EXPECT_EQ(publicVariables().tc_noncondensed, QStringLiteral("\x1b\x12"));
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(Printvezbe, WorkingFolderComesFirstAndOnlyTheControlStringsAreTaken)
{
    // A copy with a marker in place of the first string shows which file was read: "munka" if the
    // working folder won, the escape sequence if the program folder did.
    MemVariables planted = kControls;
    planted[0].value = Value::character(QStringLiteral("munka"));
    // A file of saved variables may hold further names. These two would raise the user's rights
    // and change the user number if each entry were copied, so they have to be left out.
    planted.append({QStringLiteral("FKODJOG"), Value::character(QStringLiteral("1111"))});
    planted.append({QStringLiteral("USERIDM"), Value::number(1)});
    write(work(), planted);
    write(program(), kControls);
    EXPECT_TRUE(printvezbe(work(), program()));
    EXPECT_EQ(publicVariables().tc_condensed, QStringLiteral("munka"));
    EXPECT_EQ(publicVariables().fkodjog, QStringLiteral("0000"));
    EXPECT_EQ(publicVariables().useridm, 0);
}

TEST_F(Printvezbe, MissingOrDamagedFileIsReported)
{
    // Neither folder has the file yet, so this is the missing case; the damaged one follows after
    // the host is cleared.
    EXPECT_FALSE(printvezbe(work(), program()));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nem találom a printervezérlő filet!")});
    EXPECT_EQ(host_.calls()[0].style, 48);

    QFile damaged(QDir(work()).filePath(QStringLiteral("printers.mem")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Ten bytes that break off inside the first variable's name, so there is no complete entry to
    // read.
    damaged.write("TC_CONDENS");
    damaged.close();
    // Drops the box of the first call, so that the count below is for the damaged file alone.
    host_.clear();
    EXPECT_FALSE(printvezbe(work(), program()));
    EXPECT_EQ(host_.calls(Kind::MessageBox).size(), 1);
    // A failed read leaves the control string without a value, as SetUp left it.
    EXPECT_FALSE(publicVariables().tc_condensed.has_value());
}

}  // namespace

namespace {

TEST(WriLog, AppendsOneRowToTheLogOfTheDataFolder)
{
    QTemporaryDir dir;
    const FieldList fields = {Field{QStringLiteral("user"), Type::Character, 10}, Field{QStringLiteral("mikor"), Type::DateTime, 8},
                              Field{QStringLiteral("formkod"), Type::Character, 10}, Field{QStringLiteral("tev"), Type::Character, 10},
                              Field{QStringLiteral("egyeb"), Type::Character, 40}};
    // The log has to exist beforehand: the next test shows that a call doesn't create it.
    ASSERT_TRUE(LocalTable::create(dir.filePath(QStringLiteral("log.dbf")), fields).ok());
    PublicVariables &pv = publicVariables();
    // The path is set with a closing separator, as in the next test.
    pv.datapath = dir.path() + QLatin1Char('/');
    pv.fkodm = Value::character(QStringLiteral("GB"));
    const QDateTime moment(QDate(2026, 3, 15), QTime(9, 5));
    // Fixes the current time for as long as it lives, so the time stamp in the log can be compared
    // exactly.
    TestClock clock(moment);

    wri_log(QStringLiteral("SZAMLA"), QStringLiteral("UJ"));
    wri_log(QStringLiteral("SZAMLA"), QStringLiteral("TOROL"), QStringLiteral("123. számla"));

    // Opened again from disk, so the check sees what was really written to the file.
    const TableOpenResult log = LocalTable::open(dir.filePath(QStringLiteral("log.dbf")));
    ASSERT_TRUE(log.ok());
    ResultSet rows(QStringLiteral("log"), log.store);
    ASSERT_EQ(rows.recCount(), 2);
    struct Expected { const char *tev; const char *egyeb; };
    const Expected expected[] = {{"UJ", ""}, {"TOROL", "123. számla"}};
    for (int i = 0; i < 2; ++i) {
        // Record numbers count from 1, the expected rows from 0. The order of the rows is the
        // order of the calls.
        ASSERT_TRUE(rows.go(i + 1));
        EXPECT_EQ(rows.value(QStringLiteral("user"))->text().trimmed(), QStringLiteral("GB"));
        EXPECT_EQ(rows.value(QStringLiteral("mikor"))->toDateTime(), DateTime(moment));
        EXPECT_EQ(rows.value(QStringLiteral("formkod"))->text().trimmed(), QStringLiteral("SZAMLA"));
        EXPECT_EQ(rows.value(QStringLiteral("tev"))->text().trimmed(), QString::fromUtf8(expected[i].tev));
        // The first call leaves out the remark, and its field must then be blank.
        EXPECT_EQ(rows.value(QStringLiteral("egyeb"))->text().trimmed(), QString::fromUtf8(expected[i].egyeb));
    }
    pv.datapath.reset();
    pv.fkodm.reset();
}

TEST(WriLog, WritesNothingWithoutDataFolderOrLog)
{
    ScriptedUiHost host;
    ScopedUiHost scoped(host);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));  // where the table opener logs its errors
    // Without a data folder the call does nothing and stays silent, unlike the next case, where a
    // folder is named but has no log.
    publicVariables().datapath.reset();
    wri_log(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_TRUE(host.calls().isEmpty());

    publicVariables().datapath = QStringLiteral("adat\\");
    wri_log(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_FALSE(host.calls(Kind::MessageBox).isEmpty());  // told by the table opener
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("adat/log.dbf"))));
    publicVariables().datapath.reset();
    // Has to come before the temporary folder is removed at the end of the test, since Windows
    // doesn't delete a folder that is a process's current one.
    QDir::setCurrent(previous);
}

}  // namespace
