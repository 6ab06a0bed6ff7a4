// The base form driven as a user drives it: mouse events on its shown
// window, landing on whatever lies under the pointer.
#include "../platform/result_set_fixture.h"
#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "form_fixture.h"
#include "platform/rows/data_scope.h"
#include "user_events.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace tav {
namespace {

using AFormEvents = testing::FormTest;

// A form that counts its right-click menus instead of showing them.
class clicked_form : public a_form {
public:
    // The controls do not overlap and leave the points used for the bare form free. The inner
    // shape covers 10 to 59 of its container in both directions, so a click at (150, 50) there
    // hits the container itself.
    clicked_form()
    {
        resize(400, 300);
        shape = new a_shape(this);
        shape->setGeometry(20, 20, 80, 60);
        label = new QLabel(QStringLiteral("Név:"), this);
        label->setGeometry(120, 20, 80, 20);
        button = new a_btn(QStringLiteral("Gomb"), this);
        button->setGeometry(220, 20, 80, 30);
        holder = new a_container(this);
        holder->setGeometry(20, 120, 200, 100);
        inner = new a_shape(holder);
        inner->setGeometry(10, 10, 50, 50);
    }
    // Counting instead of opening a menu keeps the click from blocking, and shows a menu run twice
    // as well as one not run.
    void RightClick() override { ++menus; }
    a_shape *shape;
    QLabel *label;
    a_btn *button;
    a_container *holder;
    a_shape *inner;
    int menus = 0;
};

TEST_F(AFormEvents, RightClickRunsTheMenuOnceOnTheFormAndItsShapesOnly)
{
    std::unique_ptr<clicked_form> form(a_form::create(new clicked_form));
    form->show();
    struct Case {
        const char *where;
        QWidget *widget;
        QPoint at;
        int menus;
    };
    // Points are relative to the widget named beside them. The strip case names the form but lies
    // at y = 4, where the top frame strip covers it, so the click lands on the strip and must
    // still reach the form's menu.
    const Case cases[] = {
        {"the form", form.get(), QPoint(350, 250), 1},
        {"a frame strip", form.get(), QPoint(200, 4), 1},
        {"a shape", form->shape, QPoint(40, 30), 1},
        {"a shape in a container", form->inner, QPoint(25, 25), 1},
        {"a label", form->label, QPoint(10, 10), 0},
        {"a button", form->button, QPoint(10, 10), 0},
        {"a container", form->holder, QPoint(150, 50), 0},
    };
    for (const Case &c : cases) {
        form->menus = 0;
        testing::clickAt(c.widget, Qt::RightButton, c.at);
        EXPECT_EQ(form->menus, c.menus) << c.where;
    }
}

// A form designed 300 x 200 shown in a program's document area.
class MdiForm : public AFormEvents {
protected:
    // The old area is remembered before the main window is made, so that TearDown can put it back.
    // showForm wraps the form in a sub window, which is then found as the form's parent. The wait
    // for exposure matters because the tests send mouse events to the window.
    void SetUp() override
    {
        AFormEvents::SetUp();
        previousArea_ = formArea();
        window_ = std::make_unique<MainWindow>();
        window_->resize(900, 700);
        form_ = a_form::create(new a_form);
        form_->resize(300, 200);
        showForm(form_);
        window_->show();
        sub_ = qobject_cast<QMdiSubWindow *>(form_->parentWidget());
        ASSERT_NE(sub_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Deleting the main window also deletes the sub window and the form inside it, so form_ and
    // sub_ must not be used afterwards. The area is restored next, or later forms could be sent to
    // one that no longer exists.
    void TearDown() override
    {
        window_.reset();
        setFormArea(previousArea_);
        AFormEvents::TearDown();
    }
    QMdiArea *previousArea_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    a_form *form_ = nullptr;
    QMdiSubWindow *sub_ = nullptr;
};

TEST_F(MdiForm, TheUserCannotDragTheBorderButTheProgramAndMaximisingSizeTheForm)
{
    const QSize before = sub_->size();
    // Two pixels inside the corner is where a sub window normally offers its resize handle. The
    // drag is long enough that any resizing would show in the size.
    const QPoint corner(sub_->width() - 2, sub_->height() - 2);
    testing::dragAt(sub_, corner, corner + QPoint(150, 100));
    EXPECT_EQ(sub_->size(), before) << "a drag on the corner";
    const QPoint right(sub_->width() - 2, sub_->height() / 2);
    testing::dragAt(sub_, right, right + QPoint(150, 0));
    EXPECT_EQ(sub_->size(), before) << "a drag on the right edge";

    // Texts are looked up in the translation context of QMdiSubWindow below, so the comparison
    // holds in whatever language Qt's own menu is shown.
    const QStringList menu = [this] {
        QStringList texts;
        for (const QAction *action : sub_->systemMenu()->actions())
            texts << action->text();
        return texts;
    }();
    EXPECT_FALSE(menu.contains(QMdiSubWindow::tr("&Size"))) << menu.join(u',').toStdString();
    EXPECT_TRUE(menu.contains(QMdiSubWindow::tr("Ma&ximize"))) << menu.join(u',').toStdString();

    // The title bar still moves the window.
    const QPoint title(sub_->width() / 3, (form_->geometry().top() + 4) / 2);
    // The grip point is a third of the way across, away from the icon and buttons at the ends, and
    // halfway down the band above the form, which is the title bar.
    const QPoint was = sub_->pos();
    testing::dragAt(sub_, title, title + QPoint(40, 30));
    EXPECT_EQ(sub_->pos(), was + QPoint(40, 30));

    const QSize designed = form_->size();
    // The frame around the form keeps its thickness, so 100 x 50 more for the sub window is the
    // same gain for the form.
    sub_->resize(before + QSize(100, 50));
    EXPECT_EQ(form_->size(), designed + QSize(100, 50));
    sub_->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(sub_->size(), window_->mdiArea()->viewport()->size());
}

TEST_F(AFormEvents, AWindowOfItsOwnTakesBackASizeTheWindowSystemGaveIt)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->resize(300, 200);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // What a drag on the border asks of the window system.
    form->windowHandle()->resize(500, 400);
    // Two waits are needed. The form starts at 300 x 200, so the second would pass at once,
    // proving nothing, had the first not seen 500 x 400 arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(500, 400); }, 1000)) << "the window system's size arrives";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(300, 200); }, 1000))
        << form->width() << "x" << form->height();

    // A size set by the program becomes the one to keep: after maximising, the form must come back
    // to 350 x 250 and not to the first 300 x 200.
    form->resize(350, 250);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(350, 250));
    form->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() != QSize(350, 250); }, 1000)) << "maximised";
    // The pause gives a mistaken return to the kept size time to happen before the form is checked
    // for still being maximised.
    QTest::qWait(20);
    EXPECT_TRUE(form->isMaximized());
    form->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(350, 250); }, 1000))
        << form->width() << "x" << form->height();
}

