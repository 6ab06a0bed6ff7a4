// Moving through a data-entry form's list, and the linked head and line forms.

#include "entry/a_forms.h"

#include "foundation/bound_control.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/widget_properties.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"
#include "platform/expr/expr_scope.h"
#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

#include <QMdiSubWindow>

namespace tav {

namespace {

constexpr double kFlashSeconds = 1.0;

// Null means either that no open form has this name or that the first one found is not an a_forms.
a_forms *openDataEntryForm(const QString &name)
{
    for (a_form *form : a_form::openForms())
        if (form->objectName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return qobject_cast<a_forms *>(form);
    return nullptr;
}

}  // namespace

ResultSet *a_forms::movedSet(const RowFollow &follow) const
{
    return follow.alias.isEmpty() ? list() : dataScope().set(follow.alias).get();
}

// The moved set has already changed its row when this runs, and a false result does not move it
// back. Callers then return before one_row_in, so the row shown stays. If the moved row's key
// evaluates to 17, the list is placed on the row whose tag key is 17.
bool a_forms::followList(const RowFollow &follow)
{
    if (follow.alias.isEmpty())
        return true;
    ResultSet *moved = movedSet(follow);
    ResultSet *rows = list();
    if (!moved || !rows)
        return false;
    ResultSetRow row(moved);
    ExprScope scope;
    scope.setCurrent(&row);
    scope.setDataScope(&dataScope());
    const EvalResult key = Expression::compile(follow.keyExpression).evaluate(scope);
    if (!key.ok())
        return false;
    // The order has to be set before the seek, which searches by the active order; the list keeps
    // that order afterwards.
    if (!follow.tag.isEmpty())
        rows->setOrder(follow.tag);
    return rows->seek(key.value, SeekMatch::Exact, false);
}

// Falls back to the form itself while the vezer member has not been created.
void a_forms::focusDispatcher()
{
    if (QWidget *dispatcher = memberControl(this, QStringLiteral("vezer")))
        dispatcher->setFocus();
    else
        setFocus();
}

bool a_forms::next_row(const RowFollow &follow)
{
    ResultSet *set = movedSet(follow);
    if (!set)
        return false;
    bool stepped = false;
    if (!set->eof()) {
        stepped = set->skip(1);
        // Stepping past the last row leaves the set without a current row, so it is put back: from
        // row 5 of 5 it ends on row 5 again.
        if (!stepped)
            set->goBottom();
    }
    if (!stepped) {
        uiHost().notice(QStringLiteral("Az állomány végén vagyunk!"), 0, NoticeMode::Wait);
        focusDispatcher();
        return true;
    }
    if (!followList(follow))
        return false;
    one_row_in();
    focusDispatcher();
    return true;
}

bool a_forms::previous_row(const RowFollow &follow)
{
    ResultSet *set = movedSet(follow);
    if (!set)
        return false;
    // At the top no row is read again; the bound controls are only refreshed, and the false result
    // tells the caller that nothing moved.
    if (!set->skip(-1)) {
        set->goTop();
        uiHost().notice(QStringLiteral("Az állomány elején vagyunk!"), kFlashSeconds, NoticeMode::NoWait);
        refreshBoundControls(this);
        return false;
    }
    if (!followList(follow))
        return false;
    one_row_in();
    focusDispatcher();
    return true;
}

bool a_forms::top_row(const RowFollow &follow)
{
    if (editmode() != u"N")
        return true;
    ResultSet *set = movedSet(follow);
    if (!set)
        return false;
    set->goTop();
    // The list must follow before one_row_in, which shows the list's current row.
    if (!followList(follow))
        return false;
    one_row_in();
    return true;
}

bool a_forms::bottom_row(const RowFollow &follow)
{
    ResultSet *set = movedSet(follow);
    if (!set)
        return false;
    set->goBottom();
    if (!followList(follow))
        return false;
    one_row_in();
    focusDispatcher();
    return true;
}

// Needs a list with rows and parent_form set. Empty parts are skipped, so "x,,y" opens two forms.
void a_forms::sor_form()
{
    const ResultSet *rows = list();
    if (!rows || rows->recCount() == 0 || !parent_form || child_form_name.trimmed().isEmpty())
        return;
    for (const QString &name : child_form_name.split(u',', Qt::SkipEmptyParts))
        sor_form_call(name.trimmed());
}

void a_forms::sor_form_call(const QString &name, const std::optional<Value> &a, const std::optional<Value> &b)
{
    // A form already open is only brought forward; the key arguments are not handed to it. Inside
    // an MDI area its parent subwindow is the window to raise.
    if (a_forms *open = openDataEntryForm(name)) {
        QWidget *window = qobject_cast<QMdiSubWindow *>(open->parentWidget()) ? open->parentWidget() : open;
        window->raise();
        window->activateWindow();
        return;
    }
    if (!formClassAvailable(name))
        return;
    // A null key becomes an invalid QVariant, a number goes as an integer, and the rest as display
    // text.
    const auto variant = [](const Value &v) -> QVariant {
        if (v.isNumeric())
            return QVariant::fromValue(v.toInt());
        return v.isNull() ? QVariant() : QVariant(v.toDisplayString());
    };
    FormArguments arguments;
    // Both values are passed only when both are given. Otherwise the key goes second, where the
    // child's constructor expects parent_id: a = 12 gives an empty string and 12. Without a, the
    // key is read from the edit buffer, by join_key_pc if set and else by join_key, and is null
    // when there is no buffer or field.
    if (a && b) {
        arguments = {variant(*a), variant(*b)};
    } else {
        const ResultSet *buffer = t();
        const Value key = a ? *a
                            : (buffer ? buffer->value(join_key_pc.isEmpty() ? join_key : join_key_pc).value_or(Value())
                                      : Value());
        arguments = {QString(), variant(key)};
    }
    if (a_form *child = createForm(name, arguments))
        showForm(child);
}

// Does nothing unless the head form is open. The head's row is requested from the server, not from
// its list.
void a_forms::fej_refresh(bool sort_is)
{
    if (parent_form_name.trimmed().isEmpty())
        return;
    if (a_forms *parent = openDataEntryForm(parent_form_name)) {
        uiHost().notice(QStringLiteral("Fej frissítés"), kFlashSeconds, NoticeMode::NoWait);
        parent->one_row_in(true, sort_is);
    }
}

}  // namespace tav
