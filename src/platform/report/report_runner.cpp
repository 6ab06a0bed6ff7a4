// Report runs: template lookup, layout once, outputs many.

#include "platform/report/report_runner.h"

#include "platform/core/file_paths.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_renderers.h"
#include "platform/report/report_template.h"

#include <QDir>
#include <QFileInfo>

namespace tav {

std::optional<QString> findReportTemplate(const QString &name, const QStringList &folders)
{
    QString file = nativePath(name.trimmed());
    if (file.isEmpty())
        return std::nullopt;
    // Any suffix counts: "partner" becomes "partner.frx", but "lista.2" is looked up unchanged.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".frx");
    for (const QString &folder : folders) {
        // An absolute name ignores the folder, yet it is still tested inside the loop, so an empty
        // folder list finds nothing even for such a name.
        const QString path = QDir::isAbsolutePath(file) ? resolvePath(QStringLiteral("/"), file) : resolvePath(folder, file);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

IoStatus ReportRunner::load(const QString &path)
{
    IoResult<ReportDesign> design = readReportFile(path);
    if (!design)
        return IoStatus::failure(design.error());
    // Members change only after a successful read, so a failed load keeps the earlier design and
    // pages. Success drops the old pages, and run() has to be called before the next output.
    path_ = path;
    design_ = std::move(design).value();
    document_ = {};
    return IoStatus::success();
}

void ReportRunner::setDesign(ReportDesign design)
{
    design_ = std::move(design);
    // Pages laid out from the earlier design must not reach the outputs.
    document_ = {};
}

IoStatus ReportRunner::run(DataScope &scope, const ReportLayoutOptions &options)
{
    IoResult<ReportDocument> document = layoutReport(design_, scope, options);
    // A failed layout returns here and leaves the pages of the previous run in place.
    if (!document)
        return IoStatus::failure(document.error());
    document_ = std::move(document).value();
    return IoStatus::success();
}

IoStatus ReportRunner::print(QPrinter &printer, const ReportPrintOptions &options) const
{
    return printReport(document_, printer, options);
}

IoStatus ReportRunner::writeFile(const QString &key, const QString &path, const ReportPageRange &range) const
{
    const ReportFileRenderer renderer = reportFileRenderer(key);
    if (!renderer)
        return IoStatus::failure(QStringLiteral("Ismeretlen riport kimenet: %1").arg(key));
    return renderer(document_, path, range);
}

QDialog *ReportRunner::preview(const QString &title, QWidget *parent, const ReportPageRange &range) const
{
    // The dialog receives a copy of the pages, so it can stay open after this runner is loaded
    // again or destroyed.
    return new ReportPreviewDialog(document_, title, parent, range);
}

}  // namespace tav
