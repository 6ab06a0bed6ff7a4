/*
 * Edits the filter conditions of a query, one per row of `_sel`, from the fields offered in
 * `kivmezo`. The current row of `_sel` is the shared state: choosing a field or adding a custom
 * expression fills it, the bound editors show it, and the grid follows it. The value is edited in
 * a text box or in a drop-down list, depending on the field's type, and the box gets its mask only
 * when it receives the focus. Edits end in one common step that repaints the grid and the editors
 * and signals the change. The rows are finally turned into filter texts on request.
 */
#include "query/szur.h"

#include "entry/a_comker.h"
#include "entry/dictionary_rules.h"
#include "foundation/a_form.h"
#include "foundation/a_grid.h"
#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/data_scope.h"
#include "query/expression_builder.h"
#include "query/field_choi.h"
#include "query/master_lookup.h"
#include "query/query_builder.h"
#include "query/row_access.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tav {

namespace {

const QString kCustomCaption = QStringLiteral("egyedi kifejezés");
const QString kConnectors = QStringLiteral("És,Vagy");

bool isNumberType(const QString &type)
{
    return type == QLatin1String("N") || type == QLatin1String("Y") || type == QLatin1String("I");
}

// The relations "-" (empty) and "*" (not empty) are complete without a value, so the value box is
// skipped for them.
bool needsNoValue(const QString &relation)
{
    return relation == QLatin1String("-") || relation == QLatin1String("*");
}

// A one-character field with a list of values: its value is picked from that list instead of being
// typed.
bool isCoded(const QString &type, int length, const QString &ertekmezo)
{
    return type == QLatin1String("C") && length == 1 && !ertekmezo.trimmed().isEmpty();
}

}  // namespace

// ---- the value box ----------------------------------------------------------

szur_value::szur_value(szur *panel) : a_textbox(panel), panel_(panel) {}

// When the row takes no value, the focus is passed on in the direction it came from. Without the
// test for Backtab, Shift+Tab would bounce forward again and the user could not get back past this
// box.
void szur_value::focusInEvent(QFocusEvent *event)
{
    if (!panel_->valueAllowed()) {
        focusNextPrevChild(event->reason() != Qt::BacktabFocusReason);
        return;
    }
    panel_->valueFocused();
    a_textbox::focusInEvent(event);
}

// The panel writes the value, because it may have to complete a missing time first.
void szur_value::lostFocus()
{
    panel_->valueLeft();
}

void szur_value::keyPressEvent(QKeyEvent *event)
{
    // The typed text is stored before the lookup, which builds the new value from the stored one
    // and would otherwise miss what was just typed.
    if (keyPressOf(*event).code == keys::F12) {
        commitToSource();
        panel_->lookup();
        return;
    }
    a_textbox::keyPressEvent(event);
}

void szur_value::mouseDoubleClickEvent(QMouseEvent *)
{
    commitToSource();
    panel_->lookup();
}

// Only a masked box needs special reading. With a number "12." is read as "12"; dates and times
// are left out of that step, since points are part of their form.
std::optional<Value> szur_value::readEntry(const Field &field) const
{
    // A mask shows its separators in an empty box: that is no value.
    const QString shown = text();
    if (inputMask().isEmpty())
        return a_textbox::readEntry(field);
    if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return Value::character(QString());
    // A number's mask leaves its point when no decimals were typed.
    if (panel_->conditionType() != QLatin1String("D") && panel_->conditionType() != QLatin1String("T") &&
        shown.endsWith(u'.'))
        return parseEntryText(shown.chopped(1), field);
    return a_textbox::readEntry(field);
}

// ---- the panel --------------------------------------------------------------

