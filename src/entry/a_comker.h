#pragma once
// The one-letter code field: a one-character dictionary text box beside a
// combo box whose value-list items begin with the codes ("Javít,Töröl,Új
// tétel,Menü" for J, T, Ú, M). A code shows its item; picking an item writes
// its first letter into the code box.

#include "entry/a_ktextbox.h"
#include "foundation/combo_box.h"

namespace tav {

class a_comker;

// The code box: the dictionary text box with a leaving step of its own.
class comker_code : public a_ktextbox {
    Q_OBJECT
public:
    explicit comker_code(a_comker *owner);

protected:
    void leaving(int key) override;

private:
    a_comker *owner_;
};

// The combo box: outside the tab order, reached only while the code box can be edited.
class comker_combo : public a_combo {
    Q_OBJECT
public:
    explicit comker_combo(a_comker *owner);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    a_comker *owner_;
};

class a_comker : public a_container {
    Q_OBJECT
public:
    explicit a_comker(QWidget *parent = nullptr);

    comker_code *A_ktextbox1;
    comker_combo *A_combo1;

    // The value list, items separated by commas.
    void setValueList(const QString &list);
    const QString &valueList() const { return valueList_; }
    // Shows the bound code and the item it stands for (none for an empty or unknown code).
    void refresh();
    // The code box's value became `code` (typed and left): shows its item,
    // or sends the focus to the combo when no item has that code.
    void codeLeft();
    // An item was picked in the combo.
    void itemPicked(int index);

private:
    QString valueList_;
};

}  // namespace tav
