#pragma once
// "Mező sorrend": the captions of a list grid's columns in display order, to
// be put into another order by dragging them or with Ctrl+Up and Ctrl+Down
// (the mover keys). Works in the caller's data scope on the
// cursor cc (lekfej, sorrend; tag cc on sorrend, one row per column);
// "Rendben" writes each column's new position into its row.

#include "foundation/a_form.h"

class QListWidget;

namespace tav {

class a_btn_ok;
class a_btn_cancel;

class sorrend : public a_form {
    Q_OBJECT
public:
    explicit sorrend(std::shared_ptr<DataScope> callerScope, QWidget *parent = nullptr);

    QListWidget *lstSelected;
    a_btn_ok *okButton;
    a_btn_cancel *cancelButton;

protected:
    void Init() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeOrder();
    void moveCurrent(int step);
};

}  // namespace tav
