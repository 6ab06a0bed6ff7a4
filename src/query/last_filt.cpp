/*
 * Asks for the values that saved conditions lack. The constructor walks `_sel_ures`, looks up each
 * condition's field in `kivmezo` for its caption, type, length and master table, and makes one
 * input row from the two. Accepting carries the texts back to `_sel`, using the row number `recx`
 * as the link. The input rows know nothing of the data: they emit a signal, and the dialog does
 * the lookup for them. The dialog's outcome is left in the public variable `rec_ker`, which both
 * ways of closing set.
 */
#include "query/last_filt.h"

#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"
#include "query/master_lookup.h"
#include "query/row_access.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tav {

namespace {

// These three types start at "0" and have their text reduced to a number on accept; other types
// are stored as typed.
bool isNumber(const QString &type)
{
    return type == QLatin1String("N") || type == QLatin1String("Y") || type == QLatin1String("I");
}

}  // namespace

last_fcont::last_fcont(const QString &caption, const QString &relation, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, this);
    label->setMinimumWidth(160);
    layout->addWidget(label);
    layout->addWidget(new QLabel(relation, this));
    value_ = new QLineEdit(this);
    value_->setMaxLength(50);
    // Key presses go to the focused line edit and not to this widget, so F12 has to be caught by a
    // filter on the edit itself.
    value_->installEventFilter(this);
    layout->addWidget(value_, 1);
    lookup_ = new QPushButton(QStringLiteral("..."), this);
    // Without focus the button does not pull the cursor out of the value box when it is clicked.
    lookup_->setFocusPolicy(Qt::NoFocus);
    lookup_->setFixedWidth(28);
    lookup_->hide();
    layout->addWidget(lookup_);
    connect(lookup_, &QPushButton::clicked, this, &last_fcont::lookupRequested);
}

void last_fcont::setMaster(const QString &table, const QString &key)
{
    torzskapcs = table;
    torzsid = key;
    lookup_->setHidden(table.isEmpty());
}

