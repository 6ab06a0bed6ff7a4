#pragma once
// Answering the modal windows a click opens: a watch that acts on a window as
// soon as it shows, for as long as the watch lives.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tav::test {

class WhenShown {
public:
    // `name` is the window's object name or its class name without "tav::".
    WhenShown(const char *name, std::function<void(QWidget *)> act)
    {
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this, name = QString::fromLatin1(name), act] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                const QString className = QString::fromLatin1(window->metaObject()->className());
                if ((window->objectName() == name || className == QStringLiteral("tav::") + name) && window->isVisible()) {
                    poll_.stop();
                    happened_ = true;
                    act(window);
                    return;
                }
            }
        });
        poll_.start(10);
    }
    bool happened() const { return happened_; }

private:
    QTimer poll_;
    bool happened_ = false;
};

}  // namespace tav::test
