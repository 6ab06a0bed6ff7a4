/*
 * Covers the keyboard handling of a form: finding the operation bound to a key, the focusable
 * dispatcher that runs it while browsing, the trap that stores the record after the last input,
 * and the window that lists the bindings. keyboard_form puts the two inputs and the two invisible
 * controls together. Its `mode` decides which of the latter reacts, and `ran` records the
 * operations that were started.
 */
#include "controls_fixture.h"
#include "entry/a_bill.h"
#include "entry/a_ktextbox.h"
#include "entry/vezer.h"
#include "foundation/a_grid.h"
#include "foundation/key_codes.h"

#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace tav {
namespace {

using namespace testing;
using HotKeys = EntryTest;

TEST_F(HotKeys, KeysFindTheFirstRowOfTheirCodeOrLetter)
{
    DataScope scope;
    const std::shared_ptr<ResultSet> menu = hotMenu(scope);
    // A letter matches in either case, and a key without a usable binding gives an empty name. F10
    // returns "nincs_ilyen" although no such operation is published: the lookup does not check
    // that.
    const struct {
        int code;
        const char *operation;
    } cases[] = {
        {keys::F4, "find"}, {'k', "find"}, {'K', "find"}, {keys::F8, "rendez"},
        {'j', "modify_row"}, {keys::Space, ""}, {keys::F5, ""}, {'s', ""}, {keys::F2, ""}, {keys::F10, "nincs_ilyen"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hot_key_operation(*menu, c.code), QString::fromLatin1(c.operation)) << c.code;
}

// A browsing form with the two invisible buttons after two inputs.
class keyboard_form : public a_forms {
public:
    // Qt's default tab order follows the order of creation, so the dispatcher and the trap come
    // after the last input and receive the focus when it is left.
    keyboard_form()
    {
        setObjectName(QStringLiteral("cikk_form"));
        hotMenu(dataScope());
        auto *layout = new QVBoxLayout(this);
        first = new a_ktextbox(this);
        last = new a_ktextbox(this);
        layout->addWidget(first);
        layout->addWidget(last);
        dispatcher = new vezer(this);
        trap = new save_trap(this);
        publishAll({QStringLiteral("find"), QStringLiteral("rendez"), QStringLiteral("modify_row")});
        mode = QStringLiteral("N");
    }
    a_ktextbox *first;
    a_ktextbox *last;
    vezer *dispatcher;
    save_trap *trap;
};

TEST_F(HotKeys, DispatcherRunsTheBoundOperationWhileTheFormBrowses)
{
    // Esc makes the form delete itself, so the test keeps a QPointer, which then becomes null; an
    // owning pointer would delete it a second time.
    QPointer<keyboard_form> form(a_form::create(new keyboard_form));
    show(form);
    form->dispatcher->setFocus();
    ASSERT_TRUE(form->dispatcher->hasFocus());
    press(form, Qt::Key_F4);
    typeText(form, QStringLiteral("k"));
    press(form, Qt::Key_Space);
    press(form, Qt::Key_F5);
    press(form, Qt::Key_F10);
    // Five keys were pressed, but just F4 and "k" lead to a published operation, and both find the
    // same one.
    EXPECT_EQ(form->ran, (QStringList{QStringLiteral("find"), QStringLiteral("find")}));
    EXPECT_TRUE(messages().isEmpty()) << "an unknown operation runs nothing and says nothing";

    form->mode = QStringLiteral("M");
    for (a_ktextbox *box : {form->first, form->last})
        box->setEnabled(true);  // as the form's enabling step does when an edit starts
    // Tab from the last input would land on the dispatcher next. During an edit it must move on
    // and wrap round to the first input.
    clickOn(form->last);
    press(form, Qt::Key_Tab);
    EXPECT_TRUE(form->first->hasFocus()) << "the dispatcher takes the focus only while browsing";
    EXPECT_FALSE(form->dispatcher->hasFocus());

    form->mode = QStringLiteral("N");
    form->dispatcher->setFocus();
    press(form, Qt::Key_Escape);
    // The deletion may come after the key press has been handled, so events are processed until
    // the pointer is null.
    EXPECT_TRUE(test::processEventsUntil([&] { return form.isNull(); })) << "Esc closes the form though a row binds 27";
}

TEST_F(HotKeys, SaveTrapStoresOnEnterOrPgDnFromTheLastInputOnly)
{
    std::unique_ptr<keyboard_form> form(a_form::create(new keyboard_form));
    form->mode = QStringLiteral("U");
    show(form.get());
    clickOn(form->last);
    press(form.get(), Qt::Key_Tab);
    EXPECT_TRUE(form->first->hasFocus()) << "Tab passes over the trap";
    EXPECT_FALSE(form->ran.contains(QStringLiteral("rogzit")));

    clickOn(form->last);
    // Leaving the same input with Enter instead of Tab stores the record, exactly once, and the
    // trap does not keep the focus.
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->ran.count(QStringLiteral("rogzit")), 1);
    EXPECT_FALSE(form->trap->hasFocus());

    form->mode = QStringLiteral("N");
    form->first->setEnabled(true);
    // The focus is given to the trap directly this time. The count staying at 1 shows that the
    // mode, and not just the way in, decides whether it stores.
    form->trap->setFocus();
    EXPECT_EQ(form->ran.count(QStringLiteral("rogzit")), 1) << "browsing, the trap does nothing";
    EXPECT_FALSE(form->trap->hasFocus());
}

TEST_F(HotKeys, ListShowsAllRowsOfTheFormAndClosesWithEsc)
{
    std::unique_ptr<keyboard_form> form(a_form::create(new keyboard_form));
    QPointer<a_bill> shown;
    // The handler is registered before run(), which shows a modal window; the checks and the
    // closing key have to happen while that window is open.
    test::whenModalShown([&shown](QWidget *w) {
        shown = qobject_cast<a_bill *>(w);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Érvényes forró billenytűk"));
        QAbstractItemModel *model = shown->Grid1->model();
        EXPECT_EQ(model->rowCount(), 6) << "the _DEFAULT, table and form rows together";
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{QStringLiteral("Funkció"), QStringLiteral("Billentyű"), QStringLiteral("Billentyű"),
                                        QStringLiteral("Billentyű")}));
        EXPECT_EQ(model->index(0, 0).data().toString().trimmed(), QStringLiteral("Keresés"));
        // With the focus on the button rather than the grid, Esc must still close the window.
        shown->Command1->setFocus();
        pressKey(shown, Qt::Key_Escape);
    });
    a_bill::run(*form);
    EXPECT_TRUE(test::processEventsUntil([&] { return shown.isNull(); }));
}

}  // namespace
}  // namespace tav
