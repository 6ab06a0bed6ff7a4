// The FTP transfer test against a real FTP server started on loopback
// (pyftpdlib of Debian's python3-pyftpdlib), reporting into the dialog's box.

#include "maintenance/ftp_le.h"
#include "update_fixture.h"

#include "platform/net/ftp_client.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace tav::test {
namespace {

TEST(FtpListing, ReadsUnixAndMlsdLines)
{
    FtpEntry e;
    // A line with a clock time carries no year, so the 2025 passed in completes the date. All text
    // after the time is the name, including its blank.
    ASSERT_TRUE(parseListLine(QStringLiteral("-rw-r--r--   1 owner group     1234 Jan 05 10:07 teszt fajl.txt"), 2025, e));
    EXPECT_EQ(e.name, QStringLiteral("teszt fajl.txt"));
    EXPECT_EQ(e.size, 1234);
    EXPECT_EQ(e.modified, QDateTime(QDate(2025, 1, 5), QTime(10, 7)));
    EXPECT_EQ(e.attributes, QStringLiteral("-rw-r--r--"));
    // Here the line has a year of its own, and 2019 wins over the 2025 passed in.
    ASSERT_TRUE(parseListLine(QStringLiteral("drwxr-xr-x 2 o g 4096 Dec 31  2019 regi"), 2025, e));
    EXPECT_EQ(e.modified.date(), QDate(2019, 12, 31));
    EXPECT_FALSE(parseListLine(QStringLiteral("total 12"), 2025, e));
    // MLSD times are UTC by the protocol, so the date is compared in UTC, while the list line
    // above is compared as local time.
    ASSERT_TRUE(parseMlsdLine(QStringLiteral("type=file;size=12;modify=20250105100700;perm=adfrw; testfile.txt"), e));
    EXPECT_EQ(e.name, QStringLiteral("testfile.txt"));
    EXPECT_EQ(e.size, 12);
    EXPECT_EQ(e.modified.toUTC(), QDateTime(QDate(2025, 1, 5), QTime(10, 7), QTimeZone::utc()));
    EXPECT_EQ(e.attributes, QStringLiteral("file adfrw"));
    // The cdir entry is the listed folder itself; refusing it keeps the folder from showing up
    // among its own entries.
    EXPECT_FALSE(parseMlsdLine(QStringLiteral("type=cdir;modify=20250105100700;perm=el; /"), e));
}

// An FTP server of the test's own: user "bodrix" may write, "olvaso" only
// read, both in `home`; "ures" has an empty folder.
class FtpServer {
public:
    // Port 0 lets the system pick a free port, which the script prints as its first line. The
    // flush matters: output to a pipe is buffered, and serve_forever would hold the line back
    // until the wait below runs out.
    FtpServer(const QString &home, const QString &empty)
    {
        const QString script = QStringLiteral(
            "import sys\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "a = DummyAuthorizer()\n"
            "a.add_user('bodrix', 'titok', sys.argv[1], perm='elradfmw')\n"
            "a.add_user('olvaso', 'titok', sys.argv[1], perm='elr')\n"
            "a.add_user('ures', 'titok', sys.argv[2], perm='elradfmw')\n"
            "FTPHandler.authorizer = a\n"
            "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
            "print(s.socket.getsockname()[1], flush=True)\n"
            "s.serve_forever()\n");
        process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, home, empty});
        // If Python does not start or prints nothing within ten seconds, port_ stays empty, and
        // that is what running() reports.
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(10000))
            port_ = QString::fromLatin1(process_.readLine()).trimmed();
    }
    ~FtpServer()
    {
        // The script serves until it is killed; waiting afterwards lets the process end before its
        // QProcess is destroyed.
        process_.kill();
        process_.waitForFinished(5000);
    }
    // The port travels inside the host text. The client has to prefer it over a separately given
    // port, as the empty-folder test passes "21" as well.
    QString host() const { return QStringLiteral("127.0.0.1:") + port_; }
    bool running() const { return !port_.isEmpty(); }

private:
    QProcess process_;
    QString port_;
};

