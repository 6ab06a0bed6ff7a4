/*
 * Runs a combo box whose list can be filled from a field of a result set and searched by typing.
 * Binding parses the row source, puts the set in order, copies its visible rows into the list and
 * remembers the record number behind each row. Typed keys build up a search string, and a hit
 * selects the row and moves the result set to its record. Choosing an entry or leaving the box
 * commits the value to the bound field. Without a bound source, keys go to the base control as
 * usual.
 */
#include "foundation/combo_box.h"

#include "foundation/key_codes.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <iterator>

namespace tav {

namespace {

// The keys that extend the search: digits, space, apostrophe, the
// Windows-1250 codes 65..170 but 127, and the lower-case Hungarian accented
// letters.
bool extendsSearch(int code)
{
    // é á ö ü ó ő ú ű í in Windows-1250.
    static constexpr int accented[] = {233, 225, 246, 252, 243, 245, 250, 251, 237};
    if ((code >= '0' && code <= '9') || code == ' ' || code == '\'')
        return true;
    if (code >= 65 && code <= 170 && code != 127)
        return true;
    return std::find(std::begin(accented), std::end(accented), code) != std::end(accented);
}

// Looks at all ancestors, not just the parent. Comparing the end of the class name lets a
// namespace qualifier stand before it.
bool isInsideComker(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (QLatin1String(p->metaObject()->className()).endsWith(QLatin1String("a_comker"), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

a_combo::a_combo(QWidget *parent) : a_control(parent)
{
    // An editable QComboBox could otherwise add its text as a new item, and the list rows would no
    // longer match recnos_.
    setInsertPolicy(QComboBox::NoInsert);
    // activated comes from the user only, never from setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this] { commitToSource(); });
}

std::optional<Value> a_combo::readEntry(const Field &field) const
{
    // A number field stores the position, not the text: the third entry has index 2 and is stored
    // as 3. With nothing chosen the index is -1, which gives 0, and showValue turns 0 back into no
    // choice.
    if (field.type == Type::Numeric || field.type == Type::Integer || field.type == Type::Float)
        return Value::number(currentIndex() + 1);
    return parseEntryText(shownText(), field);
}

void a_combo::showValue(const Value &value, const Field &field)
{
    if (value.isNumeric()) {
        setCurrentIndex(int(value.toInt()) - 1);
        return;
    }
    const QString shown = entryText(value, field);
    const int row = findText(shown);
    setCurrentIndex(row);
    // Text that is not in the list is still shown. This has to follow setCurrentIndex, because
    // index -1 empties the line edit.
    if (row < 0 && isEditable())
        setEditText(shown);
}

void a_combo::setRowSource(std::shared_ptr<DataScope> scope, const QString &rowSource)
{
    scope_ = std::move(scope);
    rowSource_ = rowSource;
    // Before the creation step the source is only remembered, and creation() binds it; later calls
    // bind at once.
    if (created())
        bindSource();
}

void a_combo::setValueList(const QStringList &values)
{
    scope_.reset();
    rowSource_.clear();
    source_.reset();
    recnos_.clear();
    setEditable(false);
    clear();
    addItems(values);
}

bool a_combo::searches() const
{
    return source_ != nullptr && !isInsideComker(this);
}

void a_combo::creation()
{
    paintAsEditable();
    const colour_scheme &c = colours();
    paintControlDisabled(view(), c.color_read_b, c.color_read_f);
    if (scope_ && !isInsideComker(this))
        bindSource();
}

void a_combo::bindSource()
{
    const qsizetype point = rowSource_.indexOf(u'.');
    // Without a point, or with nothing before it, there is no alias to open. From 'cikk.nev, kod'
    // the alias is 'cikk' and the field 'nev', the part up to the comma.
    if (point <= 0)
        return;
    const QString alias = rowSource_.left(point).trimmed();
    const QString rest = rowSource_.mid(point + 1);
    const QString field = rest.left(rest.indexOf(u',') < 0 ? rest.size() : rest.indexOf(u',')).trimmed();
    source_ = scope_->set(alias);
    if (!source_ || source_->fieldIndex(field) < 0) {
        source_.reset();
        return;
    }
    calias_ = alias;
    cfield_ = rowSource_;
    field_ = field;
    scope_->select(alias);

    const QString order = source_->orderName();
    // The all entry is considered only when no ctag was set beforehand. ctag may still be empty
    // after this, if the source has no order.
    if (ctag.isEmpty()) {
        ctag = order;
        // Looked for in every row, not only the current one, so that a second
        // combo box over the same source does not add it again.
        if (need_all) {
            const int column = source_->fieldIndex(field_);
            bool present = false;
            // Record numbers start at 1 and store rows at 0, hence recno - 1. Trailing blanks are
            // cut before comparing, so padding does not hide an existing entry.
            for (int recno = 1; recno <= source_->recCount() && !present; ++recno)
                present = text::rtrim(source_->store()->value(recno - 1, column).text()) == allEntry();
            if (!present && source_->appendBlank())
                source_->replace(field_, Value::character(allEntry()));
        }
    }
    // A source without an order gets an index on the field itself, and ctag takes the field's
    // name. A source that has one is switched to ctag. Either way this must come before fillList,
    // which takes over the order of the rows.
    if (order.isEmpty()) {
        source_->index(IndexTagDefinition::on(field_, fieldKey(field_), !gotop));
        ctag = field_;
    } else if (!ctag.isEmpty()) {
        source_->setOrder(ctag);
    }

    // A drop-down list: the line edit only shows the entry or the search
    // text; typing, Del and paste go to the search, never into the text.
    setEditable(true);
    // The line edit exists only once the box is editable, so these calls must follow
    // setEditable(true). Removing the completer turns off QComboBox's own completion, which would
    // interfere with the search.
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    setCompleter(nullptr);
    fillList();
    source_->goTop();
    show(recnos_.empty() ? -1 : 0, -1);
}

void a_combo::fillList()
{
    const int column = source_->fieldIndex(field_);
    // Row i of the list and recnos_[i] belong to the same record; show() relies on this to move
    // the source, so the two are refilled together. Signals are blocked so that rebuilding does
    // not look like a change of choice.
    recnos_ = source_->visibleRecnos();
    const QSignalBlocker blocker(this);
    clear();
    for (int recno : recnos_)
        addItem(text::rtrim(source_->store()->value(recno - 1, column).text()));
}

// The comparison respects letter case; an empty prefix would match the first row, so keyPressEvent
// tests for that itself.
int a_combo::findPrefix(const QString &prefix) const
{
    for (int row = 0; row < count(); ++row)
        if (itemText(row).startsWith(prefix))
            return row;
    return -1;
}

void a_combo::show(int row, int selectFrom)
{
    setCurrentIndex(row);
    if (row >= 0 && source_)
        source_->go(recnos_[std::size_t(row)]);
    if (selectFrom >= 0 && lineEdit()) {
        const int length = int(lineEdit()->text().size());
        // Selects backwards from the end, so the cursor stands after the typed part. For
        // 'Budapest' with 3 letters typed the length is 8, and setSelection(8, -5) marks 'apest'.
        // A negative selectFrom leaves the selection alone.
        lineEdit()->setSelection(length, selectFrom - length);
    }
}

QString a_combo::shownText() const
{
    return currentText();
}

bool a_combo::get_dvalue() const
{
    const QString shown = shownText();
    return !shown.isEmpty() && !shown.startsWith(QLatin1String("---"));
}

void a_combo::gotFocus()
{
    const colour_scheme &c = colours();
    paintControl(view(), c.color_aktiv_b, c.color_aktiv_f);
}

void a_combo::lostFocus()
{
    // Commits before the search is forgotten. Moving the cursor to 0 drops the selection and
    // brings the start of a long text into view; the empty search string makes the next visit
    // begin afresh.
    commitToSource();
    if (lineEdit())
        lineEdit()->setCursorPosition(0);
    csearchstring_.clear();
}

void a_combo::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    const bool backspace = key.code == keys::Backspace;
    // Arrows, Enter, function keys and Ctrl or Alt combinations keep their usual handling. Only
    // what remains alters the search string, and a hit is not committed until the focus leaves or
    // an entry is chosen.
    if (!searches() || key.isFunctionKey || (!backspace && !extendsSearch(key.code)) ||
        (key.shiftAltCtrl & (keys::CtrlFlag | keys::AltFlag))) {
        a_control::keyPressEvent(event);
        return;
    }
    event->accept();
    const int remembered = source_->recno();
    if (backspace)
        csearchstring_.chop(1);
    else
        csearchstring_.append(event->text());

    int row = csearchstring_.isEmpty() ? -1 : findPrefix(csearchstring_);
    // Only a single letter is retried in upper case: 'b' finds nothing, 'B' finds 'Budapest', and
    // a following 'u' searches for 'Bu'. Later letters are taken as typed.
    if (row < 0 && csearchstring_.size() == 1) {
        csearchstring_ = csearchstring_.toUpper();
        row = findPrefix(csearchstring_);
    }
    if (row >= 0) {
        show(row, int(csearchstring_.size()));
        return;
    }
    source_->go(remembered);
    // With llimittolist, an 'x' typed after 'B' that matches nothing is cut off again, and the
    // entry shown stays. Otherwise no row is current and the search string itself becomes the
    // shown text, which a text field then receives on commit.
    if (llimittolist) {
        csearchstring_.chop(1);
        return;
    }
    setCurrentIndex(-1);
    lineEdit()->setText(csearchstring_);
    lineEdit()->setCursorPosition(int(csearchstring_.size()));
}

void a_combo::clearShown()
{
    // Dropping the row as well as the text matters for a number field, which reads the index.
    setCurrentIndex(-1);
    if (lineEdit())
        lineEdit()->clear();
}

void a_combo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        clearShown();
        event->accept();
        return;
    }
    a_control::mousePressEvent(event);
}

void a_combo::contextMenuEvent(QContextMenuEvent *event)
{
    // The right press has cleared the text; no menu of any kind follows.
    event->accept();
}

bool a_combo::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the text lands on the inner line edit, not on the box.
    if (watched == lineEdit()) {
        // Returning true keeps the press and the context menu from reaching the line edit; presses
        // on the rest of the box arrive in mousePressEvent.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            clearShown();
            return true;
        }
        if (event->type() == QEvent::ContextMenu)
            return true;
    }
    return a_control::eventFilter(watched, event);
}

}  // namespace tav
