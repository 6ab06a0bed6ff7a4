// Writing a 100 000-row, 12-column local table file and reading it back into
// a row store, against inserting the same rows into an in-memory SQLite
// database (prepared statement, one transaction) and selecting them back
// into the same kind of rows.

#include "platform/table/local_table.h"

#include "ledger_rows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>

using namespace tav;

namespace {

// The rows per run: both sides compare what they read back with this number, and it is reported as
// the rows counter.
constexpr int kRows = 100000;

const FieldList &fields() { return bench::ledgerFields(); }

const RowStore &sourceRows()
{
    // The store is allocated once and not deleted, so the returned reference stays valid until the
    // process ends. Both benchmarks read from it, so they handle the same values.
    static RowStore *rows = [] {
        auto *store = new RowStore(fields());
        for (int i = 0; i < kRows; ++i)
            store->appendLoaded(bench::ledgerRow(i));
        return store;
    }();
    return *rows;
}

// Mean seconds per iteration under the keys "table" and "sqlite". record() fills it while the
// benchmarks run and main() reads it afterwards for the ratio.
std::map<std::string, double> secondsPerRun;

// Turns the summed time into a mean: 2.5 seconds over 5 runs is kept as 0.5. A later call with the
// same name replaces the earlier figure.
void record(benchmark::State &state, const std::string &name, double seconds, int runs)
{
    secondsPerRun[name] = seconds / runs;
    state.counters["rows"] = kRows;
}

void BM_TableFileWriteRead(benchmark::State &state)
{
    const RowStore &rows = sourceRows();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dbf"));
    // The time is also summed here by hand, because main() needs the figure after the library has
    // finished its own reporting.
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        // The clock covers writing and opening. The checks below come after it has been read, so
        // they do not count towards the ratio.
        const auto start = std::chrono::steady_clock::now();
        const TableError error = LocalTable::writeTable(path, fields(), &rows);
        TableOpenResult opened = LocalTable::open(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (error.number != 0 || !opened.ok() || opened.store->rowCount() != kRows) {
            state.SkipWithError("the table file did not round-trip");
            break;
        }
        // Hands a value of the last row to the library, so that the compiler must treat the rows
        // read as used.
        benchmark::DoNotOptimize(opened.store->value(kRows - 1, 0));
    }
    // The lower bound of 1 keeps record() from dividing by zero when the loop body did not run.
    record(state, "table", total, std::max(runs, 1));
}

void BM_SqliteInsertSelect(benchmark::State &state)
{
    const RowStore &rows = sourceRows();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new in-memory database for each iteration, so CREATE TABLE does not meet the table of
        // the run before.
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db,
                     "CREATE TABLE t (kod TEXT, nev TEXT, varos TEXT, osszeg TEXT, darab INTEGER, sorszam INTEGER, "
                     "ar INTEGER, nap INTEGER, mikor INTEGER, kesz INTEGER, megj TEXT, arany TEXT)",
                     nullptr, nullptr, nullptr);
        // Without an open transaction SQLite would commit after every INSERT, and the timing would
        // measure 100 000 commits.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const Row &r = rows.row(i);
            // SQLite numbers parameters from 1 while the row counts from 0, so column n takes r[n
            // - 1]. The UTF-8 bytes die when the lambda returns, before the statement is stepped;
            // SQLITE_TRANSIENT makes SQLite take its own copy in time.
            const auto text = [&](int column, const QString &s) {
                const QByteArray utf8 = s.toUtf8();
                sqlite3_bind_text(insert, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            };
            text(1, r[0].text());
            text(2, r[1].text());
            text(3, r[2].text());
            text(4, r[3].toDecimal().toString(2));  // exact, as the table file keeps it
            sqlite3_bind_int64(insert, 5, r[4].toInt());
            sqlite3_bind_int64(insert, 6, r[5].toInt());
            // Currency travels as a whole number of ten-thousandths: 1.0001 is stored as 10001 and
            // comes back through fromUnits(10001, 4). Both sides must use the same scale of 4.
            sqlite3_bind_int64(insert, 7, std::int64_t(r[6].toDecimal().withScale(4).units()));
            sqlite3_bind_int64(insert, 8, r[7].toDate().julianDay());
            sqlite3_bind_int64(insert, 9, r[8].toDateTime().msecs());
            sqlite3_bind_int(insert, 10, r[9].toBool() ? 1 : 0);
            text(11, r[10].text());
            text(12, r[11].toDecimal().toString(3));
            sqlite3_step(insert);
            // Makes the statement ready for the next row. The old bindings survive a reset, but
            // all twelve are set again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        RowStore back(fields());
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &select, nullptr);
        // Result columns count from 0, unlike the parameters above. The pointer belongs to SQLite
        // and holds until the next step, so the text is copied into a QString here.
        const auto text = [&](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
                                     sqlite3_column_bytes(select, column));
        };
        while (sqlite3_step(select) == SQLITE_ROW) {
            // The values must stand in the order of fields(), each undoing the conversion used
            // when it was bound. A decimal text that does not parse becomes a default Decimal.
            back.appendLoaded({
                Value::character(text(0)),
                Value::character(text(1)),
                Value::character(text(2)),
                Value::number(Decimal::parse(text(3)).value_or(Decimal())),
                Value::number(Decimal::fromInt(sqlite3_column_int64(select, 4))),
                Value::integer(sqlite3_column_int64(select, 5)),
                Value::currency(Decimal::fromUnits(sqlite3_column_int64(select, 6), 4)),
                Value::date(Date::fromJulianDay(sqlite3_column_int64(select, 7))),
                Value::dateTime(DateTime::fromMsecs(sqlite3_column_int64(select, 8))),
                Value::logical(sqlite3_column_int(select, 9) != 0),
                Value::character(text(10)),
                Value::number(Decimal::parse(text(11)).value_or(Decimal())),
            });
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        // Read after the close, so tearing down the database is part of the SQLite time.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (back.rowCount() != kRows) {
            state.SkipWithError("SQLite lost rows");
            break;
        }
    }
    record(state, "sqlite", total, std::max(runs, 1));
}

// With the iteration count fixed at 5, the library does not run trial rounds to choose one.
BENCHMARK(BM_TableFileWriteRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    sourceRows();  // built once, outside the measured runs
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A command-line filter can leave out either side, and then no ratio is printed. Below 1 the
    // table file is the faster: 0.4 against 0.5 seconds gives 0.800.
    if (secondsPerRun.count("table") && secondsPerRun.count("sqlite") && secondsPerRun["sqlite"] > 0)
        std::printf("ratio table_write_read %.3f\n", secondsPerRun["table"] / secondsPerRun["sqlite"]);
    return 0;
}
