/*
 * Drives the entry toolbar, the options dialog and the sort order dialog with real clicks and
 * keys. The toolbar tests place forms in the main window's document area and watch which one a
 * button reaches, in which edit state, and how long the toolbar lives. The dialogs are modal, so
 * their tests register the answering code with whenModalShown() first and check the form or the
 * result set after the dialog has gone.
 */
#include "controls_fixture.h"
#include "entry/karb_tools.h"
#include "entry/opciok.h"
#include "entry/rendez.h"
#include "foundation/form_windows.h"
#include "foundation/base_controls.h"
#include "foundation/main_window.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

namespace tav {
namespace {

using namespace testing;

// The operations the forms publish in the first toolbar test. A form notes what was run in `ran`.
const QStringList kOperations = {QStringLiteral("top_row"), QStringLiteral("previous_rekord"), QStringLiteral("kalkulator"),
                                 QStringLiteral("rogzit"), QStringLiteral("edit_undo")};

// The main window with its document area, the toolbar and data-entry forms in it.
class Toolbar : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        window_ = std::make_unique<MainWindow>();
        // Forms are placed through this shared setting, so it is made once the window exists and
        // reset in TearDown() before the window is destroyed. Otherwise it would point to a
        // deleted area.
        setFormArea(window_->mdiArea());
        window_->resize(900, 600);
    }
    void TearDown() override
    {
        setFormArea(nullptr);
        window_.reset();
        EntryTest::TearDown();
    }
    template <class Form>
    Form *open(Form *form)
    {
        // The document area takes the form over inside a sub-window, so the returned pointer is
        // borrowed and is valid only while that sub-window is open.
        a_form::create(form);
        window_->mdiArea()->addSubWindow(form)->show();
        // addSubWindow() makes the sub-window the form's parent, which is why the parent is cast.
        // The form opened last becomes the active one.
        window_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(form->parentWidget()));
        return form;
    }
    std::unique_ptr<MainWindow> window_;
};

TEST_F(Toolbar, ButtonsActOnTheActiveDataEntryFormAsItsEditStateAllows)
{
    auto *first = open(new a_forms);
    first->publishAll(kOperations);
    // The toolbar belongs to the first form, but the second is opened afterwards and is active.
    // This separates the form that created the toolbar from the form it drives.
    auto *bar = new karb_tools(first, window_.get());
    auto *second = open(new a_forms);
    second->publishAll(kOperations);
    ASSERT_TRUE(showAndActivate(window_.get()));

    struct click {
        int button;
        bool right;
    };
    // The clicks below run top_row, previous_rekord, kalkulator, riport 1, rogzit and edit_undo in
    // that order. In state "M" buttons 1, 2 and 15 do nothing, which leaves three.
    const struct {
        const char *mode;
        QStringList ran;
    } cases[] = {
        {"N", {QStringLiteral("top_row"), QStringLiteral("previous_rekord"), QStringLiteral("kalkulator"),
               QStringLiteral("riport 1"), QStringLiteral("rogzit"), QStringLiteral("edit_undo")}},
        {"M", {QStringLiteral("kalkulator"), QStringLiteral("rogzit"), QStringLiteral("edit_undo")}},
    };
    for (const auto &c : cases) {
        // Both cases use the same form, so the operations noted by the first are removed.
        second->ran.clear();
        second->mode = QString::fromLatin1(c.mode);
        for (click k : {click{1, false}, click{2, true}, click{14, false}, click{15, false}, click{20, false}, click{21, false}}) {
            QToolButton *b = bar->button(k.button);
            clickAt(b, b->rect().center(), k.right ? Qt::RightButton : Qt::LeftButton);
        }
        EXPECT_EQ(second->ran, c.ran) << c.mode;
    }
    EXPECT_TRUE(first->ran.isEmpty()) << "only the active form is driven";
    // A button that takes no focus leaves it in the input being edited when it is clicked.
    EXPECT_EQ(bar->button(20)->focusPolicy(), Qt::NoFocus);

    // Opening this form makes it the active one. Its state "N" would allow button 1, so only its
    // class can be the reason that nothing runs.
    auto *other = open(new entry_form);
    other->mode = QStringLiteral("N");
    clickAt(bar->button(1), bar->button(1)->rect().center());
    // The three operations are those left from the "M" case.
    EXPECT_TRUE(second->ran.size() == 3) << "a form of another class is not driven";

    const QPointer<karb_tools> alive(bar);
    // The second form is made active again, so that button 22 closes it and not the form opened
    // last.
    window_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
    second->mode = QStringLiteral("N");
    clickAt(bar->button(22), bar->button(22)->rect().center());
    // Closing is completed by the event loop, so the test waits until two of the three sub-windows
    // are left.
    EXPECT_TRUE(test::processEventsUntil([&] { return window_->mdiArea()->subWindowList().size() == 2; }))
        << "Kilépés closes the active form";
    EXPECT_FALSE(alive.isNull()) << "the toolbar stays while its creator is open";
    first->release();
    EXPECT_TRUE(test::processEventsUntil([&] { return alive.isNull(); })) << "and goes with its creator";
}

