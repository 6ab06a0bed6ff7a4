#pragma once
// Key codes as the system's key-press operations receive them and as the
// hot-key rows store them. Every control translates Qt's key events through
// keyPressOf(), so one key has one code everywhere.
//
// A printable key gives its character code (the Windows-1250 byte for the
// characters of that page, else the Unicode code point). Named keys:
//
//   Enter 13   Esc 27    Tab 9      Shift+Tab 15   Backspace 127  Space 32
//   Home 1     End 6     Up 5       Down 24        Left 19        Right 4
//   PgUp 18    PgDn 3    Ins 22     Del 7
//   F1 28      F2..F10 -1..-9       F11 133        F12 134
//   Shift+F1..F10 84..93, Shift+F11 135, Shift+F12 136
//   Ctrl+F1..F10 94..103, Ctrl+F11 137, Ctrl+F12 138
//   Alt+F1..F10 104..113, Alt+F11 139, Alt+F12 140
//   Ctrl+Home 29  Ctrl+End 23  Ctrl+PgUp 31  Ctrl+PgDn 30  Ctrl+Left 26  Ctrl+Right 2
//   Ctrl+A..Ctrl+Z 1..26

#include <QKeyCombination>

class QKeyEvent;

namespace tav {

namespace keys {
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Tab = 9;
inline constexpr int BackTab = 15;
inline constexpr int Backspace = 127;
inline constexpr int Space = 32;
inline constexpr int Home = 1;
inline constexpr int End = 6;
inline constexpr int Up = 5;
inline constexpr int Down = 24;
inline constexpr int Left = 19;
inline constexpr int Right = 4;
inline constexpr int PgUp = 18;
inline constexpr int PgDn = 3;
inline constexpr int Ins = 22;
inline constexpr int Del = 7;
inline constexpr int F1 = 28;
inline constexpr int F2 = -1;
inline constexpr int F3 = -2;
inline constexpr int F4 = -3;
inline constexpr int F5 = -4;
inline constexpr int F6 = -5;
inline constexpr int F7 = -6;
inline constexpr int F8 = -7;
inline constexpr int F9 = -8;
inline constexpr int F10 = -9;
inline constexpr int F11 = 133;
inline constexpr int F12 = 134;

// The modifier flags of a key press, added up (the second argument of KeyPress).
inline constexpr int ShiftFlag = 1;
inline constexpr int CtrlFlag = 2;
inline constexpr int AltFlag = 4;
}  // namespace keys

struct KeyPress {
    int code = 0;          //!< the system's key code; 0: the key has none (a lone modifier)
    int shiftAltCtrl = 0;  //!< keys::ShiftFlag + keys::CtrlFlag + keys::AltFlag
    bool isFunctionKey = false;  //!< F1 to F12, with or without modifiers
    bool valid() const { return code != 0; }
};

KeyPress keyPressOf(const QKeyEvent &event);
// The same for a key and its modifiers with the text the key types ('' for a named key).
KeyPress keyPressOf(QKeyCombination key, const QString &text);

}  // namespace tav
