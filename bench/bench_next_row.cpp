// Moving through a data-entry form's list of 10 000 rows with next_row, each
// shown row read from the server with its look-up join into the edit buffer,
// against the sqlite3 C API reading the same row by its id with a prepared
// statement.

#include "demo/demo_folder.h"
#include "entry/a_forms.h"
#include "foundation/base_controls.h"
#include "foundation/procedure_library.h"
#include "foundation/sql_connection.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include "bench_ratio.h"
#include "bench_sqlite.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <sqlite3.h>

namespace {

// Must agree with the 10 000 in the fixture's recursive insert and with the code K10000 that
// BM_NextRow expects at the end.
constexpr int kRows = 10000;
const char *const kShownRow =
    "select LEPES.*,varosok.varosnev,varosok.varosirsz from LEPES left join varosok ON LEPES.varosid=varosok.varosid "
    "where LEPES.lepesid=?";

// Creates the demo schema before the benchmark's script, because the script inserts into varosok,
// tablak, tlt and mlt without creating them. The setup handle is closed before the program opens
// its own connection, and the user and program ids are set before a form exists. Without a
// connection nothing can be measured, so the process aborts.
struct Fixture : tav::bench::BenchDatabase {
    Fixture()
    {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        tav::bench::sqliteExec(db, tav::demo::demoSchemaSql().toUtf8().constData());
        tav::bench::sqliteExec(
            db,
            "create table lepes (lepesid integer primary key autoincrement, kod varchar(10), nev varchar(40), "
            "varosid int, osszeg decimal(12,2), kelt datetime, megj varchar(40));"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50) "
            "insert into varosok (varosnev, varosirsz) select 'Város ' || i, 1000 + i from n;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
            "insert into lepes (kod, nev, varosid, osszeg, kelt, megj) "
            "select 'K' || i, 'Név ' || i, i % 50 + 1, i * 1.25, date('2026-01-01', '+' || (i % 365) || ' days'), "
            "'megjegyzés ' || i from n;"
            "insert into tablak (tablanev, valtozott) values ('LEPES', '2000-01-01 00:00:00');"
            "insert into tlt (strunev, fejlec) values ('LEPES', 'Lépések');"
            "insert into mlt (strunev, field_name, field_type, field_len, field_dec, kezelfunk, torzskapcs, torzsid, "
            "torzsnev, torzskod, torzsother) values "
            "('LEPES', 'lepesid', 'I', 10, 0, 'I', '', '', '', '', ''), ('LEPES', 'kod', 'C', 10, 0, 'A', '', '', '', '', ''),"
            "('LEPES', 'nev', 'C', 40, 0, 'M', '', '', '', '', ''),"
            "('LEPES', 'varosid', 'I', 10, 0, '', 'varosok', 'varosid', 'varosnev', 'varosirsz', ''),"
            "('LEPES', 'osszeg', 'N', 12, 2, '', '', '', '', '', ''), ('LEPES', 'kelt', 'D', 8, 0, '', '', '', '', '', ''),"
            "('LEPES', 'megj', 'C', 40, 0, '', '', '', '', '', '');");
        sqlite3_close(db);
        QDir::setCurrent(dir.path());
        if (!tav::openServerConnection(QStringLiteral("bench")).ok())
            std::abort();
        tav::publicVariables().useridm = 1;
        tav::publicVariables().prgid = 7;
    }
};

Fixture &fixture()
{
    // Constructed on the first call; both benchmarks then read the same database.
    static Fixture f;
    return f;
}

class lepes_form : public tav::a_forms {
public:
    lepes_form()
    {
        s_alias = QStringLiteral("LEPES");
        setObjectName(QStringLiteral("lepes_form"));
        // The boxes bind to the edit buffer t. varosnev is a column of the look-up join, so a
        // shown row needs the join as well as the table's own row.
        for (const char *field : {"kod", "nev", "varosnev", "osszeg"}) {
            auto *box = new tav::a_textbox(this);
            box->setControlSource(QStringLiteral("t.") + QString::fromLatin1(field));
        }
    }
};

// The form is opened once, outside the timing. A pass goes back to the first row with the clock
// stopped, then times the walk to the last one.
void BM_NextRow(benchmark::State &state)
{
    fixture();
    lepes_form *form = tav::a_form::create(new lepes_form);
    if (!form || !form->list() || form->list()->recCount() != kRows) {
        state.SkipWithError("the form did not open on its table");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        form->top_row();
        state.ResumeTiming();
        // Starting at 1 gives 9 999 moves, which lead from row 1 to row 10 000.
        for (int i = 1; i < kRows; ++i)
            form->next_row();
        // Looks at the edit buffer and not at the list position, so a move that failed to load its
        // row is noticed. The text is trimmed, so padding to the field's width does not matter.
        if (form->t()->value(QStringLiteral("kod"))->text().trimmed() != QStringLiteral("K10000")) {
            state.SkipWithError("the last row was not shown");
            break;
        }
    }
    form->release();
    delete form;
}

// The same rows by id through one prepared statement, each into a row of values.
void BM_SqliteRowById(benchmark::State &state)
{
    fixture();
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().file.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    // Prepared once for the whole benchmark; in the loop the statement is just bound, stepped and
    // reset.
    sqlite3_prepare_v2(db, kShownRow, -1, &st, nullptr);
    for (auto _ : state) {
        // Starts at 2 because the form's walk begins with row 1 already shown. Both sides thus
        // read the same 9 999 rows.
        for (int id = 2; id <= kRows; ++id) {
            sqlite3_bind_int(st, 1, id);
            if (sqlite3_step(st) != SQLITE_ROW) {
                state.SkipWithError("row missing");
                break;
            }
            tav::Row row;
            const int columns = sqlite3_column_count(st);
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // Integers stay integers and other values are read as text. The osszeg of row 2 is
                // 2 * 1.25 and arrives as the text 2.5, while row 4 gives exactly 5, which SQLite
                // stores as an integer in a decimal column.
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER)
                    row.append(tav::Value::integer(sqlite3_column_int64(st, c)));
                else
                    row.append(tav::Value::character(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c))));
            }
            benchmark::DoNotOptimize(row);
            // A statement that has returned a row must be reset before the next id can be bound to
            // it.
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

BENCHMARK(BM_NextRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteRowById)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded before the benchmarks run, since they open forms.
    tav::loadProcedureLibrary();
    return tav::bench::runWithRatios(argc, argv, {{"next_row_10k", "BM_NextRow", "BM_SqliteRowById"}});
}
