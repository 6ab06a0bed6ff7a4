/*
 * Calls show_doc on documents kept in an SQLite database and checks who may see them, which files
 * are written and what the user is told. The fixture builds a desktop of its own through the XDG
 * variables, where text files open with a shell script that logs the path it gets. Content in
 * dokumentxt is written to the private temporary folder and handed to that viewer; content in
 * dokumentum stays in the work set dok, and a form with an ole_bound_control shows it in place.
 * The user comes from the global useridm, which has to be set before the call. The viewer is a
 * separate process, so its log is polled.
 */
#include "foundation/show_doc.h"

#include "../platform/qt_app.h"
#include "foundation/a_form.h"
#include "foundation/ole_bound_control.h"

#include "demo/demo_folder.h"
#include "platform/core/file_paths.h"
#include "sql_fixture.h"

#include <QDir>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

using namespace tav;
using Kind = ScriptedUiHost::Kind;

namespace {

const QString kRefused = QStringLiteral("Sajnos nincs joga megtekinteni ezt a dokumentumot!");
const QString kNext = QStringLiteral("Nyomj a következő dokumentum megtekintéséhez!");

// Creates the missing parent folders first, since QFile does not. It returns void because
// ASSERT_TRUE needs that, and a failure ends only this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as empty, which suits polling a log that the viewer may not have created
// yet.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo schema with documents of every kind of security, and a desktop of
// its own whose viewer of text files appends the files it gets to a log.
class ShowDoc : public tav::test::SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        // Documents 1, 6 and 7 name no group, 2 names a group of type E, 3 one of type A and 4 a
        // group that has no row. Document 5 has a file in docsor but no row in docfej.
        database_.sqlite(QStringLiteral(
            "insert into DOCSECGR (docsecid, docsecnev, docsectip) values (1, 'Titkos', 'E'), (2, 'Nyílt', 'A');"
            "insert into DOCSECSR (docsecid, userid, letiltva) values (1, 2, 'N'), (1, 3, 'I');"
            "insert into docfej (docid, docsecid) values (1, null), (2, 1), (3, 2), (4, 99), (6, null), (7, null);"
            "insert into docsor (docid, dokumentxt, filenev) values (1, X'4141', 'doc1.txt'), (2, X'4242', 'doc2.txt'),"
            "  (3, X'4343', 'doc3.txt'), (4, X'4444', 'doc4.txt'), (5, X'4545', 'doc5.txt'),"
            "  (6, X'61', 'a.txt'), (6, X'62', 'C:\\dok\\b b.txt'), (6, X'63', '..\\c.txt');"
            "insert into docsor (docid, dokumentum, filenev) values (7, X'01020304', 'level.doc');"));

