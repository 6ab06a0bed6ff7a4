/*
 * Edits one computed field of the current `kivmezo` row. Init copies the row into the controls and
 * fills the helper list, from which a double click adds fields to the expression. The check box
 * for several tables decides three things together: which fields are offered, how their names are
 * written, and how the expression is checked. The confirm step writes to the row only after its
 * checks have passed, then closes the dialog.
 */
#include "query/kifgen.h"

#include "foundation/base_controls.h"
#include "foundation/routine_registry.h"
#include "foundation/utility.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/data_scope.h"
#include "query/expression_builder.h"
#include "query/row_access.h"
#include "query/server_expression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace tav {

// The first letter of each item is the type code: Init finds the item by it and rendben stores it.
// The order matters too, because Init falls back to the first item.
QStringList kifgen::typeItems()
{
    return {QStringLiteral("Y -pénzügyi "), QStringLiteral("N -numerikus"), QStringLiteral("C -karakteres"),
            QStringLiteral("D -dátum"), QStringLiteral("T -idő")};
}

kifgen::kifgen(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope))
{
    setWindowTitle(QStringLiteral("Mező generálás"));
    captionBox = new QLineEdit(this);
    headingBox = new QLineEdit(this);
    expressionBox = new QLineEdit(this);
    // The limit also holds for text set from code, so values loaded or appended are cut at 50
    // characters.
    expressionBox->setMaxLength(50);
    tableBox = new QLineEdit(this);
    tableBox->setReadOnly(true);
    tableBox->setMaxLength(8);
    tableBox->setFocusPolicy(Qt::NoFocus);
    typeList = new QComboBox(this);
    typeList->addItems(typeItems());
    severalTables = new QCheckBox(QStringLiteral("Több állományból"), this);
    helperList = new QListWidget(this);
    helperList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    helperList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // the items are padded columns
    okButton = new a_btn_ok(this);
    cancelButton = new a_btn_cancel(this);

    auto *layout = new QGridLayout(this);
    // Puts a label in column 0 and its box in column 1 of the given grid row. The labels hold
    // accented letters, hence the decoding from UTF-8.
    const auto row = [&](int at, const char *label, QWidget *box) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), this), at, 0);
        layout->addWidget(box, at, 1);
    };
    row(0, "Mező fejléce:", captionBox);
    row(1, "Lekérdezés fejléce:", headingBox);
    row(2, "Mező kifejezés:", expressionBox);
    row(3, "Struktúra:", tableBox);
    row(4, "Mező típusa:", typeList);
    layout->addWidget(severalTables, 5, 1);
    layout->addWidget(new QLabel(QStringLiteral("Segéd mezők:"), this), 6, 0, 1, 2);
    layout->addWidget(helperList, 7, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 8, 0, 1, 2);
    resize(520, 460);

    // The filter is what lets the dialog see the caption box lose focus.
    captionBox->installEventFilter(this);
    // The clicked signal comes only from the user's action, so checking the box from code would
    // not clear the expression.
    connect(severalTables, &QCheckBox::clicked, this, [this] { severalToggled(); });
    connect(helperList, &QListWidget::itemDoubleClicked, this, [this] { appendSelected(); });
    connect(okButton, &QPushButton::clicked, this, &kifgen::rendben);
}

void kifgen::Init()
{
    a_form::Init();
    const auto kivmezo = dataScope().set(QStringLiteral("kivmezo"));
    if (!kivmezo)
        return;
    captionBox->setText(rows::text(*kivmezo, "fejlec"));
    headingBox->setText(rows::text(*kivmezo, "lekfej"));
    expressionBox->setText(rows::text(*kivmezo, "gen_ertek"));
    // Kept apart from the box, which is emptied while several tables are chosen; severalToggled
    // and rendben take the name from here.
    table_ = rows::text(*kivmezo, "strunev");
    tableBox->setText(table_);
    const QString type = rows::text(*kivmezo, "field_type").toUpper();
    const QStringList items = typeItems();
    int index = 0;
    // The item letters differ, so a one-letter code matches at most one: "N" gives index 1. An
    // empty or unknown type stays at index 0.
    for (int i = 0; i < items.size(); ++i)
        if (!type.isEmpty() && items[i].startsWith(type))
            index = i;
    typeList->setCurrentIndex(index);
    // Must come after the table box is set, because the list is filtered by its text.
    fillHelpers();
}

bool kifgen::eventFilter(QObject *watched, QEvent *event)
{
    // An empty column heading takes over the caption when the user leaves the caption box; a
    // heading already entered is kept. The event is still passed on, so the box handles its focus
    // change as usual.
    if (watched == captionBox && event->type() == QEvent::FocusOut && headingBox->text().trimmed().isEmpty())
        headingBox->setText(captionBox->text());
    return a_form::eventFilter(watched, event);
}

