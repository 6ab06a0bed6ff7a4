/*
 * Feeds keys, focus changes and mouse clicks to a_combo boxes bound to a list of Hungarian towns.
 * Each typed character extends a search string; the box then shows the first entry with that
 * prefix and moves the row of the source set along, until leaving the box ends the search. Most
 * tests send events straight to the widget through type() and leave(), while the last one shows
 * the window and lets focus and pointer position decide who receives them.
 */
#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/combo_box.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "user_input.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>

namespace tav {
namespace {

using AComboTest = testing::FormTest;

// A form holding a town list `varosok` (no order) and combo boxes over it.
class town_form : public a_form {
public:
    explicit town_form(bool limitToList = false)
    {
        // The set lives in the form's own scope and gets no order here; giving it one is left to
        // the combo box.
        auto towns = dataScope().create(QStringLiteral("varosok"), {testing::field("nev", Type::Character, 20),
                                                                     testing::field("irsz", Type::Character, 4)});
        for (const char *town : {"Debrecen", "Győr", "Budapest", "Érd", "Gödöllő", "Bugac", "Gyula", "Csongrád",
                                 "Cegléd", "budaörsi út"})
            towns->append({testing::chr(town), testing::chr("1000")});
        // The source stands on its last row when the boxes are bound, yet the first test expects
        // the all entry to be shown.
        towns->goBottom();
        combo = new a_combo(this);
        combo->llimittolist = limitToList;
        // Two columns are listed, and the first one, nev, is the field that is ordered and
        // searched.
        combo->setRowSource(sharedDataScope(), QStringLiteral("varosok.nev, irsz"));
        second = new a_combo(this);
        // A second box over the same set shows whether binding again would add a second all entry.
        second->setRowSource(sharedDataScope(), QStringLiteral("varosok.nev"));
    }
    a_combo *combo;
    a_combo *second;
};

// Sends one key press per character directly to the widget, so neither focus nor a shown window is
// needed; \b stands for Backspace.
void type(QWidget *to, const QString &text)
{
    for (QChar c : text) {
        // Letters carry Key_unknown, so the box has to go by the text of the event and not by its
        // key code.
        QKeyEvent press(QEvent::KeyPress, c == u'\b' ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                        QString(c));
        QApplication::sendEvent(to, &press);
    }
}

void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}

// Walks the store by record number, independent of the set's order. Each comparison adds 1 or 0.
int allRows(ResultSet &set)
{
    int n = 0;
    for (int recno = 1; recno <= set.recCount(); ++recno)
        n += text::rtrim(set.store()->value(recno - 1, 0).text()) == a_combo::allEntry();
    return n;
}

TEST_F(AComboTest, OverAnUnorderedSourceItAddsTheAllEntryOnceAndOrdersByTheField)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form));
    ResultSet &towns = *form->dataScope().set(QStringLiteral("varosok"));
    EXPECT_EQ(allRows(towns), 1);  // the second combo box found it
    EXPECT_EQ(towns.orderName().toLower(), QStringLiteral("nev"));
    EXPECT_EQ(form->combo->ctag, QStringLiteral("nev"));
    EXPECT_EQ(form->combo->calias(), QStringLiteral("varosok"));
    EXPECT_EQ(form->combo->cfield(), QStringLiteral("varosok.nev, irsz"));
    EXPECT_EQ(form->combo->shownText(), a_combo::allEntry());
    // The all entry is shown, but it does not count as a chosen value.
    EXPECT_FALSE(form->combo->get_dvalue());
    // Hungarian order: Cs after C, Gy after G, ö before ő before u.
    QStringList items;
    for (int i = 0; i < form->combo->count(); ++i)
        items.append(form->combo->itemText(i));
    // Ten towns plus the all entry, which sorts to the front. Case does not separate entries:
    // budaörsi út comes before Budapest because ö precedes p only after the shared buda, where ö
    // sorts before p.
    EXPECT_EQ(items, testing::qsl({"--- Összes ----", "budaörsi út", "Budapest", "Bugac", "Cegléd", "Csongrád",
                                   "Debrecen", "Érd", "Gödöllő", "Győr", "Gyula"}));
}

