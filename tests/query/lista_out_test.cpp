/*
 * Checks the list file helpers on in-memory byte arrays, then drives the list printing dialog with
 * real mouse and key events. Each ListPrinter test puts the files it needs into the test folder
 * first, opens the dialog, clicks rendben and then inspects the files left behind and the calls
 * recorded by the scripted UI host. The dialog may delete itself on the way, so tests hold it
 * through a QPointer and ask closed() before drawing conclusions.
 */
#include "../foundation/form_fixture.h"
#include "platform/core/codepage.h"
#include "query/list_file.h"
#include "query/lista_out.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace tav {
namespace {

QByteArray marker(int page)
{
    // The number fills four columns, so page 3 gives "   3.oldal" and page 10 "  10.oldal".
    // Without the padding, a search for page 1 could also match inside 11.
    return QByteArray::number(page).rightJustified(4, ' ') + ".oldal";
}

// Pages 1..n, each "<marker> page <n>\f".
QByteArray listOf(int pages)
{
    QByteArray list;
    for (int p = 1; p <= pages; ++p)
        list += marker(p) + " lap " + QByteArray::number(p) + "\n\x0c";
    return list;
}

TEST(ListFile, PageRanges)
{
    const QByteArray eight = listOf(8);
    const QByteArray twelve = listOf(12);
    struct Case {
        const QByteArray *list;
        int from, to;
        std::optional<QByteArray> expected;
    };
    // The upper page is a stopping point, not part of the result: 3..5 keeps pages 3 and 4. A
    // bound past the end runs to the end, and a first page that is absent gives nullopt rather
    // than an empty array.
    const Case cases[] = {
        {&eight, 3, 5, eight.mid(eight.indexOf(marker(3)), eight.indexOf(marker(5)) - eight.indexOf(marker(3)))},
        {&eight, 3, 9999, eight.mid(eight.indexOf(marker(3)))},
        {&eight, 9, 10, std::nullopt},
        // "  10" is above "   9": the range 9..10 stops at page 10.
        {&twelve, 9, 10, twelve.mid(twelve.indexOf(marker(9)), twelve.indexOf(marker(10)) - twelve.indexOf(marker(9)))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list_file::pageRange(*c.list, c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST(ListFile, ViewMarksOrDropsTheCodesAndTurnsCodePages)
{
    // The literals are split after each hex escape because E, b, F, 4, 5 and c are hex digits too
    // and would be read as part of the escape.
    const QByteArray list = "\x1b" "Eb\x1b" "F \x1b" "4i\x1b" "5 \x0f" "c\x12" "\x0c" + toCodePage(u"őű", CodePage::Cp852);
    // 36 + 8 + 36 characters make a rule 80 columns wide, which takes the place of the form feed.
    const QByteArray pageEnd = QByteArray(36, '-') + "Lap alja" + QByteArray(36, '-');
    const QByteArray accents = toCodePage(u"őű", CodePage::Cp1250);
    EXPECT_EQ(list_file::viewText(list, true, QStringLiteral("[k]"), QStringLiteral("[/k]")),
              "<B>b</B> <I>i</I> [k]c[/k]" + pageEnd + accents);
    // Dropping the codes affects only the bold, italic and 0x0F/0x12 marks; the page rule and the
    // code page conversion stay the same.
    EXPECT_EQ(list_file::viewText(list, false, QStringLiteral("[k]"), QStringLiteral("[/k]")), "b i c" + pageEnd + accents);
    EXPECT_EQ(list_file::viewFileName(QStringLiteral("/x/LISTA.LST")), QStringLiteral("/x/LISTA.txt"));
    EXPECT_EQ(list_file::viewFileName(QStringLiteral("lista")), QStringLiteral("lista.txt"));
}

class ListPrinter : public testing::FormTest {
protected:
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        // The file name is relative, so the file lands in the current directory, where the dialog
        // is told to look for it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        // A file that cannot be opened reads as empty, so a missing output fails a comparison with
        // expected bytes.
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QPointer<lista_out> open(const FormArguments &arguments)
    {
        // create() can yield null when the form refuses to open; the caller then gets a null
        // QPointer and nothing is shown.
        lista_out *dialog = a_form::create(new lista_out(arguments, nullptr));
        if (dialog) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    static bool closed(const QPointer<lista_out> &dialog)
    {
        // Deferred deletions wait for an event loop that the test is not running, so they are
        // delivered here; otherwise a closed dialog would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }
};

TEST_F(ListPrinter, CopiesGoToThePortsTargetByteForByteWithNoShell)
{
    // The name holds shell syntax: if it ever reached a shell, the embedded command would create a
    // file x, which is checked for below.
    const QString name = QStringLiteral("a;b$(touch x).lst");
    // The trailing printer codes must arrive unchanged, unlike in the screen view, where they are
    // marked or dropped.
    const QByteArray list = listOf(8) + "\x1b" "E\x0f";
    writeFile(name, list);
    writeFile(QStringLiteral("tav3.ini"), "[Defaults]\r\nLPT2=" + QFile::encodeName(folder() + QStringLiteral("/port2.out")) + "\r\n");
    auto dialog = open({name, 1});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->nyomtatora->isChecked());
    EXPECT_FALSE(dialog->elnyomas->isVisible());
    dialog->port->setCurrentIndex(1);
    // Keys go to the spin box's inner line edit; selecting all first makes the typed 3 replace the
    // old number instead of joining it.
    QLineEdit *copies = dialog->peldany->findChild<QLineEdit *>();
    QTest::mouseDClick(copies, Qt::LeftButton);
    QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(copies, QStringLiteral("3"));
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(readFile(QStringLiteral("port2.out")), list + list + list);
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_TRUE(ui_.messages().isEmpty());
}

TEST_F(ListPrinter, APageRangeGoesThroughListaTmpAndAMissingFromPagePrintsNothing)
{
    writeFile(QStringLiteral("l.lst"), listOf(8));
    writeFile(QStringLiteral("tav3.ini"), "[Defaults]\r\nLPT1=port1.out\r\n");
    for (const auto &[from, printed] : {std::pair{QStringLiteral("3"), true}, {QStringLiteral("9"), false}}) {
        // The output of the first pass must be gone, or the second pass would find it and seem to
        // have printed.
        QFile::remove(QStringLiteral("port1.out"));
        auto dialog = open({QStringLiteral("l.lst"), 1});
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->tol->isEnabled());
        QTest::mouseClick(dialog->oldalak, Qt::LeftButton);
        ASSERT_TRUE(dialog->tol->isEnabled());
        QTest::mouseDClick(dialog->tol, Qt::LeftButton);
        QTest::keyClick(dialog->tol, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->tol, from);
        QTest::mouseDClick(dialog->ig, Qt::LeftButton);
        QTest::keyClick(dialog->ig, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->ig, QStringLiteral("5"));
        QTest::mouseClick(dialog->rendben, Qt::LeftButton);
        EXPECT_TRUE(closed(dialog));
        EXPECT_EQ(QFile::exists(QStringLiteral("port1.out")), printed) << from.toStdString();
        if (printed) {
            // The expected bytes come from pageRange itself; what its bounds mean is settled by
            // the PageRanges test.
            EXPECT_EQ(readFile(QStringLiteral("port1.out")), *list_file::pageRange(listOf(8), 3, 5));
        }
    }
}

TEST_F(ListPrinter, APortWithoutATargetIsReported)
{
    writeFile(QStringLiteral("l.lst"), listOf(2));
    // No tav3.ini is written here, so LPT1 has no target, and the message must name that port.
    auto dialog = open({QStringLiteral("l.lst"), 1});
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_TRUE(ui_.messages().first().contains(QStringLiteral("LPT1")));
}

TEST_F(ListPrinter, TheScreenViewShowsATextFileBesideTheListAndWaitsForALongOne)
{
    const QByteArray list = listOf(3) + "\x1b" "Evastag\x1b" "F";
    writeFile(QStringLiteral("LISTA.LST"), list);
    auto dialog = open({QStringLiteral("LISTA.LST")});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->szemle->isChecked());
    ASSERT_TRUE(dialog->elnyomas->isVisible());
    QTest::mouseClick(dialog->elnyomas, Qt::LeftButton);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    EXPECT_TRUE(closed(dialog));
    EXPECT_EQ(readFile(QStringLiteral("LISTA.LST")), list);
    EXPECT_TRUE(readFile(QStringLiteral("LISTA.txt")).endsWith("<B>vastag</B>"));
    const QList<ScriptedUiHost::Call> shown = ui_.calls(ScriptedUiHost::Kind::ShowText);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("LISTA.txt"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Lap alja")));
    EXPECT_EQ(shown[0].mode, NoticeMode::NoWait);

    // 32000 characters and more: the viewer is waited for; one less is not.
    for (const auto &[size, mode] : {std::pair{31999, NoticeMode::NoWait}, {32000, NoticeMode::Wait}}) {
        ui_.clear();
        // Plain x characters hold no codes to mark or drop, so the view text is exactly as long as
        // the file and the limit is hit precisely.
        writeFile(QStringLiteral("hosszu.lst"), QByteArray(size, 'x'));
        auto longOne = open({QStringLiteral("hosszu.lst"), 2});
        ASSERT_TRUE(longOne);
        QTest::mouseClick(longOne->rendben, Qt::LeftButton);
        ASSERT_EQ(ui_.calls(ScriptedUiHost::Kind::ShowText).size(), 1) << size;
        EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::ShowText)[0].mode, mode) << size;
    }
}

TEST_F(ListPrinter, AMissingListIsLookedForThenChosen)
{
    auto dialog = open({QStringLiteral("nincs.lst"), 2});
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    ASSERT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).size(), 1);
    EXPECT_TRUE(ui_.messages().first().startsWith(QStringLiteral("Nincs lista file!\n")));
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::OpenFile).first().file.prompt, QStringLiteral("Lista file:"));
    EXPECT_FALSE(closed(dialog));  // the chooser was cancelled: the dialog stays
    // The dialog is still open after the cancelled chooser, so the test has to let it go itself.
    dialog->release();
    // With no name the chooser comes first; cancelled, there is no dialog.
    EXPECT_FALSE(open({}));
}

}  // namespace
}  // namespace tav
