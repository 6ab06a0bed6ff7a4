/*
 * Takes the base form through its life: the rights check at creation, its colours, resizing, the
 * right-click menu, its data scope, its properties by name and its release. Forms are built with
 * new and handed to a_form::create, which runs the check and Load and gives back null when entry
 * is refused. What a derived form needs at that point, such as its rights code, controls or
 * published operations, is therefore set in its constructor. User rights are global and the scheme
 * file lies in the working folder, so both must be ready before create is called.
 */
#include "../platform/result_set_fixture.h"
#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "form_fixture.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "platform/files/mem_file.h"

#include <QFile>
#include <QToolButton>

#include <QGroupBox>
#include <QRadioButton>
#include <QTableView>

namespace tav {
namespace {

using testing::FormTest;
using testing::field;

// A form that requires the right at `code`.
class guarded_form : public a_form {
public:
    // The code is set in the constructor because create reads it before the caller gets the form
    // back.
    explicit guarded_form(int code) { rights_code = code; }
};

// `fkodjog` holds one character per right, and `rights_code` is the position to read, counted from
// 1. `created` tells whether the form may open.
struct RightsCase {
    int useridm;
    int rights_code;
    const char *fkodjog;
    bool created;
};

using AForm = FormTest;

TEST_F(AForm, RightsCheckRefusesWithoutBitZeroAndLetsUserOneIn)
{
    // Entry depends on bit 0 of the character at the code's position. Code 2 in "01" reads '1',
    // which is 49 and odd, so the form opens; in "10" it reads '0', which is 48 and even, so it
    // does not. User 1 and code 0 pass without looking at the string, and a position past its end
    // counts as no right.
    const RightsCase cases[] = {
        {1, 3, "", true},        // user 1 opens every form
        {1, 1, "0", true},
        {5, 0, "", true},        // no rights check
        {5, 3, "11", false},     // the string is shorter than the code
        {5, 2, "10", false},     // '0': even code, bit 0 clear
        {5, 2, "01", true},      // '1': odd
        {5, 1, "a", true},       // 'a' = 97: odd
        {5, 1, "b", false},      // 'b' = 98: even
        {5, 1, "\x03", true},    // a byte of the stream
    };
    for (const RightsCase &c : cases) {
        ui_.clear();
        publicVariables().useridm = c.useridm;
        // Latin-1 turns each byte into exactly one character of the same value, so positions stay
        // right and the byte 3 keeps its odd value.
        publicVariables().fkodjog = QString::fromLatin1(c.fkodjog);
        std::unique_ptr<guarded_form> form(a_form::create(new guarded_form(c.rights_code)));
        // A refused form comes back as null, so the owner is simply empty and nothing more may be
        // done with it.
        EXPECT_EQ(form != nullptr, c.created) << c.useridm << " " << c.rights_code << " '" << c.fkodjog << "'";
        if (c.created) {
            EXPECT_TRUE(ui_.calls().isEmpty());
        } else {
            // Refusal gives exactly one message; an allowed form must give none.
            ASSERT_EQ(ui_.calls().size(), 1);
            EXPECT_EQ(ui_.calls()[0].text, QStringLiteral("Nincs joga a belépéshez!"));
            EXPECT_EQ(ui_.calls()[0].style, 16);
            EXPECT_EQ(ui_.calls()[0].title, QStringLiteral("Tavirka üzenő"));
        }
    }
}

TEST_F(AForm, WithoutSchemeFileControlsShowTheDefaultColours)
{
    auto *form = a_form::create(new a_form);
    std::unique_ptr<a_form> owner(form);
    // A control added after creation takes the colours when it is first shown.
    auto *later = new a_textbox(form);
    form->show();
    later->show();
    for (a_textbox *box : {later}) {
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(255, 255, 255));
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
        // The disabled palette carries the read-only colours, the active one the editable colours.
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Base), QColor(255, 255, 0));
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Text), QColor(0, 0, 0));
        EXPECT_EQ(box->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(box->font().pointSize(), 10);
    }
    // 255 + 256 * 255 has red and green full and blue at zero, the same yellow the disabled boxes
    // show above.
    EXPECT_EQ(form->formProperty(QStringLiteral("color_read_b"))->toInt(), 255 + 256 * 255);
}

