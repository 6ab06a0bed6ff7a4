// The demo's stored queries on the demo database through the real SQLite ODBC
// driver: the zipped queries of the stored reports, made from the readable
// descriptions of demo/queries, and the query kept in rows of `alt_lek`.
#include "query_fixture.h"

#include "demo/demo_folder.h"
#include "demo/demo_report_formats.h"
#include "foundation/call_sql.h"
#include "foundation/local_cache.h"
#include "foundation/report_files.h"
#include "query/stored_query_text.h"

#include <QFile>

namespace tav::test {
namespace {

// Checks stored queries from their readable descriptions through to the rows they collect.
// Descriptions are parsed and compared cell by cell with the downloaded `.alk` tables, and faulty
// ones must be refused with the line named. Two stored queries are then loaded into a query
// builder, collected by legyujt into the set `q1`, and compared with a plain SQL statement on the
// same database. The fixture has to fill the database and write the report formats before a test
// starts its builder.
const QString kDescriptions = QStringLiteral(TAV_SOURCE_DIR "/demo/queries");

QString fileText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty text as an empty file; the parse result is
    // what the caller checks.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A builder over the demo database with the demo's own dictionary (read from
// the server, as the fixture's test dictionary files are removed) and its
// report formats; the stored reports in the local cache as the main menu
// leaves them.
class DemoStoredQueries : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        // This has to follow the base SetUp and precede startBuilder. QFile::remove merely returns
        // false for an absent file, so a missing cache does no harm.
        for (const char *cache : {"Common/tlt_.dbf", "Common/mlt_.dbf", "Common/ceg_.dbf"})
            QFile::remove(work_.filePath(QString::fromLatin1(cache)));
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
        ASSERT_TRUE(demo::writeReportFormats(work_.path()).ok());
        ASSERT_TRUE(susex(SqlCaller{&scope_, nullptr}, QStringLiteral("ebriport")));
    }
    // `column` of every row of the check statement `sql`, as text.
    QStringList column(const QString &sql, int column)
    {
        // Every call uses the same set name, so the values are copied out as text before
        // returning.
        EXPECT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, sql, QStringLiteral("check"))) << sql.toStdString();
        QStringList out;
        const auto check = scope_.set(QStringLiteral("check"));
        // If the statement left no set, the loop is skipped and the list stays empty.
        for (int row = 0; check && row < check->store()->rowCount(); ++row)
            out << check->store()->value(row, column).toDisplayString().trimmed();
        return out;
    }
    // Reads the collected rows, so legyujt must have succeeded first. An unknown field has index
    // -1: the check records a failure and the loop does not run, which gives an empty list.
    QStringList q1Column(const char *name) const
    {
        QStringList out;
        const auto q1 = builder_->set(QStringLiteral("q1"));
        const int index = q1->fieldIndex(QString::fromLatin1(name));
        EXPECT_GE(index, 0) << name;
        for (int row = 0; index >= 0 && row < q1->store()->rowCount(); ++row)
            out << q1->store()->value(row, index).toDisplayString().trimmed();
        return out;
    }
    // Brings both sides of a comparison to two decimals, so that 1000, 1000.0 and 1000.00 all
    // become 1000.00.
    static QString money(const QString &number) { return QString::number(number.toDouble(), 'f', 2); }
};

TEST_F(DemoStoredQueries, EachDescribedQueryIsTheOneTheStoredReportsHold)
{
    const QStringList names = QDir(kDescriptions).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // Without this a wrong or empty folder would let the loop pass with nothing compared.
    ASSERT_GE(names.size(), 2);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const IoResult<StoredQueryText> described = readStoredQueryText(fileText(QDir(kDescriptions).filePath(name)));
        ASSERT_TRUE(described) << described.error().toStdString();
        const QString file = described.value().riportnev + QStringLiteral(".alk");
        ASSERT_TRUE(riport_down_load(scope_, file)) << host_.messages().join(u'|').toStdString();
        // The download is asked for by the described name, but the local copy is opened in lower
        // case, which matters on a case-sensitive file system.
        const TableOpenResult stored = LocalTable::open(work_.filePath(file.toLower()));
        ASSERT_TRUE(stored.ok()) << stored.error.message.toStdString();
        const RowStore &want = *described.value().rows;
        // Equal row counts are required before the loops, since they use one row index for both
        // tables.
        ASSERT_EQ(stored.store->rowCount(), want.rowCount()) << "run scripts/make-demo-queries.sh";
        for (int row = 0; row < want.rowCount(); ++row)
            for (int column = 0; column < want.fieldCount(); ++column) {
                const QString field = want.fields()[column].name;
                // Columns are matched by name, so their order may differ between the two tables. A
                // column found only in the stored table is not compared.
                const int at = stored.store->fieldIndex(field);
                ASSERT_GE(at, 0) << field.toStdString();
                EXPECT_EQ(stored.store->value(row, at).toDisplayString().trimmed(), want.value(row, column).toDisplayString().trimmed())
                    << "row " << row + 1 << " " << field.toStdString() << ": run scripts/make-demo-queries.sh";
            }
    }
}

