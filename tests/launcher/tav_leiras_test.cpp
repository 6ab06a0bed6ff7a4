/*
 * Runs the documentation viewer against the demo database and checks which bytes reach the local
 * copy under Common and how that copy is opened. A test stores rows in ebdocok, may add a local
 * copy and a change stamp in tablak, then opens the form and calls ok(), which fetches the
 * document if needed and hands the copy to a viewer. The results are read from the file on disk,
 * from the calls the host recorded and from the public connection handle, which is -1 while
 * nothing is connected.
 */
#include "launcher/tav_leiras.h"

#include "connected_demo_fixture.h"
#include "platform/core/file_paths.h"
#include "platform/qt_app.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTableWidget>
#include <memory>

using namespace tav;
using tav::test::ConnectedDemo;
using Kind = ScriptedUiHost::Kind;

namespace {

const QDateTime kStamp(QDate(2026, 5, 10), QTime(12, 30));

class DocumentationViewer : public ConnectedDemo {
protected:
    void SetUp() override
    {
        ConnectedDemo::SetUp();
        // The demo's own documents go, so the form lists just the rows a test stores.
        sqlite(QStringLiteral("delete from ebdocok;"));
    }
    // bytesHex enters the statement without quotes, so it must be a whole SQL literal: X'0001'
    // stores two bytes, null stores a row without content. The two names are quoted but not
    // escaped and must not contain an apostrophe.
    void store(const QString &neve, const QString &docneve, const char *bytesHex) const
    {
        sqlite(QStringLiteral("insert into ebdocok (neve, docneve, docfiletxt) values ('%1', '%2', %3);")
                   .arg(neve, docneve, QLatin1String(bytesHex)));
    }
    void stamp(const QDateTime &when) const
    {
        // Only updates: without an EBDOCOK row in tablak this changes nothing.
        sqlite(QStringLiteral("update tablak set valtozott = '%1' where tablanev = 'EBDOCOK';")
                   .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    tav_leiras *open()
    {
        form_.reset(a_form::create(new tav_leiras({})));
        return form_.get();
    }
    // The time is set after the file is closed, because writing would move it to the present
    // again. A failed ASSERT leaves this helper only, not the test that called it.
    void writeCopy(const QString &name, const QByteArray &bytes, const QDateTime &modified) const
    {
        QDir(folder_).mkpath(QStringLiteral("Common"));
        QFile f(workFile(QStringLiteral("Common/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(setFileModified(f.fileName(), modified).ok());
    }
    QByteArray copy(const QString &name) const
    {
        QFile f(workFile(QStringLiteral("Common/") + name));
        // The marker keeps a missing file apart from an empty one and equals none of the expected
        // contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs>");
    }

    std::unique_ptr<tav_leiras> form_;
};

TEST_F(DocumentationViewer, FetchesTheDocumentWhenTheCopyIsMissingOrOlderThanTheStamp)
{
    // Bytes of no known type: no program is associated with them, so none starts.
    const QByteArray stored = QByteArray::fromHex("0001"), old = QByteArray::fromHex("ff00");
    store(QStringLiteral("Kézikönyv"), QStringLiteral("kezikonyv.tavdoc"), "X'0001'");
    // The stamp is 12:30:00. A copy from 12:29:00 is replaced by the stored bytes, while copies
    // from 12:30:20 and 13:30:00 stay. Without a stamp there is nothing to compare with, so even a
    // copy 100 days older stays. The old and stored bytes differ, which shows which of the two is
    // on disk.
    const struct {
        const char *what;
        bool copyThere;
        QDateTime copyTime;
        bool stamped;
        QByteArray expected;
    } cases[] = {
        {"no copy", false, {}, true, stored},
        {"copy a day older", true, kStamp.addDays(-1), true, stored},
        {"copy a minute older", true, kStamp.addSecs(-60), true, stored},
        {"copy of the same minute", true, kStamp.addSecs(20), true, old},
        {"copy newer", true, kStamp.addSecs(3600), true, old},
        {"no stamp of the documents", true, kStamp.addDays(-100), false, old},
    };
    for (const auto &c : cases) {
        // The previous case left its copy behind, and a case without one must not find it.
        QFile::remove(workFile(QStringLiteral("Common/kezikonyv.tavdoc")));
        if (c.copyThere)
            writeCopy(QStringLiteral("kezikonyv.tavdoc"), old, c.copyTime);
        if (c.stamped)
            stamp(kStamp);
        else
            sqlite(QStringLiteral("delete from tablak where tablanev = 'EBDOCOK';"));
        // Drops the notice recorded by the previous case; exactly one is expected after ok().
        host_.clear();
        ASSERT_NE(open(), nullptr) << host_.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(form_->List1->rowCount(), 1);
        EXPECT_EQ(form_->List1->item(0, 0)->text(), QStringLiteral("Kézikönyv"));
        // The form holds no connection while it waits for the user; the same check after ok()
        // shows that a fetch leaves none open either.
        EXPECT_EQ(publicVariables().handle, -1);
        form_->ok();
        EXPECT_EQ(copy(QStringLiteral("kezikonyv.tavdoc")), c.expected) << c.what;
        EXPECT_TRUE(host_.messages().isEmpty()) << c.what << host_.messages().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(host_.calls(Kind::Notice).size(), 1) << c.what;
        EXPECT_EQ(host_.calls(Kind::Notice).first().text, QStringLiteral("Acrobat Reader betöltése"));
        EXPECT_EQ(publicVariables().handle, -1) << c.what;
        // stamp() needs an existing row, so the one deleted above is put back for any case that
        // follows.
        if (!c.stamped)
            sqlite(QStringLiteral("insert into tablak (tablanev) values ('EBDOCOK');"));
    }
}

TEST_F(DocumentationViewer, ADocumentWithoutBytesAndNoCopyIsNotFound)
{
    // With null content and no local copy there is nothing to open: the message names the full
    // path, and no empty file may appear there.
    store(QStringLiteral("Üres"), QStringLiteral("ures.tavdoc"), "null");
    ASSERT_NE(open(), nullptr);
    form_->ok();
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Sajnos nem találom a ") + workFile(QStringLiteral("Common/ures.tavdoc"))
                                            + QStringLiteral(" leírást!")});
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("Common/ures.tavdoc"))));
}

TEST_F(DocumentationViewer, AStoredNameWithFoldersLandsInTheCacheFolderUnderItsFileName)
{
    // Only the last part of the stored name counts, even with backslashes as separators, so the
    // file becomes Common/kifele.tavdoc.
    store(QStringLiteral("Kifelé"), QStringLiteral("..\\..\\kifele.tavdoc"), "X'0002'");
    ASSERT_NE(open(), nullptr);
    form_->ok();
    EXPECT_EQ(copy(QStringLiteral("kifele.tavdoc")), QByteArray::fromHex("0002"));
    // The two places the folders in the name could lead to: two levels up from the work folder, or
    // one level up when they are taken from Common.
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("../../kifele.tavdoc"))));
    EXPECT_FALSE(QFile::exists(QDir(folder_).filePath(QStringLiteral("../kifele.tavdoc"))));
}

