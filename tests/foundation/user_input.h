#pragma once
// Mouse and keys as a user gives them: through the shown window, so that Qt
// delivers each to the widget under the cursor or with the focus (and makes
// the context-menu event of a right click), never straight to a control.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tav::testing {

// Clicks the point `pos` of `widget`'s coordinates.
inline void clickAt(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, modifiers, widget->mapTo(top, pos));
}

inline void doubleClickAt(QWidget *widget, QPoint pos)
{
    QWidget *top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// A key to whatever has the focus in `window`.
inline void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// Types `text` key by key, accented letters included.
inline void typeText(QWidget *window, const QString &text)
{
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, window->window()->windowHandle(), key, QString(c), Qt::NoModifier);
    }
}

// Shows `window` and waits until it is exposed and active.
inline bool showAndActivate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

}  // namespace tav::testing