        // Saved before the variables are overwritten. qgetenv gives a null array for a variable
        // that is not set, and TearDown uses this to remove it again instead of leaving it empty.
        for (const char *v : kVariables)
            saved_ << qgetenv(v);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop_.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desktop_.filePath("etc")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(desktop_.filePath("data")));
        // /usr/share stays on the path so that the system's shared data, such as the MIME types
        // that make a .txt file text/plain, can still be found.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desktop_.filePath("sysdata") + ":/usr/share"));
        viewer_ = desktop_.filePath("viewer.sh");
        log_ = desktop_.filePath("opened.txt");
        // The script appends its first argument as one line. The log's path is written into the
        // script between double quotes, so it must not contain characters that the shell treats
        // specially there.
        writeFile(viewer_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(log_) + "\"\n");
        // A file made by QFile is not executable, and the viewer could not be started without this
        // bit.
        QFile::setPermissions(viewer_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // In the Exec line %f stands for the path of a single file, so each document starts the
        // script once. The file name is the id by which mimeapps.list below refers to this entry.
        writeFile(desktop_.filePath("data/applications/tavview.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" + QFile::encodeName(viewer_) + "\" %f\n");
        writeFile(desktop_.filePath("config/mimeapps.list"), "[Default Applications]\ntext/plain=tavview.desktop;\n");

        // This folder is not part of desktop_, so it is not removed with it, and files written
        // there remain after the test.
        const IoResult<QString> temp = privateTempFolder();
        ASSERT_TRUE(temp.ok());
        documents_ = temp.value();
    }
    void TearDown() override
    {
        // The index pairs each saved value with its name, so saved_ has to be filled in the order
        // of kVariables.
        for (int i = 0; i < 4; ++i)
            saved_[i].isNull() ? qunsetenv(kVariables[i]) : qputenv(kVariables[i], saved_[i]);
        // useridm is global and would otherwise carry over into the next test.
        publicVariables().useridm = 0;
        SqlFixture::TearDown();
    }

    // What the user saw: 'M:' message boxes and 'N:' notices, in order.
    QStringList seen() const
    {
        // Calls of other kinds, such as the clearing of a notice, are left out, so the expected
        // lists hold only what could be read on the screen.
        QStringList out;
        for (const ScriptedUiHost::Call &call : host_.calls()) {
            if (call.kind == Kind::MessageBox)
                out << QStringLiteral("M:") + call.text;
            else if (call.kind == Kind::Notice)
                out << QStringLiteral("N:") + call.text;
        }
        return out;
    }
    // One opened file gives two notices: the first with its name, the second also with the full
    // path of the viewer.
    QStringList opening(const QString &name) const
    {
        return {QStringLiteral("N:Alkalmazás betöltése a ") + name + QStringLiteral(" -hez"), QStringLiteral("N:") + name + QStringLiteral(" megjelenítése ") + viewer_ + QStringLiteral("-el")};
    }
    // The files the viewer was started on, sorted; waits until `count` came.
    QStringList viewed(int count) const
    {
        // After 20 seconds the lines found so far are returned, so a viewer that never ran shows
        // as a failed comparison and not as a hang. The viewers run independently and may log in
        // any order, hence the sorting.
        QElapsedTimer elapsed;
        elapsed.start();
        QStringList lines;
        do {
            lines = QString::fromUtf8(readFile(log_)).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
            QThread::msleep(10);
        } while (elapsed.elapsed() < 20000);
        lines.sort();
        return lines;
    }

    static constexpr const char *kVariables[4] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    QTemporaryDir desktop_;
    QList<QByteArray> saved_;
    QString viewer_;
    QString log_;
    QString documents_;
};

TEST_F(ShowDoc, NoDocumentIdGivesTheMessage)
{
    // Neither id has a row in docfej, and document 5 is refused for that reason further below. The
    // different message shows that the id is tested before the security check.
    for (const qint64 id : {qint64(0), qint64(-3)}) {
        host_.clear();
        show_doc(scope_, id);
        EXPECT_EQ(seen(), QStringList{u"M:Nincs csatolt dokumentum!"_qs}) << id;
    }
}

// A document without a group is open to all. A group of type E admits only users listed with N, so
// a user who is not listed is kept out just like one listed with I. When the header or the named
// group cannot be found, the answer is a refusal.
TEST_F(ShowDoc, SecurityGroupDecidesWhoSeesTheDocument)
{
    struct Case {
        int user;
        int docid;
        bool shown;
        const char *why;
    };
    const Case cases[] = {
        {2, 1, true, "no group"},
        {2, 2, true, "group E, listed with N"},
        {3, 2, false, "group E, listed with I"},
        {4, 2, false, "group E, not listed"},
        {4, 3, true, "group of another type"},
        {2, 4, false, "the group it names is gone"},
        {2, 5, false, "no header row"},
    };
    for (const Case &c : cases) {
        host_.clear();
        publicVariables().useridm = c.user;
        show_doc(scope_, c.docid);
        const QString name = QStringLiteral("doc%1.txt").arg(c.docid);
        EXPECT_EQ(seen(), c.shown ? opening(name) : QStringList{QStringLiteral("M:") + kRefused}) << c.why;
        if (c.shown) {
            // Document n holds two copies of the nth letter: for docid 3, 'A' + 3 - 1 is 'C', and
            // the file must be "CC".
            EXPECT_EQ(readFile(QDir(documents_).filePath(name)), QByteArray(2, char('A' + c.docid - 1))) << c.why;
        }
    }
}

