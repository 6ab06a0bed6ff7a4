/*
 * Drives the main menu form against a real database copy and a scripted UI host, and checks the
 * buttons, files and messages that result. MainMenu logs the first demo user in and opens the
 * form; a test then changes rows or file dates, opens the menu or clicks a button, and reads the
 * outcome from the working folder and the host. Started programs are real processes that report
 * their command line through a file, so tests wait for that file. Building the menu closes the
 * server connection, which is why opening it again has to reconnect first.
 */
#include "launcher/fomenu.h"

#include "demo_database_fixture.h"
#include "foundation/sql_connection.h"
#include "launcher/module_launcher.h"
#include "platform/core/atomic_file.h"
#include "platform/core/file_paths.h"
#include "platform/locking_process.h"
#include "platform/table/table_lock.h"
#include "platform/state/public_variables.h"
#include "platform/qt_app.h"
#include "platform/files/safe_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>

using namespace tav;
using tav::test::kAdmin;
using tav::test::kAdminPassword;
using Kind = ScriptedUiHost::Kind;

namespace {

// Files a first click copies into the module folder. Four keep their name, while ures.ini arrives
// as demo.ini.
const QStringList kSeedFiles = {QStringLiteral("szinek.mem"), QStringLiteral("ures.ini"), QStringLiteral("def_rep.dbf"),
                                QStringLiteral("minta.frx"), QStringLiteral("minta.frt")};

// Reads ISO text; as the tests give no offset, the result is local time, the same clock the file
// dates are compared in.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Starts each test as a logged-in user with an open connection and no menu yet, so a test can
// still change rows before calling open().
class MainMenu : public tav::test::DemoDatabaseTest {
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        logIn(1, kAdmin, kAdminPassword);
        // The started programs write what they received here.
        argsFile_ = workPath(QStringLiteral("args.txt"));
        // Set before any click, because a started program inherits the environment as it is at
        // that moment.
        qputenv("TAV_MODULE_ARGS_FILE", QFile::encodeName(argsFile_));
    }
    void TearDown() override
    {
        qunsetenv("TAV_MODULE_ARGS_FILE");
        DemoDatabaseTest::TearDown();
    }

    // Builds a new menu and returns it, or null when the form does not stay open. The new form is
    // created before reset() deletes the previous one, so two exist for a moment unless the test
    // drops the old one itself.
    fomenu *open()
    {
        // An earlier menu has closed the connection, which leaves the handle at -1; the first
        // open() of a test still has the one from logIn.
        if (publicVariables().handle == -1)
            openServerConnection(publicVariables().connection_name).ok();
        form_.reset(a_form::create(new fomenu({})));
        return form_.get();
    }
    // The command line a started program received; '' when none was started.
    QString receivedCommandLine()
    {
        // The program runs as a separate process, so events are processed until its file has
        // content. A missing file has size 0 and is waited for in the same way as an empty one.
        test::processEventsUntil([this] { return QFileInfo(argsFile_).size() > 0; });
        QFile file(argsFile_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    // The fields are data source, user, password and trusted flag, followed by two empty ones. The
    // space in the user name travels as '['.
    QString expectedCommandLine() const
    {
        return database_.dataSource() + QStringLiteral(",Gazda[Béla,gazda,YES,,");
    }
    // The notice texts in the order they were shown, without the message boxes, which
    // host_.messages() reports.
    QStringList notices() const
    {
        QStringList out;
        for (const auto &call : host_.calls(Kind::Notice))
            out << call.text;
        return out;
    }

    QString argsFile_;
    std::unique_ptr<fomenu> form_;
};

// Row 0 is the launcher itself and gets no button. Row 7 is inserted before row 3, so a menu that
// sorted by number would fail the order checks below, and its title has blanks around it that the
// button must drop.
TEST_F(MainMenu, ButtonsFollowTheProgramRowsInServerOrderEnabledByRightsRows)
{
    database_.sqlite(QStringLiteral(
        "delete from programs;"
        "insert into programs (prgid, prgname, prgtitle) values (0, 'tav_start', 'Indító'), (7, 'hetes', ' Hetedik '),"
        " (3, 'harmas', 'Harmadik');"
        "update jog_prg set statusz='T' where userid=1 and prgid=7;"));
    ASSERT_NE(open(), nullptr);
    const auto &buttons = form_->programButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0].prgid, 7);
    EXPECT_EQ(buttons[0].button->text(), QStringLiteral("Hetedik"));
    EXPECT_TRUE(buttons[0].button->isEnabled());  // a rights row of any status enables
    EXPECT_EQ(buttons[1].prgid, 3);
    EXPECT_EQ(buttons[1].button->text(), QStringLiteral("Harmadik"));
    EXPECT_FALSE(buttons[1].button->isEnabled());  // no rights row
    EXPECT_EQ(form_->exitButton()->text(), QStringLiteral("Kilépés a rendszerből"));
    // Three buttons count here, two for programs and the exit button: 29 * 3 + 15 = 102.
    EXPECT_EQ(form_->programok->height(), 29 * 3 + 15);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Tavirka SQL rendszer főmenüje"));
    // The login's connection is closed once the menu is built.
    EXPECT_EQ(publicVariables().handle, -1);
    EXPECT_TRUE(QFileInfo(workPath(QStringLiteral("Common/tablakh.dbf"))).isFile());
}

