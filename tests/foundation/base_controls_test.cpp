/*
 * Checks the base controls against the form that holds them: colours, edit mode, right clicks and
 * menu choices. Each form goes through a_form::create, which hands the same pointer back for the
 * test to own, and the form in turn owns its child controls. Events are mostly sent straight to a
 * control, so that its handler has run before the next line checks the result. The last test
 * builds a whole form instead, saves its picture and probes one pixel.
 */
#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "foundation/a_date.h"
#include "foundation/a_form.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/combo_box.h"

#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QToolButton>

namespace tav {
namespace {

using BaseControls = testing::FormTest;

// The controls are children of the form, which deletes them, so these pointers are valid just as
// long as the form lives.
class box_form : public a_form {
public:
    box_form()
    {
        box = new a_textbox(this);
        display = new a_textboxd(this);
        edit = new a_editbox(this);
        list = new a_listbox(this);
        shape = new a_shape(this);
    }
    a_textbox *box;
    a_textboxd *display;
    a_editbox *edit;
    a_listbox *list;
    a_shape *shape;
};

// Delivers the event directly, without moving a mouse, so the form need not be shown. sendEvent
// returns after the handler has run and does not take ownership, which is why the event can live
// on the stack.
void hover(QWidget *w, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
}

TEST_F(BaseControls, TextBoxIsBoldUnderTheMouseOnlyWhileTheFormBrowses)
{
    std::unique_ptr<box_form> form(a_form::create(new box_form));
    for (const char *mode : {"M", "N"}) {
        form->set_editmode(QString::fromLatin1(mode));
        // The expectation comes from the mode the form reports after the change, not from the
        // string passed in. With "N" browse is true and the box must turn bold; with "M" it must
        // stay normal.
        const bool browse = form->editmode() == QLatin1String("N");
        hover(form->box, true);
        EXPECT_EQ(form->box->font().bold(), browse) << mode;
        hover(form->box, false);
        EXPECT_FALSE(form->box->font().bold()) << mode;
        hover(form->edit, true);
        EXPECT_FALSE(form->edit->font().bold()) << "the edit box has no bold effect";
    }
}

TEST_F(BaseControls, FixedSettingsOfTheControls)
{
    std::unique_ptr<box_form> form(a_form::create(new box_form));
    EXPECT_FALSE(form->display->isEnabled());
    EXPECT_TRUE(form->display->isReadOnly());
    EXPECT_EQ(form->display->focusPolicy(), Qt::NoFocus);
    // The list box shows the read-only colours when disabled.
    EXPECT_EQ(form->list->palette().color(QPalette::Disabled, QPalette::Base), form->colours().color_read_b);
    // A button made without a parent already carries its caption, so a temporary that dies at the
    // end of the statement is enough.
    EXPECT_EQ(a_btn_ok().text(), QStringLiteral("Rendben"));
    EXPECT_EQ(a_btn_dot().text(), QStringLiteral("..."));
    a_btn_ker search;
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_FALSE(search.icon().isNull());
    // Qt::TabFocus is one bit of the policy, so it is masked out and compared. Qt::StrongFocus
    // contains the bit and would fail; Qt::ClickFocus and Qt::NoFocus pass.
    EXPECT_NE(search.focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    save_open buttons;
    EXPECT_EQ(buttons.value(), 1);
    // Buttons are numbered from 1 and the array from 0, hence i - 1 below: button 3 is checked
    // against tips[2].
    const char16_t *tips[] = {u"Mentés", u"Megnyitás", u"Új"};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(buttons.button(i)->toolTip(), QString::fromUtf16(tips[i - 1]));
        // A caption is accepted only beside an icon.
        EXPECT_TRUE(buttons.button(i)->text().isEmpty() || !buttons.button(i)->icon().isNull());
    }
    int opened = 0;
    QObject::connect(&buttons, &save_open::openClicked, [&] { ++opened; });
    // The value starts at 1, so a click on button 2 has to do both: emit openClicked once and move
    // the value to 2.
    buttons.button(2)->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(buttons.value(), 2);
}

TEST_F(BaseControls, RightClickOnAShapeRunsTheFormsRightClickMenu)
{
    // The override counts calls, which shows that the shape passes the click on to its form
    // through the virtual RightClick.
    class counting_form : public box_form {
    public:
        void RightClick() override { ++rightClicks; }
        int rightClicks = 0;
    };
    std::unique_ptr<counting_form> form(a_form::create(new counting_form));
    // The press alone must trigger the menu; no release follows.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form->shape, &click);
    EXPECT_EQ(form->rightClicks, 1);
}

TEST_F(BaseControls, ShowmenuGivesTheNumberOfTheChosenEntry)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    auto *menu = new omenushortcut(form.get());
    form->show();
    EXPECT_FALSE(menu->isVisible());
    const QStringList texts = testing::qsl({"Opciók", "Előzmények", "Rekord történet"});
    // The answer has to be arranged before showmenu is called, because that call returns only once
    // there is a choice.
    testing::answerNextPopup(2);
    EXPECT_EQ(menu->showmenu(texts), 2);
    testing::answerNextPopup(0);
    EXPECT_EQ(menu->showmenu(texts), 0);
}

// A form built from the base controls, rendered to a picture in the build
// folder so that its look can be checked by eye.
class sample_form : public a_form {
public:
    sample_form()
    {
        setWindowTitle(QStringLiteral("Partnerek"));
        resize(640, 420);
        // Reparenting makes the form the owner of a control created without a parent. It happens
        // in the constructor, before show(), so the controls appear together with the form.
        auto place = [this](QWidget *w, int x, int y, int width, int height) {
            w->setParent(this);
            w->setGeometry(x, y, width, height);
            return w;
        };
        place(new a_label(QStringLiteral("Név:")), 20, 20, 90, 22);
        auto *name = new a_textbox;
        name->setText(QStringLiteral("Kovács és Társa Kft."));
        place(name, 120, 20, 250, 24);
        place(new a_label(QStringLiteral("Kód:")), 20, 52, 90, 22);
        auto *code = new a_textboxd;
        code->setText(QStringLiteral("000123"));
        place(code, 120, 52, 100, 24);
        place(new a_btn_ker, 224, 52, 26, 24);
        place(new a_btn_dot, 254, 52, 26, 24);
        place(new a_label(QStringLiteral("Kelte:")), 20, 84, 90, 22);
        auto *date = new a_date;
        date->setValue(Date::fromYmd(2026, 12, 27));
        place(date, 120, 84, 120, 24);
        place(new a_label(QStringLiteral("Típus:")), 20, 116, 90, 22);
        auto *kind = new a_combo;
        kind->setValueList(testing::qsl({"Vevő", "Szállító", "Mindkettő"}));
        place(kind, 120, 116, 150, 24);
        place(new a_label(QStringLiteral("Darab:")), 20, 148, 90, 22);
        auto *count = new a_spinner;
        count->setValue(12);
        place(count, 120, 148, 80, 24);
        auto *active = new a_check(QStringLiteral("Aktív"));
        active->setChecked(true);
        place(active, 220, 148, 100, 24);
        auto *note = new a_editbox;
        note->setPlainText(QStringLiteral("Megjegyzés: fizetés 8 napon belül,\nátutalással."));
        place(note, 20, 184, 350, 70);

        auto *frame = new a_container;
        frame->setFrameStyle(QFrame::Box);
        place(frame, 390, 20, 230, 130);
        // Children of the frame are placed relative to it: (10, 10) inside the frame at (390, 20)
        // is (400, 30) on the form.
        auto *towns = new a_listbox(frame);
        towns->addItems(testing::qsl({"Budapest", "Debrecen", "Győr", "Szeged"}));
        towns->setGeometry(10, 10, 210, 80);
        auto *tools = new save_open(frame);
        tools->setGeometry(10, 96, 90, 26);

        auto *grid = new a_grid;
        grid->setResultSet(testing::namesSet({"Anna", "Béla", "Csaba", "Dóra", "Erzsébet"}));
        place(grid, 390, 160, 230, 170);
        // Records are numbered in the order the names were given, so 3 is Csaba, and that row is
        // drawn in the active colours.
        set_rec_ker(3);

        place(new a_shape, 20, 270, 350, 60);
        place(new a_btn_ok, 400, 350, 100, 30);
        place(new a_btn_cancel, 510, 350, 100, 30);
        // Kept so that the test can find the display-only field for its pixel check.
        display = code;
    }
    a_textboxd *display;
};

TEST_F(BaseControls, SampleFormRendersToAPicture)
{
    std::unique_ptr<sample_form> form(a_form::create(new sample_form));
    form->show();
    const QPixmap picture = form->grab();
    ASSERT_FALSE(picture.isNull());
    // A pixmap's size counts device pixels, so this equals the form's size only at a device pixel
    // ratio of 1.
    EXPECT_EQ(picture.size(), QSize(640, 420));
    const QString folder = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    // mkpath also succeeds when the folder exists, so repeated runs pass and overwrite the
    // picture.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/sample_form.png")));
    // The display-only field is painted in the read-only colour.
    const QImage image = picture.toImage();
    // The form's picture and the geometry of its direct children share one origin. The field at
    // (120, 52), 100 wide, gives (214, 58): inside the border and near the right end, away from
    // the start of the text.
    const QPoint inside = form->display->geometry().topLeft() + QPoint(form->display->width() - 6, 6);
    EXPECT_EQ(QColor(image.pixel(inside)), form->colours().color_read_b);
}

}  // namespace
}  // namespace tav
