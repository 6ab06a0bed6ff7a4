/*
 * Evaluates expression texts and compares their typed results, which shows that the routines can
 * be called by name with the right argument and result types. An expected text starts with a type
 * letter and a colon, and "ERROR:" stands for an evaluation that fails. The fixture registers the
 * routines before each test, so registration is repeated within one process. Most calls need only
 * their arguments; vag also needs a variable of its caller, so its test builds the scope by hand.
 */
#include "foundation/routine_registry.h"

#include "platform/state/clock.h"
#include "platform/expr_test_support.h"

#include <gtest/gtest.h>

using namespace tav;
using tav::test::runCases;

namespace {

class RoutinesByName : public ::testing::Test {
protected:
    void SetUp() override { registerCommonRoutines(); }
};

// betuszam drops the fraction: 2500.9 is spelled as 2500, not 2501. For two-digit years ctodd
// takes 49 as 2049 and 50 as 1950. A .NULL. argument gives .NULL. from betuszam, while a text
// argument is an error.
TEST_F(RoutinesByName, ConversionsAnswerThroughTheLanguage)
{
    runCases({
        {"betuszam(15)", "C:Tizenöt"},
        {"BETUSZAM(2500.9)", "C:Kettőezer-ötszáz"},
        {"betuszam(0)", "C:"},
        {"szback('00012305')", "C:F000123"},
        {"szamatal(szback(' 00012398 '))", "C:000123/98"},
        {"szamatal('---*---')", "C:- Nincs -"},
        {"pus(123456)", "C:    123 456"},
        {"pus(1234.5, 11, 2)", "C:   1 234.50"},
        {"pus(-123456)", "C:  - 123 456"},
        {"cstod('20120317')", "D:2012.03.17"},
        {"ctodd('491231')", "D:2049.12.31"},
        {"ctodd('500101')", "D:1950.01.01"},
        {"ctocd('120317')", "C:12.03.17"},
        {"lastday(DATE(2024, 2, 10))", "D:2024.02.29"},
        {"firstday(DATE(2012, 3, 17))", "D:2012.03.01"},
        {"ud(DATE(2012, 3, 17))", "C:2012-03-17"},
        {"napos(45, 30, 60, 90)", "C:  31 -  60"},
        {"napos(10, 30, 60, 90)", "C:   0 -  30"},
        {"napos(45, 30)", "C:1"},
        {"isempty('   ')", "L:.T."},
        {"isempty(.NULL.)", "L:.T."},
        {"isempty(0)", "L:.T."},
        {"isempty('a')", "L:.F."},
        {"betuszam(.NULL.)", "X:.NULL."},
        {"betuszam('15')", "ERROR:"},
        {"pus(1, 'x')", "ERROR:"},
        {"ud('2012')", "ERROR:"},
    });
}

// Code-page results are texts of one character per byte of the target page.
TEST_F(RoutinesByName, CodePageRoutinesGiveTheBytesOfTheTargetPage)
{
    // Byte 181 is the Á that wctopc gives, so the conversion from 852 to 1250 has to turn it back.
    runCases({
        {"ASC(wctopc('ő'))", "N:139"},       // CP852
        {"ASC(wctopc('Á'))", "N:181"},
        {"ASC(wctopc852('ő'))", "N:111"},    // CP437 has no ő: its base letter
        {"ASC(wctopc852('é'))", "N:130"},
        {"LEN(UTF8('A & B'))", "N:7"},       // 'A és B', é in two bytes
        {"ASC(SUBSTR(UTF8('é'), 1, 1))", "N:195"},
        {"ASC(cpconvert2(1250, 852, 'ć'))", "N:193"},  // byte 134 becomes 193
        {"cpconvert2(852, 1250, CHR(181))", "C:Á"},
        {"cpconvert2(852, 1250, wctopc('tűrő'))", "C:tűrő"},
        {"cpconvert2(1250, 65001, 'a')", "ERROR:"},
    });
}

TEST_F(RoutinesByName, MonthEdgesWithoutAnArgumentTakeToday)
{
    // The clock stands in February of a leap year, so the 29th shows that the length of the month
    // is computed for that year.
    TestClock clock(QDateTime(QDate(2024, 2, 10), QTime(9, 30)));
    runCases({
        {"lastday()", "D:2024.02.29"},
        {"firstday()", "D:2024.02.01"},
    });
}

// The expected values fit a start 7 characters after the label's position: ADO01 stands at 1, so
// reading starts at 8, the first digit. A label that is not found counts as position 0, so reading
// starts at 7, the blank before the number, and gives " 12". A length past the end is cut to the
// text.
TEST_F(RoutinesByName, VagReadsTheCallersXm)
{
    struct Case {
        const char *xm;
        const char *call;
        const char *expected;
    };
    const Case cases[] = {
        {"ADO01: 12345678 ADO02: 87654321", "vag('ADO02', 8)", "C:87654321"},
        {"ADO01: 12345678 ADO02: 87654321", "vag('ADO01', 8)", "C:12345678"},
        {"ADO01: 12345678 ADO02: 87654321", "vag('XYZ', 3)", "C: 12"},
        {"ADO01: 12345678", "vag('ADO01', 0)", "C:"},
        {"ADO01: 12345678", "vag('ADO01', 40)", "C:12345678"},
    };
    for (const Case &c : cases) {
        // The scope gets the address of this store, so the store is declared first and outlives
        // it.
        VariableStore locals;
        locals.set(QStringLiteral("xm"), Value::character(QString::fromUtf8(c.xm)));
        ExprScope scope;
        scope.setLocals(&locals);
        EXPECT_EQ(tav::test::typed(tav::test::evalText(QString::fromUtf8(c.call), scope)).toStdString(), c.expected)
            << c.call;
    }
    // Without xm in reach the evaluation fails instead of giving an empty text.
    ExprScope without;
    EXPECT_FALSE(tav::test::evalText(QStringLiteral("vag('A', 2)"), without).ok());
}

}  // namespace