// Opens the menu three times: the first makes every copy, the second must rewrite just the tables
// marked always, and the third must also pick up the one table changed in between.
TEST_F(MainMenu, OpeningCopiesTheSharedTablesAlwaysOrWhenStale)
{
    struct Table {
        const char *name;
        bool always;
    };
    const QList<Table> tables = {{"tlt", true},       {"mlt", false},     {"hotkeys", false},
                                 {"ceg", true},       {"varosok", false}, {"utcak", false},
                                 {"evek", true},      {"ebriport", false}, {"uriport", false}};
    ASSERT_NE(open(), nullptr);
    // Copies dated later than every change of the register.
    const QDateTime later = at("2099-01-01T00:00:00");
    for (const Table &t : tables) {
        const QString copy = workPath(QStringLiteral("Common/%1_.dbf").arg(QString::fromLatin1(t.name)));
        ASSERT_TRUE(QFileInfo(copy).isFile()) << t.name;
        // With a date in 2099 no copy can look stale on the second opening, so whatever is
        // rewritten then is rewritten regardless of age.
        ASSERT_TRUE(setFileModified(copy, later).ok());
    }
    ASSERT_NE(open(), nullptr);
    for (const Table &t : tables) {
        const QString copy = workPath(QStringLiteral("Common/%1_.dbf").arg(QString::fromLatin1(t.name)));
        // A rewritten copy gets another date, so a date still equal to 2099 shows that the copy
        // was left alone. That must hold for six tables and fail for tlt, ceg and evek.
        EXPECT_EQ(fileModified(copy) != later, t.always) << t.name;
    }
    // A change of the table after its copy makes the copy stale.
    database_.sqlite(QStringLiteral("update tablak set valtozott='2099-01-01 00:01:00' where tablanev='VAROSOK'"));
    ASSERT_NE(open(), nullptr);
    // The register now says 00:01 against the copy's 00:00, so varosok is fetched again, while
    // utcak, with no such change, keeps its date.
    EXPECT_NE(fileModified(workPath(QStringLiteral("Common/varosok_.dbf"))), later);
    EXPECT_EQ(fileModified(workPath(QStringLiteral("Common/utcak_.dbf"))), later);
    EXPECT_EQ(host_.messages(), QStringList());
}

