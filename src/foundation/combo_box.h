#pragma once
// The base combo box `a_combo`: the host form's colours, and, when its list
// comes from a field of a result set ("alias.field[, more fields]"), an
// entry that stands for all values, an ordered source and incremental
// search: typing the first letters of an entry (Hungarian accented letters
// included) finds the first entry in the source's order that begins with
// them. A combo box over a list of values, or one inside the dictionary
// code-and-list pair (a_comker), only takes the colours.

#include "foundation/base_control.h"
#include "foundation/bound_control.h"

#include <QComboBox>
#include <QString>
#include <memory>
#include <vector>

namespace tav {

class DataScope;
class ResultSet;

// Bound to a text field (the shown text) or a number field (the 1-based
// number of the chosen entry); choosing an entry or leaving commits it.
class a_combo : public a_control<QComboBox>, public bound_control {
    Q_OBJECT
public:
    explicit a_combo(QWidget *parent = nullptr);

    // The entry that stands for all values.
    static QString allEntry() { return QStringLiteral("--- Összes ----"); }

    // Properties, set before the creation step.
    QString ctag;               //!< tag the search runs on; '' takes the source's order
    bool llimittolist = false;  //!< a character that matches nothing is dropped
    bool need_all = true;       //!< add the all entry to the source
    bool gotop = true;          //!< a tag built by the combo box is ascending

    // Table-bound list: the field of `rowSource` ('alias.field, ...') of the
    // set open under that alias in `scope` (the host form's). The creation
    // step orders the source and fills the list.
    void setRowSource(std::shared_ptr<DataScope> scope, const QString &rowSource);
    // A list of values: a plain combo box with the colours.
    void setValueList(const QStringList &values);

    const QString &calias() const { return calias_; }
    const QString &cfield() const { return cfield_; }
    const QString &csearchstring() const { return csearchstring_; }
    // False when the shown text is empty or is the all entry ('---'), true
    // when a real entry is chosen.
    bool get_dvalue() const;
    // The shown text.
    QString shownText() const;
    // Whether typing searches (table-bound and outside a_comker).
    bool searches() const;

protected:
    void creation() override;
    bool focusColours() const override { return true; }
    void gotFocus() override;
    void lostFocus() override;
    void keyPressEvent(QKeyEvent *event) override;
    // Right click clears the shown text, on the arrow or on the text.
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;

private:
    void bindSource();
    void fillList();
    // Row (0-based, in list order) of the first entry beginning with `prefix`; -1 none.
    int findPrefix(const QString &prefix) const;
    void show(int row, int selectFrom);
    void clearShown();

    std::shared_ptr<DataScope> scope_;
    std::shared_ptr<ResultSet> source_;
    QString rowSource_;
    QString calias_;
    QString cfield_;
    QString field_;
    QString csearchstring_;
    std::vector<int> recnos_;  //!< record number of each list entry
};

}  // namespace tav
