/*
 * Exercises the user-interface layer at three levels: the arithmetic on message box style numbers,
 * a scripted host that records calls and plays back queued answers, and the Qt host with live
 * widgets. Qt calls that block are driven by a callback armed beforehand, through whenModalShown
 * or a zero-length timer, so arming has to come before the call. The callback runs inside the
 * blocking call, gives the input or closes the window, and may leave what it saw in locals that
 * are checked after the call returns. Non-blocking calls leave their widget reachable through the
 * host or the application's window list.
 */
#include "platform/ui/qt_ui_host.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/ui_host.h"
#include "qt_app.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Qt's own: the shortcut check that the window system runs before it
// delivers a key press (what QTest uses to type keys).
bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString &text,
                                  bool autorep, ushort count);

namespace tav {
namespace {

using Kind = ScriptedUiHost::Kind;

TEST(MessageBoxStyle, ButtonsAndDefaultAnswerFollowTheWindowsNumbers)
{
    struct Case {
        int style;
        QList<int> answers;
        int defaultAnswer;
    };
    // A style is a sum of three parts: the button set, the icon in steps of 16 and the default
    // button in steps of 256. So 36 + 256 is set 4 with icon 32 and the second button as default:
    // answers 6 and 7, default 7. With 3 + 512 the third of 6, 7, 2 is the default, which gives 2.
    const Case cases[] = {
        {0, {1}, 1},
        {16, {1}, 1},
        {48, {1}, 1},
        {64, {1}, 1},
        {36, {6, 7}, 6},
        {36 + 256, {6, 7}, 7},
        {4, {6, 7}, 6},
        {1, {1, 2}, 1},
        {1 + 256, {1, 2}, 2},
        {3, {6, 7, 2}, 6},
        {3 + 512, {6, 7, 2}, 2},
        {2, {3, 4, 5}, 3},
        {5, {4, 2}, 4},
        {16 + 512, {1}, 1},  // a default beyond the buttons falls back to the first
        {15, {1}, 1},        // unknown button code: OK box
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(msgbox::buttonAnswers(c.style), c.answers);
        EXPECT_EQ(msgbox::defaultAnswer(c.style), c.defaultAnswer);
    }
}

TEST(ScriptedUiHost, RecordsEveryCallInOrder)
{
    ScriptedUiHost host;
    host.queueAnswer(7);
    // Only one path is queued, and openFileName comes first below, so it takes the path and
    // saveFileName finds the queue empty and returns an empty name.
    host.queuePath("/tmp/a.alk");
    EXPECT_EQ(host.messageBox("Biztos?", 36, "Tavirka üzenő"), 7);
    host.notice("(2)", 2, NoticeMode::Wait);
    host.notice("Várjon", 0, NoticeMode::NoWait);
    host.clearNotice();
    host.showWait("Dolgozom...");
    EXPECT_EQ(host.waitText(), "Dolgozom...");
    host.clearWait();
    EXPECT_EQ(host.waitText(), "");
    EXPECT_EQ(host.openFileName({"alk", "Megnyitás", "", ""}), "/tmp/a.alk");
    EXPECT_EQ(host.saveFileName({"sel", "Szűrő állomány", "vevo", ""}), "");
    host.setStatusText("Index ... kod");
    EXPECT_EQ(host.statusText(), "Index ... kod");

    const QList<ScriptedUiHost::Call> &calls = host.calls();
    // An assertion that stops the test, because the loop and the indexes below would run past the
    // end of a shorter list. Reading waitText and statusText adds no call, which is why nine are
    // expected.
    ASSERT_EQ(calls.size(), 9);
    const Kind kinds[] = {Kind::MessageBox, Kind::Notice,   Kind::Notice,   Kind::ClearNotice, Kind::ShowWait,
                          Kind::ClearWait,  Kind::OpenFile, Kind::SaveFile, Kind::StatusText};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(calls[0].text, "Biztos?");
    EXPECT_EQ(calls[0].style, 36);
    EXPECT_EQ(calls[0].title, "Tavirka üzenő");
    EXPECT_EQ(calls[0].answer, 7);
    EXPECT_EQ(calls[1].timeoutSeconds, 2);
    EXPECT_EQ(calls[1].mode, NoticeMode::Wait);
    EXPECT_EQ(calls[2].mode, NoticeMode::NoWait);
    EXPECT_EQ(calls[7].file.extension, "sel");
    EXPECT_EQ(calls[7].file.prompt, "Szűrő állomány");
    EXPECT_EQ(calls[7].file.proposedName, "vevo");
    EXPECT_EQ(host.calls(Kind::Notice).size(), 2);
    // Both queues must be used up; a leftover would mean that a call answered without taking what
    // was queued for it.
    EXPECT_EQ(host.unusedAnswers(), 0);
    EXPECT_EQ(host.unusedPaths(), 0);
}

TEST(ScriptedUiHost, ChoosersTakeTheirQueuesAndTheViewerIsRecorded)
{
    ScriptedUiHost host;
    host.queuePath("/tmp/ki");
    host.queuePrinter("Irodai");
    EXPECT_EQ(host.chooseFolder({"", "Mappa", "", "/tmp"}), "/tmp/ki");
    EXPECT_EQ(host.chooseFolder({"", "Mappa", "", "/tmp"}), "") << "nothing queued: cancelled";
    EXPECT_EQ(host.choosePrinter("Alap"), "Irodai");
    EXPECT_EQ(host.choosePrinter("Irodai"), "");
    host.showText("lista.txt", "sor\r\n", NoticeMode::Wait);
    const QList<ScriptedUiHost::Call> folders = host.calls(Kind::ChooseFolder);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].file.folder, "/tmp");
    // The printer name handed to the chooser is recorded in the call's title, while a folder
    // request keeps its starting folder in the file part.
    EXPECT_EQ(host.calls(Kind::ChoosePrinter)[0].title, "Alap");
    // Taking the value with a fallback turns a missing ShowText call into failed expectations
    // below instead of an index out of range.
    const ScriptedUiHost::Call shown = host.calls(Kind::ShowText).value(0, ScriptedUiHost::Call(Kind::ShowText));
    EXPECT_EQ(shown.title, "lista.txt");
    EXPECT_EQ(shown.text, "sor\r\n");
    EXPECT_EQ(shown.mode, NoticeMode::Wait);
}

