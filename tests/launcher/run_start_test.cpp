#include "launcher/run_start.h"

#include "foundation/folder_guard.h"
#include "foundation/main_window.h"
#include "launcher_fixture.h"
#include "platform/files/mem_file.h"
#include "platform/state/public_variables.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QSysInfo>

using namespace tav;
using tav::test::LauncherFixture;
using tav::test::standIns;
using Kind = ScriptedUiHost::Kind;

namespace {

const QString kSecondLauncher = QStringLiteral("Egyszer már belépett ebbe a rendszerbe!");
const QString kNoYear = QStringLiteral("Nincs egy év sem megnyitva!");

QString hostName()
{
    // Only the part before the first dot counts: a machine named "pc1.office.lan" is expected in
    // the stations table as "pc1".
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
}

using RunStart = LauncherFixture;

TEST_F(RunStart, IniWithoutKeysProposesNothingAndPlaysTheSplash)
{
    writeIni("[Defaults]\r\n");
    run_start program;
    ASSERT_TRUE(program.start());

    // The list is compared as a whole, so it fixes the order too: the splash before the login, and
    // the to-do builder before the main menu.
    EXPECT_EQ(standIns().names(), (QStringList{QStringLiteral("menu_start"), QStringLiteral("splash"), QStringLiteral("login"),
                                               QStringLiteral("teendo"), QStringLiteral("fomenu")}));
    EXPECT_EQ(standIns().find(QStringLiteral("splash"))->arguments, QVariantList{QStringLiteral("Images\\keszvan.avi")});
    // Without keys the user names, password and data source are passed on as empty strings and not
    // left out, so each argument keeps its place.
    EXPECT_EQ(standIns().find(QStringLiteral("login"))->arguments,
              (QVariantList{QStringLiteral("az Ügyviteli rendszerbe"), QString(), QString(), QString()}));
    EXPECT_TRUE(host_.calls().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
    const PublicVariables &pv = publicVariables();
    EXPECT_EQ(pv.tpath, QStringLiteral("Common\\"));
    EXPECT_EQ(pv.prgid, 0);
    EXPECT_FALSE(pv._debug);
    EXPECT_EQ(pv.cegevm, 1);
    EXPECT_EQ(pv.cegevmc, QStringLiteral("2026"));
    EXPECT_TRUE(program.mainWindow()->isVisible());
}

TEST_F(RunStart, SplashSwitchComparesTheFirstTwoLettersExactly)
{
    struct Case {
        const char *line;
        bool splash;
    };
    // Only the first two letters are compared, after any quotes are taken off: 'NO', NO and NOT
    // all switch the splash off. A lower-case "no" doesn't, and neither does a missing key.
    const Case cases[] = {
        {"Splash='NO'\r\n", false}, {"Splash=NO\r\n", false}, {"Splash=NOT\r\n", false},
        {"Splash=YES\r\n", true},   {"Splash=no\r\n", true},  {"", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The list outlives the program object; uncleared, the splash of an earlier case would be
        // found again.
        standIns().opened.clear();
        writeIni(QByteArray("[Defaults]\r\n") + c.line);
        run_start program;
        ASSERT_TRUE(program.start());
        EXPECT_EQ(standIns().find(QStringLiteral("splash")) != nullptr, c.splash);
    }
}

TEST_F(RunStart, LoginGetsTheStartupValues)
{
    struct Case {
        const char *trusted;
        int arguments;
    };
    // With "YES" the login gets four arguments and the SQL user and password are dropped, although
    // the file holds them. With "NO" all eight are passed.
    for (const Case &c : {Case{"NO", 8}, Case{"YES", 4}}) {
        SCOPED_TRACE(c.trusted);
        standIns().opened.clear();
        // The escapes are single code page 1250 bytes, \xe9 for é and \xe1 for á. The login must
        // get them as proper letters, so this also checks how the file is decoded.
        writeIni(QByteArray("[Defaults]\r\nUserId='Gazda B\xe9la,Minta M\xe1rta'\r\nPassword=titok\r\nServer=tavirka\r\n"
                            "ServerConUser=sa\r\nServerConPass=jelszo\r\nServerTrusted=") + c.trusted + "\r\n");
        run_start program;
        ASSERT_TRUE(program.start());
        const QVariantList arguments = standIns().find(QStringLiteral("login"))->arguments;
        QVariantList expected = {QStringLiteral("az Ügyviteli rendszerbe"), QStringLiteral("Gazda Béla,Minta Márta"),
                                 QStringLiteral("titok"), QStringLiteral("tavirka")};
        if (c.arguments == 8)
            expected << false << QStringLiteral("NO") << QStringLiteral("sa") << QStringLiteral("jelszo");
        EXPECT_EQ(arguments, expected);
    }
}

TEST_F(RunStart, WorkstationRowIsWrittenOncePerName)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    // The row of another machine stays throughout, so the total of 2 below means that row and one
    // of our own.
    sqlite(QStringLiteral("delete from stations; insert into stations (stationnev) values ('masik-gep')"));
    const QString countOwn = QStringLiteral("select count(*) from stations where trim(stationnev) = '%1'").arg(hostName());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Destroyed at the end of each turn, which frees the folder's lock; otherwise the second
        // start would be refused and the row never looked up again.
        run_start program;
        ASSERT_TRUE(program.start());
        EXPECT_EQ(sqliteValue(countOwn), QStringLiteral("1"));
    }
    EXPECT_EQ(sqliteValue(QStringLiteral("select count(*) from stations")), QStringLiteral("2"));

    // A name stored with blanks around it is the same workstation.
    sqlite(QStringLiteral("delete from stations; insert into stations (stationnev) values ('  %1  ')").arg(hostName()));
    run_start program;
    ASSERT_TRUE(program.start());
    // Had the names been compared with their blanks, a second row would have been added and the
    // count would be 2.
    EXPECT_EQ(sqliteValue(QStringLiteral("select count(*) from stations")), QStringLiteral("1"));
}

TEST_F(RunStart, CancelledLoginEndsBeforeAnyRowIsWritten)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    sqlite(QStringLiteral("delete from stations"));
    standIns().loginUser = 0;
    run_start program;
    EXPECT_FALSE(program.start());
    // start() returns false here as it does after an error, so the exit code makes the difference:
    // 0 for a cancelled login, 1 for a missing start-up file.
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(sqliteValue(QStringLiteral("select count(*) from stations")), QStringLiteral("0"));
    EXPECT_EQ(standIns().find(QStringLiteral("fomenu")), nullptr);
}