// "Betűs" turns 16 buttons into captions and "Nagy ikon" makes 22 of them large. An unset or
// unknown value gives pictures in the normal size.
TEST_F(Toolbar, LookIsChosenByToolsType)
{
    const struct {
        std::optional<QString> look;
        int captions;
        int large;
    } cases[] = {{QStringLiteral("Betűs"), 16, 0}, {QStringLiteral("Nagy ikon"), 0, 22}, {std::nullopt, 0, 0},
                 {QStringLiteral("más"), 0, 0}};
    for (const auto &c : cases) {
        // The look has to be set before the toolbar is built in the next line, because the buttons
        // are examined right after that.
        publicVariables()._tools_type = c.look;
        karb_tools bar(nullptr);
        int captions = 0, large = 0, pictures = 0;
        for (int i = 1; i <= karb_tools::buttonCount; ++i) {
            QToolButton *b = bar.button(i);
            // Each comparison adds 1 or 0. Captions and pictures must add up to the number of
            // buttons, so none may have a third style.
            captions += b->toolButtonStyle() == Qt::ToolButtonTextOnly;
            pictures += b->toolButtonStyle() == Qt::ToolButtonIconOnly;
            large += b->size() == QSize(38, 38);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(pictures, karb_tools::buttonCount - c.captions);
        EXPECT_EQ(large, c.large);
        EXPECT_EQ(bar.windowTitle(), QStringLiteral("Eszköztár"));
    }
    publicVariables()._tools_type = QStringLiteral("Betűs");
    karb_tools bar(nullptr);
    EXPECT_EQ(bar.button(5)->text(), QStringLiteral("Új tétel"));
    EXPECT_EQ(bar.button(4)->toolTip(), QStringLiteral("Állomány végé lép"));
}

// A form with the three editing options as properties.
class options_form : public a_form {
public:
    // The three option names are answered from the hash, and other names go on to the base class.
    std::optional<Value> formProperty(const QString &name) const override
    {
        if (options.contains(name))
            return Value::number(options.value(name));
        return a_form::formProperty(name);
    }
    bool setFormProperty(const QString &name, const Value &value) override
    {
        // An unknown name is passed on before the hash is touched, because options[name] would add
        // it as a new entry.
        if (!options.contains(name))
            return a_form::setFormProperty(name, value);
        options[name] = int(value.toInt());
        return true;
    }
    // Only ask_before_del starts switched on, so the dialog must open with just Check1 ticked.
    QHash<QString, int> options{{QStringLiteral("ask_before_del"), 1}, {QStringLiteral("ask_before_add"), 0},
                                {QStringLiteral("add_again"), 0}};
};

using Dialogs = EntryTest;

TEST_F(Dialogs, OptionsAreShownAndWrittenAtOnceIntoTheFormThatOpenedThem)
{
    // Both forms get the same object name below, so a dialog that looked its form up by name could
    // write into the wrong one.
    std::unique_ptr<options_form> twin(a_form::create(new options_form));
    std::unique_ptr<options_form> form(a_form::create(new options_form));
    twin->setObjectName(QStringLiteral("cikk"));
    form->setObjectName(QStringLiteral("cikk"));
    QPointer<opciok> dialog;
    test::whenModalShown([&dialog](QWidget *w) {
        dialog = qobject_cast<opciok *>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Opciók beállítása"));
        EXPECT_TRUE(dialog->Check1->isChecked());
        EXPECT_FALSE(dialog->Check2->isChecked());
        EXPECT_FALSE(dialog->Check3->isChecked());
        // The click goes 8 pixels in from the left edge at half height, where the tick box is,
        // since the widget may be wider than its text.
        clickAt(dialog->Check2, QPoint(8, dialog->Check2->height() / 2));
        // The dialog is left with Esc and the option is still expected to be 1, which shows that
        // the click itself wrote it.
        pressKey(dialog, Qt::Key_Escape);
    });
    opciok::run(*form);
    EXPECT_TRUE(test::processEventsUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(form->options.value(QStringLiteral("ask_before_add")), 1);
    EXPECT_EQ(twin->options.value(QStringLiteral("ask_before_add")), 0) << "not another form of the same name";
}

class SortOrder : public EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        scope_ = std::make_shared<DataScope>();
        set_ = scope_->create(QStringLiteral("cikk"), {field("kod", Type::Character, 4), field("nev", Type::Character, 10),
                                                       field("ar", Type::Numeric, 5)});
        // The rows are appended as B, A, C with ar 3, 1, 2, so entry order, kod order and ar order
        // all differ.
        for (const auto &[kod, nev, ar] : {std::tuple{"B", "alma", 3}, {"A", "körte", 1}, {"C", "barack", 2}})
            set_->append({chr(kod), chr(nev), Value::number(ar)});
        // The tags are created in this order, and the dialog lists them in the same order.
        for (const char *name : {"KOD", "NEV", "AR"})
            set_->index(IndexTagDefinition::on(QString::fromLatin1(name), fieldKey(QString::fromLatin1(name))));
    }
    // Opens the dialog, lets `act` answer it and returns the first kod in the order left.
    template <class Act>
    QString choose(Act act)
    {
        // The guarded pointer becomes null when the dialog is deleted, which is what the wait
        // below looks for.
        QPointer<rendez> dialog;
        test::whenModalShown([&dialog, act](QWidget *w) {
            dialog = qobject_cast<rendez *>(w);
            ASSERT_TRUE(dialog);
            act(*dialog);
        });
        rendez::run(scope_);
        EXPECT_TRUE(test::processEventsUntil([&] { return dialog.isNull(); }));
        // The first row depends on the order in force, so the position is reset before kod, the
        // first field, is read.
        set_->goTop();
        return set_->value(0).text().trimmed();
    }
    std::shared_ptr<DataScope> scope_;
    std::shared_ptr<ResultSet> set_;
};

