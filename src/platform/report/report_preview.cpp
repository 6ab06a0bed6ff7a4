// Report preview window.

#include "platform/report/report_preview.h"

#include "platform/report/report_painter.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace tav {

// The dialog keeps its own copies of document and range, because every later paint request lays
// out its pages from them.
ReportPreviewDialog::ReportPreviewDialog(ReportDocument document, const QString &title, QWidget *parent,
                                         const ReportPageRange &range)
    : QDialog(parent), document_(std::move(document)), range_(range), printer_(new QPrinter(QPrinter::ScreenResolution))
{
    setWindowTitle(title);
    view_ = new QPrintPreviewWidget(printer_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        // Preview pages come from the same document as every other output.
        ReportPrintOptions options;
        options.pages = range_;
        (void)printReport(document_, *printer, options);
    });
    resize(800, 900);
    view_->fitToWidth();
    // Makes the view emit paintRequested, so the connection above has to exist by now or the first
    // preview would get no pages.
    view_->updatePreview();
}

ReportPreviewDialog::~ReportPreviewDialog()
{
    // The view works on printer_ and must go first. Left to QObject's child cleanup, it would
    // outlive this body and the printer. QPrinter has no parent, so it needs its own delete.
    delete view_;
    delete printer_;
}

int ReportPreviewDialog::pageCount() const
{
    return view_->pageCount();
}

}  // namespace tav