// A row added while the copy is being written may be missing from it. If the copy were dated by
// the end of the write it would look newer than that row and never be refreshed, so its date has
// to come from before the read.
TEST_F(MainMenu, TheRefreshDatesACopyByTheServerBeforeItsReadAndReplacesOneHeldOpen)
{
    ASSERT_NE(open(), nullptr);
    const QString copy = workPath(QStringLiteral("Common/varosok_.dbf"));
    // Dates the table's last change into the future, which makes the copy stale and forces the
    // refresh this test needs.
    database_.sqlite(QStringLiteral("update tablak set valtozott='2099-01-01 00:00:00' where tablanev='VAROSOK'"));
    // A change stamped on the server (by its trigger) while the refresh writes the copy.
    std::optional<QDateTime> changed;
    // The hook acts once, at the moment the temporary file for varosok is filled but not yet in
    // place; the test on changed keeps a later call from inserting a second row.
    setWriteStepHook([&](WriteStep step, const QString &file) {
        if (step != WriteStep::TemporaryFilled || !file.contains(QStringLiteral("varosok_.dbf")) || changed)
            return;
        changed = QDateTime::currentDateTime();
        database_.sqlite(QStringLiteral("insert into varosok (varosnev, varosirsz) values ('Újfalu', '9999')"));
    });
    {
        // Another process holds the open lock on the old copy for the length of this block, and
        // its destructor lets go at the end.
        const test::LockingProcess other(copy, kOpenLockOffset);
        ASSERT_TRUE(other.locked());
        form_.reset();
        ASSERT_NE(open(), nullptr);
    }
    // The hook refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    setWriteStepHook({});
    ASSERT_TRUE(changed);
    EXPECT_EQ(host_.messages(), QStringList()) << "a copy held open is replaced without a word";
    const std::optional<QDateTime> dated = fileModified(copy);
    ASSERT_TRUE(dated);
    EXPECT_LT(*dated, *changed)
        << "the copy is as old as the read, so the change counts as newer";
}

// A picture needs both stored bytes and a file name without a folder part. The last two cases have
// valid bytes but a name that points out of the Images folder, by a relative and by an absolute
// path, and must write nothing there.
TEST_F(MainMenu, AButtonShowsItsPictureOnlyWhenBothPictureAndPlainNameAreStored)
{
    struct Case {
        const char *pngname;
        bool png;
        bool picture;
    };
    const QList<Case> cases = {
        {"demo.png", true, true},
        {"demo.png", false, false},
        {"", true, false},
        {"../kint.png", true, false},
        {"/tmp/kint.png", true, false},
    };
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pngname);
        database_.sqlite(QStringLiteral("update programs set pngname='%1' where prgid=7").arg(QString::fromUtf8(c.pngname)));
        storeProgramBytes(7, QStringLiteral("png"), c.png ? png : QByteArray());
        // Removes what an earlier case wrote; otherwise the demo.png of the first case would still
        // be found in the second, which has no stored bytes.
        QDir(workPath(QStringLiteral("Images"))).removeRecursively();
        ASSERT_NE(open(), nullptr);
        ASSERT_EQ(form_->programButtons().size(), 1);
        EXPECT_EQ(!form_->programButtons()[0].button->icon().isNull(), c.picture);
        EXPECT_EQ(QFileInfo::exists(workPath(QStringLiteral("Images/demo.png"))), c.picture);
        EXPECT_FALSE(QFileInfo::exists(QDir(work_.path()).filePath(QStringLiteral("../kint.png"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/kint.png")));
    }
}

// With no module folder yet, one click has to do the whole chain: create the folder, copy the seed
// files, download and unpack the archive, show the notes and start the program.
TEST_F(MainMenu, AFirstClickMakesTheFolderUnpacksShowsTheNotesAndStartsTheModule)
{
    // Each seed holds its own name as its content, so a copy shows where it came from: demo.ini
    // must contain the text ures.ini.
    for (const QString &seed : kSeedFiles)
        writeWorkFile(seed, seed.toUtf8());
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(form_->programButtons().size(), 1);
    form_->programButtons()[0].button->click();

    const QDir folder(workPath(QStringLiteral("demo")));
    for (const auto &[seed, copy] : QList<std::pair<QString, QString>>{{QStringLiteral("szinek.mem"), QStringLiteral("szinek.mem")},
                                                                        {QStringLiteral("ures.ini"), QStringLiteral("demo.ini")},
                                                                        {QStringLiteral("def_rep.dbf"), QStringLiteral("def_rep.dbf")},
                                                                        {QStringLiteral("minta.frx"), QStringLiteral("minta.frx")},
                                                                        {QStringLiteral("minta.frt"), QStringLiteral("minta.frt")}}) {
        QFile file(folder.filePath(copy));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copy.toStdString();
        EXPECT_EQ(file.readAll(), seed.toUtf8());
    }
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("demo.exe"))).isExecutable());
    // The archive is only a step on the way and is gone once its contents are unpacked.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("demo.zip"))));
    QFile notes(folder.filePath(QStringLiteral("demo.rtf")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().startsWith("{\\rtf1"));
    // The full list is compared, so a missing, repeated or reordered notice fails too.
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("Bemutató modul frissítése folyik"),
                                      QStringLiteral("Bemutató modul kicsomagolása folyik"),
                                      QStringLiteral("Frissítések leírása betöltése")}));
    EXPECT_EQ(host_.messages(), QStringList());
    EXPECT_EQ(receivedCommandLine(), expectedCommandLine());
    EXPECT_EQ(publicVariables().handle, -1);
}

