// How a data-entry form sets up its inputs: the dictionary's settings when
// the form starts (mask, flags, read-only and hidden fields, value lists,
// the last editable input), the default values of a new row, and which
// inputs are enabled in which edit state.

#include "entry/a_forms.h"

#include "entry/a_comker.h"
#include "entry/dictionary_rules.h"
#include "entry/entry_host.h"
#include "entry/field_default.h"
#include "entry/form_inputs.h"
#include "foundation/ole_bound_control.h"
#include "foundation/widget_properties.h"
#include "platform/rows/result_set.h"

#include <QTabWidget>
#include <algorithm>

namespace tav {

namespace {

// The look-up box whose layout shows its search button only while editing.
constexpr int kButtonOnlyWhileEditing = 5;

// Controls the walks leave alone: shapes and embedded documents (lines are
// of no walked kind, objects without a widget are never met).
bool leftAlone(const form_input &input)
{
    return input.inherits("a_shape") || input.inherits("ole_bound_control");
}

// Reads from the row the dictionary stands on, so loc_spoz must have found the input's row first.
// A missing, null or non-text value comes back as an empty string; strukNull is there where null
// and empty must be told apart.
QString strukText(const ResultSet &struk, const char *column)
{
    const std::optional<Value> v = struk.value(QString::fromLatin1(column));
    return v && v->isText() ? v->text() : QString();
}

bool strukNull(const ResultSet &struk, const char *column)
{
    const std::optional<Value> v = struk.value(QString::fromLatin1(column));
    return !v || v->isNull();
}

QWidget *codeBox(QWidget *container)
{
    return memberControl(container, QStringLiteral("a_ktextbox1"));
}

}  // namespace

// Besides answering whether the input's field is in the dictionary, this leaves struk on the row
// found. The setup methods below read their settings from that current row, so nothing may move
// struk between this call and their reads. An input without a field gives false.
bool a_forms::loc_spoz(const QWidget *input)
{
    ResultSet *rows = struk();
    const QString field = form_input(const_cast<QWidget *>(input)).field().toUpper();
    if (!rows || field.isEmpty())
        return false;
    return findDictionaryRow(*rows, field, Qt::CaseInsensitive).found();
}

// Walks the controls of the container, or of the whole form when it is null, and calls itself for
// nested containers. Edit mode N means browsing; every other mode counts as editing.
void a_forms::set_enable(QWidget *container)
{
    const QString mode = editmode();
    const bool editing = mode != u"N";
    for (QWidget *control : controlsOf(container ? container : this)) {
        const form_input input(control);
        if (leftAlone(input))
            continue;
        // The two name tests come before the switch on the kind, so a search button or date
        // spinner is handled here whatever kind it reports.
        if (input.nameContains("a_kerbtn")) {
            control->setEnabled(editing);
            const QWidget *box = control->parentWidget();
            if (box && box->property("ker_type").toInt() == kButtonOnlyWhileEditing)
                control->setVisible(editing);
            continue;
        }
        if (input.nameContains("a_spinnerdate")) {
            control->setEnabled(editing);
            control->setVisible(editing);
            continue;
        }
        switch (input.kind()) {
        // The read-only test comes first, so such a box is disabled in every mode, J flag or not.
        // For a writable J box, going from N to M changes nothing and it stays disabled, while any
        // other editing mode enables it.
        case control_kind::textbox:
            // A J input keeps, while modifying, the state it had while browsing.
            if (input.readOnly())
                control->setEnabled(false);
            else if (!(input.hasFlag(u'J') && mode == u"M"))
                control->setEnabled(editing);
            break;
        case control_kind::editbox:
        case control_kind::combo:
        case control_kind::check:
            control->setEnabled(editing && !input.readOnly());
            break;
        case control_kind::container:
            // The container itself is not disabled: Qt disables all children of a disabled parent,
            // which would override the state chosen for each input.
            set_enable(control);
            break;
        case control_kind::pageframe:
            // While browsing the page tabs take no focus at all; while editing they can be reached
            // with the Tab key.
            control->setFocusPolicy(editing ? Qt::TabFocus : Qt::NoFocus);
            set_enable(control);
            break;
        default:
            break;
        }
    }
}

// One walk serves two passes. With fromDictionary true, as Init calls it, the inputs get their
// dictionary settings and last_object is worked out; with false they get the default values of a
// new row. The flag is handed down unchanged to nested containers.
void a_forms::set_default(bool fromDictionary, QWidget *container)
{
    for (QWidget *control : controlsOf(container ? container : this)) {
        const form_input input(control);
        if (leftAlone(input) || input.kind() == control_kind::image)
            continue;
        if (fromDictionary)
            noteLastObject(input);
        switch (input.kind()) {
        case control_kind::textbox:
        case control_kind::check:
            // An input with no dictionary row keeps its own settings and its value in both passes.
            if (!loc_spoz(control))
                break;
            if (fromDictionary)
                applyDictionary(control);
            else
                applyDefault(control);
            break;
        case control_kind::container:
        case control_kind::pageframe:
            // Pages too: their inputs need their flags for the checks before a save.
            if (fromDictionary && input.inherits("a_ker"))
                setUpLookup(control);
            else if (fromDictionary && input.inherits("a_comker"))
                setUpValueList(control);
            // A look-up or value list is set up as a whole and then walked like any other
            // container, so the boxes inside it also get their own flags or defaults.
            set_default(fromDictionary, control);
            break;
        default:
            break;
        }
    }
}

// Keeps the highest tab index among the editable inputs. Editable inputs met with indexes 3, 9 and
// 7 leave last_object at 9, because 7 is turned away at once.
void a_forms::noteLastObject(const form_input &input)
{
    const int index = input.tabIndex();
    if (index <= last_object)
        return;
    bool editable = false;
    if (input.inherits("a_editbox") || input.inherits("a_ktextbox")) {
        editable = !input.readOnly();
    } else if (input.inherits("a_ker") || input.inherits("a_comker")) {
        // A compound input is judged by its a_ktextbox1; without that box it does not count as
        // editable.
        QWidget *box = codeBox(input.widget());
        editable = box && !form_input(box).readOnly();
    }
    if (editable)
        last_object = index;
}

// Call only after loc_spoz has returned true for this control: struk is dereferenced unchecked and
// its current row is taken as the control's.
void a_forms::applyDictionary(QWidget *control)
{
    const ResultSet &rows = *struk();
    form_input input(control);
    if (const QString mask = strukText(rows, "picturepar").trimmed(); !mask.isEmpty())
        setWidgetProperty(control, QStringLiteral("InputMask"), Value::character(mask));
    // A null keeps the flags the control already has, while an empty text is still handed over and
    // replaces them.
    if (!strukNull(rows, "kezelfunk"))
        input.setKezelfunk(strukText(rows, "kezelfunk"));
    // The flags only restrict. With "N-" the input becomes read-only and hidden, but a missing
    // letter does not make it writable or visible again.
    const QString flags = strukText(rows, "kezelfunk");
    if (flags.contains(u'N'))
        input.setReadOnly(true);
    if (flags.contains(u'-'))
        control->setVisible(false);
}

void a_forms::applyDefault(QWidget *control)
{
    const ResultSet &rows = *struk();
    const QString field = strukText(rows, "field_name").trimmed();
    const QString defaultpar = strukText(rows, "defaultpar");
    dictionary_code code(entry_host::of(this), control);
    // fieldDefault gets the evaluator as a callback, so an expression is run only when the default
    // calls for it. A failed evaluation is logged with its field and expression and gives no
    // value, so one bad default does not stop the others.
    const std::optional<Value> value =
        fieldDefault(strukText(rows, "field_type"), defaultpar, [&](const QString &expression) -> std::optional<Value> {
            const dictionary_code::evaluation result = code.evaluate(expression);
            if (result.ok())
                return result.value;
            logDictionaryError(QStringLiteral("set_default"), field, expression, result);
            return std::nullopt;
        });
    // A default that fails or does not fit leaves the new row's field blank.
    if (value)
        form_input(control).setValue(*value);
}

// The N flag of the first box's field also locks the second box. The order of the tests matters:
// loc_spoz must have found the row before kezelfunk is read from it.
void a_forms::setUpLookup(QWidget *lookup)
{
    QWidget *firstBox = codeBox(lookup);
    QWidget *code = memberControl(lookup, QStringLiteral("a_ktextbox2"));
    if (firstBox && code && loc_spoz(firstBox) && strukText(*struk(), "kezelfunk").contains(u'N'))
        form_input(code).setReadOnly(true);
}

// Fills the combo from the lines of ertekmezo in the dictionary row of the inner box's field. With
// no such row, or no lines, the box keeps the list it has.
void a_forms::setUpValueList(QWidget *box)
{
    auto *values = qobject_cast<a_comker *>(box);
    if (!values || !loc_spoz(values->A_ktextbox1))
        return;
    const QStringList lines = codeLines(strukText(*struk(), "ertekmezo"));
    if (lines.isEmpty())
        return;
    values->setValueList(lines.join(u','));
    if (!box->property("AutoSize").toBool())
        return;
    qsizetype longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    // Ten pixels a character, with room for two more: a longest line of 8 characters makes the
    // combo 100 wide and the whole box 126. Heights stay as they are.
    values->A_combo1->resize(int(longest + 2) * 10, values->A_combo1->height());
    box->resize(values->A_combo1->width() + 26, box->height());
}

}  // namespace tav
