#pragma once
// The common part of the report-layout dialogs: modal forms that work in
// their opener's data scope, on the row that layout_row names, and that
// close without saving on Esc.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "query/layout_row.h"

namespace tav {

class layout_dialog : public a_form {
    Q_OBJECT
public:
    layout_dialog(QWidget *parent, std::shared_ptr<DataScope> callerScope);

protected:
    const layout_row &row() const { return row_; }
    // Opens another layout dialog on the same row, modal over this one.
    void openOnSameRow(const QString &className, const FormArguments &arguments = {});
    void keyPressEvent(QKeyEvent *event) override;

private:
    layout_row row_;
};

}  // namespace tav
