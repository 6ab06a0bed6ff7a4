// Starting and leaving an edit of a data-entry form: a new row, a copy of the
// current row, a modification, and going back to browsing without saving.

#include "entry/a_forms.h"

#include "entry/entry_keys.h"
#include "entry/vezer.h"
#include "foundation/bound_control.h"
#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

namespace tav {

namespace {

// Bits of the form's rights character.
constexpr int kInsertBit = 1;
constexpr int kModifyBit = 2;

}  // namespace

void a_forms::publishEditOperations()
{
    publish(QStringLiteral("insert_row"), [this] { insert_row(); });
    publish(QStringLiteral("duplicate_row"), [this] { duplicate_row(); });
    publish(QStringLiteral("modify_row"), [this] { modify_row(); });
    publish(QStringLiteral("edit_undo"), [this] { edit_undo(); });
}

bool a_forms::startEditBuffer()
{
    ResultSet *buffer = t();
    if (!buffer)
        return false;
    buffer->zap();
    buffer->appendBlank();
    return true;
}

void a_forms::fillCreuser()
{
    ResultSet *buffer = t();
    if (buffer && buffer->fieldIndex(QStringLiteral("creuser")) >= 0)
        buffer->replace(QStringLiteral("creuser"), Value::number(publicVariables().useridm));
}

void a_forms::fillChildKey()
{
    ResultSet *buffer = t();
    if (!child_form || !buffer || child_field.trimmed().isEmpty())
        return;
    for (const auto &[field, part] : childKeyFields())
        buffer->replace(field, part);
}

void a_forms::enterEditState(const QString &mode)
{
    refreshBoundControls(this);
    set_editmode(mode);
    set_enable();
    focusFirstInput();
}

void a_forms::focusFirstInput()
{
    // The first input of the form that takes the focus by Tab. The walk
    // starts at the form, never passing the save trap, which would take a
    // key that ended the last edit for a request to save this one.
    entry_keys::passFocusOn(this, false);
}

bool a_forms::hasRight(int bit) const
{
    if (rights_code == 0)
        return true;
    const QString &rights = publicVariables().fkodjog;
    if (rights_code < 0 || rights_code > rights.size())
        return false;
    return (rights.at(rights_code - 1).unicode() >> bit & 1) != 0;
}

bool a_forms::insert_row()
{
    if (!hasRight(kInsertBit)) {
        tav::messagebox2(QStringLiteral("Nincs joga az új tétel felviteléhez!"), msgbox::IconStop);
        return false;
    }
    rg_tab_volt = false;
    if (!startEditBuffer())
        return false;
    set_default(false);
    fillCreuser();
    fillChildKey();
    enterEditState(QStringLiteral("U"));
    return true;
}

bool a_forms::duplicate_row()
{
    if (!hasRight(kInsertBit)) {
        tav::messagebox2(QStringLiteral("Nincs joga az új tétel felviteléhez!"), msgbox::IconStop);
        return false;
    }
    egysor_volt = memberControl(this, QStringLiteral("a_kgrid1")) != nullptr;
    if (egysor_volt && isPublished(QStringLiteral("grid_style")))
        runOperation(QStringLiteral("grid_style"));
    if (!startEditBuffer())
        return false;
    ResultSet *buffer = t();
    const ResultSet *rows = list();
    const bool onRow = rows && !rows->eof() && !rows->bof();
    for (const Field &field : buffer->fields()) {
        if (onRow && fieldFlags(field.name).contains(u'D'))
            buffer->replace(field.name, rows->value(field.name).value_or(Value()));
    }
    fillCreuser();
    // The copy belongs to the same parent row as the original.
    fillChildKey();
    enterEditState(QStringLiteral("D"));
    return true;
}

bool a_forms::modify_row()
{
    const ResultSet *rows = list();
    if (!rows || rows->eof() || rows->bof() || rows->recCount() == 0)
        return true;
    if (!hasRight(kModifyBit)) {
        tav::messagebox2(QStringLiteral("Nincs joga a módosításhoz!"), msgbox::IconStop);
        return false;
    }
    rg_tab_volt = false;
    if (memberControl(this, QStringLiteral("a_kgrid1"))) {
        // The grid view: the hot keys of the form decide what F9 and M do.
        // Rows that bring the form back here with the grid still shown
        // would never end: the second call does nothing.
        if (handingKeysOn_)
            return true;
        handingKeysOn_ = true;
        run_hot_key(*this, keys::F9);
        run_hot_key(*this, u'M');
        handingKeysOn_ = false;
        return true;
    }
    set_editmode(QStringLiteral("M"));
    set_enable();
    focusDispatcher();
    focusFirstInput();
    return true;
}

void a_forms::edit_undo()
{
    set_editmode(QStringLiteral("N"));
    set_enable();
    one_row_in();
    refreshBoundControls(this);
    focusDispatcher();
}

}  // namespace tav