// The first click installs the program; after that each case only changes the file's date and
// clicks again, and the download notice tells whether the program was fetched.
TEST_F(MainMenu, AProgramFileOlderByAMinuteThanTheStoredOneIsDownloadedAgain)
{
    struct Case {
        const char *written;
        bool download;
    };
    // The stored time is set to 09:06:00. A file of 09:05:59 is one second older, falls in the
    // minute before and is fetched; 09:06:00, 09:06:59 and the next day are not older and stay.
    const QList<Case> cases = {
        {"2026-12-20T09:05:59", true},
        {"2026-12-19T23:59:00", true},
        {"2026-12-20T09:06:00", false},
        {"2026-12-20T09:06:59", false},
        {"2026-12-21T08:00:00", false},
    };
    ASSERT_NE(open(), nullptr);
    const QString program = workPath(QStringLiteral("demo/demo.exe"));
    form_->programButtons()[0].button->click();
    ASSERT_EQ(receivedCommandLine(), expectedCommandLine());
    database_.sqlite(QStringLiteral("update programs set prgtime='2026-12-20 09:06:00' where prgid=7"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(setFileModified(program, at(c.written)).ok());
        // Without this the wait for the command line would end at once on the text of the previous
        // start.
        QFile::remove(argsFile_);
        host_.clear();
        form_->programButtons()[0].button->click();
        EXPECT_EQ(notices().contains(QStringLiteral("Bemutató modul frissítése folyik")), c.download);
        EXPECT_EQ(receivedCommandLine(), expectedCommandLine());
        EXPECT_EQ(host_.messages(), QStringList());
    }
}

TEST_F(MainMenu, StoredValuesNeverReachOutsideTheWorkingFolder)
{
    // An archive entry that climbs out of the module folder refuses the archive.
    // Our own writer refuses such names, so the name is put in afterwards.
    const IoResult<QByteArray> made = createZip({{QStringLiteral("zzkivul.exe"), QByteArray("x"), QDateTime(), true},
                                                 {QStringLiteral("demo.exe"), QByteArray("#!/bin/sh\n"), QDateTime(), true}});
    ASSERT_TRUE(made.ok());
    // Both names are eleven bytes long, so the lengths and offsets recorded in the archive stay
    // right and the name is the one thing wrong with it. The replacement changes every place the
    // archive holds the name.
    storeProgramBytes(7, QStringLiteral("prgzip"), QByteArray(made.value()).replace("zzkivul.exe", "../kivul.ex"));
    ASSERT_NE(open(), nullptr);
    form_->programButtons()[0].button->click();
    ASSERT_EQ(host_.messages().size(), 1);
    EXPECT_TRUE(host_.messages()[0].startsWith(QStringLiteral("Program letöltési hiba\n")));
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("kivul.ex"))));
    // The second entry is harmless by itself, yet it is not unpacked either: the archive is
    // refused as a whole, and the downloaded file does not stay behind.
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("demo/demo.exe"))));
    EXPECT_FALSE(QFileInfo::exists(workPath(QStringLiteral("demo/demo.zip"))));

    // A program name with a folder part names no program at all.
    host_.clear();
    database_.sqlite(QStringLiteral("update programs set prgname='../kint' where prgid=7"));
    ASSERT_NE(open(), nullptr);
    form_->programButtons()[0].button->click();
    // The message shows the stored name as it is, and the checks after it confirm that nothing was
    // written or started.
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nincs meg a futtatandó file!\n../kint")});
    EXPECT_FALSE(QFileInfo::exists(QDir(work_.path()).filePath(QStringLiteral("../kint"))));
    EXPECT_FALSE(QFileInfo::exists(argsFile_));
}

