/*
 * Tests the start options form from the public variables it shows to the bytes it writes into
 * tav3.ini. The fixture sets up a known ini and differing public variables, so a test can tell
 * which of the two a value came from. Results are read back both as raw bytes and through
 * txt_sor_be, the reader start-up uses. The last test leaves the form out and calls
 * writeStartOptions directly, while a second launcher process starts in the same folder.
 */
#include "launcher/inibeall.h"

#include "foundation/folder_guard.h"
#include "foundation/utility.h"
#include "launcher/run_start.h"
#include "launcher_fixture.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace tav;
using tav::test::LauncherFixture;

namespace {

// Code page 1250: é is 0xE9.
const QByteArray kIni = "; megjegyzes marad\r\n"
                        "[Defaults]\r\n"
                        "Server='regi'\r\n"
                        "ServerTrusted='NO'\r\n"
                        "ServerConUser='sa'\r\n"
                        "ServerConPass='titok'\r\n"
                        "UserId='Gazda B\xe9la,Minta M\xe1rta'\r\n"
                        "Password='jelszo'\r\n"
                        "Splash='YES'\r\n"
                        "BackGround=''\r\n";

// The public variables disagree with kIni on purpose: the ini names the server regi and lists two
// users, while the variables hold tavirka and one user. A form that read the ini itself would show
// other values than the tests expect.
class StartOptionsForm : public LauncherFixture {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        writeIni(kIni);
        PublicVariables &pv = publicVariables();
        pv.fkodnev = QStringLiteral("Gazda Béla");
        pv.bmpkep = QStringLiteral("hatter.jpg");
        pv.spkep = QStringLiteral("YES");
        pv.serverm = QStringLiteral("tavirka");
    }
    inibeall *open()
    {
        form_.reset(a_form::create(new inibeall({})));
        return form_.get();
    }
    QString ini() const { return QDir(folder_).filePath(QStringLiteral("tav3.ini")); }
    // Raw bytes, not decoded text, so that line ends and the code page are compared too; a file
    // that cannot be opened gives an empty array.
    QByteArray iniBytes() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<inibeall> form_;
};