TEST_F(AComboTest, TypingFindsTheFirstEntryByPrefix)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form));
    a_combo *combo = form->combo;
    struct Step {
        const char16_t *typed;
        const char *shown;
        const char *search;
        bool leaveFirst;
    };
    // The steps build on each other unless leaveFirst is set. The search heeds case: b stops at
    // budaörsi út, whereas B passes over it to Budapest. A single lower-case letter without a
    // match is tried in upper case, so g becomes G and finds Gödöllő, and a following y narrows
    // that to Győr.
    const Step steps[] = {
        {u"b", "budaörsi út", "b", false},
        {u"u", "budaörsi út", "bu", false},
        {u"d", "budaörsi út", "bud", false},
        {u"\b", "budaörsi út", "bu", false},
        {u"B", "Budapest", "B", true},     // a new search after leaving the box
        {u"ug", "Bugac", "Bug", false},
        {u"\b", "Budapest", "Bu", false},
        {u"é", "Érd", "É", true},          // one lower-case letter found in upper case
        {u"g", "Gödöllő", "G", true},      // the double letter gy sorts after every g
        {u"y", "Győr", "Gy", false},
        {u"u", "Gyula", "Gyu", false},
        {u"c", "Cegléd", "C", true},
        {u"s", "Csongrád", "Cs", false},
        {u"x", "X", "X", true},            // no entry: the search text is shown
        {u"\b", "", "", false},
    };
    for (const Step &s : steps) {
        // Without this the B would be added to the running search bu instead of starting a new
        // one.
        if (s.leaveFirst)
            leave(combo);
        type(combo, QString::fromUtf16(s.typed));
        const QString shown = QString::fromUtf8(s.shown);
        EXPECT_EQ(combo->shownText(), shown) << s.search;
        EXPECT_EQ(combo->csearchstring(), QString::fromUtf8(s.search)) << s.search;
        // Without a matching entry, as for X, there is no index and no selection to check. For Gy
        // the box shows Győr with őr selected from position 2.
        if (combo->currentIndex() >= 0) {
            // The entry is selected after the typed characters, the caret there.
            EXPECT_EQ(combo->lineEdit()->selectedText(), shown.mid(combo->csearchstring().size())) << s.search;
            EXPECT_EQ(combo->lineEdit()->selectionStart(), combo->csearchstring().size()) << s.search;
            ResultSet &towns = *form->dataScope().set(QStringLiteral("varosok"));
            EXPECT_EQ(text::rtrim(towns.value(0).text()), shown) << "the source follows the entry";
        }
    }
    leave(combo);
    EXPECT_TRUE(combo->csearchstring().isEmpty());
    // Leaving also puts the caret back to the start, so a long entry is seen from its beginning.
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
}

TEST_F(AComboTest, LimitedToListDropsACharacterThatMatchesNothing)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form(true)));
    a_combo *combo = form->combo;
    type(combo, QStringLiteral("De"));
    EXPECT_EQ(combo->shownText(), QStringLiteral("Debrecen"));
    // Dex would match nothing, so the x is thrown away and both the entry and the search De stay
    // as they were.
    type(combo, QStringLiteral("x"));
    EXPECT_EQ(combo->shownText(), QStringLiteral("Debrecen"));
    EXPECT_EQ(combo->csearchstring(), QStringLiteral("De"));
    leave(combo);
    // The same holds at the start of a new search: the rejected letter leaves the search string
    // empty and the earlier choice in place.
    type(combo, QStringLiteral("x"));
    EXPECT_EQ(combo->csearchstring(), QString());
    EXPECT_EQ(combo->shownText(), QStringLiteral("Debrecen"));
    EXPECT_TRUE(combo->get_dvalue());
}

