/*
 * Lets the user build a logical expression over a list of described fields, and checks such an
 * expression by trial evaluation. The rows of the field list become empty in-memory tables; the
 * expression is compiled, run once against their blank rows, and accepted only if the result is
 * logical. The dialog offers the same fields for insertion and runs this check before it closes.
 * Callers can use the check alone or open the dialog through its static entry point, which returns
 * the final text.
 */
#include "query/expression_builder.h"

#include "foundation/routine_registry.h"
#include "foundation/utility.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>

namespace tav {

namespace {

// Gives a null string when the set has no such field, so a missing column reads like an empty one.
// Non-text values go through their display form, which lets a numeric column be parsed later with
// toInt().
QString textAt(const ResultSet &set, int row, const char *field)
{
    const int index = set.fieldIndex(QString::fromLatin1(field));
    if (index < 0)
        return {};
    const Value v = set.store()->value(row, index);
    return v.isText() ? v.text().trimmed() : v.toDisplayString().trimmed();
}

// The fields of the field list as table fields: per table, and all of them together.
struct BlankFields {
    FieldList all;
    QMap<QString, FieldList> byTable;
};

// Deleted and nameless rows are skipped. When a name repeats, the first row decides its type and
// size, separately in the common list and in each table's own list.
BlankFields blankFields(const ResultSet &kivmezo)
{
    BlankFields out;
    for (int row = 0; row < kivmezo.recCount(); ++row) {
        if (kivmezo.store()->isDeleted(row))
            continue;
        const QString name = textAt(kivmezo, row, "field_name");
        if (name.isEmpty())
            continue;
        const QString letter = textAt(kivmezo, row, "field_type").toUpper();
        // Only the first letter of the type counts, and a missing one means character. Text that
        // is no number parses as 0, so the width becomes 1 and the decimals 0.
        Field field{name, letter.isEmpty() ? Type::Character : Type(letter.at(0).toLatin1()),
                    std::max(1, int(textAt(kivmezo, row, "field_len").toInt())),
                    int(textAt(kivmezo, row, "field_dec").toInt())};
        // Leaves room for a digit and the decimal point besides the decimals: length 1 with 2
        // decimals becomes width 4.
        if (field.type == Type::Numeric || field.type == Type::Float)
            field.width = std::max(field.width, field.decimals + 2);
        if (fieldIndex(out.all, name) < 0)
            out.all << field;
        const QString table = textAt(kivmezo, row, "strunev").toUpper();
        // This lookup creates an entry even for an empty table name; isLogicalExpression() skips
        // that key.
        FieldList &own = out.byTable[table];
        if (!table.isEmpty() && fieldIndex(own, name) < 0)
            own << field;
    }
    return out;
}

std::shared_ptr<ResultSet> blankRow(const QString &name, const FieldList &fields)
{
    auto set = ResultSet::create(name, fields);
    set->appendBlank();
    return set;
}

}  // namespace

QString notLogicalMessage()
{
    return QStringLiteral("Logikai kifejezést kell megadni! Ez nem az!");
}

// The type is found by evaluating, so field values are blank and only the kind of result matters.
// A numeric result is refused even if it compiles and runs. The reason may be null and is written
// only on failure.
bool isLogicalExpression(const QString &text, const ResultSet &kivmezo, QString *reason)
{
    const Expression expression = Expression::compile(text, userExpressionRegistry());
    if (!expression.isValid()) {
        if (reason)
            *reason = expression.error().message();
        return false;
    }
    const BlankFields fields = blankFields(kivmezo);
    const auto current = blankRow(QStringLiteral("blank"), fields.all);
    ResultSetRow currentRow(current.get());
    std::vector<std::shared_ptr<ResultSet>> tables;
    // The scope is given raw pointers to these rows. Holding each row by pointer keeps its address
    // fixed while the vector grows, and both vectors must live until evaluation ends.
    std::vector<std::unique_ptr<ResultSetRow>> tableRows;
    ExprScope scope;
    scope.setCurrent(&currentRow);
    for (auto it = fields.byTable.cbegin(); it != fields.byTable.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        // Each table is reached by its upper-case name behind an underscore: abc becomes _ABC.
        tables.push_back(blankRow(u'_' + it.key(), it.value()));
        tableRows.push_back(std::make_unique<ResultSetRow>(tables.back().get()));
        scope.setAlias(u'_' + it.key(), tableRows.back().get());
    }
    const EvalResult result = expression.evaluate(scope);
    if (!result.ok()) {
        if (reason)
            *reason = result.error;
        return false;
    }
    if (result.value.type() != Type::Logical) {
        if (reason)
            *reason = notLogicalMessage();
        return false;
    }
    return true;
}

expression_builder::expression_builder(const QString &title, const ResultSet &kivmezo, const QString &text,
                                       QWidget *parent)
    : QDialog(parent), kivmezo_(kivmezo)
{
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Kifejezés:")), 0, 0, 1, 2);
    expressionBox = new QLineEdit(text.trimmed());
    layout->addWidget(expressionBox, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Mezők:")), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Függvények:")), 2, 1);
    fieldList = new QListWidget;
    for (const Field &field : blankFields(kivmezo).all)
        fieldList->addItem(field.name);
    functionList = new QListWidget;
    // Entries ending in an open parenthesis leave the arguments and the closing one to the user.
    for (const char *name : {"ALLTRIM(", "UPPER(", "LOWER(", "LEFT(", "SUBSTR(", "LEN(", "AT(", "VAL(", "STR(",
                             "EMPTY(", "isempty(", "IIF(", "BETWEEN(", "INLIST(", "DATE()", "YEAR(", "MONTH(",
                             "DAY(", "CTOD(", "DTOC(", "ROUND(", "INT(", "ABS(", ".AND.", ".OR.", ".NOT."})
        functionList->addItem(QString::fromLatin1(name));
    layout->addWidget(fieldList, 3, 0);
    layout->addWidget(functionList, 3, 1);
    connect(fieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { insert(item->text()); });
    connect(functionList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insert(item->text()); });
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Rendben"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    // Connected to the overridden accept(), so the button cannot bypass the check.
    connect(buttons, &QDialogButtonBox::accepted, this, &expression_builder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &expression_builder::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
    resize(520, 360);
}