// A form of 600 x 400 with one control of each behaviour.
class layout_form : public a_form {
public:
    // The geometry set here at 600 x 400 is the base for all later proportions. The nesting is
    // built to test depth: `outer` holds `inner`, which holds `innerText` and `deepest`, and
    // `tooDeep` lies inside `deepest`, three containers down.
    layout_form()
    {
        resize(600, 400);
        button = new a_btn(QStringLiteral("Gomb"), this);
        button->setGeometry(300, 40, 100, 30);
        text = new a_textbox(this);
        text->setGeometry(20, 100, 200, 24);
        list = new a_listbox(this);
        list->setGeometry(20, 200, 150, 100);
        options = new QGroupBox(this);
        options->setGeometry(400, 200, 150, 80);
        option = new QRadioButton(QStringLiteral("Egy"), options);
        option->setGeometry(5, 20, 100, 20);
        outer = new a_container(this);
        outer->setGeometry(300, 300, 200, 80);
        inner = new bord(outer);
        inner->setGeometry(10, 10, 100, 60);
        innerText = new a_textbox(inner);
        innerText->setGeometry(10, 10, 50, 20);
        deepest = new bord(inner);
        deepest->setGeometry(60, 10, 30, 30);
        tooDeep = new a_textbox(deepest);
        tooDeep->setGeometry(2, 2, 20, 20);
    }
    a_btn *button;
    a_textbox *text;
    a_listbox *list;
    QGroupBox *options;
    QRadioButton *option;
    a_container *outer;
    bord *inner;
    a_textbox *innerText;
    bord *deepest;
    a_textbox *tooDeep;
};

TEST_F(AForm, ResizingMovesAndSizesControlsInProportion)
{
    std::unique_ptr<layout_form> form(a_form::create(new layout_form));
    // A screen far wider than the form keeps the width limit out of this test and makes the result
    // independent of the machine it runs on.
    form->Resizable1.setScreenWidth(4000);
    form->show();
    // Both sides double, so the expected values can be read straight from the constructor: the
    // button at (300, 40) sized 100 x 30 goes to (600, 80) sized 200 x 60.
    form->resize(1200, 800);

    struct Expect {
        QWidget *control;
        QRect rect;
    };
    const Expect doubled[] = {
        {form->button, QRect(600, 80, 200, 60)},
        {form->text, QRect(40, 200, 400, 24)},       // a text box keeps its height
        {form->list, QRect(40, 400, 300, 200)},      // a list box grows
        {form->options, QRect(400, 200, 150, 80)},   // an option group keeps its place
        {form->option, QRect(5, 20, 100, 20)},
        {form->outer, QRect(600, 600, 400, 160)},
        {form->inner, QRect(20, 20, 200, 120)},
        {form->innerText, QRect(20, 20, 100, 20)},   // two containers deep: resized
        {form->deepest, QRect(120, 20, 60, 60)},
        {form->tooDeep, QRect(2, 2, 20, 20)},        // three deep: not
    };
    // Geometry is relative to the parent, so the nested controls double their offsets within their
    // own container and not on the form.
    for (const Expect &e : doubled)
        EXPECT_EQ(e.control->geometry(), e.rect) << e.control->metaObject()->className();

    // A control added at the doubled size keeps its share, and the others stay right.
    auto *added = new a_btn(QStringLiteral("Új"), form.get());
    // These numbers belong to the 1200 x 800 form. Halving it must give (50, 300) and 100 x 20, so
    // a late control has to be measured against the size at which it was added.
    added->setGeometry(100, 600, 200, 40);
    added->show();
    form->resize(600, 400);
    EXPECT_EQ(added->geometry(), QRect(50, 300, 100, 20));
    // The first controls return to exactly their starting rectangles, so no rounding error may be
    // left over from growing and shrinking.
    EXPECT_EQ(form->button->geometry(), QRect(300, 40, 100, 30));
    EXPECT_EQ(form->list->geometry(), QRect(20, 200, 150, 100));
    EXPECT_EQ(form->innerText->geometry(), QRect(10, 10, 50, 20));

    // The frame strips frame the form, 5 pixels thick.
    const Expect strips[] = {
        {form->Container1, QRect(2, 2, 595, 5)},
        {form->Container3, QRect(2, 6, 5, 388)},
        {form->Container4, QRect(592, 7, 5, 388)},
        {form->Container2, QRect(2, 393, 595, 5)},
    };
    for (const Expect &e : strips)
        EXPECT_EQ(e.control->geometry(), e.rect) << e.control->objectName().toStdString();
}

