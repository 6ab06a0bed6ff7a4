/*
 * Runs riport_down_load on an SQLite database with the demo schema and checks which files land in
 * the working folder and what the user is told. Zip archives go into ebriport and plain frx/frt
 * pairs into uriport; loadCache then copies both tables into the local cache, and the requests
 * come after that. A test that changes the tables afterwards has to load the cache again. The
 * cases cover reports that are written, reports that are not found, archives that cannot be
 * unpacked and a cache that was never filled.
 */
#include "foundation/report_files.h"

#include "demo/demo_folder.h"
#include "foundation/local_cache.h"
#include "platform/files/safe_zip.h"
#include "sql_fixture.h"

using namespace tav;
using Kind = ScriptedUiHost::Kind;

namespace {

const QString kUnpackFailed = QStringLiteral("Nem tudtam kicsomagolni a szükséges riport filet!");
const QString kNotOnServer = QStringLiteral("Nem találom a szükséges riport filet a szerveren!");

// A failed createZip is recorded as a test failure, but the helper still returns an empty array,
// because EXPECT does not stop the test.
QByteArray zipOf(const QList<std::pair<const char *, const char *>> &files)
{
    QList<ZipInput> inputs;
    for (const auto &[name, content] : files)
        inputs.append({QString::fromUtf8(name), QByteArray(content), QDateTime(), false});
    const IoResult<QByteArray> zip = createZip(inputs);
    EXPECT_TRUE(zip.ok());
    return zip.ok() ? zip.value() : QByteArray();
}

// An archive whose entry `name` is stored under `crafted` (of the same
// length), a name our own archive writer refuses to write: the name is
// patched in the local and the central header, which no checksum covers.
QByteArray craftedZip(const QList<std::pair<const char *, const char *>> &files, const char *name, const char *crafted)
{
    // With equal lengths, the name lengths and offsets stored in the archive's headers stay valid
    // after the replacement.
    EXPECT_EQ(qstrlen(name), qstrlen(crafted));
    QByteArray zip = zipOf(files);
    // The two hits are the local and the central header. A third would mean that the name also
    // occurs in a content or in another name, and the replacement would change that too.
    EXPECT_EQ(zip.count(name), 2);
    return zip.replace(name, crafted);
}

// Gives an SQLite blob literal: the bytes "ab" become X'6162'. An empty array becomes X'', which
// is an empty blob and not NULL.
QString hex(const QByteArray &bytes)
{
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

// The demo database with built-in archives and user templates, copied into
// the local cache the way the forms get it.
class RiportDownLoad : public tav::test::SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
    }
    // The name goes into the SQL text as it is, so it must not contain an apostrophe; the archive
    // is hex digits and can hold any byte.
    void builtin(const char *name, const QByteArray &archive)
    {
        database_.sqlite(QStringLiteral("insert into ebriport (riportnev, frx) values ('%1', %2);")
                             .arg(QString::fromUtf8(name), hex(archive)));
    }
    // A user template has no archive: the two files are separate blob columns. The C strings end
    // at their first zero byte, so only text can be passed here.
    void user(const char *name, const char *frx, const char *frt)
    {
        database_.sqlite(QStringLiteral("insert into uriport (uriportnev, frx, frt) values ('%1', %2, %3);")
                             .arg(QString::fromUtf8(name), hex(frx), hex(frt)));
    }
    // Call it after the rows are inserted. The final clear drops what the host recorded during the
    // copying, so the tests see only the calls made by riport_down_load.
    void loadCache()
    {
        const SqlCaller caller{&scope_, nullptr};
        ASSERT_TRUE(susex(caller, QStringLiteral("ebriport")));
        ASSERT_TRUE(susex(caller, QStringLiteral("uriport")));
        host_.clear();
    }
    // The marker "(nincs)" tells a missing file from an empty one, so the comparison shows which
    // of the two happened.
    QByteArray workBytes(const QString &name) const
    {
        QFile f(work_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nincs)");
    }
};

TEST_F(RiportDownLoad, WritesTheFilesOfTheStoredReport)
{
    builtin("STAT1", zipOf({{"STAT1.FRX", "sablon"}, {"STAT1.FRT", "memo"}}));
    builtin("kis", zipOf({{"kis.frx", "kicsi"}, {"kis.frt", "k"}}));
    builtin("STAT4   ", zipOf({{"STAT4.FRX", "negy"}}));
    builtin("XA_LEK", zipOf({{"xa_lek.alk", "lekerdezes"}, {"xa_lek.fpt", "m"}}));
    user("sajat", "felhasznaloi", "jegyzet");
    loadCache();

    struct Case {
        const char *request;
        QList<std::pair<const char *, const char *>> files;  // written into the working folder
    };
    const Case cases[] = {
        {"STAT1.FRX", {{"STAT1.FRX", "sablon"}, {"STAT1.FRT", "memo"}}},
        {"KIS.FRX", {{"kis.frx", "kicsi"}, {"kis.frt", "k"}}},  // the member's own letter case
        {"stat4.frx", {{"STAT4.FRX", "negy"}}},                  // blanks after the stored name
        {"XA_LEK.ALK", {{"xa_lek.alk", "lekerdezes"}, {"xa_lek.fpt", "m"}}},
        {"SAJAT.FRX", {{"sajat.frx", "felhasznaloi"}, {"sajat.frt", "jegyzet"}}},
    };
    for (const Case &c : cases) {
        host_.clear();
        EXPECT_TRUE(riport_down_load(scope_, QString::fromUtf8(c.request))) << c.request;
        EXPECT_TRUE(host_.messages().isEmpty()) << c.request << ": " << host_.messages().join(u'|').toStdString();
        for (const auto &[name, content] : c.files)
            EXPECT_EQ(workBytes(QString::fromUtf8(name)), QByteArray(content)) << c.request << " " << name;
    }
    // Nothing of the work may remain: no archive in the folder and no work set in the scope.
    EXPECT_FALSE(workFileExists(QStringLiteral("STAT1.ZIP")));
    EXPECT_FALSE(scope_.used(QStringLiteral("ebriport_")));
    EXPECT_FALSE(scope_.used(QStringLiteral("uriport_")));
}

