// Opening a data-entry form on a 100 000-row, 12-column table with one
// look-up join, up to its first row shown in the edit buffer: from the server
// (dictionary, list, identity tag, shown row) and from a fresh list snapshot,
// against the sqlite3 C API reading the same select into a row store with an
// identity map.

#include "bench_forms.h"

#include "platform/rows/data_scope.h"
#include "platform/rows/row_store.h"

#include <QHash>

namespace {

// The same count stands as a literal in the recursive insert of kTable, so the two must change
// together. It is also what both readers are checked against: a list or row store of another size
// ends the benchmark with an error instead of a time.
constexpr int kRows = 100000;
// NAGY.* brings the table's 12 columns and the join adds two, so a row has 14 values. Since nagyid
// comes first, BM_SqliteRead can take column 0 as the key of its identity map.
const char *const kSelect =
    "select NAGY.*,varosok.varosnev,varosok.varosirsz from NAGY left join varosok ON NAGY.varosid=varosok.varosid "
    "where 1=1 order by nagyid";

// The big table, its look-up rows and its dictionary rows.
const char *const kTable =
    "create table nagy (nagyid integer primary key autoincrement, kod varchar(10), nev varchar(40), "
    "varosid int, osszeg decimal(12,2), kelt datetime, mikor datetime, db int, megj varchar(40), "
    "arany float, aktiv bit, dij decimal(12,4));"
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50) "
    "insert into varosok (varosnev, varosirsz) select 'Város ' || i, 1000 + i from n;"
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
    "insert into nagy (kod, nev, varosid, osszeg, kelt, mikor, db, megj, arany, aktiv, dij) "
    "select 'K' || i, 'Név ' || i, i % 50 + 1, (i % 100000) * 1.25, date('2026-01-01', '+' || (i % 365) || "
    "' days'), datetime('2026-01-01 08:00:00', '+' || i || ' seconds'), i % 17, 'megjegyzés ' || i, "
    "i / 7.0, i % 2, (i % 1000) * 12.3456 from n;"
    "insert into tablak (tablanev, valtozott) values ('NAGY', '2000-01-01 00:00:00'), ('TLT', null), "
    "('MLT', null), ('CEG', null);"
    "insert into tlt (strunev, fejlec) values ('NAGY', 'Nagy tábla');"
    "insert into mlt (strunev, field_name, field_type, field_len, field_dec, kezelfunk, torzskapcs, torzsid, "
    "torzsnev, torzskod, torzsother) values "
    "('NAGY', 'nagyid', 'I', 10, 0, 'I', '', '', '', '', ''), ('NAGY', 'kod', 'C', 10, 0, 'AU', '', '', '', '', ''),"
    "('NAGY', 'nev', 'C', 40, 0, 'M', '', '', '', '', ''),"
    "('NAGY', 'varosid', 'I', 10, 0, '', 'varosok', 'varosid', 'varosnev', 'varosirsz', ''),"
    "('NAGY', 'osszeg', 'N', 12, 2, '', '', '', '', '', ''), ('NAGY', 'kelt', 'D', 8, 0, '', '', '', '', '', ''),"
    "('NAGY', 'mikor', 'T', 8, 0, '', '', '', '', '', ''), ('NAGY', 'db', 'I', 4, 0, '', '', '', '', '', ''),"
    "('NAGY', 'megj', 'C', 40, 0, '', '', '', '', '', ''), ('NAGY', 'arany', 'N', 12, 4, '', '', '', '', '', ''),"
    "('NAGY', 'aktiv', 'L', 1, 0, '', '', '', '', '', ''), ('NAGY', 'dij', 'Y', 8, 4, '', '', '', '', '', '');";

struct Fixture : tav::bench::FormBenchDatabase {
    Fixture() : FormBenchDatabase(kTable) {}
};