// Each test gets its own server process. The server's side is the tavoli folder under packages_,
// the client's side is work_, so a transfer can be checked by reading files on both sides.
class FtpTest : public UpdateTest {
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        QDir(packages_.path()).mkpath(QStringLiteral("tavoli"));
        QDir(packages_.path()).mkpath(QStringLiteral("ures"));
        // Both folders must exist by now, because pyftpdlib refuses a user whose home is not a
        // directory. The empty name makes remote() return the tavoli folder itself.
        server_ = std::make_unique<FtpServer>(remote(QString()), QDir(packages_.path()).filePath(QStringLiteral("ures")));
        ASSERT_TRUE(server_->running()) << "python3-pyftpdlib is needed (scripts/setup-debian.sh)";
        // These are 18 bytes, the size the listing check expects.
        writeFile(QDir(work_.path()).filePath(QStringLiteral("testfile.txt")), "Tavirka FTP teszt\n");
    }
    void TearDown() override
    {
        // The server goes first, while the folders it serves are still there.
        server_.reset();
        UpdateTest::TearDown();
    }
    QString remote(const QString &name) const { return QDir(packages_.path()).filePath(QStringLiteral("tavoli/") + name); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, which fails a comparison with the expected text
    // instead of stopping the test.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The settings of the test, then the dialog's button pressed.
    QString run(const QString &host, const QString &user, const QString &password)
    {
        // Old rows are deleted first, so a test can call run() several times with other settings.
        // The values go in as host, password, user, which is not the order of the parameters.
        database_.sqlite(QStringLiteral("delete from setup where setupid in (83, 84, 85);"
                                        "insert into setup (setupid, setupnev, ertek, setuptip) values "
                                        "(83, 'FTP', '%1', 'C'), (84, 'FTP jelszó', '%2', 'C'), (85, 'FTP felhasználó', '%3', 'C')")
                             .arg(host, password, user));
        ftp_teszt *form = a_form::create(new ftp_teszt({}));
        EXPECT_NE(form, nullptr);
        if (!form)
            return {};
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        // From here on the screen holds only what the button press writes.
        host_.clear();
        QTest::mouseClick(form->inditas, Qt::LeftButton, {}, form->inditas->rect().center());
        // The box is read straight after the click, so the whole transfer has to finish inside the
        // click handler. The text is taken before the form is released.
        const QString box = form->box1->toPlainText();
        form->release();
        return box;
    }

    std::unique_ptr<FtpServer> server_;
};

TEST_F(FtpTest, SendsListsAndFetchesTheTestFile)
{
    // The old file has 34 bytes and the fetched one 18, so a fetch that did not truncate would
    // leave 16 old bytes at the end.
    writeFile(QDir(work_.path()).filePath(QStringLiteral("testfile.new")), "regi tartalom, hosszabb a fajlnal\n");
    writeFile(remote(QStringLiteral("masik.dat")), "12345");
    EXPECT_EQ(run(server_->host(), QStringLiteral("bodrix"), QStringLiteral("titok")), QString());
    EXPECT_EQ(readFile(remote(QStringLiteral("testfile.txt"))), QByteArray("Tavirka FTP teszt\n"));
    EXPECT_EQ(readFile(QDir(work_.path()).filePath(QStringLiteral("testfile.new"))), QByteArray("Tavirka FTP teszt\n"));
    const QStringList lines = host_.screenLines();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("--- Sending File to FTP Server"), QString(),
                                            QStringLiteral("FTP Directory: /")}));
    const QString entry = QStringLiteral("   ") + QStringLiteral("testfile.txt").leftJustified(25)
                          + QStringLiteral("18").rightJustified(12) + QLatin1Char(' ') + today.leftJustified(14) + QStringLiteral("file ");
    // Twice, because the folder is listed after sending and again after receiving; the first
    // listing already shows the uploaded file.
    EXPECT_EQ(lines.filter(entry).size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("--- Receiving File to FTP Server")));
    EXPECT_EQ(lines.filter(QStringLiteral("masik.dat")).size(), 2);
    // The password must not reach the screen.
    EXPECT_TRUE(lines.filter(QStringLiteral("titok")).isEmpty());
}

TEST_F(FtpTest, AnEmptyFolderIsNoErrorAndAFailureIsReportedInTheBox)
{
    // An empty remote folder: no error, no entry line.
    FtpClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("ures"), QStringLiteral("titok"), server_->host(), QStringLiteral("21")));
    host_.clear();
    ListDir(client);
    EXPECT_EQ(host_.screenLines(), (QStringList{QString(), QStringLiteral("FTP Directory: /"), QString()}));
    client.close();

    const QString wrong = run(server_->host(), QStringLiteral("bodrix"), QStringLiteral("rossz"));
    EXPECT_TRUE(wrong.startsWith(QStringLiteral("Nincs kapcsolat az FTP -re \n"))) << wrong.toStdString();
    // More than the fixed message has to follow, so the box also tells the reason; the next check
    // keeps the password out of it.
    EXPECT_GT(wrong.size(), QStringLiteral("Nincs kapcsolat az FTP -re \n").size() + 1);
    EXPECT_FALSE(wrong.contains(QStringLiteral("rossz")));
    // An empty host fails as a lost connection too. The 27 characters are the message without its
    // line break.
    EXPECT_EQ(run({}, QStringLiteral("bodrix"), QStringLiteral("titok")).left(27), QStringLiteral("Nincs kapcsolat az FTP -re "));

    // A read-only account: the copy fails, the test goes on to fetch and list.
    writeFile(remote(QStringLiteral("testfile.txt")), "a szerveren\n");
    const QString readOnly = run(server_->host(), QStringLiteral("olvaso"), QStringLiteral("titok"));
    EXPECT_TRUE(readOnly.startsWith(QStringLiteral("Másolási hiba FTP -re \n"))) << readOnly.toStdString();
    EXPECT_TRUE(host_.screenLines().contains(QStringLiteral("--- Receiving File to FTP Server")));
    // The server's text arrives, not the local file's, so the refused upload left the remote file
    // as it was.
    EXPECT_EQ(readFile(QDir(work_.path()).filePath(QStringLiteral("testfile.new"))), QByteArray("a szerveren\n"));
}

}  // namespace
}  // namespace tav::test
