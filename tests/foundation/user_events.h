#pragma once
// Mouse input as a user gives it: through the shown window that holds the
// widget, so that the event lands on whatever lies under the pointer there.

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace tav::testing {

// The point `local` of `widget` in its window's coordinates; the window
// is shown and exposed first.
inline QPoint inWindow(QWidget *widget, QPoint local)
{
    QWidget *top = widget->window();
    if (!top->isVisible())
        top->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(top));
    return widget->mapTo(top, local);
}

// Clicks `button` at `local` of `widget` (its centre when not given).
inline void clickAt(QWidget *widget, Qt::MouseButton button, std::optional<QPoint> local = {})
{
    const QPoint at = inWindow(widget, local.value_or(widget->rect().center()));
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, button, {}, at);
    QApplication::processEvents();
}

// Presses the left button at `from` of `widget`, moves to `to` and lets go.
inline void dragAt(QWidget *widget, QPoint from, QPoint to)
{
    const QPoint a = inWindow(widget, from);
    const QPoint b = widget->mapTo(widget->window(), to);
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseMove(window, a);
    QTest::mousePress(window, Qt::LeftButton, {}, a);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, a + (b - a) * step / 4);
    QTest::mouseRelease(window, Qt::LeftButton, {}, b);
    QApplication::processEvents();
}

}  // namespace tav::testing