void kifgen::fillHelpers()
{
    // Both lists are emptied and filled together: item i of the widget belongs to helpers_[i], and
    // appendSelected relies on this. Sorting or filtering only one of them would insert the wrong
    // field.
    helperList->clear();
    helpers_.clear();
    const auto kivmezo = dataScope().set(QStringLiteral("kivmezo"));
    if (!kivmezo)
        return;
    const QString table = tableBox->text().trimmed();
    for (int row = 0; row < kivmezo->recCount(); ++row) {
        if (kivmezo->store()->isDeleted(row))
            continue;
        const QString rowTable = rows::textAt(*kivmezo, row, "strunev");
        // An empty table box means no filter, so the fields of all tables are offered.
        if (!table.isEmpty() && !rows::same(rowTable, table))
            continue;
        const QString field = rows::textAt(*kivmezo, row, "field_name");
        if (field.isEmpty())
            continue;
        const bool computed = field.startsWith(QLatin1String("_GENER"), Qt::CaseInsensitive) ||
                              (kivmezo->fieldIndex(QStringLiteral("gen_mezo")) >= 0 &&
                               kivmezo->store()->value(row, kivmezo->fieldIndex(QStringLiteral("gen_mezo"))).toBool());
        helpers_.append({field, rowTable, computed});
        // The caption is cut or padded to 20 characters and the field padded to 10, so the table
        // name starts at character 31. A field name longer than 10 is not cut and moves the table
        // to the right.
        helperList->addItem(rows::textAt(*kivmezo, row, "fejlec").left(20).leftJustified(20) +
                            field.toLower().leftJustified(10) + rowTable);
    }
}

void kifgen::severalToggled()
{
    // Clearing the box widens the helper list to all tables, and restoring the name narrows it
    // again. The expression is dropped because the two modes write field names differently.
    tableBox->setText(severalTables->isChecked() ? QString() : table_);
    expressionBox->clear();
    fillHelpers();
}

void kifgen::appendSelected()
{
    QString text = expressionBox->text();
    for (int i = 0; i < helperList->count(); ++i) {
        if (!helperList->item(i)->isSelected())
            continue;
        const Helper &h = helpers_[i];
        // With several tables the name carries its table: field AR of table cikk becomes _cikk.AR.
        // With one table the bare AR is added.
        text += severalTables->isChecked() ? u'_' + h.table + u'.' + h.field : h.field;
    }
    expressionBox->setText(text);
}

// Chooses the check by where the expression will be computed. On failure the reason, where one is
// given, ends up in the message shown by rendben.
bool kifgen::usesOfferedFields(const QString &expression, QString *reason) const
{
    if (!severalTables->isChecked()) {
        // The level's server statement computes it: only its columns may stand in it.
        QStringList columns;
        // The list was filtered by the row's table, so these are the columns allowed on that
        // level.
        for (const Helper &h : helpers_)
            columns << h.field;
        return serverExpression(expression, columns, reason).has_value();
    }
    // Computed on the joined result: compiled in the language of user-typed
    // expressions and tried on blank rows of the offered tables, with no
    // variable to fall back on, so any other name fails.
    const Expression compiled = Expression::compile(expression, userExpressionRegistry());
    if (!compiled.isValid()) {
        *reason = compiled.error().message();
        return false;
    }
    const auto kivmezo = dataScope().set(QStringLiteral("kivmezo"));
    if (!kivmezo)
        return false;
    // Blank rows are enough here: the result's value is ignored, and only whether the evaluation
    // succeeds counts.
    const EvalResult result = tryOnBlankRows(compiled, *kivmezo, BlankNames::ByTableOnly);
    if (!result.ok())
        *reason = result.error;
    return result.ok();
}

// Each failed check shows its message and returns with the dialog open and the row untouched, so
// the user can correct the entry.
void kifgen::rendben()
{
    const QString expression = expressionBox->text().trimmed();
    if (expression.isEmpty()) {
        messagebox2(QStringLiteral("Adja meg a kifejezést!"), msgbox::IconStop);
        return;
    }
    if (typeList->currentIndex() < 0) {
        messagebox2(QStringLiteral("Adja meg a mező típusát!"), msgbox::IconStop);
        return;
    }
    if (captionBox->text().trimmed().isEmpty()) {
        messagebox2(QStringLiteral("Adja meg a fejlécet!"), msgbox::IconStop);
        return;
    }
    QString reason;
    if (!usesOfferedFields(expression, &reason)) {
        messagebox2(QStringLiteral("Hibás mező generálás:") + expression + u'\n' + reason, msgbox::IconStop);
        return;
    }
    const auto kivmezo = dataScope().set(QStringLiteral("kivmezo"));
    if (kivmezo) {
        // The item's first letter is the stored code: "N -numerikus" gives N.
        const QString type = typeList->currentText().left(1);
        const bool number = type == QLatin1String("N") || type == QLatin1String("Y");
        rows::put(*kivmezo, "fejlec", captionBox->text().trimmed());
        rows::put(*kivmezo, "lekfej", headingBox->text().trimmed());
        rows::put(*kivmezo, "gen_ertek", expression);
        // An empty table name goes with an expression over several tables, in line with the mode
        // it was just checked in.
        rows::put(*kivmezo, "strunev", severalTables->isChecked() ? QString() : table_);
        rows::put(*kivmezo, "field_type", type);
        // Types N and Y get 2; C, D and T get 1.
        rows::put(*kivmezo, "alighment", number ? 2 : 1);
        if (type == QLatin1String("Y"))
            rows::put(*kivmezo, "picturepar", QStringLiteral("#99,999,999"));
    }
    release();
}

}  // namespace tav
