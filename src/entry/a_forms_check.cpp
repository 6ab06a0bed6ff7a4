// The rules every input of a data-entry form must pass before its row is
// written: required fields, unique codes, the dictionary's validity line
// and the value lists of code fields.

#include "entry/a_forms.h"

#include "entry/a_ker.h"
#include "entry/dictionary_rules.h"
#include "entry/entry_host.h"
#include "entry/form_inputs.h"
#include "foundation/colour_scheme.h"
#include "foundation/utility.h"
#include "platform/rows/result_set.h"

#include <QColor>

namespace tav {

namespace {

// Two texts are compared with equalsTrimmed, so padding does not make equal codes differ. Other
// pairs must compare as exactly Equal.
bool sameValue(const Value &a, const Value &b)
{
    if (a.isText() && b.isText())
        return text::equalsTrimmed(a.text(), b.text());
    return compare(a, b) == Ordering::Equal;
}

// A value as the duplicate-code message shows it.
QString shownValue(const Value &v)
{
    // A number is padded on the left to ten characters: one displayed as 42 gets eight spaces in
    // front, and a longer one is kept whole.
    if (v.isNumeric())
        return v.toDisplayString().rightJustified(10);
    return v.isText() ? v.text() : v.toDisplayString();
}

bool insideValueList(const QWidget *control, const QWidget *form)
{
    // The climb starts at the parent and ends at the form or at a widget without a parent. The
    // test goes by class name, so classes derived from tav::a_comker count too.
    for (const QWidget *w = control->parentWidget(); w && w != form; w = w->parentWidget())
        if (w->inherits("tav::a_comker"))
            return true;
    return false;
}

}  // namespace

// Calls itself for nested containers and pages; a null container means the form itself.
bool a_forms::before_insert(QWidget *container)
{
    // A failure does not end the walk, so the inputs after it are still checked and can show their
    // own messages.
    bool passed = true;
    for (QWidget *control : controlsOf(container ? container : this)) {
        const form_input input(control);
        switch (input.kind()) {
        case control_kind::check:
        case control_kind::textbox:
        case control_kind::editbox:
            // Read-only inputs are skipped, whatever they hold.
            if (!input.readOnly() && !inputPasses(input))
                passed = false;
            break;
        case control_kind::container:
        case control_kind::pageframe:
            // A lookup whose typed value the master does not hold (its list
            // was cancelled) is refused whatever its field's rules say.
            if (auto *lookup = qobject_cast<a_ker *>(control);
                lookup && !lookup->check_before_save(inputCaption(form_input(lookup->A_ktextbox1))))
                passed = false;
            // Every container and page: an input the user never reached is
            // checked as strictly as one they left.
            if (!before_insert(control))
                passed = false;
            break;
        default:
            break;
        }
    }
    return passed;
}

bool a_forms::inputPasses(const form_input &input)
{
    const bool passed = satisfiesRules(input);
    // Only text boxes are painted on refusal; a refused check or edit box keeps its colours.
    if (!passed && input.kind() == control_kind::textbox)
        paintControl(input.widget(), QColor(255, 0, 0), QColor(255, 255, 255));
    return passed;
}

// The rules run in order and the first broken one decides. The flag rules show a message, while
// the dictionary rules below refuse without one.
bool a_forms::satisfiesRules(const form_input &input)
{
    const Value value = input.value();
    const bool empty = value.isNull() || value.isEmpty();
    // Flags A and K both demand a value; only A also demands that no other row holds it.
    if (empty && (input.hasFlag(u'A') || input.hasFlag(u'K'))) {
        tav::messagebox2(QStringLiteral("Hiányos kitöltés:") + inputCaption(input), msgbox::IconStop);
        return false;
    }
    if (!empty && input.hasFlag(u'A') && codeHeldByAnotherRow(input.field(), value)) {
        tav::messagebox2(QStringLiteral("Van már ilyen azonosító!\n") + inputCaption(input) + QStringLiteral(": ")
                             + shownValue(value),
                         msgbox::IconStop);
        return false;
    }
    // The reads of struk() below take its current row, so this call must come first. Where it
    // fails, the flag rules alone decide.
    if (!loc_spoz(input.widget()))
        return true;
    const ResultSet &rows = *struk();
    const QString field = rows.value(QStringLiteral("field_name")).value_or(Value()).text().trimmed();
    const std::optional<Value> validpar = rows.value(QStringLiteral("validpar"));
    const QStringList validity = codeLines(validpar && validpar->isText() ? validpar->text() : QString());
    // Only the first code line of validpar is evaluated, and a field without one has no validity
    // rule.
    if (!validity.isEmpty()) {
        dictionary_code code(entry_host::of(this), input.widget());
        const dictionary_code::evaluation result = code.evaluate(validity.first());
        if (!result.ok()) {
            logDictionaryError(QStringLiteral("before_insert"), field, validity.first(), result);
            return false;
        }
        // Nothing but a logical true passes: a number or a text result refuses the input.
        if (!(result.value.type() == Type::Logical && result.value.toBool()))
            return false;
    }
    if (insideValueList(input.widget(), this)) {
        const std::optional<Value> list = struk()->value(QStringLiteral("ertekmezo"));
        // The lines of ertekmezo become one comma-separated list, so lines a and b are searched as
        // "a,b".
        const QString items = codeLines(list && list->isText() ? list->text() : QString()).join(u',');
        const QString code = value.isText() ? value.text().trimmed() : value.toDisplayString().trimmed();
        // A blank code passes here, since flags A and K decide whether a value is required.
        // Position 0 means the code is not in the list.
        if (!code.isEmpty() && value_list::itemOfCode(items, code) == 0)
            return false;
    }
    return true;
}

QString a_forms::inputCaption(const form_input &input)
{
    const QString caption = labelCaption(this, input);
    if (!caption.isEmpty())
        return caption;
    // Without a label the dictionary's fejlec names the input, and failing that the field name.
    const std::optional<Value> fejlec = fieldInfo(input.field(), QStringLiteral("fejlec"));
    return fejlec && fejlec->isText() ? fejlec->text().trimmed() : input.field();
}

// Searches the visible rows of the form's list, not the database table. With no list, or no such
// column in it, no duplicate is reported.
bool a_forms::codeHeldByAnotherRow(const QString &field, const Value &value) const
{
    const ResultSet *rows = list();
    const int column = rows ? rows->fieldIndex(field) : -1;
    if (column < 0)
        return false;
    // While modifying, the current row may keep its own code. Record numbers start at 1, so 0
    // leaves no row out, as for a new row or a copy.
    const int own = editmode() == u"M" && !rows->eof() && !rows->bof() ? rows->recno() : 0;
    for (const int recno : rows->visibleRecnos()) {
        // RowView counts rows from 0: record 5 is read at index 4.
        if (recno != own && sameValue(RowView(rows->store().get(), recno - 1).value(column), value))
            return true;
    }
    return false;
}

}  // namespace tav