TEST(ScriptedUiHost, QueuedAnswersFirstThenTheDefaultButton)
{
    ScriptedUiHost host;
    host.queueAnswer(6);
    host.queueAnswer(2);
    // Two answers are queued for six boxes. The second box, style 3, returns the queued 2 although
    // its default button is 6; from the third box on the queue is empty and the default decides,
    // so 36 gives 6 and 36 + 256 gives 7.
    const struct {
        int style;
        int expected;
    } boxes[] = {{36, 6}, {3, 2}, {36, 6}, {36 + 256, 7}, {48, 1}, {0, 1}};
    for (const auto &b : boxes)
        EXPECT_EQ(host.messageBox("?", b.style, "t"), b.expected) << b.style;
    EXPECT_EQ(host.messages().size(), 6);
}

TEST(UiHost, CurrentHostIsReplacedForAScopeAndRestored)
{
    ScriptedUiHost outer, inner;
    // The host in place before the scopes is kept by address, so the last comparison proves that
    // the very same object is back, not just another of its kind.
    UiHost *builtIn = &uiHost();
    {
        ScopedUiHost a(outer);
        EXPECT_EQ(&uiHost(), &outer);
        {
            ScopedUiHost b(inner);
            // Goes through uiHost() and not through inner directly, since the test is about which
            // host ordinary callers reach.
            uiHost().messageBox("belső", 0, "t");
        }
        EXPECT_EQ(&uiHost(), &outer);
        // Declared after the outer scope object, so it is destroyed before it: the wait text is
        // cleared while outer is still the current host. The single ClearWait call counted below
        // depends on that order.
        WaitWindow wait("Kérem, várjon!");
        EXPECT_EQ(outer.waitText(), "Kérem, várjon!");
    }
    EXPECT_EQ(&uiHost(), builtIn);
    EXPECT_EQ(inner.messages(), QStringList{"belső"});
    EXPECT_EQ(outer.calls(Kind::ShowWait).size(), 1);
    EXPECT_EQ(outer.calls(Kind::ClearWait).size(), 1);
    EXPECT_EQ(outer.waitText(), "");
}