QStringList szur::relationItems()
{
    // The panel joins these items with commas into one value list, so no item may contain a comma
    // itself.
    return {QStringLiteral("= egyenlő"),           QStringLiteral("# nem egyenlő"),
            QStringLiteral("< kisebb"),            QStringLiteral("(<= kisebb v egyenlő"),
            QStringLiteral("> nagyobb"),           QStringLiteral(")>= nagyobb v egyenlő"),
            QStringLiteral("$ tartalmazza"),       QStringLiteral("% nem tartalmazza"),
            QStringLiteral(": felsorolás"),        QStringLiteral("^ kivéve -''-"),
            QStringLiteral("- üres"),              QStringLiteral("* nem üres"),
            QStringLiteral("1 balról 1="),         QStringLiteral("2 balról 2="),
            QStringLiteral("3 balról 3="),         QStringLiteral("4 balról 4="),
            QStringLiteral("5 balról 5=")};
}

// Gives the mask and the greatest length of the value box. The relation is tested first, then the
// field's own picture, and only then its type and length.
szur::ValueFormat szur::valueFormat(const QString &relation, const QString &type, int length, const QString &picturepar)
{
    // These relations compare with a part of a text or with a list, which the field's mask would
    // not let in. An empty relation needs its own test, because every string contains the empty
    // string.
    if (QStringLiteral("$:^%").contains(relation) && !relation.isEmpty())
        return {};
    const QString picture = picturepar.trimmed();
    if (!picture.isEmpty()) {
        if (type != QLatin1String("N") && type != QLatin1String("Y"))
            return {picture, 50};
        // A number's picture loses its thousands separators and its first place becomes the sign:
        // "999,999.99" turns into "999999.99" and then "#99999.99". At most 21 characters are
        // kept.
        QString mask = picture;
        mask.remove(u',');
        mask[0] = u'#';  // room for a sign
        return {mask.left(21), 21};
    }
    if (type == QLatin1String("D"))
        return {QStringLiteral("9999.99.99"), 10};
    if (type == QLatin1String("T"))
        return {QStringLiteral("9999.99.99 99:99"), 16};
    // Keeps the length usable: 0, as when no field was found, becomes 1, and 120 becomes 50.
    // Numbers are limited further, so a length of 30 gives 21 nines.
    const int room = std::clamp(length, 1, 50);
    if (type == QLatin1String("C"))
        return {QString(), room};
    if (isNumberType(type))
        return {QString(std::min(room, 21), u'9'), std::min(room, 21)};
    return {};
}

szur::szur(a_form &host, QueryBuilder &builder, QWidget *parent) : szur(host, nullptr, &builder, parent) {}

szur::szur(a_form &host, QWidget *parent)
    : szur(host, std::make_unique<QueryBuilder>(host.sharedDataScope()), nullptr, parent)
{
}

szur::~szur() = default;

