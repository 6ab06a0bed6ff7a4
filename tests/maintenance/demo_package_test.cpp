// The demo's update package, as the demo maker writes it, run by the system
// update through the real SQLite ODBC driver: on an empty database it makes
// the demo schema and dictionary, on the demo database it changes no table,
// and the update form runs it through to its end.

#include "demo/demo_package.h"
#include "maintenance/frissit.h"
#include "maintenance/strukfel.h"
#include "update_fixture.h"

#include "foundation/sql_connection.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

namespace tav::test {
namespace {

// Rows of `sql` on the database file `file`, each as its columns joined by '|'.
QStringList rows(const QString &file, const QString &sql)
{
    // A statement that cannot be prepared gives one row with SQLite's error text, so a comparison
    // that fails shows the reason instead of an empty list.
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt *statement = nullptr;
    QStringList result;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // sqlite3_column_text gives a null pointer for an SQL null. Writing it as NULL
                // keeps it apart from an empty text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                columns << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            result << columns.join(u'|');
        }
    else
        result << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The tables of a database file, their columns and indexes, in a form that
// leaves out how each was spelt: type names without blanks and in lower
// case, an identity as such, a default without its parentheses (a time
// stamp as "now"), an index by its columns and uniqueness.
QStringList structure(const QString &file)
{
    QStringList out;
    // Names starting with sqlite_ are SQLite's own tables, such as the sqlite_sequence that comes
    // with the first autoincrement column; they say nothing about the schema.
    for (const QString &table : rows(file, QStringLiteral("select lower(name) from sqlite_master where type = 'table' "
                                                         "and name not like 'sqlite_%' order by 1"))) {
        // The number of key columns is needed below, because an integer column acts as an identity
        // only when it is the whole primary key. In a key of two columns each stays "integer".
        const QStringList keys = rows(file, QStringLiteral("select count(*) from pragma_table_xinfo('%1') where pk > 0").arg(table));
        for (const QString &c : rows(file, QStringLiteral("select lower(name), lower(replace(type, ' ', '')), \"notnull\", "
                                                          "coalesce(dflt_value, ''), pk from pragma_table_xinfo('%1') order by cid")
                                             .arg(table))) {
            QStringList p = c.split(u'|');
            if (keys.value(0) == u"1" && p[4] == u"1" && p[1] == u"integer")
                p[1] = QStringLiteral("identity");
            // Each pass takes off one pair of parentheses, so "((0))" and "0" end up the same.
            QString d = p[3];
            while (d.startsWith(u'(') && d.endsWith(u')'))
                d = d.mid(1, d.size() - 2);
            // The two databases may spell the current time differently, as current_timestamp or
            // through strftime; both count as one default.
            if (d.contains(QLatin1String("current_timestamp"), Qt::CaseInsensitive) || d.contains(QLatin1String("strftime")))
                d = QStringLiteral("now");
            out << QStringLiteral("%1.%2 %3 notnull=%4 default=%5").arg(table, p[0], p[1], p[2], d);
        }
        QStringList indexes;
        // The index name is used only to look up the columns and does not reach the result. The
        // columns keep their order by seqno, because an index on (a,b) is not the same as one on
        // (b,a).
        for (const QString &i : rows(file, QStringLiteral("select name, \"unique\" from pragma_index_list('%1')").arg(table))) {
            const QStringList p = i.split(u'|');
            indexes << QStringLiteral("%1 index (%2)%3")
                           .arg(table,
                                rows(file, QStringLiteral("select lower(name) from pragma_index_info('%1') order by seqno").arg(p[0]))
                                    .join(u','),
                                p[1] == u"1" ? QStringLiteral(" unique") : QString());
        }
        // With the names left out, the order SQLite lists the indexes in carries no meaning, so
        // they are sorted before two databases are compared.
        indexes.sort();
        out << indexes;
    }
    return out;
}

// Names are compared in upper case in these three queries, since the dictionary and the database
// may differ in letter case.
const QString kDictionaryTables = QStringLiteral("select upper(strunev) from tlt");
// %1 takes the quoted list that describedTables() makes, so both databases are asked about the
// same tables.
const QString kTltRows = QStringLiteral("select tltid, upper(strunev), fejlec, evfuggo, realtabla from tlt "
                                        "where upper(strunev) in (%1) order by tltid");
// The two coalesce calls make a null and an empty text equal for torzshely and ertekmezo; in the
// other columns rows() keeps them apart.
const QString kMltRows = QStringLiteral(
    "select sltid, upper(strunev), lower(field_name), field_type, field_len, field_dec, fejlec, lekfej, kezelfunk, "
    "torzskapcs, torzsid, torzskod, torzsnev, torzsother, coalesce(torzshely, ''), defaultpar, picturepar, "
    "coalesce(ertekmezo, '') from mlt where upper(strunev) in (%1) order by sltid");

class DemoPackage : public UpdateTest {
protected:
    // Each test writes a package of its own, since a run of the update form deletes the one it
    // used.
    void SetUp() override
    {
        UpdateTest::SetUp();
        ASSERT_TRUE(demo::demo_package(packages_.path()).ok());
        zip_ = QDir(packages_.path()).filePath(QLatin1String(demo::kDemoPackageFile));
        ASSERT_TRUE(QFile::exists(zip_));
    }
    // What strukfel opened in scope_ is closed while the base fixture still stands.
    void TearDown() override
    {
        scope_.closeAll();
        UpdateTest::TearDown();
    }
    // The structure step with the package unpacked, on the current connection.
    int runStructure()
    {
        // The package has to be unpacked first, as strukfel is given the folder and not the zip.
        // The current connection is dereferenced, so sql_connect() must have succeeded before this
        // is called. Lines meant for the form's edit box are gathered in editBox_, where a test
        // can check that there were none.
        const QString folder = QDir(work_.path()).filePath(QStringLiteral("frissit"));
        EXPECT_TRUE(extractZipFile(zip_, folder).ok());
        StructureReport report;
        report.editBox = [this](const QString &line) { editBox_ << line; };
        return strukfel(*currentConnection(), scope_, folder, report);
    }
    // The demo's dictionary tables, quoted for an IN list.
    QString describedTables() const
    {
        // Gives a list such as 'A','B' from the demo database's own dictionary, ready to be put
        // between the parentheses of an IN.
        QStringList quoted;
        for (const QString &t : rows(database_.file(), kDictionaryTables))
            quoted << u'\'' + t + u'\'';
        return quoted.join(u',');
    }

