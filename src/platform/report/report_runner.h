#pragma once
// One report run for every caller (the output dialog, the report printing
// dialog, the chart form, the data-entry print operations): find the
// template, read it, lay it out over the caller's data once, then send the
// same pages to the preview, a printer, a PDF or another file renderer.
//
//     ReportRunner runner;
//     if (auto path = findReportTemplate("partner", {cwd, cwd + "/riport"}))
//         if (auto s = runner.load(*path); s && (s = runner.run(*scope)))
//             s = runner.writeFile("pdf", *path + ".pdf");

#include "platform/core/io_result.h"
#include "platform/report/report_design.h"
#include "platform/report/report_document.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_painter.h"

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace tav {

class DataScope;

// The template `name` ('partner', 'PARTNER.FRX', a path) in the first of
// `folders` that holds it, letter case ignored; '.frx' is added to a name
// without it. nullopt when no folder holds it.
std::optional<QString> findReportTemplate(const QString &name, const QStringList &folders);

class ReportRunner {
public:
    //! Reads the template at `path`.
    IoStatus load(const QString &path);
    //! Uses a design made in memory (its folder finds its pictures).
    void setDesign(ReportDesign design);
    //! Lays the report out over its data in `scope`; the pages stay for the outputs.
    IoStatus run(DataScope &scope, const ReportLayoutOptions &options = {});

    const QString &templatePath() const { return path_; }
    const ReportDesign &design() const { return design_; }
    const ReportDocument &document() const { return document_; }

    IoStatus print(QPrinter &printer, const ReportPrintOptions &options = {}) const;
    //! The pages through the file renderer of `key` ("pdf", ...) into `path`.
    IoStatus writeFile(const QString &key, const QString &path, const ReportPageRange &range = {}) const;
    //! A preview window of the pages of `range`, titled `title`; ownership
    //! passes to the caller.
    QDialog *preview(const QString &title, QWidget *parent = nullptr, const ReportPageRange &range = {}) const;

private:
    QString path_;
    ReportDesign design_;
    ReportDocument document_;
};

}  // namespace tav