// F12 and the button end in the same signal. F12 also works while the button is hidden, so the
// receiver has to cope with a row that has no master table. Returning true keeps the key from the
// line edit.
bool last_fcont::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == value_ && event->type() == QEvent::KeyPress &&
        keyPressOf(*static_cast<QKeyEvent *>(event)).code == keys::F12) {
        emit lookupRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Turns a stored relation code into its display form: "(" gives "<=", ")" gives ">=", and both "="
// and an empty code give ":=". Another code is shown unchanged.
QString last_filt::relationLabel(const QString &code)
{
    if (code == QLatin1String("("))
        return QStringLiteral("<=");
    if (code == QLatin1String(")"))
        return QStringLiteral(">=");
    if (code == QLatin1String("=") || code.isEmpty())
        return QStringLiteral(":=");
    return code;
}

// Dates get today's date, date-times the same date with " 00:00" added, numbers "0", and the
// remaining types an empty box.
QString last_filt::startValue(const QString &type)
{
    const QString today = Clock::todayValue().toString();
    if (type == QLatin1String("D"))
        return today;
    if (type == QLatin1String("T"))
        return today + QStringLiteral(" 00:00");
    if (isNumber(type))
        return QStringLiteral("0");
    return {};
}

last_filt::last_filt(DataScope &scope, const QString &, QWidget *parent) : QDialog(parent), scope_(scope)
{
    setWindowTitle(QStringLiteral("Szűrő feltételek"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *list = new QWidget;
    auto *rowsLayout = new QVBoxLayout(list);
    const auto ures = scope.set(QStringLiteral("_sel_ures"));
    const auto kivmezo = scope.set(QStringLiteral("kivmezo"));
    // Result set rows are counted from 1 here, while the store of `kivmezo` below is read from 0.
    for (int recno = 1; ures && recno <= ures->recCount(); ++recno) {
        ures->go(recno);
        const QString table = rows::text(*ures, "strunev");
        const QString field = rows::text(*ures, "field_name");
        // These defaults stay when no live `kivmezo` row describes the field: the raw field name
        // as caption, character type, 50 characters and no master table.
        QString caption = field, type = QStringLiteral("C"), master, key;
        int length = 50;
        // Reading the store directly leaves the current row of `kivmezo` where it was, but deleted
        // rows must then be skipped by hand.
        for (int row = 0; kivmezo && row < kivmezo->recCount(); ++row) {
            if (kivmezo->store()->isDeleted(row))
                continue;
            const auto get = [&](const char *name) {
                const int index = kivmezo->fieldIndex(QString::fromLatin1(name));
                return index < 0 ? Value() : kivmezo->store()->value(row, index);
            };
            // Table and field are compared together, since two tables may have a field of the same
            // name.
            if (rows::same(get("strunev").text(), table) && rows::same(get("field_name").text(), field)) {
                caption = get("fejlec").text().trimmed();
                type = get("field_type").text().trimmed().toUpper();
                length = std::max(1, int(get("field_len").toInt()));
                master = get("torzskapcs").text().trimmed();
                key = get("torzsid").text().trimmed();
                break;
            }
        }
        auto *row = new last_fcont(caption, relationLabel(rows::text(*ures, "rel")), list);
        row->field_name = field;
        row->strunev = table;
        row->type = type;
        // The raw code is kept next to the translated label because `lookup` hands it to
        // `valueWithKey`.
        row->rel = rows::text(*ures, "rel");
        row->setMaster(master, key);
        row->recx = rows::number(*ures, "recx");
        connect(row, &last_fcont::lookupRequested, this, [this, row] { lookup(row); });
        row->value()->setText(startValue(type));
        // Dates and times keep the 50 characters set by the row's constructor. A `field_len` of 8,
        // for example, would cut off a date followed by " 00:00", as `setMaxLength` truncates text
        // already in the box.
        if (type != QLatin1String("D") && type != QLatin1String("T"))
            row->value()->setMaxLength(std::min(length, 50));
        rowsLayout->addWidget(row);
        rows_ << row;
    }
    rowsLayout->addStretch();
    auto *scroll = new QScrollArea;
    // The list has its layout and rows before it is handed over; the scroll area then owns it, and
    // `rows_` merely borrows the row widgets.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Rendben"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &last_filt::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &last_filt::reject);
    layout->addWidget(buttons);
    // The height grows by 34 per row up to a limit: 3 rows give 222, 11 give 494, and from 12 rows
    // on it stays at 520 and the list scrolls.
    resize(520, std::min(120 + 34 * int(rows_.size()), 520));
}

// A row whose `recx` cannot be reached in `_sel` is skipped without stopping the others, and the
// dialog still closes as accepted.
void last_filt::accept()
{
    const auto sel = scope_.set(QStringLiteral("_sel"));
    for (last_fcont *row : rows_) {
        if (!sel || !sel->go(row->recx))
            continue;
        QString value = row->value()->text().trimmed();
        if (isNumber(row->type))
            value = leadingNumber(value).toString();
        rows::put(*sel, "ertek", value);
    }
    // Set before the base call, so code that reacts to the dialog finishing already sees the
    // outcome.
    publicVariables().rec_ker = Value::number(1);
    QDialog::accept();
}

// The shared pointer below is built on an empty owner: it carries the address of `scope_` but no
// ownership, so letting it go deletes nothing. If no key is picked, the text stays as it was.
void last_filt::lookup(last_fcont *row)
{
    if (row->torzskapcs.isEmpty()) {
        messagebox2(QStringLiteral("Nincs beállított törzskapcsolata!"), msgbox::IconStop);
        return;
    }
    // The scope is the builder's, which outlives this modal dialog: the list borrows it.
    const std::shared_ptr<DataScope> scope(std::shared_ptr<DataScope>{}, &scope_);
    if (const std::optional<QString> key = pickMasterKey(scope, row->torzskapcs, row->torzsid))
        row->value()->setText(valueWithKey(row->rel, row->value()->text(), *key));
}

// Qt routes Esc and the window's close button through this method too, so `rec_ker` is 0 for them
// as well.
void last_filt::reject()
{
    publicVariables().rec_ker = Value::number(0);
    QDialog::reject();
}

}  // namespace tav
