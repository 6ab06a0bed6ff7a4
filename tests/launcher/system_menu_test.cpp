/*
 * Drives the launcher's menu bar, splash screen and greeting form as live widgets and checks what
 * they show and how they close. The menu tests trigger actions on the pad and look at the window,
 * the messages the host recorded or the exit code of an event loop. The splash tests create the
 * form through open(), which keeps it in the fixture and notes its closed signal; they raise the
 * timer's timeout themselves instead of waiting. The greeting test uses no fixture, so it must
 * call qtApp() before it creates a widget.
 */
#include "launcher/menu_start.h"
#include "launcher/splash.h"
#include "launcher/szulinap.h"

#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "launcher_fixture.h"
#include "platform/qt_app.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMediaPlayer>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tav;
using tav::test::LauncherFixture;

namespace {

using SystemMenu = LauncherFixture;

TEST_F(SystemMenu, PutsTheSinglePadFileWithItsFiveItemsOnTheMenuBar)
{
    MainWindow window;
    // An entry already on the bar lets the count of one below show that the form replaces the
    // bar's contents instead of adding to them.
    window.menuBar()->addMenu(QStringLiteral("Régi"));
    menu_start *menu = a_form::create(new menu_start({}, &window));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    const QList<QAction *> pads = window.menuBar()->actions();
    ASSERT_EQ(pads.size(), 1);
    EXPECT_EQ(pads.first()->text(), QStringLiteral("&File"));
    QStringList items;
    for (QAction *a : menu->pad()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Indítási opciók"), QStringLiteral("Dokumentáció"),
                                  QStringLiteral("Program frissítés"), QStringLiteral("Adatállomány mentése"),
                                  QStringLiteral("Kilép")}));
}

TEST_F(SystemMenu, AnItemWhoseFormTheSystemLacksSaysSo)
{
    MainWindow window;
    menu_start *menu = a_form::create(new menu_start({}, &window));
    ASSERT_NE(menu, nullptr);
    // The index relies on the item order checked in the test above; an item inserted before it
    // would make this trigger another one.
    menu->pad()->actions().at(2)->trigger();  // "Program frissítés"
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("A(z) 'frissit' képernyő nem érhető el.")});
}

TEST_F(SystemMenu, KilepClosesTheOpenFormsAndEndsTheEventLoop)
{
    MainWindow window;
    menu_start *menu = a_form::create(new menu_start({}, &window));
    ASSERT_NE(menu, nullptr);
    // The QPointer becomes null if closing destroys the form, so the delete at the end is right in
    // both cases.
    QPointer<a_form> other = a_form::create(new a_form());
    other->show();
    bool closed = false;
    QObject::connect(other, &a_form::closed, [&closed] { closed = true; });

    QEventLoop loop;
    // Queued so that it runs inside loop.exec(): the 0 expected below has to come from ending a
    // running loop, while the guard ends it with 2.
    QTimer::singleShot(0, menu, [menu] { menu->pad()->actions().last()->trigger(); });
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(2); });  // against a hang only
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(window.menuBar()->actions().isEmpty());
    delete other.data();
}

class Splash : public LauncherFixture {
protected:
    splash *open(const QString &video)
    {
        form_.reset(a_form::create(new splash({video})));
        // create() may give null, which the tests check on the returned pointer. closed_ is not
        // cleared here, so a test that opens several forms clears it itself.
        if (form_)
            QObject::connect(form_.get(), &a_form::closed, [this] { closed_ = true; });
        return form_.get();
    }
    std::unique_ptr<splash> form_;
    bool closed_ = false;
};