// The entry is plain text with neither a program header nor a script line, so it unpacks normally
// and fails only when the system is asked to run it.
TEST_F(MainMenu, AModuleThatCannotStartIsReported)
{
    const IoResult<QByteArray> archive = createZip({{QStringLiteral("demo.exe"), QByteArray("nem program"), QDateTime(), true}});
    ASSERT_TRUE(archive.ok());
    storeProgramBytes(7, QStringLiteral("prgzip"), archive.value());
    ASSERT_NE(open(), nullptr);
    form_->programButtons()[0].button->click();
    ASSERT_EQ(host_.messages().size(), 1);
    EXPECT_TRUE(host_.messages()[0].startsWith(QStringLiteral("A program nem indítható: ") + workPath(QStringLiteral("demo/demo.exe"))));
    EXPECT_EQ(host_.calls(Kind::MessageBox)[0].style, 16);
    // The connection must be closed after a failed start just as after a successful one.
    EXPECT_EQ(publicVariables().handle, -1);
}

// The offer depends on the age of tav_start.exe against the stored launcher, and the outcome on
// the answer and on tav_dn.exe being there. Only with all three in favour does the downloader
// start and the menu not open.
TEST_F(MainMenu, ANewerStoredLauncherIsOfferedAndYesHandsOverToTheDownloader)
{
    const QString question = QStringLiteral("A jelenleginél frissebb indítópult programot találtam. Letölthetem?\n"
                                            "(Erősen javasolt)");
    struct Case {
        const char *launcherWritten;
        bool downloader;
        int answer;
        bool asked, menuStays, started;
    };
    // The stored launcher (row 0) is of 2026-01-01 08:00; the downloader that
    // is started writes its command line; the last case ends the launcher.
    const QList<Case> cases = {
        {"2026-01-01T08:00:40", true, msgbox::AnswerYes, false, true, false},
        {"2025-12-31T10:00:00", true, msgbox::AnswerNo, true, true, false},
        {"2026-01-01T07:59:00", false, msgbox::AnswerYes, true, true, false},
        {"2026-01-01T07:59:00", true, msgbox::AnswerYes, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.launcherWritten);
        writeWorkFile(QStringLiteral("tav_start.exe"), "launcher");
        ASSERT_TRUE(setFileModified(workPath(QStringLiteral("tav_start.exe")), at(c.launcherWritten)).ok());
        // The downloader copied for an earlier case must not remain, since the third case tests
        // its absence.
        QFile::remove(workPath(QStringLiteral("tav_dn.exe")));
        if (c.downloader) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAV_DEMO_MODULE), workPath(QStringLiteral("tav_dn.exe"))));
        }
        host_.clear();
        host_.queueAnswer(c.answer);
        fomenu *menu = open();
        EXPECT_EQ(host_.messages().contains(question), c.asked);
        EXPECT_EQ(menu != nullptr, c.menuStays);
        // The expected counts by case are 0, 1, 2 and 1. The third has a second message because
        // the user said yes but there is no downloader to start.
        EXPECT_EQ(host_.messages().size(), c.asked + (c.asked && c.answer == msgbox::AnswerYes && !c.downloader));
        EXPECT_EQ(publicVariables().handle, -1);
        if (c.started) {
            EXPECT_EQ(receivedCommandLine(), expectedCommandLine());
        } else {
            // Holds for the first three cases because the only one that starts a program comes
            // last, so no earlier command line can be lying there.
            EXPECT_FALSE(QFileInfo::exists(argsFile_));
        }
    }
}

}  // namespace
