// The query builder's collection of a three-level summary (invoice lines,
// invoices, partners; turnover by partner and month, one condition per
// level) on an SQLite file through the SQLite ODBC driver:
// - query_collect: the whole "Legyűjt" (ODBC fetch per level, local join and
//   grouping into q1) against SQLite running it as one statement into a
//   row store;
// - local_join_group: the local statement alone on the fetched levels
//   against SQLite running it on the same tables already in memory.

#include "foundation/sql_connection.h"
#include "platform/localsql/local_sql.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "query/query_builder.h"
#include "query/row_access.h"

#include "bench_ratio.h"
#include "bench_sqlite.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using tav::Field;
using tav::FieldList;
using tav::Type;
using tav::Value;

// Column names are plain ASCII, hence Latin-1 here, while `t` reads its literal as UTF-8 so that
// accented captions such as "Számlák" come through whole.
Field c(const char *name, int width) { return Field{QString::fromLatin1(name), Type::Character, width}; }
Field n(const char *name, int width, int decimals = 0) { return Field{QString::fromLatin1(name), Type::Numeric, width, decimals}; }
Value t(const char *s) { return Value::character(QString::fromUtf8(s)); }
Value v(int i) { return Value::number(i); }

// Aborts on a nonzero error number, because the fixture has no benchmark state to report to and
// the later runs depend on these tables.
void writeTable(const QString &path, const FieldList &fields, const QList<tav::Row> &rows)
{
    tav::RowStore store(fields);
    for (const tav::Row &row : rows)
        store.append(row);
    if (tav::LocalTable::writeTable(path, fields, &store).number != 0)
        std::abort();
}

// The turnover by partner and month as one SQLite statement.
const char *const kReference =
    "select p.nev, cast(strftime('%m', s.datum) as integer), sum(t.menny) from szamlat t "
    "inner join szamla s on t.szamlaid = s.szamlaid left join partner p on s.partnerid = p.partnerid "
    "where t.menny > 0 and s.osszeg > 0 and p.varos <> 'Sehol' group by p.nev, cast(strftime('%m', s.datum) as integer)";