TEST_F(Splash, WithoutAPlayableVideoItShowsTheNameAndStillClosesOnItsTimer)
{
    // This file exists but holds plain text, which covers a video that is found and cannot be
    // decoded, next to one that is missing.
    QFile broken(QDir(folder_).filePath(QStringLiteral("Images/rossz.avi")));
    QDir(folder_).mkpath(QStringLiteral("Images"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("nem videó");
    broken.close();
    for (const char *video : {"Images\\nincs.avi", "Images\\rossz.avi", ""}) {
        closed_ = false;
        ASSERT_NE(open(QLatin1String(video)), nullptr) << video;
        form_->show();
        EXPECT_TRUE(form_->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(form_->Timer1->interval(), 10900);
        EXPECT_TRUE(form_->Timer1->isActive());
        EXPECT_TRUE(form_->Placeholder->isVisible()) << video;
        // QTimer's timeout is a private signal, so it is raised by name; the direct connection
        // runs the handler before the next line checks closed_.
        QMetaObject::invokeMethod(form_->Timer1, "timeout", Qt::DirectConnection);
        EXPECT_TRUE(closed_) << video;
        form_.reset();
    }
}

TEST_F(Splash, AltSClosesItAtOnce)
{
    ASSERT_NE(open(QStringLiteral("Images\\keszvan.avi")), nullptr);
    form_->show();
    QApplication::setActiveWindow(form_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(closed_);
}

TEST_F(Splash, PlaysTheDemoVideoAndTheModalCallerGoesOnWhenTheTimerCloses)
{
    // The demo folder carries its splash video.
    ASSERT_NE(open(QStringLiteral("Images\\keszvan.avi")), nullptr);
    // Media loads asynchronously. InvalidMedia also ends the wait, so an unplayable file fails at
    // the next check and not after 30 seconds.
    ASSERT_TRUE(test::processEventsUntil(
        [this] { return form_->MediaPlayer->mediaStatus() == QMediaPlayer::BufferedMedia
                        || form_->MediaPlayer->mediaStatus() == QMediaPlayer::EndOfMedia
                        || form_->MediaPlayer->mediaStatus() == QMediaPlayer::InvalidMedia; },
        30000));
    EXPECT_NE(form_->MediaPlayer->mediaStatus(), QMediaPlayer::InvalidMedia);
    EXPECT_EQ(form_->MediaPlayer->duration(), 3000);
    // The video lasts 3000 ms and the timer 10900 ms, so it plays three times and 1900 ms into a
    // fourth; without looping it would stop after the first.
    EXPECT_EQ(form_->MediaPlayer->loops(), int(QMediaPlayer::Infinite));

    // Has to be registered before execModal(), which returns only once the form is closed.
    test::whenModalShown([](QWidget *window) {
        if (auto *shown = qobject_cast<splash *>(window))
            QMetaObject::invokeMethod(shown->Timer1, "timeout", Qt::DirectConnection);
    });
    execModal(form_.get());
    EXPECT_TRUE(closed_);
}

TEST(Greeting, TheBirthdayShowsBothPicturesAndTheNameDayOnlyTheBouquetLower)
{
    tav::test::qtApp();
    std::unique_ptr<szulinap> birthday(a_form::create(new szulinap({1})));
    std::unique_ptr<szulinap> nameday(a_form::create(new szulinap({2})));
    ASSERT_TRUE(birthday && nameday);
    birthday->show();
    nameday->show();
    EXPECT_EQ(birthday->windowTitle(), QStringLiteral("Köszöntés"));
    EXPECT_EQ(birthday->Label1->text(), QStringLiteral("Boldog születés napot kívánok!"));
    EXPECT_EQ(nameday->Label1->text(), QStringLiteral("Boldog Névnapot kívánok!"));
    EXPECT_TRUE(birthday->Image2->isVisible());
    EXPECT_FALSE(nameday->Image2->isVisible());
    EXPECT_TRUE(nameday->Image1->isVisible());
    // Qt's y grows downwards, so the greater value is the lower picture.
    EXPECT_GT(nameday->Image1->y(), birthday->Image1->y());
    for (szulinap *form : {birthday.get(), nameday.get()})
        EXPECT_EQ(form->Label2->text(), QStringLiteral("Tavirka program"));
}

}  // namespace
