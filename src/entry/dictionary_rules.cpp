/*
 * Applies the rules that a row of the `struk` cursor sets for one input. The lookup copies the row
 * into a dictionary_row and leaves the cursor standing on it; dictionary_code then resolves
 * unqualified field names at that same cursor position, so the lookup has to come first and
 * nothing may move `struk` in between. The check on leaving an input goes from the lookup through
 * code proposal, required test and duplicate test to the validity lines, and stops at the first
 * failure. The value list and date limit functions work on their arguments and members alone.
 */
#include "entry/dictionary_rules.h"

#include "entry/control_object.h"
#include "entry/entry_host.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/data_scope.h"

#include <QRegularExpression>
#include <QWidget>
#include <memory>

namespace tav {

namespace {

// A missing column and a column that is not text both read as an empty string, so callers cannot
// tell them apart.
QString textColumn(const ResultSet &set, const char *name)
{
    const std::optional<Value> v = set.value(QString::fromLatin1(name));
    return v && v->isText() ? v->text() : QString();
}

// Where the pointer of `set` stands, and putting it back there.
class PointerGuard {
public:
    // Record number 0 marks a pointer that stands on no row. There is no restoring destructor: a
    // search that succeeds leaves restore() uncalled and so stays on its row.
    explicit PointerGuard(ResultSet &set) : set_(set), recno_(set.eof() || set.bof() ? 0 : set.recno()), eof_(set.eof()) {}
    void restore()
    {
        // The position past the end has no record number to go to, so it is reached again by
        // stepping one beyond the last row.
        if (recno_ > 0)
            set_.go(recno_);
        else if (eof_ && set_.goBottom())
            set_.skip(1);
    }

private:
    ResultSet &set_;
    int recno_;
    bool eof_;
};

}  // namespace

QString boundFieldName(const QString &controlSource)
{
    // The first two characters are dropped without a look at what they are: 't.kod' gives 'kod',
    // and 't.megnevezes1' gives 'megnevezes', cut at ten characters.
    return controlSource.mid(2, 10).trimmed();
}

dictionary_row findDictionaryRow(ResultSet &struk, const QString &field, Qt::CaseSensitivity cs)
{
    dictionary_row row;
    const QString name = field.trimmed();
    if (name.isEmpty())
        return row;
    PointerGuard pointer(struk);
    for (int recno : struk.visibleRecnos()) {
        struk.go(recno);
        if (textColumn(struk, "field_name").trimmed().compare(name, cs) != 0)
            continue;
        row.recno = recno;
        row.field_name = textColumn(struk, "field_name").trimmed();
        row.field_type = textColumn(struk, "field_type").trimmed().toUpper();
        row.field_len = int(struk.value(QStringLiteral("field_len")).value_or(Value::number(0)).toInt());
        row.kezelfunk = textColumn(struk, "kezelfunk");
        row.picturepar = textColumn(struk, "picturepar");
        row.inicpar = textColumn(struk, "inicpar");
        row.inic = textColumn(struk, "inic");
        row.validpar = textColumn(struk, "validpar");
        row.ertekmezo = textColumn(struk, "ertekmezo");
        // Returning without restore() is what keeps `struk` on this row for the code lines that
        // run afterwards.
        return row;
    }
    pointer.restore();
    return row;
}

dictionary_row findDictionaryRow(entry_host &host, const QString &field, Qt::CaseSensitivity cs)
{
    const std::shared_ptr<ResultSet> struk = host.entryScope().set(QStringLiteral("struk"));
    return struk ? findDictionaryRow(*struk, field, cs) : dictionary_row{};
}

QStringList codeLines(const QString &memo)
{
    QStringList lines;
    for (const QString &line : memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// ---------------------------------------------------------------- code lines

struct dictionary_code::Private {
    // The scope is given pointers to the members below, so they are kept together in one heap
    // object whose address does not change.
    ExprScope scope;
    VariableStore locals;
    ResultSetRow strukRow;
    std::unique_ptr<control_object> thisObject;
    std::unique_ptr<control_object> formFallback;

    void report(const QString &field, const QString &line, const QString &reason)
    {
        messagebox2(QStringLiteral("Hibás sor a(z) %1 mező szótári kódjában:\n%2\n%3").arg(field, line, reason));
    }
};

dictionary_code::dictionary_code(entry_host *host, QWidget *control) : d(new Private)
{
    d->scope.setLocals(&d->locals);
    if (control) {
        d->thisObject = std::make_unique<control_object>(control);
        d->scope.setThis(d->thisObject.get());
    }
    // Without a host only This and the local variables are set up; there is no data scope, no
    // current row and no ThisForm.
    if (!host)
        return;
    d->scope.setDataScope(&host->entryScope());
    if (const std::shared_ptr<ResultSet> struk = host->entryScope().set(QStringLiteral("struk"))) {
        d->strukRow.setSet(struk.get());
        d->scope.setCurrent(&d->strukRow);
    }
    PropertyObject *form = host->formObject();
    if (!form) {
        // A host that offers no form object can still serve as ThisForm when it is itself a
        // widget; otherwise ThisForm is set to null.
        if (auto *widget = dynamic_cast<QWidget *>(host)) {
            d->formFallback = std::make_unique<control_object>(widget);
            form = d->formFallback.get();
        }
    }
    d->scope.setThisForm(form);
}

dictionary_code::~dictionary_code()
{
    delete d;
}

void dictionary_code::run(const QStringList &lines, const QString &field)
{
    for (const QString &line : lines) {
        // A line is compiled just before it runs, so a faulty line does not keep earlier ones from
        // taking effect. The lines share one scope.
        const Expression statement = Expression::compileStatement(line);
        if (!statement.isValid()) {
            d->report(field, line, statement.error().message());
            continue;
        }
        const EvalResult r = statement.evaluate(d->scope);
        if (!r.ok())
            d->report(field, line, r.error);
    }
}

bool dictionary_code::holds(const QString &condition, const QString &field)
{
    const Expression e = Expression::compile(condition);
    if (!e.isValid()) {
        d->report(field, condition, e.error().message());
        return true;
    }
    const EvalResult r = e.evaluate(d->scope);
    if (!r.ok()) {
        d->report(field, condition, r.error);
        return true;
    }
    // The type is tested before the value is read: a condition that gives the number 1 does not
    // hold, and no message reports it.
    return r.value.type() == Type::Logical && r.value.toBool();
}

dictionary_code::evaluation dictionary_code::evaluate(const QString &expression)
{
    const Expression e = Expression::compile(expression);
    if (!e.isValid())
        return {Value(), e.error().message(), e.error().position};
    const EvalResult r = e.evaluate(d->scope);
    return {r.value, r.error, 0};
}

Value dictionary_code::variable(const QString &name) const
{
    // A variable that was never set comes back as a default Value, not as an error.
    return d->locals.get(foldName(name)).value_or(Value());
}

void dictionary_code::setVariable(const QString &name, const Value &value)
{
    d->locals.set(name, value);
}

void logDictionaryError(const QString &routine, const QString &field, const QString &text,
                        const dictionary_code::evaluation &result)
{
    TableOpening opening{field, false, true};
    Errors(opening, 0, routine, result.position, field + QStringLiteral(": ") + text + u'\n' + result.error);
}

// ---------------------------------------------------------------- rule check

bool duplicateCode(entry_host &host, const Value &value)
{
    // False here also means that the test could not be made: no order named, no such list, or an
    // order that cannot be set.
    const QString order = host.first_order().trimmed();
    const std::shared_ptr<ResultSet> list = host.entryScope().set(host.listAlias());
    if (order.isEmpty() || !list)
        return false;
    const QString previousOrder = list->orderName();
    if (!list->setOrder(order))
        return false;
    bool duplicate = false;
    const IndexTag *tag = list->store()->tag(list->orderNumber());
    // A tag expression with '+' builds its key from several parts, which the bare code would not
    // match as a whole, so such a list is not searched. A list standing on no row is not searched
    // either.
    if (tag && !tag->expression().contains(u'+') && !list->eof() && !list->bof()) {
        const int current = list->recno();
        // In mode 'M' a hit on the current record is the row being modified: on record 7, a hit at
        // 7 is no duplicate, one at 3 is. In the other modes a hit on any record counts.
        if (list->seek(value, SeekMatch::Exact, false))
            duplicate = !(host.editmode() == QLatin1String("M") && list->recno() == current);
        list->go(current);
    }
    list->setOrder(previousOrder);
    return duplicate;
}

rule_check_result user_lostfocus(entry_host &host, QWidget *control, const QString &field, const Value &value,
                                 bool uniqueTest)
{
    rule_check_result result;
    if (field.isEmpty())
        return result;
    const dictionary_row row = findDictionaryRow(host, field, Qt::CaseInsensitive);
    if (!row.found())
        return result;

    Value current = value;
    // Captures `current` by reference, so the tests below see a proposed code once it has replaced
    // the empty value.
    const auto empty = [&current] { return current.isNull() || current.isEmpty(); };
    const QString mode = host.editmode();
    // Flags A and U together ask for a proposed code, and only in modes 'U' and 'D'. If ujkod
    // gives '', the value is still empty and the required test below fails it.
    if (empty() && row.hasFlag(u'A') && row.hasFlag(u'U') && (mode == QLatin1String("U") || mode == QLatin1String("D"))) {
        current = Value::character(host.ujkod(field));
        result.newValue = current;
    }
    if (empty() && (row.hasFlag(u'A') || row.hasFlag(u'K'))) {
        result.failure = rule_failure::Required;
        messagebox2(QStringLiteral("Kötelező kitölteni!"), msgbox::IconStop);
        return result;
    }
    // Runs after the proposal, so a proposed code is tested for duplicates like a typed one.
    if (uniqueTest && !empty() && row.hasFlag(u'A') && duplicateCode(host, current)) {
        result.failure = rule_failure::Duplicate;
        messagebox2(QStringLiteral("Van már ilyen azonosító"), msgbox::IconStop);
        return result;
    }
    const QStringList validity = codeLines(row.validpar);
    if (!validity.isEmpty()) {
        dictionary_code code(&host, control);
        // The default message is set before the rule runs, and the same `code` object is used
        // throughout, so a later line that assigns `_hiba` replaces it and a rule of one line
        // still has a message.
        code.setVariable(QStringLiteral("_hiba"), Value::character(QStringLiteral("Hibás érték!")));
        if (!code.holds(validity.first(), field)) {
            result.failure = rule_failure::Invalid;
            // The lines after the condition run only when it fails; their usual work is to prepare
            // the message read back below.
            code.run(validity.mid(1), field);
            const Value message = code.variable(QStringLiteral("_hiba"));
            messagebox2(message.isText() ? message.text() : message.toDisplayString(), msgbox::IconStop);
        }
    }
    return result;
}

// ---------------------------------------------------------------- value list

namespace value_list {

QStringList items(const QString &list)
{
    // Empty items are kept, so positions stay true to the text: 'A,,B' has three items and B is
    // number 3.
    return list.split(u',');
}

int itemOfCode(const QString &list, const QString &code)
{
    const QString c = code.trimmed();
    // An empty item has the code '', so without this test an empty code would match it.
    if (c.isEmpty())
        return 0;
    const QStringList all = items(list);
    for (int i = 0; i < all.size(); ++i) {
        // The whole trimmed code is compared with a single letter: in 'Javít,Töröl' the code 'T'
        // gives 2, while 'Tö' gives 0.
        if (codeOfItem(all.at(i)) == c)
            return i + 1;
    }
    return 0;
}

QString codeOfItem(const QString &itemText)
{
    return itemText.trimmed().left(1);
}

}  // namespace value_list

// ---------------------------------------------------------------- date limits

date_limits date_limits::around(const Date &today, const QString &minText)
{
    date_limits limits;
    limits.max_date = Date::fromJulianDay(today.julianDay() + 730);
    const Date given = Date::parse(minText.trimmed());
    limits.min_date = given.isEmpty() ? Date::fromJulianDay(today.julianDay() - 36500) : given;
    return limits;
}

date_limits::kept date_limits::keep(const Date &date) const
{
    if (date.isEmpty())
        return {date, {}};
    // A date equal to a limit is kept without a message. The upper limit is tested first and
    // decides if both are crossed.
    if (!max_date.isEmpty() && date.julianDay() > max_date.julianDay())
        return {max_date, upperMessage(max_date)};
    if (!min_date.isEmpty() && date.julianDay() < min_date.julianDay())
        return {min_date, lowerMessage(min_date)};
    return {date, {}};
}

date_limits::kept date_limits::step(const Date &date, int direction, const Date &today) const
{
    const Date from = date.isEmpty() ? today : date;
    // The test is made before the step, hence >=: from the day before max_date one step forward
    // lands on it, and the next is refused. A refused step from an empty date returns `today`, not
    // an empty date.
    if (direction > 0 && !max_date.isEmpty() && from.julianDay() >= max_date.julianDay())
        return {from, upperMessage(max_date)};
    if (direction < 0 && !min_date.isEmpty() && from.julianDay() <= min_date.julianDay())
        return {from, lowerMessage(min_date)};
    return {Date::fromJulianDay(from.julianDay() + (direction > 0 ? 1 : -1)), {}};
}

QString date_limits::upperMessage(const Date &limit)
{
    return QStringLiteral("A dátum legfeljebb ") + limit.toString() + QStringLiteral(" lehet!");
}

QString date_limits::lowerMessage(const Date &limit)
{
    return QStringLiteral("A dátum legalább ") + limit.toString() + QStringLiteral(" legyen!");
}

}  // namespace tav