// `file` and `dir` come from the base class. The constructor fills the database, then writes the
// dictionary tables, then opens the server connection, so a builder created afterwards finds the
// three in place.
struct Fixture : tav::bench::BenchDatabase {
    Fixture()
    {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        tav::bench::sqliteExec(db,
            "create table partner (partnerid int, nev varchar(40), varos varchar(30));"
            "create table szamla (szamlaid int, partnerid int, datum date, osszeg numeric(12,2));"
            "create table szamlat (tetelid int, szamlaid int, menny numeric(10,2));"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
            "insert into partner select i, 'Partner ' || i, case i % 3 when 0 then 'Pécs' when 1 then 'Győr' else 'Eger' end from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
            "insert into szamla select i, 1 + i % 2000, date('2024-01-01', '+' || (i % 730) || ' days'), 10 + (i % 500) * 1.5 from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
            "insert into szamlat select i, 1 + i % 20000, (i % 9) * 0.5 from n;");
        sqlite3_close(db);

        // Changes the working directory of the whole process, so relative paths used from here on
        // resolve inside the temporary directory.
        QDir::setCurrent(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("Common"));
        writeTable(dir.filePath(QStringLiteral("Common/tlt_.dbf")), {c("strunev", 8), c("fejlec", 60)},
                   {{t("SZAMLAT"), t("Számlatételek")}, {t("SZAMLA"), t("Számlák")}, {t("PARTNER"), t("Partnerek")}});
        const FieldList mlt{c("strunev", 8), c("field_name", 10), c("field_type", 1), n("field_len", 4), n("field_dec", 2),
                            c("fejlec", 60), c("lekfej", 60), c("kezelfunk", 20), c("torzskapcs", 30), c("torzsid", 30),
                            c("picturepar", 60), n("sorrend", 4)};
        // The cells follow the column order of `mlt`. `torzskapcs` and `torzsid` name the table
        // and key a column leads to: SZAMLAT.szamlaid leads to SZAMLA and SZAMLA.partnerid to
        // PARTNER, the two steps summaryQuery takes. Table and column names have to agree with the
        // create statements above; `sorrend` restarts at 1 in each table.
        writeTable(dir.filePath(QStringLiteral("Common/mlt_.dbf")), mlt,
                   {{t("SZAMLAT"), t("tetelid"), t("N"), v(10), v(0), t("Tétel"), t("Tétel"), t("I"), t(""), t(""), t(""), v(1)},
                    {t("SZAMLAT"), t("szamlaid"), t("N"), v(10), v(0), t("Számla"), t("Számla"), t(""), t("SZAMLA"), t("szamlaid"), t(""), v(2)},
                    {t("SZAMLAT"), t("menny"), t("N"), v(10), v(2), t("Mennyiség"), t("Mennyiség"), t(""), t(""), t(""), t(""), v(3)},
                    {t("SZAMLA"), t("szamlaid"), t("N"), v(10), v(0), t("Számla"), t("Számla"), t("I"), t(""), t(""), t(""), v(1)},
                    {t("SZAMLA"), t("partnerid"), t("N"), v(10), v(0), t("Partner"), t("Partner"), t(""), t("PARTNER"), t("partnerid"), t(""), v(2)},
                    {t("SZAMLA"), t("datum"), t("D"), v(8), v(0), t("Kelte"), t("Kelte"), t(""), t(""), t(""), t(""), v(3)},
                    {t("SZAMLA"), t("osszeg"), t("N"), v(12), v(2), t("Összeg"), t("Összeg"), t(""), t(""), t(""), t(""), v(4)},
                    {t("PARTNER"), t("partnerid"), t("N"), v(10), v(0), t("Partner"), t("Partner"), t("I"), t(""), t(""), t(""), v(1)},
                    {t("PARTNER"), t("nev"), t("C"), v(40), v(0), t("Név"), t("Név"), t(""), t(""), t(""), t(""), v(2)},
                    {t("PARTNER"), t("varos"), t("C"), v(30), v(0), t("Város"), t("Város"), t(""), t(""), t(""), t(""), v(3)}});
        writeTable(dir.filePath(QStringLiteral("Common/ceg_.dbf")), {c("cegnev", 60)}, {{t("Mérés Kft.")}});
        writeTable(dir.filePath(QStringLiteral("def_rep.dbf")),
                   {c("field_name", 10), c("fontname", 25), n("fontsize", 2), n("fontwidth", 1)},
                   {{t("TITLE"), t("Arial"), v(14), v(3)}, {t("FIELD"), t("Courier New"), v(10), v(3)}});
        // Comes after sqlite3_close, so the handle that filled the database is gone before the
        // server connection opens.
        if (!tav::openServerConnection(QStringLiteral("bench")).ok())
            std::abort();
    }
};

// Built on the first call and shared by the benchmarks after that, so a run whose filter selects
// no benchmark creates nothing. The first call comes from inside a benchmark, when main has
// already made the QApplication.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Puts `kivmezo` on `table`.`field`; its record number.
int goField(tav::QueryBuilder &b, const char *table, const char *field)
{
    tav::ResultSet &k = *b.set(QStringLiteral("kivmezo"));
    // Record numbers start at 1. The scan moves the cursor and the return leaves it on the match;
    // summaryQuery relies on that where it ignores the returned number.
    for (int recno = 1; recno <= k.recCount(); ++recno) {
        k.go(recno);
        if (tav::rows::same(tav::rows::text(k, "strunev"), QString::fromLatin1(table))
            && tav::rows::same(tav::rows::text(k, "field_name"), QString::fromLatin1(field)))
            return recno;
    }
    // A field that is not found means the set-up is wrong, so callers get no "not found" value to
    // check.
    std::abort();
}

