/*
 * Translates Qt key presses into the integer codes declared in keys. The event overload unpacks
 * the combination and the typed text for the other one, which tests function keys, then named
 * keys, Ctrl+letter and Space, and turns to the text last; the first match returns. A key that
 * matches nothing keeps code 0, with its modifiers still filled in.
 */
#include "foundation/key_codes.h"

#include "platform/core/codepage.h"

#include <QKeyEvent>

namespace tav {

namespace {

int modifierFlags(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags += keys::ShiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags += keys::CtrlFlag;
    if (modifiers & Qt::AltModifier)
        flags += keys::AltFlag;
    return flags;
}

// F1..F12 alone and with Shift, Ctrl or Alt (the first modifier counts in
// that order, as the runtime reports a single modifier).
int functionKeyCode(int number, int flags)
{
    static constexpr int plain[12] = {28, -1, -2, -3, -4, -5, -6, -7, -8, -9, 133, 134};
    // F1..F10 of a modifier run up from a base; F11 and F12 have codes of their own.
    struct Modified {
        int flag, firstTen, f11, f12;
    };
    static constexpr Modified modified[] = {
        {keys::ShiftFlag, 84, 135, 136},
        {keys::CtrlFlag, 94, 137, 138},
        {keys::AltFlag, 104, 139, 140},
    };
    for (const Modified &m : modified) {
        // Shift+F3 gives 84 + 3 - 1 = 86; with Ctrl+Shift+F5 the Shift row is met first and gives
        // 88.
        if (flags & m.flag)
            return number <= 10 ? m.firstTen + number - 1 : (number == 11 ? m.f11 : m.f12);
    }
    return plain[number - 1];
}

struct NamedKey {
    Qt::Key key;
    int plain;
    int ctrl;  // 0: Ctrl gives the plain code
};

constexpr NamedKey namedKeys[] = {
    {Qt::Key_Return, keys::Enter, 10},
    {Qt::Key_Enter, keys::Enter, 10},
    {Qt::Key_Escape, keys::Esc, 0},
    {Qt::Key_Tab, keys::Tab, 0},
    {Qt::Key_Backtab, keys::BackTab, 0},
    {Qt::Key_Backspace, keys::Backspace, 0},
    {Qt::Key_Home, keys::Home, 29},
    {Qt::Key_End, keys::End, 23},
    {Qt::Key_Up, keys::Up, 0},
    {Qt::Key_Down, keys::Down, 0},
    {Qt::Key_Left, keys::Left, 26},
    {Qt::Key_Right, keys::Right, 2},
    {Qt::Key_PageUp, keys::PgUp, 31},
    {Qt::Key_PageDown, keys::PgDn, 30},
    {Qt::Key_Insert, keys::Ins, 0},
    {Qt::Key_Delete, keys::Del, 0},
};

int characterCode(QChar c)
{
    const QString one(c);
    // The cast to unsigned char keeps bytes above 127 positive: ü is 252, which as a signed char
    // would be -4, the code of F5.
    if (fitsCodePage(one, CodePage::Cp1250))
        return static_cast<unsigned char>(toCodePage(one, CodePage::Cp1250).at(0));
    return c.unicode();
}

}  // namespace

KeyPress keyPressOf(QKeyCombination combination, const QString &text)
{
    KeyPress press;
    press.shiftAltCtrl = modifierFlags(combination.keyboardModifiers());
    const int key = combination.key();

    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        press.isFunctionKey = true;
        press.code = functionKeyCode(key - Qt::Key_F1 + 1, press.shiftAltCtrl);
        return press;
    }
    for (const NamedKey &named : namedKeys) {
        if (named.key == key) {
            // Shift and Alt do not alter a named key's code; Ctrl does where the table has a
            // second one, so Ctrl+Home is 29 but Ctrl+Up stays 5.
            const bool ctrl = press.shiftAltCtrl & keys::CtrlFlag;
            press.code = ctrl && named.ctrl != 0 ? named.ctrl : named.plain;
            return press;
        }
    }
    // Ctrl+letter types no text on every platform: the control codes 1..26.
    if ((press.shiftAltCtrl & keys::CtrlFlag) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Ctrl+C gives 3, the code of PgDn too, so a caller tells them apart by shiftAltCtrl.
        press.code = key - Qt::Key_A + 1;
        return press;
    }
    if (key == Qt::Key_Space) {
        press.code = keys::Space;
        return press;
    }
    // Control characters and texts longer than one UTF-16 unit leave the code at 0.
    if (text.size() == 1 && text.at(0).isPrint())
        press.code = characterCode(text.at(0));
    return press;
}

KeyPress keyPressOf(const QKeyEvent &event)
{
    return keyPressOf(event.keyCombination(), event.text());
}

}  // namespace tav