// Answers the next popup through `look` (given the menu) and then Esc.
void inspectNextPopup(std::function<void(QMenu *)> look)
{
    auto *poll = new QTimer(&test::qtApp());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopping first makes sure `look` runs only once, even if it processes events.
        // deleteLater is used because the timer's own slot is still running.
        poll->stop();
        poll->deleteLater();
        look(menu);
        // Escape closes the menu without a choice, which lets showpopup return 0.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &key);
    });
    poll->start(5);
}

TEST_F(AFormEvents, PopupPaintsItsLeftBandAndBrightenedBackground)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->dataScope().create(QStringLiteral("gr_menu"), {testing::field("menunev", Type::Character, 20)})
        ->append({testing::chr("Oszlop rögzítése")});
    form->show();
    // `left` is a colour number, or the index of a system colour when `system` is set. `right`
    // asks for the brightened background.
    struct Case {
        const char *what;
        std::optional<qint64> left;
        bool system;
        bool right;
        QColor band;        // colour at the left edge
        QColor background;  // colour at the right edge, where no item text lies
    };
    // Red sits in the lowest byte and blue in the third: 255 is pure red, and 200 * 65536 is blue
    // at 200.
    const Case cases[] = {
        {"red band, brightened background", 255, false, true, QColor(255, 0, 0), QColor(255, 112, 112)},
        {"blue band only", 200 * 65536, false, false, QColor(0, 0, 200), QColor()},
        {"system colour 13 (highlight)", 13, true, false, QPalette().color(QPalette::Highlight), QColor()},
    };
    for (const Case &c : cases) {
        QColor band, background;
        inspectNextPopup([&](QMenu *menu) {
            // Both pixels are taken at half height and a few pixels in from the edge, past the
            // menu's border. Writing to locals by reference works because showpopup does not
            // return before the popup has closed.
            const QImage image = menu->grab().toImage();
            band = image.pixelColor(3, image.height() / 2);
            background = image.pixelColor(image.width() - 4, image.height() / 2);
        });
        EXPECT_EQ(form->showpopup(QStringLiteral("gr_menu"), c.left, c.system, nullptr, c.right), 0) << c.what;
        EXPECT_EQ(band, c.band) << c.what;
        // An invalid colour in the case means the exact background depends on the palette, so it
        // is only required to differ from the band.
        if (c.background.isValid())
            EXPECT_EQ(background, c.background) << c.what;
        else
            EXPECT_NE(background, band) << c.what;
    }
}

TEST_F(AFormEvents, ABoundFormMenuTakesNoInputWhileThePopupIsUp)
{
    QMainWindow main;
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    auto *own = new QMenuBar(form.get());
    own->addMenu(QStringLiteral("Fájl"));
    form->show();
    struct Case {
        const char *what;
        bool isbound;
        bool ltoplevel;
        QMenuBar *menu;
        bool enabledDuringPopup;
    };
    // The menu is disabled only when all three conditions hold: the form is bound, is a window of
    // its own, and the menu is not the main window's. Each later row breaks one of them.
    const Case cases[] = {
        {"bound", true, true, own, false},
        {"not bound", false, true, own, true},
        {"not a window of its own", true, false, own, true},
        {"the program's main menu", true, true, main.menuBar(), true},
    };
    for (const Case &c : cases) {
        form->isbound = c.isbound;
        form->ltoplevel = c.ltoplevel;
        form->omenu = c.menu;
        // Starting from the opposite of the expected answer makes the case fail if no popup ever
        // appears and the inspection never runs.
        bool during = !c.enabledDuringPopup;
        inspectNextPopup([&](QMenu *) { during = c.menu->isEnabled(); });
        form->showpopup();
        EXPECT_EQ(during, c.enabledDuringPopup) << c.what;
        // Whatever happened during the popup, the menu must be usable once it has closed.
        EXPECT_TRUE(c.menu->isEnabled()) << c.what;
    }
}

}  // namespace
}  // namespace tav
