// The memory a result set of 1 000 000 rows of the table benchmark's twelve
// columns takes, against the bytes of the same rows in a table file. The set's
// bytes are what the allocator holds in use after the rows are built, less
// what it held before; every value is then read once and a sample compared
// with the row it was made from. Prints `ratio rows_memory_1m VALUE`.

#include "platform/rows/result_set.h"
#include "platform/table/local_table.h"

#include "ledger_rows.h"

#include <malloc.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

using namespace tav;

namespace {

constexpr int kRows = 1'000'000;

// Bytes in use from the allocator: small blocks of the heap and mapped large ones.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

double residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

}  // namespace

int main()
{
    const FieldList &fields = bench::ledgerFields();
    malloc_trim(0);
    const double heapBefore = heapInUse();
    const double residentBefore = residentBytes();

    const std::shared_ptr<ResultSet> set = ResultSet::create(QStringLiteral("fokonyv"), fields);
    RowStore &store = *set->store();
    store.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        store.appendLoaded(bench::ledgerRow(i), i % 100 == 0);

    malloc_trim(0);
    const double held = heapInUse() - heapBefore;
    const double resident = residentBytes() - residentBefore;

    // Every value read once; every 997th row compared whole with its source.
    std::size_t textChars = 0, mismatches = 0;
    for (int i = 0; i < kRows; ++i) {
        for (int c = 0; c < store.fieldCount(); ++c) {
            const Value v = store.value(i, c);
            textChars += v.isText() ? std::size_t(v.text().size()) : 0;
        }
        if (i % 997 == 0 && (store.row(i) != bench::ledgerRow(i) || store.isDeleted(i) != (i % 100 == 0)))
            ++mismatches;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fokonyv.dbf"));
    const TableError written = LocalTable::writeTable(path, fields, &store);
    const double fileBytes = double(QFileInfo(path).size());
    if (written.number != 0 || fileBytes <= 0 || mismatches != 0 || store.rowCount() != kRows) {
        std::fprintf(stderr, "no ratio: the table file was not written or the rows did not read back (%zu mismatches)\n",
                     mismatches);
        return 1;
    }
    std::printf("rows %d, text characters read %zu\n", kRows, textChars);
    std::printf("result set: %.1f MB in use by the allocator (resident set grew %.1f MB)\n", held / 1e6, resident / 1e6);
    std::printf("table file: %.1f MB\n", fileBytes / 1e6);
    std::printf("ratio rows_memory_1m %.3f\n", held / fileBytes);
    return 0;
}
