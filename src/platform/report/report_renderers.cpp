// The table of file renderers.

#include "platform/report/report_renderers.h"

#include "platform/report/report_html.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_rtf.h"
#include "platform/report/report_text.h"
#include "platform/report/report_tiff.h"

namespace tav {

namespace {

// A table entry needs exactly the signature of ReportFileRenderer; this wrapper gives it to the
// PDF writer.
IoStatus pdfRenderer(const ReportDocument &document, const QString &path, const ReportPageRange &range)
{
    return writeReportPdf(document, path, range);
}

struct Entry {
    const char *key;
    ReportFileRenderer renderer;
};

// Lookup and key list both read this table, so a new format needs just one entry. Its order is the
// order of reportFileRendererKeys().
const Entry kRenderers[] = {
    {"pdf", &pdfRenderer},
    {"tiff", &writeReportTiff},
    {"html", &writeReportHtml},
    {"text", &writeReportText},
    {"doc", &writeReportRtf},
};

}  // namespace

ReportFileRenderer reportFileRenderer(const QString &key)
{
    // The whole key must match: "PDF" finds "pdf", while ".pdf" or an empty key ends in nullptr,
    // which callers have to check.
    for (const Entry &entry : kRenderers)
        if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return entry.renderer;
    return nullptr;
}

QStringList reportFileRendererKeys()
{
    QStringList keys;
    for (const Entry &entry : kRenderers)
        keys << QLatin1String(entry.key);
    return keys;
}

}  // namespace tav
