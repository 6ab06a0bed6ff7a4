/*
 * Extends a check box with data-entry keys: two go to the entry host, which cancels or saves, and
 * F4 brings a calculator whose result is shown and then committed to the bound column.
 */
#include "entry/a_kcheck.h"

#include "entry/entry_host.h"
#include "entry/entry_keys.h"
#include "foundation/key_codes.h"

#include <QKeyEvent>
#include <QTimer>

namespace tav {

a_kcheck::a_kcheck(QWidget *parent) : a_check(QStringLiteral("Check0"), parent)
{
    entry_keys::watch();
}

entry_host *a_kcheck::entryHost() const
{
    return entry_host::of(this);
}

void a_kcheck::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    entry_host *host = entryHost();
    switch (key.code) {
    case keys::Esc:
        // The key is used up even without a host, so the base class does not see it.
        if (host)
            host->edit_undo();
        return;
    case keys::PgDn:
        if (host)
            host->rogzit();
        return;
    case keys::F4:
        // The calculator opens once the key has been handled, not inside its event.
        QTimer::singleShot(0, this, [this] { calculate(); });
        return;
    default:
        a_check::keyPressEvent(event);
    }
}

void a_kcheck::calculate()
{
    const std::optional<Value> result = entry_keys::calculatorResult(*this);
    // No result leaves the box and its source alone.
    if (!result)
        return;
    showValue(*result, *boundFieldDescription());
    commitToSource();
}

}  // namespace tav