    QString zip_;
    DataScope scope_;
    QStringList editBox_;
};

TEST_F(DemoPackage, OnAnEmptyDatabaseMakesTheDemoSchemaAndDictionary)
{
    const db::test::TestDatabase empty;
    // The connection name must be changed before sql_connect(), or the step would run on the demo
    // database and the comparison would prove nothing.
    publicVariables().connection_name = empty.dataSource();
    ASSERT_TRUE(sql_connect());

    // 1 is the result of a step that went through; on another value the messages tell what stopped
    // it.
    ASSERT_EQ(runStructure(), 1) << host_.messages().join('|').toStdString();

    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join('|').toStdString();
    EXPECT_TRUE(editBox_.isEmpty()) << editBox_.join('|').toStdString();
    const QStringList demo = structure(database_.file());
    const QStringList made = structure(empty.file());
    EXPECT_EQ(made, demo);
    // The lists are long, so the first pair that differs is reported on its own. The shorter
    // length bounds the loop, because a missing table or column makes the lists unequal in size.
    for (qsizetype i = 0; i < std::min(made.size(), demo.size()); ++i)
        if (made[i] != demo[i]) {
            ADD_FAILURE() << "first difference: " << made[i].toStdString() << " / " << demo[i].toStdString();
            break;
        }
    // The tables are taken from the demo database and used for both sides. Entries for other
    // tables would not show here; the count of all tlt rows below catches them.
    const QString described = describedTables();
    EXPECT_EQ(rows(empty.file(), kTltRows.arg(described)), rows(database_.file(), kTltRows.arg(described)));
    EXPECT_EQ(rows(empty.file(), kMltRows.arg(described)), rows(database_.file(), kMltRows.arg(described)));
    // Every table is described, and registered for the change stamps.
    EXPECT_EQ(rows(empty.file(), QStringLiteral("select count(*) from tlt")),
              rows(database_.file(), QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                                    "and name not like 'sqlite_%'")));
    // Counts dictionary tables that have no row in tablak, so 0 means each one is registered.
    EXPECT_EQ(rows(empty.file(), QStringLiteral("select count(*) from tlt where upper(strunev) not in "
                                                "(select upper(tablanev) from tablak)")),
              QStringList{QStringLiteral("0")});
}

TEST_F(DemoPackage, OnTheDemoDatabaseChangesNoTable)
{
    // Indexes are made again under their tag; SQLite's names ignore letter case.
    const QString tables = QStringLiteral("select type, name, sql from sqlite_master where type in ('table', 'view', "
                                          "'trigger') order by type, name");
    // The stored SQL text is compared here, so even a table rebuilt with the same columns but
    // another spelling would show. Indexes are not in this query and are compared through
    // structure().
    const QStringList before = rows(database_.file(), tables);
    const QStringList columnsAndIndexes = structure(database_.file());
    ASSERT_TRUE(sql_connect());
    ASSERT_EQ(runStructure(), 1) << host_.messages().join('|').toStdString();
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join('|').toStdString();
    const QStringList after = rows(database_.file(), tables);
    // Equal size together with each object being found in the earlier list means that nothing was
    // added, lost or rewritten.
    EXPECT_EQ(after.size(), before.size());
    for (const QString &object : after)
        EXPECT_TRUE(before.contains(object)) << object.toStdString();
    EXPECT_EQ(structure(database_.file()), columnsAndIndexes);
}

TEST_F(DemoPackage, TheUpdateFormRunsItToItsEnd)
{
    ASSERT_TRUE(sql_connect());
    frissit *form = a_form::create(new frissit({}));
    ASSERT_NE(form, nullptr) << host_.messages().join('|').toStdString();
    int quits = 0;
    // The quit action is replaced by a counter, so the test process lives on and can check that
    // the form asked to quit exactly once.
    form->setQuitAction([&quits] { ++quits; });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    host_.clear();
    // The path is queued before the click, because the file dialog is asked while the click is
    // being handled.
    host_.queuePath(zip_);
    QTest::mouseClick(form->rendben, Qt::LeftButton, {}, form->rendben->rect().center());

    // value() gives an empty text when there are no messages at all, where last() on an empty list
    // would not be allowed.
    EXPECT_EQ(host_.messages().value(host_.messages().size() - 1), QStringLiteral("Kész! Kilépek"))
        << host_.messages().join('|').toStdString();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(QFile::exists(zip_)) << "the update deletes the package it ran";
    form->release();
}

}  // namespace
}  // namespace tav::test