// Gives each Qt test a fresh host, so that no notice or wait window is carried over in its state.
// The host member is built before SetUp runs, so its constructor can't count on the call to qtApp
// made there.
class QtUiHostTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
    QtUiHost host;
};

// Delivers the press straight to the widget and returns when it has been handled. No release
// follows and no shortcut check comes before it, so this isn't enough for testing a QShortcut.
void sendKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The message box shows the icon, the Hungarian buttons and the title, and
// answers with the code of the button pressed; Enter presses the default
// button, Esc the Cancel button or else the last one.
TEST_F(QtUiHostTest, MessageBoxShowsIconButtonsAndAnswers)
{
    struct Case {
        int style;
        QMessageBox::Icon icon;
        QStringList captions;  // sorted
        QString press;         // caption of the button pressed, or "Esc" / "Enter"
        int answer;
    };
    const Case cases[] = {
        {0, QMessageBox::NoIcon, {"OK"}, "OK", 1},
        {16, QMessageBox::Critical, {"OK"}, "Enter", 1},
        {48, QMessageBox::Warning, {"OK"}, "Esc", 1},
        {64, QMessageBox::Information, {"OK"}, "OK", 1},
        {36, QMessageBox::Question, {"Igen", "Nem"}, "Igen", 6},
        {36, QMessageBox::Question, {"Igen", "Nem"}, "Nem", 7},
        {36, QMessageBox::Question, {"Igen", "Nem"}, "Enter", 6},
        {36 + 256, QMessageBox::Question, {"Igen", "Nem"}, "Enter", 7},
        {36, QMessageBox::Question, {"Igen", "Nem"}, "Esc", 7},
        {1, QMessageBox::NoIcon, {"Mégse", "OK"}, "Esc", 2},
        {3 + 48, QMessageBox::Warning, {"Igen", "Mégse", "Nem"}, "Nem", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.style).arg(c.press).toStdString());
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList captions;
        QString title, text;
        // Armed before messageBox, which blocks until a button is pressed. The callback copies
        // what the box shows into locals first, because the box may be gone once the call has
        // returned.
        test::whenModalShown([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            // Stays null for "Enter" and "Esc", which are no button captions; the key is then sent
            // to the box itself.
            QAbstractButton *toPress = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                captions << b->text();
                if (b->text() == c.press)
                    toPress = b;
            }
            // The order of buttons in a QMessageBox depends on the platform's layout, so both
            // sides are compared sorted.
            captions.sort();
            if (toPress)
                toPress->click();
            else
                sendKey(box, c.press == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
        });
        EXPECT_EQ(host.messageBox("Szöveg", c.style, "Tavirka üzenő"), c.answer);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(title, "Tavirka üzenő");
        EXPECT_EQ(text, "Szöveg");
    }
}

TEST_F(QtUiHostTest, NoticeClosesAfterItsTimeout)
{
    // The timeout is in seconds, so this is 50 ms. It counts for a NoWait notice too: the call
    // returns with the notice open and the timer closes it later.
    host.notice("(2)", 0.05, NoticeMode::NoWait);
    ASSERT_NE(host.noticeWidget(), nullptr);
    EXPECT_TRUE(host.noticeWidget()->isVisible());
    EXPECT_EQ(qobject_cast<QLabel *>(host.noticeWidget())->text(), "(2)");
    // The timer can fire only while events are processed, so the test has to run the event loop
    // until the host no longer reports a notice.
    EXPECT_TRUE(test::processEventsUntil([&] { return host.noticeWidget() == nullptr; }));

    host.notice("(3)", 0.05, NoticeMode::Wait);  // returns once the time is up
    EXPECT_EQ(host.noticeWidget(), nullptr);
}