// Fills the last row of `_sel` from the cells between the bars, then adds a blank row for the next
// call. The set must therefore end in a blank row on entry, and one is left after the last
// condition. "Összeg|>|0|És|SZAMLA|osszeg|N" gives rel ">", ertek "0", strunev "SZAMLA" and
// field_name "osszeg".
void condition(tav::QueryBuilder &b, const char *row)
{
    tav::ResultSet &sel = *b.set(QStringLiteral("_sel"));
    sel.goBottom();
    const QStringList cells = QString::fromUtf8(row).split(QLatin1Char('|'));
    const char *columns[] = {"fejlec", "rel", "ertek", "kapcs", "strunev", "field_name", "field_type"};
    // `value(i)` gives an empty string past the end of the list, so a short row leaves its last
    // columns empty instead of failing.
    for (int i = 0; i < 7; ++i)
        tav::rows::put(sel, columns[i], cells.value(i));
    sel.appendBlank();
}

// The builder set up for the summary, not yet collected.
std::unique_ptr<tav::QueryBuilder> summaryQuery(const std::shared_ptr<tav::DataScope> &scope)
{
    auto b = std::make_unique<tav::QueryBuilder>(scope);
    b->sfile = b->tfile = QStringLiteral("SZAMLAT");
    if (!b->load())
        std::abort();
    b->stru_le(QStringLiteral("SZAMLAT"), true);
    // The cursor goes to the joining column before the level it leads to is opened: szamlaid
    // before SZAMLA, partnerid before PARTNER. The order of these calls is therefore part of the
    // set-up.
    goField(*b, "SZAMLAT", "szamlaid");
    b->stru_le(QStringLiteral("SZAMLA"), true);
    goField(*b, "SZAMLA", "partnerid");
    b->stru_le(QStringLiteral("PARTNER"), true);
    b->previousLevel();
    goField(*b, "SZAMLA", "partnerid");
    b->stru_lex(QStringLiteral("PARTNER"), 1);
    // The puts below write to the current row of `kivmezo`, which has to be the new computed
    // field, so no goField may come between. The record number is kept because the goField calls
    // for `chosen` move the cursor away.
    const int month = b->newComputedField();
    tav::ResultSet &k = *b->set(QStringLiteral("kivmezo"));
    tav::rows::put(k, "field_type", QStringLiteral("N"));
    tav::rows::put(k, "field_len", 2);
    tav::rows::put(k, "fejlec", QStringLiteral("Hónap"));
    tav::rows::put(k, "gen_ertek", QStringLiteral("month(datum)"));
    // This order is also the column order of q1: name, month, quantity. ourLocalJoinGroup lists
    // its columns the same way, so change both together.
    b->chosen = {goField(*b, "PARTNER", "nev"), month, goField(*b, "SZAMLAT", "menny")};
    // The conditions mirror the where clause of kReference and must change with it. On the
    // fixture's data just the first one drops rows: invoice amounts start at 10 and no partner's
    // city is Sehol.
    condition(*b, "Mennyiség|>|0|És|SZAMLAT|menny|N");
    condition(*b, "Összeg|>|0|És|SZAMLA|osszeg|N");
    condition(*b, "Város|#|Sehol|És|PARTNER|varos|C");
    b->listKind = tav::QueryBuilder::SummaryList;
    return b;
}

// Each iteration gets a new scope and builder, set up while the clock is stopped, so no set of an
// earlier round is reused and the time covers legyujt and the check of its result.
void ourCollect(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = std::make_shared<tav::DataScope>();
        auto b = summaryQuery(scope);
        state.ResumeTiming();
        // An empty q1 counts as a failure too. A skipped run leaves no time in RatioReporter, so
        // the program prints no ratio for it and returns 1.
        if (!b->legyujt() || b->set(QStringLiteral("q1"))->recCount() == 0) {
            state.SkipWithError("collection failed");
            return;
        }
        // Released while the clock is stopped; left to the end of the loop body, the destructors
        // would run after ResumeTiming and be counted.
        state.PauseTiming();
        b.reset();
        scope.reset();
        state.ResumeTiming();
    }
}

