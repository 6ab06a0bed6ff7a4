#pragma once
// The QApplication of a test executable, created on first use and kept to the end (on the
// offscreen platform unless the environment chose one), and a wait for
// events that tests use instead of sleeping.

#include <QApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tav::test {

inline QApplication &qtApp()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other static objects at exit
    // crashes, and the process is ending anyway.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until `done()` holds; gives up after `limitMs` (a limit
// against a hang, not a measure of speed). Returns done().
template <class Done>
bool processEventsUntil(Done done, int limitMs = 10000)
{
    qtApp();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// The object name of the watchers below; the program-state guard stops those
// still waiting when a test ends.
inline constexpr char kModalWatcherName[] = "tav-test-modal-watcher";

// Calls `action` from the event loop of the next modal window (a message box,
// a dialog) once it is shown.
// Calls `action` with the first window that `current()` gives and that is
// shown, from the event loop that waits for it.
template <class Current, class Action>
void whenShown(Current current, Action action)
{
    auto *poll = new QTimer(&qtApp());
    poll->setObjectName(QLatin1String(kModalWatcherName));
    QObject::connect(poll, &QTimer::timeout, poll, [poll, current, action] {
        if (QWidget *w = current(); w && w->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(w);
        }
    });
    poll->start(5);
}

template <class Action>
void whenModalShown(Action action)
{
    whenShown([] { return QApplication::activeModalWidget(); }, action);
}

// The same for the next popup menu (a shortcut menu shown at the mouse).
template <class Action>
void whenPopupShown(Action action)
{
    whenShown([] { return QApplication::activePopupWidget(); }, action);
}

}  // namespace tav::test
