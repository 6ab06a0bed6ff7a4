// The 20 000-row report of bench_report_pages written as one multi-page TIFF
// through libtiff, against painting the same pages and writing each as a
// file of its own with Qt's TIFF writer, in the same run. Prints
// `ratio report_tiff VALUE` (ours / Qt's writer).

#include "platform/report/report_layout.h"
#include "platform/report/report_tiff.h"

#include "bench_ratio.h"
#include "bench_report_data.h"

#include <QDir>
#include <QImageWriter>
#include <benchmark/benchmark.h>

namespace {

using namespace tav;

const ReportDocument &document()
{
    static const ReportDocument pages = [] {
        bench::guiApp();
        const auto scope = bench::reportScope();
        IoResult<ReportDocument> laid = layoutReport(bench::reportDesign(), *scope);
        return laid ? laid.value() : ReportDocument{};
    }();
    return pages;
}

void ReportTiff(benchmark::State &state)
{
    const ReportDocument &pages = document();
    for (auto _ : state) {
        if (!writeReportTiff(pages, QDir::temp().filePath(QStringLiteral("bench_report.tif")))) {
            state.SkipWithError("the TIFF was not written");
            return;
        }
    }
    state.counters["pages"] = pages.pageCount();
}

void QtTiffPerPage(benchmark::State &state)
{
    const ReportDocument &pages = document();
    const QString folder = QDir::temp().filePath(QStringLiteral("bench_report_pages"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        for (int p = 0; p < pages.pageCount(); ++p) {
            QImageWriter writer(QStringLiteral("%1/%2.tif").arg(folder).arg(p), "tiff");
            writer.setCompression(1);  // LZW
            if (!writer.write(paintReportPageImage(pages.pages[std::size_t(p)]))) {
                state.SkipWithError("Qt's TIFF writer is not installed (qt6-image-formats-plugins)");
                return;
            }
        }
    }
    state.counters["pages"] = pages.pageCount();
}

}  // namespace

BENCHMARK(QtTiffPerPage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReportTiff)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return tav::bench::runWithRatio(argc, argv, "report_tiff", "ReportTiff", "QtTiffPerPage");
}
