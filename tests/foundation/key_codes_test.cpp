/*
 * Checks the translation of Qt key events into the numeric codes the program works with, and the
 * sum that describes the held modifiers. A table of events covers named keys, function keys with
 * and without modifiers, and characters; a second test covers the function key flag. Codes are not
 * unique, so callers may need the modifiers or the flag as well.
 */
#include "foundation/key_codes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace tav {
namespace {

// One key event and the translation expected for it.
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char16_t *text;
    int code;
    // Shift counts 1, Ctrl 2 and Alt 4; the keypad modifier adds nothing, so Enter on the keypad
    // equals Return.
    int shiftAltCtrl;
};

TEST(KeyCodes, QtKeyEventsTranslateToTheSystemsCodes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Named keys go by the key and not by the text: Backspace carries character 8 but gives 127,
    // and Delete carries 0x7f but gives 7. Ctrl+C and PageDown both give 3 and differ only in the
    // modifier sum, 2 against 0. For other keys the text decides, so a and A differ although the
    // key is the same.
    const KeyCase cases[] = {
        {Qt::Key_Return, none, u"\r", 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, u"\r", 13, 0},
        {Qt::Key_Escape, none, u"\x1b", 27, 0},
        {Qt::Key_Tab, none, u"\t", 9, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, u"", 15, 1},
        {Qt::Key_Backspace, none, u"\b", 127, 0},
        {Qt::Key_Space, none, u" ", 32, 0},
        {Qt::Key_Home, none, u"", 1, 0},
        {Qt::Key_End, none, u"", 6, 0},
        {Qt::Key_Up, none, u"", 5, 0},
        {Qt::Key_Down, none, u"", 24, 0},
        {Qt::Key_Left, none, u"", 19, 0},
        {Qt::Key_Right, none, u"", 4, 0},
        {Qt::Key_PageUp, none, u"", 18, 0},
        {Qt::Key_PageDown, none, u"", 3, 0},
        {Qt::Key_Insert, none, u"", 22, 0},
        {Qt::Key_Delete, none, u"\x7f", 7, 0},
        {Qt::Key_F1, none, u"", 28, 0},
        {Qt::Key_F2, none, u"", -1, 0},
        {Qt::Key_F4, none, u"", -3, 0},
        {Qt::Key_F5, none, u"", -4, 0},
        {Qt::Key_F8, none, u"", -7, 0},
        {Qt::Key_F9, none, u"", -8, 0},
        {Qt::Key_F10, none, u"", -9, 0},
        {Qt::Key_F11, none, u"", 133, 0},
        {Qt::Key_F12, none, u"", 134, 0},
        {Qt::Key_F1, Qt::ShiftModifier, u"", 84, 1},
        {Qt::Key_F12, Qt::ShiftModifier, u"", 136, 1},
        {Qt::Key_F3, Qt::ControlModifier, u"", 96, 2},
        {Qt::Key_F10, Qt::AltModifier, u"", 113, 4},
        {Qt::Key_Home, Qt::ControlModifier, u"", 29, 2},
        {Qt::Key_End, Qt::ControlModifier, u"", 23, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, u"", 30, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, u"", 31, 2},
        {Qt::Key_C, Qt::ControlModifier, u"\x03", 3, 2},
        {Qt::Key_A, none, u"a", 'a', 0},
        {Qt::Key_A, Qt::ShiftModifier, u"A", 'A', 1},
        {Qt::Key_7, none, u"7", '7', 0},
        {Qt::Key_Plus, none, u"+", '+', 0},
        {Qt::Key_Eacute, none, u"é", 0xE9, 0},
        {Qt::Key_unknown, none, u"ő", 0xF5, 0},   // Windows-1250 byte of ő
        {Qt::Key_unknown, Qt::ShiftModifier, u"Ű", 0xDB, 1},
        {Qt::Key_unknown, none, u"€", 0x80, 0},
        {Qt::Key_unknown, none, u"ж", 0x0436, 0},  // not in the page: the code point
        {Qt::Key_Shift, Qt::ShiftModifier, u"", 0, 0},  // a lone modifier has no code
    };
    for (const KeyCase &c : cases) {
        // The texts are UTF-16 literals, so letters outside Latin-1, such as ő, arrive unchanged.
        const QString text = QString::fromUtf16(c.text);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, text);
        const KeyPress press = keyPressOf(event);
        EXPECT_EQ(press.code, c.code) << "key " << std::hex << int(c.key) << " text " << text.toStdString();
        EXPECT_EQ(press.shiftAltCtrl, c.shiftAltCtrl) << "key " << std::hex << int(c.key);
    }
}

TEST(KeyCodes, OnlyF1ToF12AreFunctionKeys)
{
    // The flag is needed because the codes follow no single range: F1 is 28, F2 is -1 and F11 is
    // 133, while Home is 1.
    EXPECT_TRUE(keyPressOf(QKeyCombination(Qt::Key_F4), {}).isFunctionKey);
    EXPECT_TRUE(keyPressOf(QKeyCombination(Qt::ShiftModifier, Qt::Key_F12), {}).isFunctionKey);
    EXPECT_FALSE(keyPressOf(QKeyCombination(Qt::Key_Home), {}).isFunctionKey);
    EXPECT_FALSE(keyPressOf(QKeyCombination(Qt::Key_1), QStringLiteral("1")).isFunctionKey);
}

}  // namespace
}  // namespace tav