TEST_F(RunStart, EmptyBookingYearsOpenTheirFormAndTheMainMenuStillOpens)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    sqlite(QStringLiteral("delete from kidoszak; delete from evek"));
    run_start program;
    ASSERT_TRUE(program.start());
    EXPECT_EQ(host_.messages(), QStringList{kNoYear});
    EXPECT_EQ(host_.calls()[0].style, 48);
    EXPECT_EQ(publicVariables().cegevm, 0);
    EXPECT_EQ(publicVariables().cegevmc, QString());
    const QStringList names = standIns().names();
    ASSERT_TRUE(names.contains(QStringLiteral("evek")));
    // The form for the years has to come first, so that a year can be entered before the main menu
    // opens.
    EXPECT_LT(names.indexOf(QStringLiteral("evek")), names.indexOf(QStringLiteral("fomenu")));
}

TEST_F(RunStart, BookingYearFollowsTheUsersSetting)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    // Setting 9 of user 1 holds the year as text, here with blanks that must not keep it from
    // matching '2027'.
    sqlite(QStringLiteral("insert into evek (evekid, ev, zarval) values (2, '2027', 0);"
                          "update usetupert set ertek = ' 2027 ' where userid = 1 and setupid = 9"));
    {
        run_start program;
        ASSERT_TRUE(program.start());
        // cegevm takes the id of the year's row and cegevmc its text: the row (2, '2027') gives 2
        // and "2027".
        EXPECT_EQ(publicVariables().cegevm, 2);
        EXPECT_EQ(publicVariables().cegevmc, QStringLiteral("2027"));
        EXPECT_EQ(standIns().find(QStringLiteral("evek")), nullptr);
    }
    // A setting that names no year leaves the year unchosen and opens the form where one is chosen.
    sqlite(QStringLiteral("update usetupert set ertek = '1999' where userid = 1 and setupid = 9"));
    standIns().opened.clear();
    run_start program;
    ASSERT_TRUE(program.start());
    // No row has 1999, so the id is 0 while the text keeps what the setting says. Years do exist,
    // so the form opens without the message that an empty table brings.
    EXPECT_EQ(publicVariables().cegevm, 0);
    EXPECT_EQ(publicVariables().cegevmc, QStringLiteral("1999"));
    EXPECT_NE(standIns().find(QStringLiteral("evek")), nullptr);
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(RunStart, ToDoTreeOpensOnlyWhenThereIsSomethingToDo)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    for (const int rows : {0, 3}) {
        SCOPED_TRACE(rows);
        standIns().opened.clear();
        standIns().toDoRows = rows;
        run_start program;
        ASSERT_TRUE(program.start());
        const auto *tree = standIns().find(QStringLiteral("treeview"));
        EXPECT_EQ(tree != nullptr, rows > 0);
        if (tree) {
            EXPECT_EQ(tree->arguments, QVariantList{1});
        }
        // The builder runs in both cases, as only its result tells whether the tree is needed.
        EXPECT_EQ(standIns().find(QStringLiteral("teendo"))->arguments, QVariantList{1});
    }
}