TEST_F(DocumentationViewer, DoesNotOpenWhenTheSettingsCannotBeRead)
{
    // The form reads its settings while it is created, so a missing table makes create() return
    // null; the connection must be closed on that path too.
    sqlite(QStringLiteral("drop table usetupert;"));
    EXPECT_EQ(open(), nullptr);
    EXPECT_FALSE(host_.messages().isEmpty());
    EXPECT_EQ(publicVariables().handle, -1);
}

// A server that keeps the documents in a text column: the file is written
// byte for byte as stored, and a row without bytes leaves no empty file.
TEST_F(DocumentationViewer, TheDocumentIsWrittenByItsBytesWhateverTheColumnsType)
{
    // SQLite's text affinity leaves a blob as it is, so the column returns a blob for the X''
    // literals and text for the quoted ones, and the form has to cope with both.
    sqlite(QStringLiteral("drop table ebdocok;"
                          "create table ebdocok (ebdocokid integer primary key autoincrement,"
                          "  neve varchar(80) collate nocase not null, docneve varchar(80), docfiletxt text);"));
    struct Case {
        const char *what;
        const char *stored;   // as the statement writes it
        QByteArray expected;  // the local copy; empty: none
    };
    // The binary case has a zero byte and bytes such as ff that are not valid UTF-8, so a detour
    // through a string would cut or change it. The text case expects UTF-8: nine characters, four
    // of them accented, make 13 bytes.
    const Case cases[] = {
        {"a binary file", "X'255044460a00ff8081e9'", QByteArray::fromHex("255044460a00ff8081e9")},
        {"text", "'árvíztűrő'", QStringLiteral("árvíztűrő").toUtf8()},
        {"empty", "X''", {}},
        {"empty text", "''", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sqlite(QStringLiteral("delete from ebdocok;"));
        sqlite(QStringLiteral("insert into ebdocok (neve, docneve, docfiletxt) values ('Leírás', 'leiras.tavdoc', %1);")
                   .arg(QString::fromUtf8(c.stored)));
        // A copy left by the text case could otherwise be found by the empty cases that follow it.
        QFile::remove(workFile(QStringLiteral("Common/leiras.tavdoc")));
        host_.clear();
        ASSERT_NE(open(), nullptr);
        form_->ok();
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("Common/leiras.tavdoc"))));
            EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Sajnos nem találom a ")
                                                    + workFile(QStringLiteral("Common/leiras.tavdoc"))
                                                    + QStringLiteral(" leírást!")});
        } else {
            EXPECT_EQ(copy(QStringLiteral("leiras.tavdoc")).toHex(), c.expected.toHex());
            EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
        }
    }
}