TEST(StoredQueryText, AFaultNamesItsLine)
{
    const QString head = QStringLiteral("riportid = 1\nriportnev = XA_PROBA\n");
    const struct {
        const char *text, *message;
    } cases[] = {
        {"[MEZOK]\nfield_nam = datum\n", "4. sor: nincs ilyen oszlop: field_nam"},
        {"[MEZOK]\nwidth = széles\n", "4. sor: width: szám kell"},
        {"[MEZOK]\nnoreprint = igen\n", "4. sor: noreprint: T vagy F kell"},
        {"[MEZOK]\npozjel = AB\n", "4. sor: pozjel: legfeljebb 1 karakter fér el"},
        {"[MEZO]\n", "3. sor: ismeretlen sorfajta: MEZO"},
        {"[MEZOK]\nstrunev SZAMLA\n", "4. sor: \"oszlop = érték\" kell"},
        {"[MEZOK]\nrendszer = TABLA\n", "4. sor: nincs ilyen oszlop: rendszer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const IoResult<StoredQueryText> read = readStoredQueryText(head + QString::fromUtf8(c.text));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), QStringLiteral("Hibás lekérdezés leírás, ") + QString::fromUtf8(c.message));
    }
    // Both halves are needed: a section without the two head lines is refused, and so is a head
    // with no section after it.
    EXPECT_FALSE(readStoredQueryText(QStringLiteral("[MEZOK]\n")));
    EXPECT_FALSE(readStoredQueryText(head));
}

TEST_F(DemoStoredQueries, TheStoredTurnoverGivesEachInvoicesNetAmountAsTheDatabaseRoundsIt)
{
    QueryBuilder &b = startBuilder();
    ASSERT_TRUE(riport_down_load(b.scope(), QStringLiteral("XA_FORGALOM.alk")));
    b.sqlcodeTrusted = true;
    b.load_lek_file(QStringLiteral("XA_FORGALOM.alk"));
    ASSERT_TRUE(host_.messages().isEmpty()) << host_.messages().join(u'|').toStdString();
    EXPECT_EQ(namesOf(b.chosen), (QStringList{"PARTNER.nev", "SZAMLA.szamlaszam", "SZAMLA.datum", "SZAMLA.osszeg", "SZAMLA._GENER01"}));
    // Moves to the row of the last chosen column, `_GENER01` in the list above, so the next two
    // reads concern the computed amount.
    kivmezo().go(b.chosen.last());
    EXPECT_EQ(rows::text(kivmezo(), "lekfej"), QStringLiteral("Nettó összeg"));
    EXPECT_EQ(rows::text(kivmezo(), "picturepar"), QStringLiteral("#99,999,999"));

    ASSERT_TRUE(b.legyujt()) << host_.messages().join(u'|').toStdString();
    QStringList got;
    const QStringList numbers = q1Column("szamlaszam"), nets = q1Column("_gener01");
    // Number and amount are joined into one string so that sorting cannot separate them; neither
    // side has a promised row order.
    for (int i = 0; i < numbers.size(); ++i)
        got << numbers[i] + u'|' + money(nets[i]);
    got.sort();
    QStringList want;
    // The database does the rounding: an amount of 1000 gives 1000 / 1.27 = 787.4016, kept as
    // 787.40. The statement runs once per column, and the pairing by index relies on both runs
    // returning the rows in the same order.
    const QStringList checkNumbers = column(QStringLiteral("select szamlaszam, round(osszeg / 1.27, 2) from szamla"), 0);
    const QStringList checkNets = column(QStringLiteral("select szamlaszam, round(osszeg / 1.27, 2) from szamla"), 1);
    for (int i = 0; i < checkNumbers.size(); ++i)
        want << checkNumbers[i] + u'|' + money(checkNets[i]);
    want.sort();
    // A fixed count keeps two empty lists from passing as equal.
    ASSERT_EQ(want.size(), 360);
    EXPECT_EQ(got, want);
}

TEST_F(DemoStoredQueries, TheQueryKeptInAltLekReadsInItsRowSequenceAndCollectsItsInvoices)
{
    QueryBuilder &b = startBuilder();
    b.sql_alk(QStringLiteral("SZAMLA_NAGY"));
    ASSERT_TRUE(host_.messages().isEmpty()) << host_.messages().join(u'|').toStdString();
    EXPECT_EQ(rows::text(*b.set(QStringLiteral("_lek")), "fejlec"), QStringLiteral("Nagy vagy korai számlák"));
    EXPECT_EQ(namesOf(b.chosen), (QStringList{"SZAMLA.szamlaszam", "SZAMLA.datum", "SZAMLA.osszeg"}));
    EXPECT_EQ(namesOf(b.sorted), QStringList{QStringLiteral("SZAMLA.osszeg")});
    // The connector "Vagy" belongs to the first condition: the row sequence decides it.
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"field_name", "rel", "ertek", "kapcs"}),
              (QStringList{"osszeg|)|20000|Vagy", "datum|(|2026.01.31|És", "|||"}));

    ASSERT_TRUE(b.legyujt()) << host_.messages().join(u'|').toStdString();
    // The same conditions in plain SQL: `)` stands against >=, `(` against <=, and Vagy against
    // or. An invoice of exactly 20000 is collected whatever its date, one of 19999 only if dated
    // by 31 January 2026.
    const QString check = QStringLiteral("select szamlaszam, osszeg from szamla where osszeg >= 20000 or datum <= '2026-01-31'"
                                         " order by osszeg desc");
    QStringList got = q1Column("szamlaszam"), want = column(check, 0);
    // Amounts are compared in the order they were collected, which proves the descending sort.
    // Invoice numbers are sorted on both sides first, because invoices with equal amounts may come
    // in either order.
    EXPECT_EQ(q1Column("osszeg"), column(check, 1)) << "largest first";
    got.sort();
    want.sort();
    EXPECT_EQ(want.size(), 94);
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tav::test