TEST_F(ShowDoc, FailedSecurityReadRefuses)
{
    // With the group table gone the security query fails, and even document 1, which has no group
    // and is normally shown, must be refused. Other messages may come first; the refusal has to be
    // the last, with no notice of an opening.
    database_.sqlite(QStringLiteral("drop table DOCSECGR;"));
    publicVariables().useridm = 2;
    for (const int docid : {1, 2}) {
        host_.clear();
        show_doc(scope_, docid);
        ASSERT_FALSE(host_.messages().isEmpty());
        EXPECT_EQ(host_.messages().last(), kRefused) << docid;
        EXPECT_TRUE(host_.calls(Kind::Notice).isEmpty()) << docid;
    }
}

TEST_F(ShowDoc, FilesOneAfterTheOtherUnderTheirLastNamePart)
{
    // Has the same name as the third document, so a file written into the current folder instead
    // of the documents folder would overwrite it.
    writeFile(work_.filePath("c.txt"), "munka");
    publicVariables().useridm = 2;
    show_doc(scope_, 6);
    QStringList expected = opening(QStringLiteral("a.txt"));
    // The prompt for the next document stands between two files and not after the last. The stored
    // "C:\dok\b b.txt" becomes bb.txt: the part after the last backslash, with its blank removed.
    expected << QStringLiteral("M:") + kNext << opening(QStringLiteral("bb.txt")) << QStringLiteral("M:") + kNext << opening(QStringLiteral("c.txt"));
    EXPECT_EQ(seen(), expected);

    const QDir documents(documents_);
    EXPECT_EQ(viewed(3), (QStringList{documents.filePath("a.txt"), documents.filePath("bb.txt"), documents.filePath("c.txt")}));
    EXPECT_EQ(readFile(documents.filePath("c.txt")), "c");
    EXPECT_EQ(readFile(work_.filePath("c.txt")), "munka") << "the working folder is left alone";
    // Others must not be able to read the file, and the owner must not be able to execute it.
    EXPECT_EQ(QFileInfo(documents.filePath("a.txt")).permissions() & (QFile::ReadOther | QFile::ExeOwner), 0);
}

// A server that keeps the files in a text column: each is written byte for
// byte as stored; one without bytes is told, with no empty file and no viewer.
TEST_F(ShowDoc, AFileIsWrittenByItsBytesWhateverTheColumnsType)
{
    // The bytes of bin.txt include a zero byte and sequences that are not valid UTF-8, so passing
    // them through a text type would change or cut them. The other rows hold a real text, an empty
    // blob and a NULL.
    database_.sqlite(QStringLiteral(
        "drop table docsor;"
        "create table docsor (docsorid integer primary key autoincrement, docid int not null,"
        "  dokumentum image, dokumentxt text, filenev varchar(100));"
        "insert into docsor (docid, dokumentxt, filenev) values (1, X'00ff8081e90a', 'bin.txt'),"
        "  (1, 'árvíztűrő', 'szoveg.txt'), (1, X'', 'ures.txt'), (1, null, 'semmi.txt');"));
    const QDir documents(documents_);  // the user's own folder: files of earlier runs stay there
    for (const char *name : {"bin.txt", "szoveg.txt", "ures.txt", "semmi.txt"})
        QFile::remove(documents.filePath(name));
    publicVariables().useridm = 2;
    show_doc(scope_, 1);
    QStringList expected = opening(QStringLiteral("bin.txt"));
    // A row without bytes still takes its turn: the prompt comes before it, then the message takes
    // the place of the two opening notices.
    expected << QStringLiteral("M:") + kNext << opening(QStringLiteral("szoveg.txt")) << QStringLiteral("M:") + kNext
             << QStringLiteral("M:Nincs csatolt dokumentum!") << QStringLiteral("M:") + kNext
             << QStringLiteral("M:Nincs csatolt dokumentum!");
    EXPECT_EQ(seen(), expected);
    EXPECT_EQ(readFile(documents.filePath("bin.txt")).toHex(), QByteArray("00ff8081e90a"));
    EXPECT_EQ(readFile(documents.filePath("szoveg.txt")), QStringLiteral("árvíztűrő").toUtf8());
    for (const char *name : {"ures.txt", "semmi.txt"})
        EXPECT_FALSE(QFile::exists(documents.filePath(name))) << name;
    // Four rows but only two starts of the viewer, as the two rows without bytes have no file to
    // open.
    EXPECT_EQ(viewed(2), (QStringList{documents.filePath("bin.txt"), documents.filePath("szoveg.txt")}));
}

