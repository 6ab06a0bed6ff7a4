#pragma once
// What the form tests share: the application, a scripted UI host, public
// variables put back after each test, a working folder of the test's own,
// and answering the next popup menu.

#include "../platform/qt_app.h"
#include "platform/state/public_variables.h"
#include "platform/ui/scripted_ui_host.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace tav::testing {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::qtApp();
        ASSERT_TRUE(folder_.isValid());
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        saved_ = publicVariables();
    }
    void TearDown() override
    {
        publicVariables() = saved_;
        QDir::setCurrent(previousFolder_);
    }
    QString folder() const { return folder_.path(); }

    ScriptedUiHost ui_;
    ScopedUiHost scopedUi_{ui_};

private:
    QTemporaryDir folder_;
    QString previousFolder_;
    PublicVariables saved_;
};

// Chooses entry `item` (1-based) of the next popup menu that opens, or
// leaves it with Esc when `item` is 0.
inline void answerNextPopup(int item)
{
    auto *poll = new QTimer(&test::qtApp());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (item > 0)
            menu->setActiveAction(menu->actions().at(item - 1));
        QKeyEvent key(QEvent::KeyPress, item > 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &key);
    });
    poll->start(5);
}

}  // namespace tav::testing