TEST_F(RunStart, MissingStartupFileEndsTheProgram)
{
    // SetUp has already made the folder with a start-up file, so the file has to be taken away
    // again.
    QFile::remove(QDir(folder_).filePath(QStringLiteral("tav3.ini")));
    run_start program;
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nincs meg az inicializáló file!")});
    EXPECT_EQ(host_.calls()[0].style, 16);
    // The file is read before any form is opened, so the message is the only thing the user sees.
    EXPECT_TRUE(standIns().opened.isEmpty());
}

TEST_F(RunStart, HeldGuardRefusesTheStartAndIsFreeAfterTheRun)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    {
        run_start first;
        ASSERT_TRUE(first.start());
        // Started while the first still lives and holds the lock. The host then has exactly one
        // message, which also shows that the first start gave none.
        run_start second;
        EXPECT_FALSE(second.start());
        EXPECT_EQ(host_.messages(), QStringList{kSecondLauncher});
        EXPECT_EQ(host_.calls()[0].style, 16);
        EXPECT_FALSE(second.mainWindow()->isVisible());  // the message stands alone
    }
    // Both programs are gone here. Taking the same lock file shows that the first released it and
    // that the refused second one left nothing held.
    FolderGuard guard;
    EXPECT_EQ(guard.take(QDir(folder_).filePath(run_start::lockFileName())), FolderGuard::Outcome::Taken);
}

TEST_F(RunStart, MainWindowTitleCarriesTheVersion)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    struct Case {
        const char *version;
        const char *title;
    };
    for (const Case &c : {Case{"", "Tavirka SQL ügyviteli program 3.00"}, Case{"3.0.0", "Tavirka SQL ügyviteli program 3.0.0"}}) {
        // Has to be set before the start, which builds the title from it. An empty version falls
        // back to 3.00.
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        run_start program;
        ASSERT_TRUE(program.start());
        EXPECT_EQ(program.mainWindow()->windowTitle(), QString::fromUtf8(c.title));
        const QPixmap shot = program.mainWindow()->grab();
        EXPECT_FALSE(shot.isNull());
        // Both cases save to the same path, so the picture that remains is the one with version
        // 3.0.0.
        EXPECT_TRUE(shot.save(QStringLiteral(TAV_BINARY_DIR "/tav_start_main_window.png")));
    }
    // The version belongs to the whole process and would otherwise carry over into the titles of
    // later tests.
    QCoreApplication::setApplicationVersion(QString());
}

}  // namespace

