/*
 * Tests a calculator from the inside out: the text form of a number, the engine that turns key
 * codes into display, tape and result, and the window that feeds the engine from key events and
 * buttons. The engine works with or without a tape, which is a result set of operator and number
 * rows; the window keeps its tape in kalk.dbf in the current folder. Window tests run in a
 * temporary folder, so each starts without that file. The result leaves through the return value
 * of run and the public variable rec_ker.
 */
#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "foundation/key_codes.h"
#include "foundation/kalkulator.h"
#include "platform/table/local_table.h"
#include "platform/rows/result_set.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tav {
namespace {

using Kalkulator = testing::FormTest;

// The text has to parse, since the result is dereferenced unchecked.
Decimal dec(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The trimmed (muv, szamok) pairs of the tape.
QStringList tapeRows(ResultSet &tape)
{
    QStringList rows;
    // Walking the rows moves the record pointer and leaves it on the last visible one, which a
    // later check relies on.
    for (int recno : tape.visibleRecnos()) {
        tape.go(recno);
        rows.append(tape.value(0).text().trimmed() + QLatin1Char('|') + tape.value(1).text().trimmed());
    }
    return rows;
}

// Has the same two fields as the kalk.dbf tables made below, so engine tests can read a tape
// without touching a file.
std::shared_ptr<ResultSet> memoryTape()
{
    return ResultSet::create(QStringLiteral("kalk"), {testing::field("muv", Type::Character, 3),
                                                      testing::field("szamok", Type::Character, 12)});
}

// Types `keys`: characters stand for themselves, '\r' Enter, '\t' Tab,
// '\b' Del, 'e' Esc, 'i' Ins.
kalk_engine::Outcome type(kalk_engine &engine, const char *keysTyped)
{
    // Only the outcome of the last key is handed back, so a sequence that ends the calculator has
    // to end with that key; an empty sequence gives Stay.
    kalk_engine::Outcome last = kalk_engine::Outcome::Stay;
    for (const char *k = keysTyped; *k; ++k) {
        int code = *k;
        // The letters e and i stand for Esc and Ins here, so a test cannot type them as plain
        // characters.
        switch (*k) {
        case '\r': code = keys::Enter; break;
        case '\t': code = keys::Tab; break;
        case '\b': code = keys::Del; break;
        case 'e': code = keys::Esc; break;
        case 'i': code = keys::Ins; break;
        default: break;
        }
        last = engine.key(code);
    }
    return last;
}

TEST(KalkNumberText, DecimalsAsNeededRightAlignedInTenCharacters)
{
    struct Case {
        const char *x;
        int tizedes;
        const char *text;  // nullptr: does not fit
    };
    // The text has ten places, sign and point included. 99999.99999999 leaves room for four
    // decimals, and at that precision it is 100000; 999999999.99 leaves room for none and becomes
    // 1000000000, which just fits. Eleven digits, or ten with a minus sign, give no text at all.
    const Case cases[] = {
        {"42", 0, "        42"},
        {"0.5", 1, "       0.5"},
        {"1.25", 2, "      1.25"},
        {"-0.5", 1, "      -0.5"},
        {"1.15", 2, "      1.15"},
        {"0.3", 1, "       0.3"},         // 0.1 + 0.2 exactly
        {"0.3333333333", 10, "0.33333333"},  // cut to what fits
        {"123456.789", 3, "123456.789"},
        {"9999999999", 0, "9999999999"},
        {"-999999999", 0, "-999999999"},
        {"99999.99999999", 6, "    100000"},  // rounding carries into a whole number
        {"999999999.99", 2, "1000000000"},
        {"99999999999", 0, nullptr},
        {"-9999999999", 0, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tizedes(dec(c.x)), c.tizedes) << c.x;
        const std::optional<QString> text = kalk_number_text(dec(c.x));
        if (c.text)
            EXPECT_EQ(text.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.text)) << c.x;
        else
            EXPECT_FALSE(text.has_value()) << c.x;
    }
}

TEST(KalkEngine, KeySequencesGiveDisplayTapeAndResult)
{
    struct Case {
        const char *keys;
        const char *display;
        std::vector<const char *> tape;
        const char *eredmeny;
    };
    // Operations run strictly left to right: 10-4*3 is (10-4)*3 = 18. Each tape row pairs a number
    // with the operator before it, the first one counting as +. Enter right after an operator
    // takes the displayed number again, so 3+ and Enter gives 3+3 = 6. Enter also sets the running
    // result back to 0 while the display keeps the answer. The sign key works on the number being
    // typed: 5, Tab, 3 reads -53.
    const Case cases[] = {
        {"2+3\r", "5", {"+|2", "+|3", "=|5"}, "0"},
        {"7*6\r", "42", {"+|7", "*|6", "=|42"}, "0"},
        {"5+", "5", {"+|5"}, "5"},
        {"10-4*3\r", "18", {"+|10", "-|4", "*|3", "=|18"}, "0"},
        {"1/3\r", "0.33333333", {"+|1", "/|3", "=|0.33333333"}, "0"},
        {"1.5+1,25\r", "2.75", {"+|1.5", "+|1.25", "=|2.75"}, "0"},
        {"12345678901", "1234567890", {}, "0"},  // the eleventh digit is dropped
        {"1..5", "1.5", {}, "0"},                // a second point is ignored
        {"5\t", "-5", {}, "0"},
        {"5\t\t", "5", {}, "0"},
        {"5\t3+", "-53", {"+|-53"}, "-53"},
        {"12\b\b\b", "0", {}, "0"},
        {"3+\r4", "4", {"+|3", "+|3", "=|6"}, "0"},  // a digit after a result starts anew
        // Our choices: division by zero and overflow show "Hiba" and drop the calculation.
        {"8/0\r", "Hiba", {"+|8", "/|0"}, "0"},
        {"8/0+", "Hiba", {"+|8", "/|0"}, "0"},
        {"8/0\r2+3\r", "5", {"+|8", "/|0", "+|2", "+|3", "=|5"}, "0"},
        {"9999999999*10\r", "Hiba", {"+|9999999999", "*|10"}, "0"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh tape and engine, so no pending operator or row carries over from
        // the one before.
        auto tape = memoryTape();
        kalk_engine engine(tape);
        type(engine, c.keys);
        EXPECT_EQ(engine.display(), QString::fromLatin1(c.display)) << c.keys;
        QStringList expected;
        for (const char *row : c.tape)
            expected.append(QString::fromLatin1(row));
        EXPECT_EQ(tapeRows(*tape), expected) << c.keys;
        EXPECT_EQ(engine.eredmeny(), dec(c.eredmeny)) << c.keys;
    }
}

TEST(KalkEngine, MemoryKeysAndClearButtons)
{
    kalk_engine engine;
    // P adds the display to the memory and leaves the display as it is, so 12 needs two Del keys
    // before 3 can be typed: 12 + 3 = 15.
    type(engine, "12P\b\b3P");
    EXPECT_EQ(engine.memory(), QStringLiteral("15"));
    // M subtracts: Del removes the 3, and 15 - 4 = 11.
    type(engine, "\b4M");
    EXPECT_EQ(engine.memory(), QStringLiteral("11"));
    type(engine, "\bR");
    EXPECT_EQ(engine.display(), QStringLiteral("11"));
    // A recalled number can be edited like a typed one; two Del keys empty 11 to 0 before the 2.
    type(engine, "\b\b2");
    EXPECT_EQ(engine.display(), QStringLiteral("2"));

    // 'C' on the keyboard clears only the memory ...
    type(engine, "+C");
    EXPECT_EQ(engine.memory(), QStringLiteral("0"));
    EXPECT_EQ(engine.eredmeny(), dec("2"));
    // ... the "C" button the running calculation and the display; "CE" only the display.
    type(engine, "5");
    engine.clearEntry();
    EXPECT_EQ(engine.display(), QStringLiteral("0"));
    EXPECT_EQ(engine.eredmeny(), dec("2"));
    engine.clearAll();
    EXPECT_EQ(engine.eredmeny(), dec("0"));
    EXPECT_EQ(engine.last_op(), QChar(u'+'));

    // Letters count in upper case only; other keys change nothing.
    type(engine, "7cprmx");
    EXPECT_EQ(engine.display(), QStringLiteral("7"));
    EXPECT_EQ(engine.memory(), QStringLiteral("0"));
}

TEST(KalkEngine, EscHandsBackZeroInsTheDisplay)
{
    // Esc drops the typed 9, while Ins takes over what the display shows, even after Enter has set
    // the running result to 0. After a division by zero the display holds no number and Ins hands
    // back 0.
    kalk_engine cancelled;
    EXPECT_EQ(type(cancelled, "9e"), kalk_engine::Outcome::Cancel);
    EXPECT_EQ(cancelled.eredmeny(), dec("0"));
    kalk_engine handed;
    EXPECT_EQ(type(handed, "7*6\ri"), kalk_engine::Outcome::HandBack);
    EXPECT_EQ(handed.eredmeny(), dec("42"));
    kalk_engine failed;
    EXPECT_EQ(type(failed, "1/0\ri"), kalk_engine::Outcome::HandBack);
    EXPECT_EQ(failed.eredmeny(), dec("0"));
}

// Events are delivered directly to the widget, so the tests need neither focus nor a running event
// loop.
void sendKey(QWidget *to, Qt::Key key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
}

TEST_F(Kalkulator, TapeFileIsMadeWithOneBlankRowAndKeepsTheRows)
{
    {
        // The inner block destroys the calculator, which holds the table alone, before the file is
        // opened again below.
        kalkulator calculator;
        ASSERT_NE(calculator.tape(), nullptr);
        EXPECT_EQ(calculator.tape()->recCount(), 1);
        // The character travels in the event's text; Key_unknown shows that the key itself is not
        // needed for digits and operators.
        for (const char *k : {"2", "+", "3"})
            sendKey(&calculator, Qt::Key_unknown, QString::fromLatin1(k));
        sendKey(&calculator, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("5"));
        // One blank starting row, two numbers and the result make four.
        EXPECT_EQ(calculator.tapeGrid()->model()->rowCount(), 4);
        EXPECT_EQ(calculator.tapeGrid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Művelet"));
        EXPECT_EQ(calculator.tapeGrid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Érték"));
        // The table is ours alone while the calculator is open.
        EXPECT_FALSE(LocalTable::open(QDir(folder()).filePath(QStringLiteral("kalk.dbf"))).ok());
    }
    auto reopened = LocalTable::open(QDir(folder()).filePath(QStringLiteral("kalk.dbf")));
    ASSERT_TRUE(reopened.ok());
    ResultSet tape(QStringLiteral("kalk"), reopened.store);
    EXPECT_EQ(tapeRows(tape), testing::qsl({"|", "+|2", "+|3", "=|5"}));
    // Reads the row tapeRows ended on. The number is right aligned in ten characters and the field
    // is twelve wide, so two blanks follow.
    EXPECT_EQ(tape.value(1).text(), QStringLiteral("         5  "));
}

TEST_F(Kalkulator, LongTapeIsCutBackOnOpening)
{
    const QString path = QDir(folder()).filePath(QStringLiteral("kalk.dbf"));
    // The two sizes stand on either side of the limit: 30 rows are kept whole, 31 are cut.
    for (const int rows : {30, 31}) {
        {
            auto made = LocalTable::create(path, {testing::field("muv", Type::Character, 3),
                                                  testing::field("szamok", Type::Character, 12)});
            ASSERT_TRUE(made.ok());
            ResultSet tape(QStringLiteral("kalk"), made.store);
            for (int i = 1; i <= rows; ++i)
                tape.append({testing::chr("+"), Value::character(QString::number(i))});
        }
        kalkulator calculator;
        ASSERT_NE(calculator.tape(), nullptr);
        // Of 31 rows the last 17 stay, numbered 15 to 31. The row that held 15 becomes record 1,
        // so the older rows are really gone and not just hidden.
        const int expected = rows == 31 ? 17 : 30;
        EXPECT_EQ(calculator.tape()->recCount(), expected) << rows;
        calculator.tape()->goTop();
        EXPECT_EQ(calculator.tape()->value(1).text().trimmed(), QString::number(rows == 31 ? 15 : 1)) << rows;
        EXPECT_EQ(calculator.tape()->recno(), 1);
        calculator.tape()->goBottom();
        EXPECT_EQ(calculator.tape()->value(1).text().trimmed(), QString::number(rows)) << rows;
    }
}

TEST_F(Kalkulator, TapeInUseIsReportedAndTheCalculatorStillWorks)
{
    const QString path = QDir(folder()).filePath(QStringLiteral("kalk.dbf"));
    // The holder keeps the table open until the test ends, so the calculator cannot get it and
    // goes on with no tape, after one message.
    auto holder = LocalTable::create(path, {testing::field("muv", Type::Character, 3),
                                            testing::field("szamok", Type::Character, 12)});
    ASSERT_TRUE(holder.ok());
    kalkulator calculator;
    EXPECT_EQ(calculator.tape(), nullptr);
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_EQ(ui_.calls()[0].style, 16);
    sendKey(&calculator, Qt::Key_unknown, QStringLiteral("4"));
    sendKey(&calculator, Qt::Key_unknown, QStringLiteral("*"));
    sendKey(&calculator, Qt::Key_unknown, QStringLiteral("2"));
    sendKey(&calculator, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("8"));
}

TEST_F(Kalkulator, ButtonsActLikeTheirKeysAndKeepTheKeyboardOnTheCalculator)
{
    kalkulator calculator;
    calculator.show();
    // 9,5 with the sign key shows -9.5, M+ stores it, CE empties only the display and MR brings it
    // back from the memory.
    for (const char16_t *caption : {u"9", u",", u"5", u"+/-", u"M+", u"CE", u"MR"})
        calculator.button(QString::fromUtf16(caption))->click();
    EXPECT_EQ(calculator.memoryBox()->text(), QStringLiteral("-9.5"));
    EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("-9.5"));
    // The recalled number serves as the first operand: -9.5 * 2 = -19.
    for (const char16_t *caption : {u"*", u"2", u"="})
        calculator.button(QString::fromUtf16(caption))->click();
    EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("-19"));
    // Tab is the calculator's sign key, not a move of the focus.
    sendKey(&calculator, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("19"));
    calculator.button(QStringLiteral("C"))->click();
    EXPECT_EQ(calculator.displayBox()->text(), QStringLiteral("0"));
    EXPECT_EQ(calculator.engine().eredmeny(), dec("0"));
}

TEST_F(Kalkulator, RunHandsTheResultBackThroughRecKer)
{
    // Covers the ways out of the window: Ins and the hand-back button give the display, Esc gives
    // 0, and closing by the title bar gives the running result, 5 after 5+.
    struct Case {
        const char *name;
        std::function<void(QWidget *)> act;
        const char *result;
    };
    const Case cases[] = {
        {"Ins after 7*6=",
         [](QWidget *w) {
             for (const char *k : {"7", "*", "6"})
                 sendKey(w, Qt::Key_unknown, QString::fromLatin1(k));
             sendKey(w, Qt::Key_Return, QStringLiteral("\r"));
             sendKey(w, Qt::Key_Insert);
         },
         "42"},
        {"Esc",
         [](QWidget *w) {
             sendKey(w, Qt::Key_unknown, QStringLiteral("9"));
             sendKey(w, Qt::Key_Escape);
         },
         "0"},
        {"title bar after 5+",
         [](QWidget *w) {
             sendKey(w, Qt::Key_unknown, QStringLiteral("5"));
             sendKey(w, Qt::Key_unknown, QStringLiteral("+"));
             w->close();
         },
         "5"},
        {"the hand-back button",
         [](QWidget *w) {
             static_cast<kalkulator *>(w)->button(QStringLiteral("3"))->click();
             static_cast<kalkulator *>(w)->button(QString())->click();
         },
         "3"},
    };
    for (const Case &c : cases) {
        // No case yields -1, so a rec_ker that run failed to set would show, even where the
        // expected result is 0.
        publicVariables().rec_ker = Value::number(-1);
        // The action has to be arranged before run, which returns only once the calculator has
        // been closed.
        test::whenModalShown(c.act);
        const Value result = kalkulator::run();
        EXPECT_EQ(result.toDecimal(), dec(c.result)) << c.name;
        EXPECT_EQ(publicVariables().rec_ker.toDecimal(), dec(c.result)) << c.name;
    }
}

}  // namespace
}  // namespace tav