TEST_F(RiportDownLoad, ShowsTheNoticeWhileUnpacking)
{
    builtin("STAT1", zipOf({{"STAT1.FRX", "sablon"}}));
    loadCache();
    ASSERT_TRUE(riport_down_load(scope_, QStringLiteral("STAT1.FRX")));
    // The notice does not wait for the user, so it has to be taken down by the code itself; the
    // single ClearNotice checked below shows that this happened.
    const QList<ScriptedUiHost::Call> notices = host_.calls(Kind::Notice);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text, QStringLiteral("Frissítő csomag hígítása ..."));
    EXPECT_EQ(notices[0].mode, NoticeMode::NoWait);
    EXPECT_EQ(host_.calls(Kind::ClearNotice).size(), 1);
}

// An archive that exists but lacks the requested member gives the unpacking message. An empty
// archive, a template with an empty frx and a name without a row all count as not found, and the
// report name without its extension follows on the second line.
TEST_F(RiportDownLoad, FailuresTellTheUserWhy)
{
    builtin("STAT2", zipOf({{"masik.frx", "x"}}));
    builtin("STAT10", zipOf({{"STAT10.FRX", "tiz"}}));
    builtin("URES", QByteArray());
    user("FELE", "", "csak memo");
    loadCache();

    struct Case {
        const char *request;
        QString message;
    };
    const Case cases[] = {
        {"STAT2.FRX", kUnpackFailed + QStringLiteral("\nSTAT2")},
        {"STAT1.FRX", kNotOnServer + QStringLiteral("\nSTAT1")},  // STAT10 is another report
        {"NINCS.FRX", kNotOnServer + QStringLiteral("\nNINCS")},
        {"URES.FRX", kNotOnServer + QStringLiteral("\nURES")},
        {"FELE.FRX", kNotOnServer + QStringLiteral("\nFELE")},
    };
    for (const Case &c : cases) {
        host_.clear();
        EXPECT_FALSE(riport_down_load(scope_, QString::fromUtf8(c.request))) << c.request;
        EXPECT_EQ(host_.messages(), QStringList{c.message}) << c.request;
        // The default call keeps an empty list from being indexed out of range when no box was
        // shown.
        EXPECT_EQ(host_.calls(Kind::MessageBox).value(0, ScriptedUiHost::Call(Kind::MessageBox)).style, 16);
    }
    EXPECT_FALSE(workFileExists(QStringLiteral("STAT1.FRX")));
}

TEST_F(RiportDownLoad, ArchiveLeavingTheFolderIsRefusedWhole)
{
    const char *escapes[] = {"../kint.txt", "..\\kint.txt", "/tmp/tavirka_kint.txt", "sub/../../kint.txt"};
    for (const char *escape : escapes) {
        // Each special character is replaced by one letter, so the length stays the same:
        // "../kint.txt" becomes "xxykintxtxt". The archive writer accepts that name, and
        // craftedZip then puts the real one back.
        QByteArray harmless(escape);
        harmless.replace('.', 'x').replace('/', 'y').replace('\\', 'z');
        // Leaves a single STAT3 row per round, so that the cache holds the archive made for this
        // name.
        database_.sqlite(QStringLiteral("delete from ebriport;"));
        builtin("STAT3", craftedZip({{"STAT3.FRX", "sablon"}, {harmless.constData(), "rossz"}}, harmless.constData(), escape));
        loadCache();
        EXPECT_FALSE(riport_down_load(scope_, QStringLiteral("STAT3.FRX"))) << escape;
        ASSERT_EQ(host_.messages().size(), 1) << escape;
        // Only the start is compared, because a further line with the reason follows the report
        // name.
        EXPECT_TRUE(host_.messages()[0].startsWith(kUnpackFailed + QStringLiteral("\nSTAT3\n"))) << escape;
        // STAT3.FRX is a proper member and comes first in the archive, so its absence shows that
        // one bad name keeps the whole archive from leaving files behind.
        EXPECT_FALSE(workFileExists(QStringLiteral("STAT3.FRX"))) << escape;
        // Both "../kint.txt" and "sub/../../kint.txt" lead to the parent of the working folder, so
        // one check covers the two.
        EXPECT_FALSE(QFile::exists(QDir(work_.path()).absoluteFilePath(QStringLiteral("../kint.txt")))) << escape;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/tavirka_kint.txt")));
}

TEST_F(RiportDownLoad, MissingCacheTableIsReported)
{
    // loadCache is not called here, so the cache tables do not exist. Earlier messages are
    // allowed; the last one must be this text.
    EXPECT_FALSE(riport_down_load(scope_, QStringLiteral("STAT1.FRX")));
    ASSERT_FALSE(host_.messages().isEmpty());
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Nem találom a szükséges riport filet!"));
}

}  // namespace