TEST_F(StartOptionsForm, WritesTheFourKeysQuotedFirstAndKeepsTheOthers)
{
    // An empty spkep opens as wanted, and NOT is taken as not wanted just like NO. Whatever text
    // came in, the file gets a plain YES or NO.
    const struct {
        const char *spkep;
        bool chooseNo;        // the user picks "Nem kell"
        bool openedWithKell;  // what the form showed
        const char *splash;   // what it wrote
    } cases[] = {
        {"YES", false, true, "YES"},
        {"", false, true, "YES"},
        {"YES", true, true, "NO"},
        {"NO", false, false, "NO"},
        {"NOT", false, false, "NO"},
    };
    for (const auto &c : cases) {
        // Each case starts from the same file, so the result cannot depend on what the case before
        // it wrote.
        writeIni(kIni);
        publicVariables().spkep = QLatin1String(c.spkep);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(form_->kell->isChecked(), c.openedWithKell) << c.spkep;
        EXPECT_EQ(form_->felhasznalo->text(), QStringLiteral("Gazda Béla"));
        if (c.chooseNo)
            form_->nemKell->setChecked(true);
        // The blanks around the name must be gone both from the file and from the public variable
        // checked at the end.
        form_->hatterkep->setText(QStringLiteral("  uj.jpg "));
        form_->ok();
        // The four written keys move directly below the section line in this fixed order, and the
        // remaining keys follow in their old order. The comment line above the section stays, and
        // accented letters are still single bytes of code page 1250.
        const QByteArray expected = QByteArray("; megjegyzes marad\r\n"
                                               "[Defaults]\r\n"
                                               "BackGround='uj.jpg'\r\n"
                                               "UserId='Gazda B\xe9la'\r\n"
                                               "Splash='")
                                    + c.splash
                                    + "'\r\n"
                                      "Server='tavirka'\r\n"
                                      "ServerTrusted='NO'\r\n"
                                      "ServerConUser='sa'\r\n"
                                      "ServerConPass='titok'\r\n"
                                      "Password='jelszo'\r\n";
        EXPECT_EQ(iniBytes(), expected) << c.spkep << ' ' << c.chooseNo;
        form_.release();  // the form deleted itself when it closed
    }
    EXPECT_EQ(publicVariables().bmpkep, QStringLiteral("uj.jpg"));
    EXPECT_TRUE(host_.calls().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
}

// The form writes values in quotes while start-up needs them bare. The list covers keys the form
// wrote as well as keys it only carried over, such as ServerConPass.
TEST_F(StartOptionsForm, TheStartUpReaderGetsTheValuesBackWithoutQuotes)
{
    ASSERT_NE(open(), nullptr);
    form_->kapcsolat->setText(QStringLiteral("masik forras"));
    form_->ok();
    form_.release();
    const struct {
        const char *key;
        QString value;
    } cases[] = {
        {"BackGround", QStringLiteral("hatter.jpg")}, {"UserId", QStringLiteral("Gazda Béla")},
        {"Splash", QStringLiteral("YES")},            {"Server", QStringLiteral("masik forras")},
        {"ServerTrusted", QStringLiteral("NO")},      {"ServerConUser", QStringLiteral("sa")},
        {"ServerConPass", QStringLiteral("titok")},   {"Password", QStringLiteral("jelszo")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(txt_sor_be(QLatin1String(c.key), ini()), c.value) << c.key;
    EXPECT_EQ(publicVariables().serverm, QStringLiteral("masik forras"));
}

// One path is queued, so the first chooser call returns it and the second finds none, which counts
// as cancelled.
TEST_F(StartOptionsForm, CancelWritesNothingAndThePictureChooserFillsTheBox)
{
    ASSERT_NE(open(), nullptr);
    host_.queuePath(QStringLiteral("/kepek/tenger.jpg"));
    form_->choosePicture();
    EXPECT_EQ(form_->hatterkep->text(), QStringLiteral("/kepek/tenger.jpg"));
    ASSERT_EQ(host_.calls(ScriptedUiHost::Kind::OpenFile).size(), 1);
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::OpenFile).first().file.extension, QStringLiteral("jpg"));
    form_->choosePicture();  // cancelled: the box keeps its text
    EXPECT_EQ(form_->hatterkep->text(), QStringLiteral("/kepek/tenger.jpg"));
    form_->megse->click();
    form_.release();
    // The box held a new picture when the form was cancelled, so identical bytes show that the
    // choice was dropped.
    EXPECT_EQ(iniBytes(), kIni);
}

TEST_F(StartOptionsForm, ASecondLauncherStartedWhileTheOptionsAreWrittenIsRefused)
{
    // Has to be taken before the child starts, or the child would get the lock itself and carry on
    // as the first launcher.
    FolderGuard guard;  // what the running launcher holds
    ASSERT_EQ(guard.take(QDir(folder_).filePath(run_start::lockFileName())), FolderGuard::Outcome::Taken);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child shows no real window, so the test also runs on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(folder_);
    second.start(QStringLiteral(TAV_LAUNCHER_CHILD), QStringList());
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForStarted());
    // The options are written again and again until the second launcher has decided.
    int writes = 0;
    while (second.state() != QProcess::NotRunning) {
        // The third value flips on each pass, so the file's content really changes under the
        // starting child.
        const IoStatus written = writeStartOptions(ini(), {QStringLiteral("hatter.jpg"), QStringLiteral("Gazda Béla"),
                                                           writes % 2 == 0, QStringLiteral("tavirka")});
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        ++writes;
        // Waits at most a millisecond, just long enough to notice the exit, so the writes keep
        // overlapping the child's start.
        second.waitForFinished(1);
    }
    const QByteArray output = second.readAllStandardOutput();
    EXPECT_EQ(second.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("BOX 16 Egyszer már belépett ebbe a rendszerbe!")) << output.toStdString();
    EXPECT_GT(writes, 0);
    // After all those rewrites a key the form does not own must still have its value.
    EXPECT_EQ(txt_sor_be(QStringLiteral("ServerConPass"), ini()), QStringLiteral("titok"));
}

}  // namespace