// Both public constructors end here, one with a shared builder and the other with one of its own;
// one of the two must be given. `builder_` may refer to `*ownBuilder_`, so `ownBuilder_` has to be
// declared before it in the class.
szur::szur(a_form &host, std::unique_ptr<QueryBuilder> own, QueryBuilder *shared, QWidget *parent)
    : QWidget(parent ? parent : &host),
      host_(host),
      scope_(host.sharedDataScope()),
      ownBuilder_(std::move(own)),
      builder_(shared ? *shared : *ownBuilder_)
{
    const std::shared_ptr<DataScope> &scope = scope_;

    chooser = new field_choi(builder_, this);
    chooser->setFixedSize(chooser->size());
    chooser->useForCustomExpression();
    // These pointers lead to widgets inside the chooser and are valid only as long as it is.
    fieldGrid = chooser->grid;
    customLabel = chooser->kepzettCimke;
    customText = chooser->kepzett;
    customButton = chooser->pont;
    connect(chooser, &field_choi::chooseRequested, this, [this] { felt_add(); });
    connect(chooser, &field_choi::customExpressionRequested, this, [this] { addCustomExpression(); });

    conditionGrid = new a_grid(this);
    conditionGrid->setReadOnly(true);
    // `_sel` must be open in the scope before the panel is built, since the grid and the editors
    // are bound to it here.
    conditionGrid->setResultSet(scope->set(QStringLiteral("_sel")));
    conditionGrid->setColumns({{QStringLiteral("fejlec"), QStringLiteral("Mező"), 120, {}},
                               {QStringLiteral("rel"), QStringLiteral("Reláció"), 55, {}},
                               {QStringLiteral("ertek"), QStringLiteral("Érték"), 120, {}},
                               {QStringLiteral("kapcs"), QStringLiteral("Kapcsolódás"), 80, {}}});
    conditionGrid->horizontalHeader()->setStretchLastSection(true);
    // Another row may hold a field of another type, so the choice between box and list is made
    // again on each row change.
    connect(conditionGrid, &a_grid::rowChanged, this, [this] { chooseValueEditor(true); });
    connect(conditionGrid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { conditionClicked(index.column()); });

    fieldBox = new a_textboxd(this);
    fieldBox->setControlSource(QStringLiteral("_sel.fejlec"), scope);
    relationBox = new a_comker(this);
    relationBox->A_ktextbox1->setControlSource(QStringLiteral("_sel.rel"), scope);
    relationBox->setValueList(relationItems().join(u','));
    valueLabel = new QLabel(QStringLiteral("Érték"), this);
    valueBox = new szur_value(this);
    valueBox->setControlSource(QStringLiteral("_sel.ertek"), scope);
    valueList = new QComboBox(this);
    valueList->hide();
    // `activated` comes only from the user's choice. Setting the current item in code does not
    // raise it, so showing a row never writes back into it.
    connect(valueList, &QComboBox::activated, this, [this] { listPicked(); });
    connectorBox = new a_comker(this);
    connectorBox->A_ktextbox1->setControlSource(QStringLiteral("_sel.kapcs"), scope);
    connectorBox->setValueList(kConnectors);
    for (a_comker *box : {relationBox, connectorBox}) {
        // The grid shows what the code box or its list wrote.
        connect(box->A_combo1, &QComboBox::activated, this, [this] { changed(); }, Qt::QueuedConnection);
        // Catches codes typed by hand, which raise no signal of the drop-down list.
        box->A_ktextbox1->installEventFilter(this);
    }
    addButton = new QPushButton(QStringLiteral("Hozzáad"), this);
    deleteButton = new QPushButton(QStringLiteral("Töröl"), this);
    connect(addButton, &QPushButton::clicked, this, [this] { addCondition(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteCondition(); });

    // Two editors a line, each under its label: the value gets the room a narrow host has.
    auto *editors = new QGridLayout;
    editors->addWidget(new QLabel(QStringLiteral("Mező"), this), 0, 0);
    editors->addWidget(new QLabel(QStringLiteral("Reláció"), this), 0, 1);
    editors->addWidget(fieldBox, 1, 0);
    editors->addWidget(relationBox, 1, 1);
    editors->addWidget(valueLabel, 2, 0);
    editors->addWidget(new QLabel(QStringLiteral("Kapcsolódás"), this), 2, 1);
    // The box and the list share one grid cell; `chooseValueEditor` shows one and hides the other.
    editors->addWidget(valueBox, 3, 0);
    editors->addWidget(valueList, 3, 0);
    editors->addWidget(connectorBox, 3, 1);
    editors->setColumnStretch(0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    auto *right = new QVBoxLayout;
    right->addWidget(conditionGrid, 1);
    right->addLayout(editors);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(chooser, 0, Qt::AlignTop);
    layout->addLayout(right, 1);
    setTabOrder(relationBox->A_ktextbox1, valueBox);
    setTabOrder(valueBox, connectorBox->A_ktextbox1);
    // Comes last because it reaches into the editors created above.
    refresh();
}

// The set is looked up anew on each call and must be open in the scope, because the result is
// dereferenced at once.
ResultSet &szur::sel() const
{
    return *scope_->set(QStringLiteral("_sel"));
}

ResultSet &szur::kivmezo() const
{
    return *scope_->set(QStringLiteral("kivmezo"));
}

bool szur::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still reaches the box.
    if (event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { changed(); });  // after the box has written its code
    return QWidget::eventFilter(watched, event);
}

// Switches the panel to the fields of another table. With its own builder the panel also sets a
// level list of just this table; the levels of a shared builder are left alone. The level is shown
// before the pointer goes to the top and the chooser is redrawn, so that both work on the new
// selection.
void szur::setAktStru(const QString &table)
{
    builder_.akt_stru = table.trimmed().toUpper();
    if (ownBuilder_) {
        builder_.levelList = {builder_.akt_stru};
        builder_.levelPosition = 1;
    }
    builder_.showLevel(builder_.akt_stru);
    kivmezo().goTop();
    chooser->refresh();
}

const QString &szur::akt_stru() const
{
    return builder_.akt_stru;
}

void szur::refresh()
{
    chooser->refresh();
    conditionGrid->refresh();
    showEditors();
}

// The common end of an edit: the grid and the editors are redrawn first, so listeners of the
// signal find the panel up to date.
void szur::changed()
{
    conditionGrid->refresh();
    showEditors();
    emit conditionsChanged();
}

// Finds the `kivmezo` row that the current condition was made from. It reads the stored rows
// directly, so the chooser's row pointer does not move. A condition without a field name, such as
// a custom expression, gives an empty result.
szur::FieldRow szur::fieldOfCondition() const
{
    FieldRow out;
    const ResultSet &s = sel();
    const ResultSet &k = kivmezo();
    const QString table = rows::text(s, "strunev");
    const QString field = rows::text(s, "field_name");
    if (field.isEmpty())
        return out;
    for (int row = 0; row < k.recCount(); ++row) {
        // Both names must match, because two tables can have a field of the same name. Deleted
        // rows are still in the store and have to be skipped by hand.
        if (k.store()->isDeleted(row) || !rows::same(rows::textAt(k, row, "field_name"), field) ||
            !rows::same(rows::textAt(k, row, "strunev"), table))
            continue;
        // Store rows count from 0 and record numbers from 1.
        out.recno = row + 1;
        out.type = rows::textAt(k, row, "field_type").toUpper();
        out.length = int(rows::textAt(k, row, "field_len").toInt());
        out.ertekmezo = rows::textAt(k, row, "ertekmezo");
        out.picturepar = rows::textAt(k, row, "picturepar");
        out.torzskapcs = rows::textAt(k, row, "torzskapcs");
        out.torzsid = rows::textAt(k, row, "torzsid");
        out.strunev = rows::textAt(k, row, "strunev");
        break;
    }
    return out;
}

QString szur::conditionType() const
{
    return rows::text(sel(), "field_type").toUpper();
}

// The heading marks a row as used. Custom expressions get a fixed caption for this reason, so they
// count as filled although they have no field name.
bool szur::holdsField() const
{
    return !rows::text(sel(), "fejlec").isEmpty();
}

bool szur::valueAllowed() const
{
    return holdsField() && !needsNoValue(rows::text(sel(), "rel"));
}

// Refreshes the bound controls from the current row, then selects the list item that matches the
// stored value. Logical values are stored as the whole item ("Igaz"), coded ones only as the
// item's code, so the comparison differs.
void szur::showEditors()
{
    refreshBoundControls(this);
    const bool field = holdsField();
    relationBox->setEnabled(field);
    connectorBox->setEnabled(field);
    valueLabel->setText(fieldOfCondition().torzskapcs.isEmpty() ? QStringLiteral("Érték")
                                                                 : QStringLiteral("Érték   (F12 -törzs)"));
    if (valueList->isVisible()) {
        const QString value = rows::text(sel(), "ertek");
        for (int i = 0; i < valueList->count(); ++i)
            if (listIsLogical_ ? valueList->itemText(i) == value : value_list::codeOfItem(valueList->itemText(i)) == value)
                valueList->setCurrentIndex(i);
    }
}

// Chooses between the text box and the list for the current row. A logical field gets the list in
// either case; a coded field gets it only when `codedAsList` is true, so passing false lets the
// user type the value by hand.
void szur::chooseValueEditor(bool codedAsList)
{
    const FieldRow field = fieldOfCondition();
    const QString type = rows::text(sel(), "field_type").toUpper();
    const bool logical = type == QLatin1String("L");
    const bool coded = codedAsList && isCoded(type, field.length, field.ertekmezo);
    if (!logical && !coded) {
        valueList->hide();
        valueBox->show();
        return;
    }
    listIsLogical_ = logical;
    valueList->clear();
    valueList->addItems(logical ? QStringList{QStringLiteral("Igaz"), QStringLiteral("Hamis")}
                                : value_list::items(field.ertekmezo));
    // The list shows its first item at once, so that value is stored as well; otherwise the user
    // would see "Igaz" while the condition was still empty.
    if (rows::text(sel(), "ertek").isEmpty() && valueList->count() > 0) {
        const QString first = valueList->itemText(0);
        rows::put(sel(), "ertek", logical ? first : value_list::codeOfItem(first));
    }
    valueBox->hide();
    valueList->show();
    showEditors();
}

void szur::listPicked()
{
    const QString item = valueList->currentText();
    if (holdsField())
        rows::put(sel(), "ertek", listIsLogical_ ? item : value_list::codeOfItem(item));
    changed();
}

void szur::conditionClicked(int column)
{
    // A click on the heading column brings back the text box for a coded field, for instance to
    // type several codes.
    if (column == 0)
        chooseValueEditor(false);
    showEditors();
}

// Makes a condition from the field chosen in `kivmezo`. Nothing happens when the pointer there is
// not on a row.
void szur::felt_add()
{
    ResultSet &s = sel();
    ResultSet &k = kivmezo();
    if (k.eof() || k.bof())
        return;
    // An empty current row is filled in place, so the blank row left by `addCondition` or by a
    // deletion is used up before another is added.
    if (s.eof() || s.bof() || holdsField())
        s.appendBlank();
    rows::put(s, "fejlec", rows::text(k, "fejlec"));
    rows::put(s, "strunev", rows::text(k, "strunev"));
    rows::put(s, "field_name", rows::text(k, "field_name"));
    const QString type = rows::text(k, "field_type").toUpper();
    rows::put(s, "field_type", type);
    // A relation already picked in the blank row is kept; "=" is only the default.
    if (rows::text(s, "rel").isEmpty())
        rows::put(s, "rel", QStringLiteral("="));
    rows::put(s, "kapcs", QStringLiteral("És"));
    // A field without a type is treated as generated: its value is an expression, which
    // `valueFocused` asks for when it is still empty.
    rows::putFlag(s, "generalt", type.isEmpty());
    if (type == QLatin1String("N") || type == QLatin1String("Y"))
        rows::put(s, "ertek", QStringLiteral("0"));
    // Must run before the focus is set, because it decides which of the two editors is visible.
    chooseValueEditor(true);
    changed();
    QWidget *editor = valueList->isVisible() ? static_cast<QWidget *>(valueList) : valueBox;
    editor->setFocus(Qt::OtherFocusReason);
}

// Prepares the box each time it is entered, since the relation or the row may have changed since
// the last visit and the mask depends on both.
void szur::valueFocused()
{
    if (rows::flag(sel(), "generalt")) {
        // The dialog is opened from the event loop, after the focus change is over, and not in the
        // middle of the focus event.
        if (rows::text(sel(), "ertek").isEmpty())
            QTimer::singleShot(0, this, [this] { askExpression(); });
        valueBox->setInputMask(QString());
        valueBox->setMaxLength(50);
        return;
    }
    const FieldRow field = fieldOfCondition();
    const ValueFormat format =
        valueFormat(rows::text(sel(), "rel"), rows::text(sel(), "field_type").toUpper(), field.length, field.picturepar);
    valueLabel->setText(field.torzskapcs.isEmpty() ? QStringLiteral("Érték") : QStringLiteral("Érték   (F12 -törzs)"));
    if (format.mask.isEmpty()) {
        valueBox->setInputMask(QString());
        valueBox->setMaxLength(format.maxLength);
    } else {
        setWidgetProperty(valueBox, QStringLiteral("InputMask"), Value::character(format.mask));
    }
    // A new mask changes how the box holds its text, so the stored value is read into it again.
    valueBox->refreshFromSource();
}

void szur::askExpression()
{
    // Cut to 50 characters, the limit the value box has for such expressions.
    const QString expression =
        expression_builder::ask(QStringLiteral("Logikai kifejezés"), kivmezo(), QString(), &host_).left(50);
    if (holdsField())
        rows::put(sel(), "ertek", expression);
    changed();
}

// Completes a date and time whose hour was left blank: "2024.03.05" with an empty time becomes
// "2024.03.05 00:00".
void szur::valueLeft()
{
    if (rows::text(sel(), "field_type").toUpper() == QLatin1String("T") && !valueBox->inputMask().isEmpty()) {
        // The displayed text keeps the places of empty mask positions, so the date is at 0 to 9
        // and the hour at 11 and 12.
        const QString shown = valueBox->displayText();
        const bool hasDate = std::any_of(shown.begin(), shown.begin() + std::min<qsizetype>(10, shown.size()),
                                         [](QChar c) { return c.isDigit(); });
        if (hasDate && shown.mid(11, 2).trimmed().isEmpty())
            valueBox->setText(shown.left(10) + QStringLiteral(" 00:00"));
    }
    // Written only after the time was completed, so that the row gets the full value.
    valueBox->commitToSource();
    changed();
}

void szur::addCondition()
{
    ResultSet &s = sel();
    // Goes to the last row first; if that one is still blank it is offered again, so repeated
    // clicks do not pile up empty rows.
    s.goBottom();
    if (s.eof() || holdsField())
        s.appendBlank();
    changed();
    customButton->setFocus(Qt::OtherFocusReason);
}

void szur::deleteCondition()
{
    ResultSet &s = sel();
    if (!holdsField())
        return;
    s.deleteRecord();
    // When the last condition is gone, a blank row takes its place, so the bound editors still
    // have a row to work on.
    if (!s.goTop())
        s.appendBlank();
    chooseValueEditor(true);
    changed();
}

// Adds the typed expression as a condition. It is tested before any row is touched, so a refused
// text leaves the conditions as they were.
void szur::addCustomExpression()
{
    const QString text = customText->text().trimmed();
    if (text.isEmpty()) {
        messagebox2(QStringLiteral("Üres az egyedi szűrőfeltétel!"), msgbox::IconStop);
        return;
    }
    if (!isLogicalExpression(text, kivmezo())) {
        messagebox2(notLogicalMessage(), msgbox::IconStop);
        return;
    }
    ResultSet &s = sel();
    if (s.eof() || s.bof() || holdsField())
        s.appendBlank();
    // The whole condition is in `ertek`. Field name, type, relation and connector are cleared,
    // because a reused row may still hold values such as a relation picked earlier.
    rows::put(s, "ertek", text);
    rows::putFlag(s, "generalt", true);
    rows::put(s, "strunev", rows::text(kivmezo(), "strunev"));
    rows::put(s, "fejlec", kCustomCaption);
    rows::put(s, "field_name", QString());
    rows::put(s, "field_type", QString());
    rows::put(s, "rel", QString());
    rows::put(s, "kapcs", QString());
    chooseValueEditor(false);
    changed();
}

void szur::lookup()
{
    ResultSet &s = sel();
    if (!holdsField() || rows::flag(s, "generalt"))
        return;
    const FieldRow field = fieldOfCondition();
    if (field.torzskapcs.isEmpty()) {
        messagebox2(QStringLiteral("Nincs beállított törzskapcsolata!\n") +
                        (rows::text(s, "strunev") + u'.' + rows::text(s, "field_name")).toUpper(),
                    msgbox::IconStop);
        return;
    }
    // Picking a key may move the row pointer of `_sel`, so the row is remembered and restored
    // before the value is written. When no key was picked, the value stays as it was.
    const int recx = s.recno();
    const std::optional<QString> key = pickMasterKey(scope_, field.torzskapcs, field.torzsid);
    s.go(recx);
    if (key)
        rows::put(s, "ertek", valueWithKey(rows::text(s, "rel"), rows::text(s, "ertek"), *key));
    changed();
}

const FilterTexts &szur::felt_gen(const QString &struneve, bool sqltype)
{
    // The result is kept in a member because a reference is returned; the next call overwrites it.
    // The `tav::` prefix is needed, as the method hides the free function of the same name.
    texts_ = tav::felt_gen(sel(), kivmezo(), struneve, sqltype);
    return texts_;
}

}  // namespace tav