// A waiting notice without a timeout returns at the first key press or
// click and keeps that input; a notice that did not wait lets it through.
TEST_F(QtUiHostTest, NoticeClosesAtAKeyOrAClick)
{
    QLineEdit edit;
    edit.show();
    struct Case {
        NoticeMode mode;
        bool click;
        QString textAfter;
    };
    // Only a key can leave text behind: with NoWait the x reaches the edit, with Wait the notice
    // swallows it. The click rows expect an empty edit in both modes and check just that the
    // notice closes.
    const Case cases[] = {
        {NoticeMode::Wait, false, ""},
        {NoticeMode::Wait, true, ""},
        {NoticeMode::NoWait, false, "x"},
        {NoticeMode::NoWait, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.click);
        edit.clear();
        // The click goes to the notice but the key goes to the edit, so the key rows pass only if
        // the host notices keys meant for another widget. The lambda looks up noticeWidget when it
        // runs, as in the waiting case the notice doesn't exist yet.
        auto input = [&] {
            if (c.click) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(host.noticeWidget(), &press);
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
                QApplication::sendEvent(&edit, &press);
            }
        };
        if (c.mode == NoticeMode::Wait) {
            // The zero timer fires once an event loop runs, which here is the one inside notice.
            // With timeout 0 the notice would otherwise wait for good.
            QTimer::singleShot(0, &edit, input);
            host.notice("Nyomjon meg egy billentyűt!", 0, NoticeMode::Wait);
        } else {
            host.notice("Nyomjon meg egy billentyűt!", 0, NoticeMode::NoWait);
            ASSERT_NE(host.noticeWidget(), nullptr);
            input();
        }
        EXPECT_EQ(host.noticeWidget(), nullptr);
        EXPECT_EQ(edit.text(), c.textAfter);
    }
}

// A key as the window system delivers it, shortcut check first: a waiting
// notice keeps it from the shortcut too.
TEST_F(QtUiHostTest, WaitingNoticeKeepsAShortcutKeyFromRunning)
{
    QLineEdit edit;
    int saves = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &edit);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++saves; });
    edit.show();
    // A QShortcut fires only when its window is active, so the edit is activated and focused, and
    // the test stops if focus doesn't arrive.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return edit.hasFocus(); }));
    auto pressCtrlS = [&] {
        QApplication::setActiveWindow(&edit);  // the offscreen platform activates the notice
        // True means that the shortcut check used up the key. Only otherwise does the press itself
        // follow, in the order a real key press takes.
        if (qt_sendShortcutOverrideEvent(&edit, 0, Qt::Key_S, Qt::ControlModifier, "", false, 1))
            return;  // a shortcut took the key
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QApplication::sendEvent(&edit, &press);
    };
    pressCtrlS();
    ASSERT_EQ(saves, 1);  // the shortcut works without a notice

    QTimer::singleShot(0, &edit, pressCtrlS);
    host.notice("Kérem, várjon!", 0, NoticeMode::Wait);
    EXPECT_EQ(host.noticeWidget(), nullptr);
    // The count stays at 1 because the waiting notice took the key. The NoWait notice below closes
    // at the same key yet lets it through, which makes 2.
    EXPECT_EQ(saves, 1);

    host.notice("Kérem, várjon!", 0, NoticeMode::NoWait);
    pressCtrlS();
    EXPECT_EQ(host.noticeWidget(), nullptr);
    EXPECT_EQ(saves, 2);

    pressCtrlS();  // nothing left over that eats keys
    EXPECT_EQ(saves, 3);
}

TEST_F(QtUiHostTest, ANewNoticeReplacesTheOpenOneAndClearRemovesIt)
{
    host.notice("első", 0, NoticeMode::NoWait);
    // Kept only to compare addresses. The second notice may destroy this widget, so it must not be
    // dereferenced afterwards.
    QWidget *first = host.noticeWidget();
    host.notice("második", 0, NoticeMode::NoWait);
    ASSERT_NE(host.noticeWidget(), nullptr);
    EXPECT_NE(host.noticeWidget(), first);
    EXPECT_EQ(qobject_cast<QLabel *>(host.noticeWidget())->text(), "második");
    host.clearNotice();
    EXPECT_EQ(host.noticeWidget(), nullptr);
    host.clearNotice();  // nothing open: nothing happens
}