// The document opens through its type's desktop entry with the entry's own
// arguments; an entry that runs in a terminal is no viewer and is passed over.
TEST_F(DocumentationViewer, OpensTheDocumentWithTheArgumentsOfItsDesktopEntry)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // These variables point the lookup of desktop entries at the temporary folder, so the entries
    // installed for the user running the test play no part. They must be set before ok() looks for
    // a viewer.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desktop.filePath(QStringLiteral("etc"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", "/usr/share");
    const QString viewer = desktop.filePath(QStringLiteral("viewer.sh"));
    const QString log = desktop.filePath(QStringLiteral("opened.txt"));
    // The file is closed when f goes out of scope, so the script and the entries are complete on
    // disk before anything reads them.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Writes each argument on its own line to a .part file and then renames it. The log therefore
    // appears under its final name only when complete, which matters because the wait below looks
    // just for its existence.
    write(viewer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(log) + ".part\"\nmv \""
                      + QFile::encodeName(log) + ".part\" \"" + QFile::encodeName(log) + "\"\n");
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(desktop.filePath(QStringLiteral("data/applications/terminalos.desktop")),
          "[Desktop Entry]\nType=Application\nExec=\"" + QFile::encodeName(viewer) + "\" --terminal %f\nTerminal=true\n");
    write(desktop.filePath(QStringLiteral("data/applications/tavview.desktop")),
          "[Desktop Entry]\nType=Application\nExec=\"" + QFile::encodeName(viewer) + "\" --oldal 1 %f\n");
    // The terminal entry comes first, so it would be chosen if it were not passed over, and its
    // --terminal argument would then show up in the log.
    write(desktop.filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\ntext/plain=terminalos.desktop;tavview.desktop;\n");

    store(QStringLiteral("Jegyzet"), QStringLiteral("jegyzet.txt"), "X'6a656779'");
    ASSERT_NE(open(), nullptr);
    form_->ok();
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
    QFile opened(log);
    // The viewer is a separate process and may still be running when ok() returns.
    EXPECT_TRUE(test::processEventsUntil([&] { return opened.exists(); }));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // %f stands for the one path of the local copy, so the script sees three arguments and writes
    // three lines.
    EXPECT_EQ(QString::fromUtf8(opened.readAll()),
              QStringLiteral("--oldal\n1\n") + workFile(QStringLiteral("Common/jegyzet.txt")) + u'\n');
}

}  // namespace