TEST_F(AForm, AContainerWithALayoutIsSizedAndItsLayoutPlacesItsControls)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->resize(600, 400);
    auto *group = new save_open(form.get());
    // The group is placed after create has run, so captureFormSize below has to take the starting
    // sizes with the group in its place, before the first resize.
    group->setGeometry(100, 100, 90, 30);
    form->Resizable1.captureFormSize();
    form->Resizable1.setScreenWidth(4000);
    form->show();
    // The middle size changes the width only: at 900 x 400 the group must be at (150, 100) and
    // measure 135 x 30, which shows the two directions are scaled apart.
    for (const QSize size : {QSize(1200, 800), QSize(900, 400), QSize(600, 400)}) {
        form->resize(size);
        // Layouts do their work on a posted event, so the buttons may still have their old places
        // until events are processed.
        QApplication::processEvents();
        const QRect expected(100 * size.width() / 600, 100 * size.height() / 400, 90 * size.width() / 600,
                             30 * size.height() / 400);
        EXPECT_EQ(group->geometry(), expected);
        // Starting at -1 allows the first button to begin at 0. Each button must then begin to the
        // right of the one before, which rules out overlap and a changed order.
        int right = -1;
        for (int number = 1; number <= 3; ++number) {
            const QRect button = group->button(number)->geometry();
            EXPECT_GT(button.left(), right) << "button " << number << " at " << size.width();
            EXPECT_TRUE(group->rect().contains(button)) << "button " << number << " at " << size.width();
            EXPECT_EQ(button.height(), expected.height()) << "button " << number << " at " << size.width();
            right = button.right();
        }
    }
}

TEST_F(AForm, NoControlGrowsWiderThanTheScreenTheListGridNotWiderThanScreenLessFifty)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->resize(400, 300);
    auto *grid = new QTableView(form.get());
    // The object name is what sets this grid apart from the other one, which is of the same class
    // and width.
    grid->setObjectName(QStringLiteral("A_KGRID1"));
    grid->setGeometry(0, 0, 400, 100);
    auto *other = new QTableView(form.get());
    other->setGeometry(0, 150, 400, 100);
    form->Resizable1.captureFormSize();
    form->Resizable1.setScreenWidth(1000);
    form->show();
    // The form becomes four times as wide, which would make both grids 1600. With the screen at
    // 1000 the plain one stops at 1000 and the named one at 950.
    form->resize(1600, 300);
    EXPECT_EQ(grid->width(), 950);
    EXPECT_EQ(other->width(), 1000);
}

TEST_F(AForm, IsFormFindsAnOpenFormByItsWholeNameWithoutRegardToCase)
{
    std::unique_ptr<a_form> first(a_form::create(new a_form));
    first->setObjectName(QStringLiteral("Szamlak"));
    std::unique_ptr<a_form> second(a_form::create(new a_form));
    second->setObjectName(QStringLiteral("Partnerek"));
    // The list of open forms is shared by the whole program, so positions are taken relative to
    // the first form here. is_form counts from 1: with the first form at index 0 it gives 1, the
    // second gives 2, and 0 means not found.
    const int base = int(a_form::openForms().indexOf(first.get()));
    EXPECT_EQ(a_form::is_form(QStringLiteral("PARTNEREK")), base + 2);
    EXPECT_EQ(a_form::is_form(QStringLiteral("szamlak")), base + 1);
    EXPECT_EQ(a_form::is_form(QStringLiteral("Partner")), 0);
    // Deleting a form must take it off the list, or is_form would go on reporting a form that is
    // gone.
    second.reset();
    EXPECT_EQ(a_form::is_form(QStringLiteral("Partnerek")), 0);
}

TEST_F(AForm, SecbTakesTheOddPositions)
{
    // Positions count from 1: 1, 3, 5 and 7 of "a1b2c3d" hold a, b, c and d. An empty string gives
    // an empty one.
    EXPECT_EQ(a_form::secb(QStringLiteral("a1b2c3d")), QStringLiteral("abcd"));
    EXPECT_EQ(a_form::secb(QString()), QString());
}