TEST_F(QtUiHostTest, WaitWindowStaysUntilCleared)
{
    host.showWait("Adatok betöltése...");
    ASSERT_NE(host.waitWidget(), nullptr);
    // The same key press that closes a notice must leave the wait window open.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(host.waitWidget(), &press);
    host.showWait("Még egy kicsit...");
    ASSERT_NE(host.waitWidget(), nullptr);
    EXPECT_TRUE(host.waitWidget()->isVisible());
    EXPECT_EQ(qobject_cast<QLabel *>(host.waitWidget())->text(), "Még egy kicsit...");
    // overrideCursor is null when no override is set; the arrow stands in for that case, so the
    // check fails without dereferencing null.
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
    host.clearWait();
    EXPECT_EQ(host.waitWidget(), nullptr);
    // Qt stacks override cursors. A null here shows that one clearWait undoes both showWait calls;
    // a cursor pushed by each would leave one behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtUiHostTest, StatusTextGoesToTheMainWindowsStatusBar)
{
    host.setStatusText(QStringLiteral("Index ... nev"));  // no main window yet: nothing to show it
    QMainWindow main;
    main.show();
    main.activateWindow();
    host.setStatusText(QStringLiteral("Index ... partnerid"));
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Index ... partnerid"));
    // An empty text clears the message shown before.
    host.setStatusText(QString());
    EXPECT_EQ(main.statusBar()->currentMessage(), QString());
}

TEST_F(QtUiHostTest, FileDialogsOfferOneExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough, but it has to exist, since the open dialog below accepts only
    // existing files.
    QFile(dir.filePath("regi.alk")).open(QIODevice::WriteOnly);

    // A name typed without the extension gets it.
    QStringList filters;
    test::whenModalShown([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return;
        filters = dialog->nameFilters();
        dialog->selectFile("uj_lekerdezes");
        // QFileDialog makes accept protected while QDialog has it public. It is virtual, so the
        // call through the base still runs the file dialog's own checks.
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(host.saveFileName({"alk", "Lekérdezésnév:", "Vevők", dir.path()}), dir.filePath("uj_lekerdezes.alk"));
    EXPECT_EQ(filters, QStringList{"ALK fájlok (*.alk)"});

    test::whenModalShown([&](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            dialog->selectFile("regi.alk");
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    EXPECT_EQ(host.openFileName({"alk", "Megnyitás", "", dir.path()}), dir.filePath("regi.alk"));

    test::whenModalShown([](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            dialog->reject();
    });
    EXPECT_EQ(host.openFileName({"alk", "Megnyitás", "", dir.path()}), "");
}


TEST_F(QtUiHostTest, TextViewerShowsTheTextReadOnlyAndWaitsOnlyWhenAsked)
{
    host.showText("lista.txt", "első sor\nmásodik", NoticeMode::NoWait);
    QWidget *viewer = nullptr;
    // The viewer is found among the application's windows by object name, and hidden windows are
    // skipped.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "text_view" && w->isVisible())
            viewer = w;
    ASSERT_NE(viewer, nullptr) << "returned with the viewer open";
    EXPECT_EQ(viewer->windowTitle(), "lista.txt");
    auto *page = viewer->findChild<QPlainTextEdit *>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_EQ(page->toPlainText(), "első sor\nmásodik");
    // A QPointer turns null when its widget is destroyed, so the deletion can be watched without
    // touching a dead pointer.
    QPointer<QWidget> closing(viewer);
    viewer->close();
    EXPECT_TRUE(test::processEventsUntil([&] {
        // Deferred deletions are sent explicitly, as plain event processing may hold them back
        // until control returns to an outer event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    })) << "a viewer nobody waits for deletes itself";

    QString modalText;
    test::whenModalShown([&](QWidget *w) {
        if (auto *edit = w->findChild<QPlainTextEdit *>())
            modalText = edit->toPlainText();
        // Closes the window even when no text page was found; showText would otherwise never
        // return, and the empty modalText then fails the check.
        w->close();
    });
    host.showText("hosszu.txt", "x", NoticeMode::Wait);
    EXPECT_EQ(modalText, "x");
}

TEST_F(QtUiHostTest, FolderChooserReturnsAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("ki");
    test::whenModalShown([&](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            // Checked inside the callback because the dialog is only reachable while chooseFolder
            // is blocking.
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            dialog->selectFile(dir.filePath("ki"));
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    EXPECT_EQ(host.chooseFolder({"", "Mappa", "", dir.path()}), dir.filePath("ki"));
}

}  // namespace
}  // namespace tav