// The steps build on each other: each dialog opens with the order the previous one left.
TEST_F(SortOrder, ChoicesAreTheTagsAndEntryOrderWithTheCurrentKeySelected)
{
    set_->setOrder(QStringLiteral("NEV"));
    EXPECT_EQ(choose([](rendez &d) {
                  QStringList items;
                  for (int i = 0; i < d.List1->count(); ++i)
                      items << d.List1->item(i)->text();
                  EXPECT_EQ(items, (QStringList{QStringLiteral("kod"), QStringLiteral("nev"), QStringLiteral("ar"),
                                                QStringLiteral("Rögzítési sor")}));
                  // Rows count from 0, so 1 is nev, the order set above.
                  EXPECT_EQ(d.List1->currentRow(), 1);
                  EXPECT_TRUE(d.Ascending->isChecked());
                  clickAt(d.Descending, QPoint(8, d.Descending->height() / 2));
                  // The click on Descending took the focus, so it goes back to the list for Down
                  // to move from nev to ar.
                  d.List1->setFocus();
                  pressKey(&d, Qt::Key_Down);
                  pressKey(&d, Qt::Key_Return);
              }),
              QStringLiteral("B")) << "ar descending: 3, 2, 1";
    EXPECT_TRUE(set_->orderDescending());

    EXPECT_EQ(choose([](rendez &d) {
                  EXPECT_EQ(d.List1->currentRow(), 2);
                  EXPECT_TRUE(d.Ascending->isChecked()) << "the dialog opens on Emelkedő whatever is in force";
                  d.List1->setFocus();
                  // From ar in row 2 this moves to row 3, the entry order, where B was appended
                  // first.
                  pressKey(&d, Qt::Key_Down);
                  pressKey(&d, Qt::Key_Return);
              }),
              QStringLiteral("B")) << "Rögzítési sor: entry order";
    // Order number 0 means that no index tag is in force.
    EXPECT_EQ(set_->orderNumber(), 0);

    EXPECT_EQ(choose([](rendez &d) {
                  EXPECT_EQ(d.List1->currentRow(), 0) << "entry order selects the first tag";
                  d.List1->setFocus();
                  pressKey(&d, Qt::Key_Escape);
              }),
              QStringLiteral("B"));
    EXPECT_EQ(set_->orderNumber(), 0) << "Esc changes nothing";

    // The dialog opens on kod in row 0 and on ascending, so confirming it without a change puts A
    // first.
    EXPECT_EQ(choose([](rendez &d) { clickAt(d.Command1, d.Command1->rect().center()); }), QStringLiteral("A"))
        << "Rendben applies the selected choice ascending";
}

}  // namespace
}  // namespace tav