// A form with two menu rows whose operations count their runs.
class menu_form : public a_form {
public:
    // The published names are the only ones a menu row may run. They differ in case and trailing
    // blanks from the row texts in Load on purpose, as both must be ignored.
    menu_form()
    {
        publish(QStringLiteral("Nyomtat"), [this] { printed++; });
        publish(QStringLiteral("torol"), [this] { deleted++; });
    }
    bool Load() override
    {
        // The base must load first, and its failure is passed on so that the form is not built up
        // further.
        if (!a_form::Load())
            return false;
        auto rows = dataScope().create(QStringLiteral("pop_menu"),
                                       {field("menunev", Type::Character, 40), field("parentid", Type::Numeric, 5),
                                        field("bmp", Type::Character, 20), field("todo", Type::Character, 40)});
        // Only rows with parent 0 become items, so "Alpont" is skipped and the items number 1
        // "Nyomtatás", 2 "Törlés" and 3 "Veszélyes". The last one names a real QObject slot that
        // the form does not publish.
        const struct {
            const char *text;
            int parent;
            const char *todo;
        } menu[] = {{"Nyomtatás", 0, "NYOMTAT  "}, {"Alpont", 7, "torol"}, {"Törlés", 0, "torol"},
                    {"Veszélyes", 0, "deleteLater"}};
        for (const auto &m : menu)
            rows->append({testing::chr(m.text), Value::number(m.parent), Value::character({}), testing::chr(m.todo)});
        return true;
    }
    int printed = 0;
    int deleted = 0;
};

TEST_F(AForm, RightClickMenuRunsThePublishedOperationOfTheChosenRow)
{
    std::unique_ptr<menu_form> form(a_form::create(new menu_form));
    form->show();

    // The row with a parent is no item: item 2 is "Törlés".
    testing::answerNextPopup(2);
    form->RightClick();
    EXPECT_EQ(form->deleted, 1);
    EXPECT_EQ(form->printed, 0);

    // The answer has to be arranged before RightClick, which does not return until the menu has
    // closed.
    testing::answerNextPopup(1);
    form->RightClick();
    EXPECT_EQ(form->printed, 1);

    // Answer 0 closes the menu without a choice. One deletion and one print have run so far, so
    // the sum must stay at 2.
    testing::answerNextPopup(0);
    form->RightClick();
    EXPECT_EQ(form->printed + form->deleted, 2);
    EXPECT_TRUE(ui_.calls().isEmpty());

    // A name the form does not publish runs nothing, whatever the form has.
    testing::answerNextPopup(3);
    form->RightClick();
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_EQ(ui_.messages()[0], QStringLiteral("Ismeretlen művelet: deleteLater"));
    EXPECT_EQ(ui_.calls()[0].style, 48);
    // runOperation tells by its result whether the name was published. It ignores blanks on both
    // sides, so " nyomtat " runs and brings the print count to 2.
    EXPECT_FALSE(form->runOperation(QStringLiteral("Init")));
    EXPECT_TRUE(form->runOperation(QStringLiteral(" nyomtat ")));
    EXPECT_EQ(form->printed, 2);
}

TEST_F(AForm, PopupWithoutMenuRowsOffersNothing)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->show();
    testing::answerNextPopup(0);
    // The form has no pop_menu rows, and the result is the same 0 as for a menu closed without a
    // choice.
    EXPECT_EQ(form->showpopup(), 0);
}

TEST_F(AForm, EachFormHasItsOwnDataScopeUnlessItBorrowsItsCallers)
{
    std::unique_ptr<a_form> caller(a_form::create(new a_form));
    std::unique_ptr<a_form> own(a_form::create(new a_form));
    std::unique_ptr<a_form> borrower(a_form::create(new a_form(nullptr, caller->sharedDataScope())));
    // The cursor is created after the borrower, so finding it there proves that the two share one
    // scope and that the borrower has no copy taken at its creation.
    caller->dataScope().create(QStringLiteral("q1"), {field("a", Type::Numeric, 3)});
    EXPECT_TRUE(borrower->dataScope().used(QStringLiteral("q1")));
    EXPECT_FALSE(own->dataScope().used(QStringLiteral("q1")));
}