QString expression_builder::expression() const
{
    return expressionBox->text().trimmed();
}

// Inserts at the cursor; the text must not be empty, since its first character is read.
void expression_builder::insert(const QString &text)
{
    const bool word = text.at(0).isLetter() || text.at(0) == u'_';
    const QString before = expressionBox->text().left(expressionBox->cursorPosition());
    // A space is added only where a word or dotted operator would touch what precedes it: .AND.
    // after A gives "A .AND.", while a name after "LEFT(" follows directly.
    const bool gap = !before.isEmpty() && !before.endsWith(u' ') && !before.endsWith(u'(') && (word || text.startsWith(u'.'));
    expressionBox->insert(gap ? u' ' + text : text);
    expressionBox->setFocus();
}

void expression_builder::accept()
{
    // A blank text gives the expression up.
    if (!expression().isEmpty() && !isLogicalExpression(expression(), kivmezo_)) {
        // The same message covers compile errors, evaluation errors and wrong types, as no reason
        // is requested. Returning here keeps the dialog open with the text intact.
        messagebox2(notLogicalMessage() + QStringLiteral("\n Próbálja újra"), msgbox::IconExclamation);
        return;
    }
    QDialog::accept();
}

// Blocks until the dialog closes. Cancelling and accepting a blank text both yield an empty
// string.
QString expression_builder::ask(const QString &title, const ResultSet &kivmezo, const QString &text, QWidget *parent)
{
    expression_builder dialog(title, kivmezo, text, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.expression() : QString();
}

}  // namespace tav
