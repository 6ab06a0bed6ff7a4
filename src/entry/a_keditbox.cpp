/*
 * Gives a long-text box the behaviour of a dictionary field. Leaving it commits the text first,
 * then runs the rule check, and a passed check may lead to a save by the host. The last key
 * pressed in the box has a say in both the check and the save.
 */
#include "entry/a_keditbox.h"

#include "entry/entry_host.h"
#include "entry/entry_keys.h"
#include "foundation/colour_scheme.h"
#include "foundation/key_codes.h"

#include <QKeyEvent>

namespace tav {

a_keditbox::a_keditbox(QWidget *parent) : a_editbox(parent)
{
    entry_keys::watch();
    // Tab has to leave the box instead of being typed, as the save in lostFocus looks for it.
    setTabChangesFocus(true);
    setEnabled(false);
}

entry_host *a_keditbox::entryHost() const
{
    return entry_host::of(this);
}

Value a_keditbox::value() const
{
    return entryValue().value_or(Value::memo(toPlainText()));
}

void a_keditbox::focusInEvent(QFocusEvent *event)
{
    failure_ = false;
    a_editbox::focusInEvent(event);
}

void a_keditbox::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    if (key.code == keys::Esc) {
        if (entry_host *host = entryHost())
            host->edit_undo();
        return;
    }
    if (key.code == keys::Enter && toPlainText().isEmpty()) {
        focusNextChild();
        return;
    }
    a_editbox::keyPressEvent(event);
}

void a_keditbox::lostFocus()
{
    commitToSource();
    const int key = entry_keys::lastKeyIn(this);
    // Leaving with Esc or F4 skips the check; a failed check returns here, before the save.
    if (checksRules() && key != keys::Esc && key != keys::F4 && !user_lostfocus())
        return;
    entry_host *host = entryHost();
    if (host && key == keys::Tab && host->is_last_object(this))
        host->rogzit();
}

bool a_keditbox::user_lostfocus()
{
    entry_host *host = entryHost();
    if (!host)
        return true;
    const rule_check_result r = tav::user_lostfocus(*host, this, fieldName(), value(), false);
    // A value supplied by the rules is shown and committed before the verdict, so it stays even
    // when the check fails.
    if (r.newValue) {
        if (const std::optional<Field> field = boundFieldDescription())
            showValue(*r.newValue, *field);
        commitToSource();
    }
    if (!r.failed())
        return true;
    failure_ = true;
    paintControl(this, QColor(255, 0, 0), QColor(255, 255, 255));
    return false;
}

}  // namespace tav