TEST_F(ShowDoc, EmbeddedObjectStaysInTheWorkSet)
{
    publicVariables().useridm = 2;
    // Called without a form there is nowhere to show the object, so nothing is displayed and no
    // file is opened. The content is left in the set dok for the caller to use.
    show_doc(scope_, 7);
    EXPECT_TRUE(seen().isEmpty());
    const std::shared_ptr<ResultSet> dok = scope_.set(QStringLiteral("dok"));
    ASSERT_TRUE(dok);
    ASSERT_EQ(dok->recCount(), 1);
    EXPECT_EQ(dok->value(QStringLiteral("fgen"))->bytes(), QByteArray("\x01\x02\x03\x04"));
    EXPECT_EQ(dok->value(QStringLiteral("fnev"))->text().trimmed(), u"level.doc");
    EXPECT_FALSE(dok->value(QStringLiteral("uj"))->toBool());
}

// A form that shows embedded documents in place, and one that cannot.
class document_form : public a_form {
public:
    // The control is a child of the form, so Qt deletes it together with the form.
    explicit document_form(bool inPlace)
    {
        resize(300, 200);
        if (inPlace)
            oleboundcontrol1 = new ole_bound_control(this);
    }
};

TEST_F(ShowDoc, TheFormShowsAnEmbeddedDocumentInPlace)
{
    // Widgets can be created only after the application object exists.
    test::qtApp();
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture goes in as the hex digits of its PNG bytes. X'4a656779' is the text "Jegy" in
    // ASCII, which the control has to show as text.
    database_.sqlite(QStringLiteral("insert into docfej (docid, docsecid) values (8, null);"
                                    "insert into docsor (docid, dokumentum, filenev) values (8, X'%1', 'kep.png'),"
                                    " (8, X'4a656779', 'jegy.txt');")
                         .arg(QString::fromLatin1(png.toHex())));
    publicVariables().useridm = 2;

    std::unique_ptr<document_form> form(a_form::create(new document_form(true)));
    // A child widget counts as visible only while its window is shown, so the checks of isVisible
    // below need this.
    form->show();
    ole_bound_control *view = form->oleboundcontrol1;
    EXPECT_FALSE(view->isVisible());
    // Both files go through the same control one after the other, so the last one, jegy.txt, is
    // what it holds afterwards. The prompt between them is the only message.
    form->show_doc(8);
    EXPECT_EQ(seen(), QStringList{QStringLiteral("M:") + kNext}) << "no program is started for either";
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(form->focusWidget(), view);
    EXPECT_EQ(view->fnev(), u"jegy.txt");
    EXPECT_EQ(view->text(), u"Jegy");
    EXPECT_TRUE(form->dataScope().used(QStringLiteral("dok"))) << "the work set is the form's";
    EXPECT_FALSE(scope_.used(QStringLiteral("dok")));

    host_.clear();
    form->show_doc(7);
    EXPECT_TRUE(seen().isEmpty());
    host_.clear();
    // With the text row gone the picture is the only file left, so it stays in the control and can
    // be examined.
    database_.sqlite(QStringLiteral("delete from docsor where docid = 8 and filenev = 'jegy.txt';"));
    form->show_doc(8);
    // PNG keeps colours exactly, so a pixel inside the 4 by 3 picture can be compared without
    // tolerance.
    EXPECT_EQ(view->picture().toImage().pixelColor(1, 1), QColor(Qt::red));

    host_.clear();
    std::unique_ptr<document_form> plain(a_form::create(new document_form(false)));
    // Without the control the user gets a message naming the file, and no viewer is started in its
    // place.
    plain->show_doc(8);
    EXPECT_EQ(seen(), QStringList{u"M:A(z) kep.png beágyazott dokumentumot ez az űrlap nem tudja megjeleníteni!"_qs});
}

}  // namespace
