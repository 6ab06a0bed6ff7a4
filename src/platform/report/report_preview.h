#pragma once
// The screen preview of a laid-out report: Qt's print preview over the
// painter renderer, in a dialog of its own.

#include "platform/report/report_document.h"

#include <QDialog>

class QPrintPreviewWidget;
class QPrinter;

namespace tav {

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    //! `document` is copied; `title` is the window's title; only the pages of
    //! `range` are shown.
    ReportPreviewDialog(ReportDocument document, const QString &title, QWidget *parent = nullptr,
                        const ReportPageRange &range = {});
    ~ReportPreviewDialog() override;
    //! The pages the preview shows.
    int pageCount() const;

private:
    ReportDocument document_;
    ReportPageRange range_;
    QPrinter *printer_;
    QPrintPreviewWidget *view_;
};

}  // namespace tav
