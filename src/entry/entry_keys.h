#pragma once
// The keyboard and focus services of the data-entry inputs: the key that
// left a control (the last key pressed anywhere in the program), passing the
// focus on from a control that refuses it, the calculator key, and the
// bound column of an input in its host's edit buffer.

#include "platform/value/value.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tav {

class bound_control;

namespace entry_keys {

// Starts watching the key presses of the program (once; later calls do nothing).
void watch();
// The system key code of the last key pressed; 0 before any, and after a
// mouse button was pressed (what the user did last was no key).
int lastKey();
// The key that left `control`: the last key when it was pressed in the
// control (or a control inside it), else 0 (the focus left by the mouse).
int lastKeyIn(const QWidget *control);

// The last key and the control it was pressed in: program-wide state, which
// whoever must leave the program as found takes and puts back.
struct KeyRecord {
    int code = 0;
    QPointer<QWidget> target;
};
KeyRecord lastKeyRecord();
void restoreLastKeyRecord(const KeyRecord &record);

// A control that refuses the focus hands it to the next control of the focus
// chain (the previous one for Shift+Tab) that accepts focus by Tab.
void passFocusOn(QWidget *control, bool backward);

// F4: the calculator, modal (a window of its own, so that closing it leaves the
// form's focus intact). Its result when it is not zero and `control`'s bound
// field is a number or a currency amount; nullopt otherwise.
std::optional<Value> calculatorResult(const bound_control &control);

}  // namespace entry_keys


}  // namespace tav