namespace {

TEST_F(RunStart, ColoursComeFromSzinekMemAndNothingElseOfIt)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    // FKODJOG is the variable that holds the user's rights after a login. It is put among the
    // colours to show that a file in the working folder can't set it.
    const MemVariables colours = {
        {QStringLiteral("COLOR_READ_B"), Value::number(16777215)},
        {QStringLiteral("COLOR_FONTNAME"), Value::character(QStringLiteral("Tahoma"))},
        {QStringLiteral("COLOR_FONTSIZE"), Value::number(9)},
        {QStringLiteral("FKODJOG"), Value::character(QStringLiteral("1111"))},
    };
    ASSERT_TRUE(writeMemFile(QDir(folder_).filePath(QStringLiteral("szinek.mem")), colours).ok());
    run_start program;
    ASSERT_TRUE(program.start());
    const PublicVariables &pv = publicVariables();
    EXPECT_EQ(pv.color_read_b, 16777215);
    EXPECT_EQ(pv.color_fontname, QStringLiteral("Tahoma"));
    EXPECT_EQ(pv.color_fontsize, 9);
    // A colour missing from the file stays without a value and doesn't become 0, so "not set" can
    // be told from a real colour number.
    EXPECT_FALSE(pv.color_write_b.has_value());
    EXPECT_EQ(pv.fkodjog, QString());
}

}  // namespace

namespace {

TEST_F(RunStart, WorkFilesOfAnEarlierRunGo)
{
    writeIni("[Defaults]\r\nSplash=NO\r\n");
    for (const char *name : {"_kivmezo.tmp", "SEL2.TMP", "maradjon.dbf"}) {
        // The file object closes at the end of each turn, so the files are empty and no longer
        // open when the start-up deletes them.
        QFile f(QDir(folder_).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    run_start program;
    ASSERT_TRUE(program.start());
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("_kivmezo.tmp"))));
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("SEL2.TMP"))));
    // The table lies in the same folder and has to stay: the clean-up picks its files and doesn't
    // empty the folder.
    EXPECT_TRUE(QFile::exists(QDir(folder_).filePath(QStringLiteral("maradjon.dbf"))));
}

}  // namespace

namespace {

// The black picture lies behind the splash; after it the document area
// shows the start-up file's picture, or its own plain background.
TEST_F(RunStart, TheBlackBackgroundIsTheSplashesOnly)
{
    // A failed ASSERT leaves only this lambda; the test is marked as failed but goes on.
    const auto picture = [this](const char *name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QDir(folder_).filePath(QString::fromLatin1(name)), "BMP"));
    };
    // Put there so that the black picture can be loaded; without the file a background left black
    // might go unnoticed.
    picture("black.bmp", Qt::black);
    picture("kep.bmp", Qt::red);
    QFile unreadable(QDir(folder_).filePath(QStringLiteral("rossz.bmp")));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("no picture");
    // Closed before the start, so the bytes are on disk when the program tries to read them as a
    // picture.
    unreadable.close();

    struct Case {
        const char *background;
        QColor shown;  // invalid: no picture at all
    };
    // No name, a missing file and a file that is no picture all end in the plain background, and
    // the start still succeeds. Only the last case has a picture to show.
    const Case cases[] = {
        {"", QColor()}, {"nincs.bmp", QColor()}, {"rossz.bmp", QColor()}, {"kep.bmp", QColor(Qt::red)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background);
        writeIni("[Defaults]\r\nSplash=NO\r\nBackGround=" + QByteArray(c.background) + "\r\n");
        run_start program;
        ASSERT_TRUE(program.start());
        const QBrush brush = program.mainWindow()->mdiArea()->background();
        if (c.shown.isValid()) {
            ASSERT_FALSE(brush.textureImage().isNull());
            // The picture is a single colour, so one pixel is enough to tell the red one from the
            // black one.
            EXPECT_EQ(brush.textureImage().pixelColor(0, 0), c.shown);
        } else {
            EXPECT_TRUE(brush.textureImage().isNull());
            // A brush can also be black without any picture, which the check for a texture alone
            // would let pass.
            EXPECT_NE(brush.color(), QColor(Qt::black));
        }
    }
}

}  // namespace
