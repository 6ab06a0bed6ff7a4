/*
 * Records the last key press in the program and the widget that got it, through an event filter on
 * the application, and builds the focus and calculator services of the inputs beside it. Until
 * watch() has run with an application in place, nothing is recorded and lastKey() stays 0 unless a
 * record is put back. The key and its target are shared by the whole program and change together.
 */
#include "entry/entry_keys.h"

#include "foundation/bound_control.h"
#include "foundation/kalkulator.h"
#include "foundation/key_codes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tav {

namespace entry_keys {

namespace {

int g_lastKey = 0;
QPointer<QWidget> g_lastKeyTarget;

class KeyWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const KeyPress key = keyPressOf(*static_cast<QKeyEvent *>(event));
            if (key.valid()) {
                g_lastKey = key.code;
                g_lastKeyTarget = static_cast<QWidget *>(watched);
            }
        } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // A PgDn or Enter that saved the last row is no request to save
            // an edit begun later with the mouse.
            g_lastKey = 0;
            g_lastKeyTarget = nullptr;
        }
        // The filter only observes; returning true would keep the event from its widget.
        return false;
    }
};

bool takesTabFocus(const QWidget *w)
{
    // Visibility is judged relative to the window, so it also holds while the window itself is not
    // shown.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

}  // namespace

void watch()
{
    static KeyWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new KeyWatcher(qApp);
    qApp->installEventFilter(watcher);
}

int lastKey()
{
    return g_lastKey;
}

int lastKeyIn(const QWidget *control)
{
    const QWidget *target = g_lastKeyTarget.data();
    // The target pointer turns null when its widget is destroyed, and the answer is then 0.
    return target && (target == control || control->isAncestorOf(target)) ? g_lastKey : 0;
}

KeyRecord lastKeyRecord()
{
    return {g_lastKey, g_lastKeyTarget};
}

void restoreLastKeyRecord(const KeyRecord &record)
{
    g_lastKey = record.code;
    g_lastKeyTarget = record.target;
}

void passFocusOn(QWidget *control, bool backward)
{
    // A chain whose every control refuses ends where it began.
    static int depth = 0;
    // setFocus below can lead a control that refuses focus to call this function again, so the
    // static depth counts nested calls and breaks off an endless round.
    if (depth > 64)
        return;
    ++depth;
    for (QWidget *w = backward ? control->previousInFocusChain() : control->nextInFocusChain(); w && w != control;
         w = backward ? w->previousInFocusChain() : w->nextInFocusChain()) {
        if (w->window() == control->window() && takesTabFocus(w)) {
            w->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
    }
    --depth;
}

std::optional<Value> calculatorResult(const bound_control &control)
{
    // The calculator opens whatever the field is; the field's type only decides whether the result
    // is handed back.
    const Value result = kalkulator::run();
    const std::optional<Field> field = control.boundFieldDescription();
    if (!field || !result.isNumeric() || result.toDecimal().isZero())
        return std::nullopt;
    const Type t = field->type;
    if (t != Type::Numeric && t != Type::Float && t != Type::Integer && t != Type::Currency)
        return std::nullopt;
    return result;
}

}  // namespace entry_keys

}  // namespace tav