// The reference's rows kept in a row store, as ours are.
void readInto(sqlite3 *db, const char *sql)
{
    tav::RowStore store({c("nev", 40), n("ho", 2), n("menny", 14, 2)});
    sqlite3_stmt *statement = nullptr;
    // Prepared on each call, so SQLite's parsing and planning are part of the measured time. After
    // a failed prepare the step yields no row, and the empty store ends in the abort below.
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        tav::Row row{Value::character(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))),
                     Value::number(sqlite3_column_int64(statement, 1)),
                     Value::number(tav::Decimal::fromDouble(sqlite3_column_double(statement, 2), 2))};
        store.appendLoaded(std::move(row));
    }
    sqlite3_finalize(statement);
    if (store.rowCount() == 0)
        std::abort();
    benchmark::DoNotOptimize(store);
}

// The connection is opened once outside the loop, as the fixture's server connection is, so later
// iterations may find pages in SQLite's cache.
void sqliteCollect(benchmark::State &state)
{
    fixture();
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().file.toUtf8().constData(), &db);
    for (auto _ : state)
        readInto(db, kReference);
    sqlite3_close(db);
}

void ourLocalJoinGroup(benchmark::State &state)
{
    fixture();
    auto scope = std::make_shared<tav::DataScope>();
    auto b = summaryQuery(scope);
    // One untimed collection supplies what the loop needs: the fetched level sets in the scope and
    // the text of the local statement.
    if (!b->legyujt()) {
        state.SkipWithError("collection failed");
        return;
    }
    tav::LocalSql local;
    // Loaded before the loop, so the measured time has the join and grouping but not the filling
    // of the local tables.
    for (const char *level : {"_SZAMLAT", "_SZAMLA", "_PARTNER"})
        local.loadTable(QString::fromLatin1(level), *scope->set(QString::fromLatin1(level)),
                        {QStringLiteral("szamlaid"), QStringLiteral("partnerid")});
    const QList<tav::LocalSql::Column> columns{{c("nev", 40), 0}, {n("_gener01", 2), 0}, {n("menny", 14, 2), 2}};
    // The local join is the last statement the collection records.
    const QString statement = b->statements.last();
    for (auto _ : state) {
        auto q1 = local.select(statement, {}, columns, QStringLiteral("q1"));
        if (!q1 || q1->recCount() == 0) {
            state.SkipWithError(local.lastError().toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(q1);
    }
}

void sqliteJoinGroup(benchmark::State &state)
{
    fixture();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    const QByteArray attach = QStringLiteral("attach database '%1' as f").arg(fixture().file).toUtf8();
    tav::bench::sqliteExec(db, attach.constData());
    // The conditions and the month are worked out while copying, and the indexes on the join keys
    // are built here too, so the timed statement is left with the join and the grouping, as on our
    // side.
    tav::bench::sqliteExec(db,
        "create table szamlat as select menny, szamlaid from f.szamlat where menny > 0;"
        "create table szamla as select cast(strftime('%m', datum) as integer) as ho, partnerid, szamlaid from f.szamla where osszeg > 0;"
        "create table partner as select nev, partnerid from f.partner where varos <> 'Sehol';"
        "create index i1 on szamla (szamlaid); create index i2 on partner (partnerid);");
    for (auto _ : state)
        readInto(db, "select * from (select p.nev, s.ho, sum(t.menny) from szamlat t inner join szamla s on "
                     "t.szamlaid = s.szamlaid left join partner p on s.partnerid = p.partnerid where 1=1 "
                     "group by p.nev, s.ho)");
    sqlite3_close(db);
}

// Iteration counts are fixed, so the library does not look for its own. Times are compared per
// iteration, so a ratio does not depend on the count.
BENCHMARK(ourCollect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sqliteCollect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ourLocalJoinGroup)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(sqliteJoinGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The second and third strings must equal the benchmark function names, since RatioReporter
    // stores its times under those.
    return tav::bench::runWithRatios(argc, argv, {{"query_collect", "ourCollect", "sqliteCollect"},
                                                  {"local_join_group", "ourLocalJoinGroup", "sqliteJoinGroup"}});
}
