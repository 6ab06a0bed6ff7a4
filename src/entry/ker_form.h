#pragma once
// The modal search-and-pick list: a table's rows in the list grid, sortable
// by any column, found by typing the beginning of the sort column's value
// (the Hungarian double letters tried) or any part of it, with the table's
// maintenance form a key away. Works in the caller's data scope: the list is
// the caller's result set, left standing on the chosen row.
//
// Result (the form's rec_ker, the global rec_ker and pick()'s value): 0
// cancelled, -1 confirmed before a row was marked, else the chosen record.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/rows/index_tag.h"

class QLabel;

namespace tav {

class a_btn;
class a_btn_ok;
class a_btn_cancel;
class a_check;
class a_kgrid;
class a_textbox;

class ker_form : public a_form {
    Q_OBJECT
public:
    // (filenev, strunevm, nyitni, karbhiv, _order, selcommand, spec_filter,
    // seek_item, seek_value); all from karbhiv on may be left out. The list
    // and the dictionary are in `callerScope`.
    ker_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope);

    // Creates the form by name over `caller`'s scope, runs it modal and returns its result.
    static int pick(a_form &caller, const FormArguments &arguments);

    QString filenev;
    QString strunev;
    bool nyitni = false;
    QString selcommand;
    QString spec_filter = QStringLiteral("1=1");
    QString filter;  //!< the contains search while "bárhol" is ticked
    bool was_karb = false;

    QLabel *V_label1;
    a_textbox *A_textbox1;
    a_check *A_check1;
    a_kgrid *a_kgrid1 = nullptr;
    a_btn_ok *chooseButton;
    a_btn_cancel *cancelButton;
    a_btn *Command3;  //!< maintenance
    a_btn *Command5;  //!< sort order
    QLabel *Image1;

    // The list statement: the table (or its per-year view) with its masters' names joined in.
    QString listStatement() const;
    bool create_view();
    // Loads the list when nyitni (or `reload`) asks for it and builds the grid.
    void gener_grid(bool reload = false);
    // The grid asks for a wider form.
    void widenFor(int width);

protected:
    void Init() override;
    void Destroy() override;
    void Resize() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<ResultSet> list() const;
    void search(bool spaceTyped);
    void mark();
    void moveBy(int rows);
    void choose();
    void cancel();
    void maintain(bool withArgument);
    void sortDialog();
    void firstOrder(const QString &order);
    void seekFirst(const QString &item, const QString &value);
    void markNewest();
    void layOut();
    void makeStruk2();

    FormArguments arguments_;
    QString seekItem_;
    bool spaceTyped_ = false;
    bool filtered_ = false;  // the contains search replaced the caller's filter
    std::shared_ptr<const RowPredicate> callerFilter_;
};

// Registers ker_form under its name.
void registerSearchForm();

}  // namespace tav