TEST_F(AComboTest, UpperCaseAccentedLettersAndValueListsGetTheStandardHandling)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form));
    type(form->combo, QStringLiteral("É"));  // 201 in Windows-1250: not a search key
    EXPECT_TRUE(form->combo->csearchstring().isEmpty());

    // Declared after the form, so it is destroyed first and leaves its parent's child list; the
    // form would otherwise delete an object on the stack.
    a_combo plain(form.get());
    plain.setValueList(testing::qsl({"Igaz", "Hamis"}));
    EXPECT_FALSE(plain.searches());
    EXPECT_FALSE(plain.isEditable());
    type(&plain, QStringLiteral("h"));
    EXPECT_TRUE(plain.csearchstring().isEmpty());
    EXPECT_EQ(plain.currentText(), QStringLiteral("Hamis"));  // the platform's own key search
}

TEST_F(AComboTest, RightClickClearsTheShownText)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form));
    type(form->combo, QStringLiteral("Gy"));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The click goes to the box itself here; the test with the shown window also covers clicks on
    // the inner line edit.
    QApplication::sendEvent(form->combo, &click);
    EXPECT_EQ(form->combo->shownText(), QString());
    EXPECT_FALSE(form->combo->get_dvalue());
}

// What a user does to a table-bound box through the shown window: keys go
// to the focused box, a right click lands on whatever lies under the pointer
// (the inner line edit over the text, the box itself over the arrow).
TEST_F(AComboTest, TheUserOnlyPicksAnEntryAndARightClickAnywhereClearsIt)
{
    std::unique_ptr<town_form> form(a_form::create(new town_form));
    form->resize(400, 200);
    a_combo *combo = form->combo;
    combo->setGeometry(10, 10, 200, 24);
    form->second->setGeometry(10, 60, 200, 24);
    // Focus changes need an active window, so the keys below would reach nobody without this.
    ASSERT_TRUE(testing::showAndActivate(form.get()));
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());

    // Leaving the box ends the search; the next letters start a new one.
    const auto tabAwayAndBack = [&] {
        testing::pressKey(form.get(), Qt::Key_Tab);
        ASSERT_TRUE(form->second->hasFocus());
        testing::pressKey(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(combo->hasFocus());
    };
    // Pécs is not in the list, so a paste that took effect would be visible in the text.
    QApplication::clipboard()->setText(QStringLiteral("Pécs"));
    struct Keys {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // Each of these would change an ordinary line edit; here all three must leave Bugac chosen.
    const Keys edits[] = {
        {"an upper-case accented letter", Qt::Key_Eacute, Qt::ShiftModifier, QStringLiteral("É")},
        {"Del", Qt::Key_Delete, Qt::NoModifier, {}},
        {"paste", Qt::Key_V, Qt::ControlModifier, {}},
    };
    for (const Keys &k : edits) {
        testing::typeText(form.get(), QStringLiteral("Bug"));
        ASSERT_EQ(combo->shownText(), QStringLiteral("Bugac")) << k.what;
        // Sent to the window rather than to the box, so the key takes the usual way to the focused
        // widget and its shortcuts.
        QTest::sendKeyEvent(QTest::Click, form->windowHandle(), k.key, k.text, k.modifiers);
        EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Bugac")) << k.what;
        EXPECT_EQ(combo->currentIndex(), combo->findText(QStringLiteral("Bugac"))) << k.what;
        EXPECT_TRUE(combo->get_dvalue()) << k.what;
        // Ends the search, or the next round would continue it and look for BugBug.
        tabAwayAndBack();
    }

    // The box is 200 wide: x = 20 falls on the text and x = 194 on the arrow.
    const QPoint onText(20, combo->height() / 2);
    const QPoint onArrow(combo->width() - 6, combo->height() / 2);
    for (const QPoint at : {onText, onArrow}) {
        testing::typeText(form.get(), QStringLiteral("Gy"));
        ASSERT_EQ(combo->shownText(), QStringLiteral("Győr"));
        testing::clickAt(combo, at, Qt::RightButton);
        // Gives a menu or list opened through the event queue the chance to appear before the
        // checks that there is none.
        QApplication::processEvents();
        EXPECT_EQ(combo->lineEdit()->text(), QString()) << at.x();
        EXPECT_FALSE(combo->get_dvalue()) << at.x();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no edit menu, no list";
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMenu *>(top) && top->isVisible()) << at.x();
        tabAwayAndBack();
    }
}

}  // namespace
}  // namespace tav