// Built on the first call and shared by the benchmarks after it, so the 100 000 rows are inserted
// once per process. Each benchmark calls it before its timing loop, which keeps that work out of
// the result.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The form is described in its constructor, before tav::a_form::create opens it. The snapshot
// variant sets big_file and has an object name of its own; the alias and the four text boxes are
// the same in both, so the two timings differ by the source of the list. Of the bound fields,
// varosnev comes from the look-up join and the other three from the table.
class nagy_form : public tav::a_forms {
public:
    explicit nagy_form(bool snapshot)
    {
        s_alias = QStringLiteral("NAGY");
        setObjectName(snapshot ? QStringLiteral("nagy_snap") : QStringLiteral("nagy_form"));
        big_file = snapshot;
        tav::bench::addTextBoxes(*this, {"kod", "nev", "varosnev", "osszeg"});
    }
};

// Closes the form as the user does (its closing step runs), and deletes it.
void close(tav::a_form *form)
{
    form->release();
    delete form;
}

// Times creation of the form alone. With snapshot set, one form is opened and closed before the
// loop, because the timed opens need a snapshot to start from.
void openForm(benchmark::State &state, bool snapshot)
{
    fixture();
    if (snapshot)
        close(tav::a_form::create(new nagy_form(true)));  // leaves the snapshot
    for (auto _ : state) {
        nagy_form *form = tav::a_form::create(new nagy_form(snapshot));
        // The full list and a buffer of exactly one row show that the open ran to its end. The
        // pointers are tested first, so the counts are not asked of a null list or buffer.
        if (!form || !form->list() || form->list()->recCount() != kRows || !form->t() || form->t()->recCount() != 1) {
            state.SkipWithError("the form did not open on its table");
            return;
        }
        // A form that fell back to reading the server would still have a full list, so the
        // snapshot's own row count is checked as well.
        if (snapshot && form->big_file_reccount != kRows) {
            state.SkipWithError("the snapshot was not used");
            return;
        }
        // Closing is needed before the next pass but is no part of opening, so the clock stands
        // still meanwhile.
        state.PauseTiming();
        close(form);
        state.ResumeTiming();
    }
}

void BM_FormOpen(benchmark::State &state)
{
    openForm(state, false);
}

void BM_FormOpenSnapshot(benchmark::State &state)
{
    openForm(state, true);
}

tav::Value columnValue(sqlite3_stmt *st, int c)
{
    // SQLite types each value, not the column, so the choice is made anew per value. In osszeg,
    // row 1 holds 1.25 and comes back as a float, while row 4 holds 4 * 1.25 = 5, which a decimal
    // column stores as an integer. Dates are stored as text and take the default branch.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return tav::Value::integer(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return tav::Value::floating(sqlite3_column_double(st, c));
    case SQLITE_NULL: return tav::Value();
    default:
        return tav::Value::character(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
    }
}

// The same select with the C API into a row store, and the identity map.
void BM_SqliteRead(benchmark::State &state)
{
    fixture();
    sqlite3 *db = nullptr;
    sqlite3_open(fixture().file.toUtf8().constData(), &db);
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // Prepared inside the loop, so compiling the select counts in the time, as do building the
        // store and the map.
        sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        tav::FieldList fields;
        for (int c = 0; c < columns; ++c)
            fields.append({QString::fromUtf8(sqlite3_column_name(st, c)), tav::Type::Character, 40, 0, true});
        auto store = std::make_shared<tav::RowStore>(fields);
        QHash<qint64, int> ids;
        ids.reserve(kRows);
        while (sqlite3_step(st) == SQLITE_ROW) {
            tav::Row row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(columnValue(st, c));
            // The row count before the append is the index the row is about to get: nagyid 1 maps
            // to 0. Appending first would shift each entry by one.
            ids.insert(sqlite3_column_int64(st, 0), store->rowCount());
            store->appendLoaded(std::move(row));
        }
        sqlite3_finalize(st);
        // The step loop ends on an error just as it does at the end of the rows; the count tells
        // the two apart. The statement is already finalized here, so the break leaves nothing open
        // on the connection.
        if (store->rowCount() != kRows) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(store);
        benchmark::DoNotOptimize(ids);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_FormOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FormOpenSnapshot)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv)
{
    // The names must match the registered functions. Both form benchmarks are set against the same
    // SQLite read.
    return tav::bench::runFormBenchmarks(argc, argv,
                                         {{"form_open_100k", "BM_FormOpen", "BM_SqliteRead"},
                                          {"form_open_snapshot_100k", "BM_FormOpenSnapshot", "BM_SqliteRead"}});
}
