// The 20 000-row report with two group levels and their sums laid out and
// written as PDF by the report engine, against QTextDocument printing the
// same rows as an HTML table to PDF, with the group sums from SQLite, in the
// same run. Prints `ratio report_pdf VALUE` (ours / QTextDocument).

#include "platform/report/report_layout.h"
#include "platform/report/report_painter.h"

#include "bench_ratio.h"
#include "bench_report_data.h"

#include <QDir>
#include <QPdfWriter>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tav;

// The names are fixed, so each iteration overwrites the file of the one before.
QString outputPath(const char *name) { return QDir::temp().filePath(QString::fromLatin1(name)); }

// The scope and the design are made once before the loop; layout and PDF writing are both timed. A
// failure in either one skips the run, which then leaves no time for the ratio.
void ReportPdf(benchmark::State &state)
{
    bench::guiApp();
    const auto scope = bench::reportScope();
    const ReportDesign design = bench::reportDesign();
    int pages = 0;
    for (auto _ : state) {
        IoResult<ReportDocument> document = layoutReport(design, *scope);
        if (!document || !writeReportPdf(document.value(), outputPath("bench_report.pdf"))) {
            state.SkipWithError("the report did not run");
            return;
        }
        pages = document.value().pageCount();
    }
    state.counters["pages"] = pages;
}

// The reference: the rows and, from SQLite, the sums per town and region, as one HTML table.
void TextDocumentPdf(benchmark::State &state)
{
    bench::guiApp();
    const auto scope = bench::reportScope();
    ResultSet &set = *scope->set(QStringLiteral("q1"));
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    // The trailing BEGIN puts the 20 000 inserts into one transaction, closed by the COMMIT below,
    // instead of one transaction per row. The amount columns have no declared type and keep the
    // doubles as bound.
    sqlite3_exec(db, "CREATE TABLE t(regio TEXT, varos TEXT, nev TEXT, o1, o2, o3, o4, o5); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const int recno : set.visibleRecnos()) {
        set.go(recno);
        // Set columns count from 0 and SQLite parameters from 1, hence c + 1.
        for (int c = 0; c < 3; ++c) {
            // `text` is gone before sqlite3_step runs, so SQLITE_TRANSIENT makes SQLite take its
            // own copy.
            const QByteArray text = set.value(c).text().toUtf8();
            sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        for (int c = 3; c < 8; ++c)
            sqlite3_bind_double(insert, c + 1, set.value(c).toDouble());
        sqlite3_step(insert);
        // A statement has to be reset before its parameters can be bound again for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    int pages = 0;
    for (auto _ : state) {
        // Query, HTML building, parsing and printing all lie inside the loop, so the reference
        // pays for its group sums as the report engine does for its own.
        QString html = QStringLiteral("<table>");
        sqlite3_stmt *rows = nullptr;
        // '~' sorts after the letters that begin the town and partner names, so ORDER BY puts a
        // town's sum after its rows and a region's sum after its towns. The result has 20000 + 200
        // + 10 = 20210 rows. Names compare as text, so "Város 10" comes before "Város 2". The
        // ninth column tells the row kinds apart and is not read below.
        sqlite3_prepare_v2(db,
                           "SELECT regio, varos, nev, o1, o2, o3, o4, o5, 0 FROM t UNION ALL "
                           "SELECT regio, varos, '~', sum(o1), sum(o2), sum(o3), sum(o4), sum(o5), 1 FROM t GROUP BY regio, varos UNION ALL "
                           "SELECT regio, '~', '~', sum(o1), sum(o2), sum(o3), sum(o4), sum(o5), 2 FROM t GROUP BY regio "
                           "ORDER BY 1, 2, 3",
                           -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            html += QStringLiteral("<tr>");
            // The names go in escaped, so a character with a meaning in HTML could not break the
            // table.
            for (int c = 0; c < 3; ++c)
                html += QStringLiteral("<td>") + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, c))).toHtmlEscaped()
                        + QStringLiteral("</td>");
            for (int c = 3; c < 8; ++c)
                html += QStringLiteral("<td align=right>") + QString::number(sqlite3_column_double(rows, c), 'f', 2) + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        sqlite3_finalize(rows);
        html += QStringLiteral("</table>");
        QTextDocument document;
        document.setHtml(html);
        QPdfWriter writer(outputPath("bench_textdocument.pdf"));
        document.print(&writer);
        pages = document.pageCount();
    }
    sqlite3_close(db);
    state.counters["pages"] = pages;
}

}  // namespace

// Registered first, so the reference runs before ours; both names are looked up again in main.
BENCHMARK(TextDocumentPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ReportPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // No application object is made here: each benchmark calls guiApp, and the first call creates
    // it. Our name comes before the reference's, since the ratio divides the first time by the
    // second.
    return tav::bench::runWithRatio(argc, argv, "report_pdf", "ReportPdf", "TextDocumentPdf");
}
