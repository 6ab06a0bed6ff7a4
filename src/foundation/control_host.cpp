/*
 * Finds a control's host by climbing its parents, and falls back to one shared default colour
 * scheme.
 */
#include "foundation/control_host.h"

#include <QWidget>

namespace tav {

control_host *control_host::of(const QWidget *control)
{
    // Starts above the control, so a control that is itself a host is not its own answer.
    for (const QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *host = dynamic_cast<control_host *>(const_cast<QWidget *>(w)))
            return host;
    }
    return nullptr;
}

const colour_scheme &control_host::coloursOf(const QWidget *control)
{
    static const colour_scheme defaults;
    const control_host *host = of(control);
    return host ? host->colours() : defaults;
}

}  // namespace tav