TEST_F(AForm, CancelButtonReleasesTheForm)
{
    class dialog : public a_form {
    public:
        dialog() { cancel = new a_btn_cancel(this); }
        // The flag is set after the base has finished, so seeing it true in the closed signal
        // means the signal comes after the whole of Destroy.
        void Destroy() override
        {
            a_form::Destroy();
            destroyed = true;
        }
        a_btn_cancel *cancel;
        bool destroyed = false;
    };
    auto *form = a_form::create(new dialog);
    // The form deletes itself once cancelled, so no unique_ptr may own it. The QPointer turns null
    // when the form is really gone.
    QPointer<dialog> guard(form);
    bool destroyedSeen = false;
    // The flag is copied while the signal is being handled, because the form may not be read once
    // it has been deleted.
    QObject::connect(form, &a_form::closed, [&] { destroyedSeen = form->destroyed; });
    form->show();
    EXPECT_EQ(form->cancel->text(), QStringLiteral("Mégse"));
    form->cancel->click();
    EXPECT_TRUE(destroyedSeen);
    // deleteLater only posts an event, and no event loop runs here, so the deletion has to be
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(AForm, PropertiesByName)
{
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    form->resize(300, 200);
    struct Set {
        const char *name;
        Value value;
    };
    // The names come in mixed case, since properties are found without regard to it. The values
    // cover numbers, text and a logical.
    const Set sets[] = {
        {"REC_KER", Value::number(7)},  {"s_alias", testing::chr("partner")}, {"EditMode", testing::chr("N")},
        {"Caption", testing::chr("Partnerek")}, {"Width", Value::number(320)}, {"ltoplevel", Value::logical(true)},
        {"color_aktiv_b", Value::number(255)},
    };
    for (const Set &s : sets) {
        const QString name = QString::fromLatin1(s.name);
        ASSERT_TRUE(form->setFormProperty(name, s.value)) << s.name;
        EXPECT_EQ(form->formProperty(name)->toDisplayString(), s.value.toDisplayString()) << s.name;
    }
    // A value set by name must also reach the typed accessors; the colour number 255 arrives as
    // pure red.
    EXPECT_EQ(form->rec_ker(), 7);
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(form->colours().color_aktiv_b, QColor(255, 0, 0));
    // Three refusals: text for a numeric property, a property that may not be set from outside,
    // and an unknown name. Reading an unknown name gives nullopt, which cannot be mistaken for an
    // empty value.
    EXPECT_FALSE(form->setFormProperty(QStringLiteral("rec_ker"), testing::chr("x")));
    EXPECT_FALSE(form->setFormProperty(QStringLiteral("orig_width"), Value::number(5)));
    EXPECT_FALSE(form->setFormProperty(QStringLiteral("nincs"), Value::number(5)));
    EXPECT_EQ(form->formProperty(QStringLiteral("nincs")), std::nullopt);
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

TEST_F(AForm, ColoursComeFromTheSchemeFileOfTheWorkingFolder)
{
    const MemVariables scheme = {
        {QStringLiteral("COLOR_READ_B"), Value::number(0x00C0C0)},  // B-G-R packing: olive
        {QStringLiteral("COLOR_READ_F"), Value::number(0x800000)},
        {QStringLiteral("COLOR_WRITE_B"), Value::number(0xF0F0F0)},
        {QStringLiteral("COLOR_WRITE_F"), Value::number(0x000080)},
        {QStringLiteral("COLOR_AKTIV_B"), Value::number(0x00FFFF)},
        {QStringLiteral("COLOR_AKTIV_F"), Value::number(0xFF0000)},
        {QStringLiteral("COLOR_FONTNAME"), testing::chr("Courier New")},
        {QStringLiteral("COLOR_FONTSIZE"), Value::number(12)},
    };
    // The file has to exist before the form is created, because the colours are read during
    // creation.
    ASSERT_TRUE(writeMemFile(QDir(folder()).filePath(QStringLiteral("szinek.mem")), scheme).ok());

    class scheme_form : public a_form {
    public:
        scheme_form() { box = new a_textbox(this); }
        a_textbox *box;
    };
    std::unique_ptr<scheme_form> form(a_form::create(new scheme_form));
    const colour_scheme &c = form->colours();
    EXPECT_EQ(c.color_read_b, QColor(0xC0, 0xC0, 0x00));
    // With red in the lowest byte, 0x800000 is blue at 0x80, and 0x000080 two lines down is red at
    // 0x80.
    EXPECT_EQ(c.color_read_f, QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(c.color_write_b, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(c.color_write_f, QColor(0x80, 0x00, 0x00));
    EXPECT_EQ(c.color_aktiv_b, QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(c.color_aktiv_f, QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(c.color_fontname, QStringLiteral("Courier New"));
    EXPECT_EQ(c.color_fontsize, 12);
    // The controls built before Load show them too.
    EXPECT_EQ(form->box->palette().color(QPalette::Active, QPalette::Base), c.color_write_b);
    // The same box holds both pairs: the write colours while it can be edited and the read colours
    // once it is disabled.
    EXPECT_EQ(form->box->palette().color(QPalette::Disabled, QPalette::Base), c.color_read_b);
    EXPECT_EQ(form->box->font().pointSize(), 12);
    // Focus brings the active colours, leaving it the editable ones.
    form->show();
    form->activateWindow();
    form->box->setFocus();
    // setFocus brings a focus event only if the window system has made the window active, so the
    // event is also sent by hand to make the outcome certain.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(form->box, &in);
    EXPECT_EQ(form->box->palette().color(QPalette::Active, QPalette::Base), c.color_aktiv_b);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(form->box, &out);
    EXPECT_EQ(form->box->palette().color(QPalette::Active, QPalette::Base), c.color_write_b);
}

TEST_F(AForm, DamagedSchemeFileGivesTheDefaults)
{
    QFile file(QDir(folder()).filePath(QStringLiteral("SZINEK.MEM")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("junk");
    // Closing writes the buffered bytes to disk, so load finds the junk and not an empty file.
    file.close();
    // The whole scheme is compared with a default one, so no field may keep a half-read value.
    EXPECT_EQ(colour_scheme::load(folder()), colour_scheme{});
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

TEST_F(AForm, NuseOpensTheTableFromTheFirstFolderThatHoldsIt)
{
    // All three folders exist, but the table is put into `b` alone, so the search has to pass over
    // `a` and go on.
    for (const char *sub : {"a", "b", "c"})
        ASSERT_TRUE(QDir(folder()).mkpath(QString::fromLatin1(sub)));
    const FieldList fields = {field("kod", Type::Character, 5)};
    {
        // The inner block closes the new table before the form tries to open it.
        auto made = LocalTable::create(QDir(folder()).filePath(QStringLiteral("b/partner.dbf")), fields);
        ASSERT_TRUE(made.ok());
    }
    std::unique_ptr<a_form> form(a_form::create(new a_form));
    // Folders are separated by commas, each with its own trailing backslash, and are tried from
    // left to right.
    EXPECT_TRUE(form->nuse(QStringLiteral("a\\,b\\,c\\"), QStringLiteral("partner")));
    EXPECT_TRUE(form->dataScope().used(QStringLiteral("partner")));
    // The opened table becomes the current one in the form's own scope, and the global scope must
    // not see it.
    EXPECT_EQ(form->dataScope().currentAlias().toLower(), QStringLiteral("partner"));
    EXPECT_FALSE(DataScope::global()->used(QStringLiteral("partner")));
    EXPECT_TRUE(ui_.calls().isEmpty());

    // In none of the folders: the last one is named.
    EXPECT_FALSE(form->nuse(QStringLiteral("a\\,b\\,c\\"), QStringLiteral("szamla")));
    EXPECT_EQ(ui_.messages(), testing::qsl({"Nem találom a(z) c\\szamla.dbf adattáblát !"}));
    EXPECT_EQ(ui_.calls()[0].style, 16);
    ui_.clear();
    // With the last argument false a missing table is reported by the result alone, without a
    // message.
    EXPECT_FALSE(form->nuse(QStringLiteral("a\\,b\\"), QStringLiteral("szamla"), false, {}, false, false));
    EXPECT_TRUE(ui_.calls().isEmpty());
}

}  // namespace
}  // namespace tav
