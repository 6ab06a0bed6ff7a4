// The standard functions with their edge cases, table by table.

#include "expr_test_support.h"

#include "platform/state/clock.h"
#include "platform/expr/expr_format.h"

namespace tav {
namespace {

using test::evalText;
using test::typed;

using test::runCases;

// Expected values are written as a type letter, a colon and the value, so a row pins the type as
// well as the content. EMPTY counts blanks, zero, false and the empty date as empty but not null,
// which only ISNULL and NVL pick out. TYPE takes an expression as text and answers U for an
// unknown name or broken syntax where evaluating it would fail.
TEST(ExprFunctions, LogicAndComparison)
{
    // Positions in messages count characters from 1: in IIF(1, 2, 3) the condition that is no
    // logical value stands at 5. BETWEEN includes both ends. A null makes the answer null when it
    // could still change it: INLIST(4, 1, .NULL.) finds no match, yet the null might have been
    // one. Non-exact '=' compares up to the length of the right side, so 'abc' matches 'ab' in the
    // list.
    runCases({
        {"EMPTY('   ')", "L:.T."},
        {"EMPTY(0)", "L:.T."},
        {"EMPTY(.F.)", "L:.T."},
        {"EMPTY({})", "L:.T."},
        {"EMPTY(.NULL.)", "L:.F."},
        {"EMPTY('a')", "L:.F."},
        {"ISNULL(.NULL.)", "L:.T."},
        {"ISNULL('')", "L:.F."},
        {"NVL(.NULL., 5)", "N:5"},
        {"NVL(1, 5)", "N:1"},
        {"IIF(1 > 0, 'yes', 1/0)", "C:yes"},  // the other branch is not evaluated
        {"IIF(1 < 0, 1/0, 'no')", "C:no"},
        {"IIF(1, 2, 3)", "ERROR:Futási hiba a(z) 5. pozíción: logikai érték kell (N)"},
        {"VARTYPE('a')", "C:C"},
        {"VARTYPE(1)", "C:N"},
        {"VARTYPE(1e2)", "C:N"},
        {"VARTYPE({})", "C:D"},
        {"VARTYPE({2026.01.01 10:00})", "C:T"},
        {"VARTYPE(.T.)", "C:L"},
        {"VARTYPE(.NULL.)", "C:X"},
        {"TYPE('1 + 1')", "C:N"},
        {"TYPE('nosuchname')", "C:U"},
        {"TYPE('1 +')", "C:U"},
        {"BETWEEN(5, 1, 10)", "L:.T."},
        {"BETWEEN(10, 1, 10)", "L:.T."},
        {"BETWEEN(11, 1, 10)", "L:.F."},
        {"BETWEEN({2026.03.01}, {2026.01.01}, {2026.06.30})", "L:.T."},
        {"BETWEEN('kovacs', 'k', 'l')", "L:.T."},
        {"BETWEEN(.NULL., 1, 2)", "X:.NULL."},
        {"BETWEEN(1, 'a', 2)", "ERROR:"},
        {"INLIST(2, 1, 2, 3)", "L:.T."},
        {"INLIST(4, 1, 2, 3)", "L:.F."},
        {"INLIST('abc', 'x', 'ab')", "L:.T."},  // non-exact '='
        {"INLIST(4, 1, .NULL.)", "X:.NULL."},
        {"INLIST(1, 'a')", "ERROR:"},
        {"MAX(1, 5, 3)", "N:5"},
        {"MIN(4, 2, 8)", "N:2"},
        {"MAX('alma', 'körte')", "C:körte"},
        {"MIN({2026.01.02}, {2026.01.01})", "D:2026.01.01"},
        {"MAX(1, .NULL.)", "X:.NULL."},
        {"MAX(1, 'a')", "ERROR:"},
    });
}

// Halves round away from zero, so -2.5 becomes -3, and a negative number of places rounds left of
// the point, 1234.5 to 1200. N is an exact decimal and F a binary float. The double for 2.675 lies
// slightly below that value, so rounding it naively would give 2.67; the F row demands 2.68 like
// its decimal twin.
TEST(ExprFunctions, Numbers)
{
    // INT cuts toward zero while FLOOR goes down, which shows only on negatives: -7 against -8 for
    // -7.1. MOD takes the sign of the divisor: -7 - 3 * floor(-7 / 3) = -7 + 9 = 2, where the C++
    // % operator would give -1.
    runCases({
        {"ROUND(2.675, 2)", "N:2.68"},
        {"ROUND(-2.5, 0)", "N:-3"},
        {"ROUND(1234.5, -2)", "N:1200"},
        {"ROUND(2.675e0, 2)", "F:2.68"},
        {"INT(7.9)", "N:7"},
        {"INT(-7.9)", "N:-7"},
        {"CEILING(7.1)", "N:8"},
        {"CEILING(-7.1)", "N:-7"},
        {"FLOOR(-7.1)", "N:-8"},
        {"FLOOR(7)", "N:7"},
        {"ABS(-3.5)", "N:3.5"},
        {"ABS(2)", "N:2"},
        {"MOD(-7, 3)", "N:2"},
        {"MOD(7.5, 2)", "N:1.5"},
        {"MOD(1, 0)", "ERROR:"},
        {"ROUND('a', 1)", "ERROR:Futási hiba a(z) 1. pozíción: a(z) 1. argumentum típusa hibás: szám kell (C)"},
    });
}

// Character positions start at 1, and a slice outside the text gives an empty or shorter string,
// not an error. Case conversion keeps the number of characters, hence ß stays as it is. The
// characters @ [ ` { are the direct ASCII neighbours of the two letter ranges, so a range check
// that is off by one changes them. The rows with á or ő as the eighth or ninth character break a
// run of eight just inside and just after it.
TEST(ExprFunctions, Text)
{
    // STRTRAN's fourth argument is the first occurrence to replace, the fifth how many (-1 for no
    // limit), and 1 as the sixth ignores case: from the second X on, 'aXaXaX' becomes 'aXa-a-'.
    // CHRTRAN pairs characters by position and drops those without a partner: with 'bd' and 'X', b
    // turns into X and d disappears. PADL, like the other pads, accepts numbers and dates too, and
    // it keeps the left part of a text that is too long. Oversized results must end in an error:
    // 'ab' repeated 100000000 times would be 200 million characters.
    runCases({
        {"ALLTRIM('  a b  ')", "C:a b"},
        {"LTRIM('  a ')", "C:a "},
        {"RTRIM('  a  ')", "C:  a"},
        {"TRIM('a  ')", "C:a"},
        {"UPPER('árvíztűrő')", "C:ÁRVÍZTŰRŐ"},
        {"LOWER('ÖT')", "C:öt"},
        {"UPPER('straße 1a')", "C:STRAßE 1A"},   // one character for one
        {"LOWER('Ő😀Z')", "C:ő😀z"},
        // Runs of eight ASCII characters take a shorter way: its edges, and accents around them.
        {"UPPER('@az[`AZ{ kovács anna   ')", "C:@AZ[`AZ{ KOVÁCS ANNA   "},
        {"LOWER('@az[`AZ{ KOVÁCS ANNA   ')", "C:@az[`az{ kovács anna   "},
        {"UPPER('abcdefgá')", "C:ABCDEFGÁ"},
        {"UPPER('abcdefghő')", "C:ABCDEFGHŐ"},
        {"UPPER('őabcdefghijklmnopqű')", "C:ŐABCDEFGHIJKLMNOPQŰ"},
        {"UPPER('µÿ abcdefgh')", "C:ΜŸ ABCDEFGH"},
        {"LOWER('ABCDEFGHI😀J')", "C:abcdefghi😀j"},
        {"LEFT('abcdef', 3)", "C:abc"},
        {"LEFT('ab', 5)", "C:ab"},
        {"LEFT('ab', -1)", "C:"},
        {"RIGHT('abcdef', 2)", "C:ef"},
        {"SUBSTR('abcdef', 3)", "C:cdef"},
        {"SUBSTR('abcdef', 2, 3)", "C:bcd"},
        {"SUBSTR('abc', 3, 10)", "C:c"},
        {"SUBSTR('abc', 4)", "C:"},        // past the end
        {"SUBSTR('abc', 10, 2)", "C:"},
        {"SUBSTR('abc', 0, 2)", "C:"},
        {"SUBSTR('abc', 2, 0)", "C:"},
        {"LEN('abc  ')", "N:5"},
        {"LEN('')", "N:0"},
        {"AT('b', 'abcb')", "N:2"},
        {"AT('b', 'abcb', 2)", "N:4"},
        {"AT('aa', 'aaaa', 2)", "N:3"},     // occurrences do not overlap
        {"OCCURS('aa', 'aaaaa')", "N:2"},
        {"AT('x', 'abc')", "N:0"},
        {"AT('', 'abc')", "N:0"},
        {"ATC('B', 'abc')", "N:2"},
        {"OCCURS('a', 'banana')", "N:3"},
        {"OCCURS('', 'banana')", "N:0"},
        {"STRTRAN('a b c', ' ', '_')", "C:a_b_c"},
        {"STRTRAN('abcabc', 'b')", "C:acac"},
        {"STRTRAN('aXaXaX', 'X', '-', 2)", "C:aXa-a-"},
        {"STRTRAN('aXaXaX', 'X', '-', 1, 1)", "C:a-aXaX"},
        {"STRTRAN('_GENER01 + _gener02', '_gener', 'G', 1, -1, 1)", "C:G01 + G02"},
        {"STRTRAN('abc', '', 'x')", "C:abc"},
        {"CHRTRAN('abcd', 'bd', 'X')", "C:aXc"},
        {"PADL('ab', 5)", "C:   ab"},
        {"PADR('ab', 5, '*')", "C:ab***"},
        {"PADC('ab', 6, '-')", "C:--ab--"},
        {"PADL('abcdef', 3)", "C:abc"},
        {"PADL(7, 3, '0')", "C:007"},
        {"PADR({2026.01.31}, 12)", "C:2026.01.31  "},
        {"SPACE(3)", "C:   "},
        {"SPACE(-1)", "C:"},
        {"REPLICATE('ab', 3)", "C:ababab"},
        {"REPLICATE('ab', 0)", "C:"},
        {"REPLICATE('ab', 100000000)", "ERROR:Futási hiba a(z) 1. pozíción: túl hosszú szöveg"},
        {"SPACE(1e15)", "ERROR:Futási hiba a(z) 1. pozíción: túl hosszú szöveg"},
        {"CHR(65)", "C:A"},
        {"CHR(64 + 2)", "C:B"},
        {"CHR(245)", "C:ő"},             // code page 1250
        {"CHR(256)", "ERROR:"},
        {"ASC('A')", "N:65"},
        {"ASC('ő')", "N:245"},
        {"ASC('😀')", "N:63"},             // no byte in 1250: '?'
        {"ASC('')", "N:0"},
        {"UPPER(1)", "ERROR:Futási hiba a(z) 1. pozíción: a(z) 1. argumentum típusa hibás: szöveg kell (N)"},
    });
}

// STR right-aligns in ten places without decimals unless told otherwise. When the width is short,
// decimals go first: 1234.57 needs seven places, so width 6 gives 1234.6. Whole digits are not
// cut, so 123456 in three places turns into stars. A value that rounds to zero loses its minus
// sign, as -0.4 does.
TEST(ExprFunctions, StrValAndTransform)
{
    // VAL reads the longest number at the start after blanks and returns 0 when there is none, so
    // a comma ends '1,5' at 1. In a TRANSFORM picture the sign needs a place of its own: -999 does
    // not fit '999' and becomes stars, while -12 fits '9999'. @Z blanks a zero, @B aligns left and
    // ! turns letters to upper case.
    runCases({
        {"STR(123)", "C:       123"},
        {"STR(123.456, 8, 2)", "C:  123.46"},
        {"STR(2.5)", "C:         3"},          // half away from zero
        {"STR(-2.5)", "C:        -3"},
        {"STR(-0.4)", "C:         0"},
        {"STR(1234.5678, 6, 2)", "C:1234.6"},  // decimals give way to the width
        {"STR(123456, 3)", "C:***"},
        {"STR(12, 2)", "C:12"},
        {"STR(1.005e0, 6, 2)", "C:  1.01"},
        {"STR(1, 0)", "ERROR:Futási hiba a(z) 1. pozíción: a hossz 1 és 255 között lehet"},
        {"STR('1')", "ERROR:"},
        {"VAL('12.5')", "N:12.5"},
        {"VAL('  -3abc')", "N:-3"},
        {"VAL('abc')", "N:0"},
        {"VAL('')", "N:0"},
        {"VAL('1,5')", "N:1"},
        {"VAL('.5')", "N:0.5"},
        {"VAL('-')", "N:0"},
        {"TRANSFORM(1234.5, '9999.99')", "C:1234.50"},
        {"TRANSFORM(12, '9999')", "C:  12"},
        {"TRANSFORM(-12, '9999')", "C: -12"},
        {"TRANSFORM(1234567, '9,999,999')", "C:1,234,567"},
        {"TRANSFORM(1234, '9,999,999')", "C:    1,234"},
        {"TRANSFORM(123456, '999')", "C:***"},
        {"TRANSFORM(-999, '999')", "C:***"},
        {"TRANSFORM(0.5, '99.99')", "C: 0.50"},
        {"TRANSFORM(0, '@Z 999')", "C:   "},
        {"TRANSFORM(12, '@B 9999')", "C:12  "},
        {"TRANSFORM('abcd', '!!XX')", "C:ABcd"},
        {"TRANSFORM('1234567', '999-9999')", "C:123-4567"},
        {"TRANSFORM('ab', 'XXXX')", "C:ab  "},
        {"TRANSFORM('abc', '@!')", "C:ABC"},
        {"TRANSFORM('abc', '@R! XX-X')", "C:AB-C"},
        {"TRANSFORM(12.5)", "C:12.5"},
        {"TRANSFORM({2026.01.31})", "C:2026.01.31"},
        {"TRANSFORM(.T.)", "C:.T."},
        {"TRANSFORM(.NULL.)", "C:.NULL."},
    });
}

// Empty dates print as blanks of the full width, ten for a date and nineteen for a date with time.
// CTOD and CTOT return such an empty value for text they can't read, whereas DATE and DATETIME
// fail on impossible parts.
TEST(ExprFunctions, Dates)
{
    // The clock has to be in place before the table runs, because DATE(), DATETIME() and TIME()
    // have fixed expected results. Its 250 milliseconds must not show in them. GOMONTH falls back
    // to the last day of a shorter month, so January 31 plus one month is February 28, and it
    // fails when the result would pass the year 9999.
    TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 5, 30, 250)));
    runCases({
        {"DATE()", "D:2026.03.15"},
        {"DATE(2024, 2, 29)", "D:2024.02.29"},
        {"DATE(2023, 2, 29)", "ERROR:Futási hiba a(z) 1. pozíción: érvénytelen dátum"},
        {"DATE(2026, 1)", "ERROR:"},
        {"DATETIME()", "T:2026.03.15 09:05:30"},
        {"DATETIME(2026, 1, 2, 3, 4, 5)", "T:2026.01.02 03:04:05"},
        {"DATETIME(2026, 1, 2)", "T:2026.01.02 00:00:00"},
        {"DATETIME(2026, 1, 2, 25)", "ERROR:"},
        {"TIME()", "C:09:05:30"},
        {"CTOD('2026.01.31')", "D:2026.01.31"},
        {"CTOD('2026-01-31')", "D:2026.01.31"},
        {"CTOD('31/01/2026')", "D:          "},  // not a date: the empty date
        {"CTOD('2026.02.30')", "D:          "},
        {"CTOD('')", "D:          "},
        {"DTOC({2026.01.31})", "C:2026.01.31"},
        {"DTOC({2026.01.31}, 1)", "C:20260131"},
        {"DTOC({})", "C:          "},
        {"DTOC({2026.01.31 10:00})", "C:2026.01.31"},
        {"DTOS({2026.01.31})", "C:20260131"},
        {"DTOS({})", "C:        "},
        {"CTOT('2026.01.31 10:20')", "T:2026.01.31 10:20:00"},
        {"CTOT('2026.01.31 10:20:30')", "T:2026.01.31 10:20:30"},
        {"CTOT('x')", "T:                   "},
        {"TTOC({2026.01.31 10:20:30})", "C:2026.01.31 10:20:30"},
        {"TTOC({2026.01.31 10:20:30}, 1)", "C:20260131102030"},
        {"TTOC({2026.01.31 10:20:30}, 2)", "C:10:20:30"},
        {"TTOD({2026.01.31 10:20:30})", "D:2026.01.31"},
        {"DTOT({2026.01.31})", "T:2026.01.31 00:00:00"},
        {"YEAR({2026.01.31})", "N:2026"},
        {"MONTH({2026.01.31 10:00})", "N:1"},
        {"DAY({2026.01.31})", "N:31"},
        {"YEAR({})", "N:0"},
        {"DOW({2026.03.15})", "N:1"},     // a Sunday
        {"DOW({2026.03.16})", "N:2"},
        {"DOW({2026.03.16}, 2)", "N:1"},  // weeks from Monday
        {"DOW({})", "N:0"},
        {"GOMONTH({2026.01.31}, 1)", "D:2026.02.28"},
        {"GOMONTH({2024.03.31}, -1)", "D:2024.02.29"},
        {"GOMONTH({2026.01.15}, 12)", "D:2027.01.15"},
        {"GOMONTH({}, 1)", "D:          "},
        {"GOMONTH({9999.12.01}, 1)", "ERROR:"},
        {"YEAR('2026')", "ERROR:Futási hiba a(z) 1. pozíción: a(z) 1. argumentum típusa hibás: dátum kell (C)"},
    });
}

// The inner text sees the caller's variables: kif yields "x * 2", which is then evaluated with x =
// 21 and gives 42.
TEST(ExprFunctions, EvaluateRunsTextInTheSameScope)
{
    VariableStore locals;
    locals.set("kif", Value::character("x * 2"));
    locals.set("x", Value::number(21));
    // The variable holds a call that evaluates the same variable again, so without a depth limit
    // the recursion would have no end.
    locals.set("self", Value::character("EVALUATE(self)"));
    ExprScope scope;
    // The scope is given the address of the store, so the store is declared first and outlives it.
    scope.setLocals(&locals);
    EXPECT_EQ(typed(evalText("EVALUATE(kif)", scope)), QStringLiteral("N:42"));
    // Two positions appear in the message: 1 is where the EVALUATE call starts in the outer text,
    // and 4 is one past the three characters of the inner '1 +'.
    EXPECT_EQ(typed(evalText("EVALUATE('1 +')", scope)),
              QStringLiteral("ERROR:Futási hiba a(z) 1. pozíción: Szintaktikai hiba a(z) 4. pozíción: váratlan vége a kifejezésnek"));
    // Text that evaluates itself stops at the nesting limit instead of the stack's end.
    EXPECT_TRUE(typed(evalText("EVALUATE(self)", scope)).contains(QStringLiteral("túl mély EVALUATE-beágyazás")));
}

// The C++ helpers must give what STR, TRANSFORM and VAL give in the language.
TEST(ExprFunctions, FormatHelpersMatchTheFunctions)
{
    // 31415 units with four decimals is 3.1415, cut to two decimals and padded to six places.
    EXPECT_EQ(formatStr(Value::number(Decimal::fromUnits(31415, 4)), 6, 2), QStringLiteral("  3.14"));
    EXPECT_EQ(transformValue(Value::character("abc"), "@!"), QStringLiteral("ABC"));
    EXPECT_EQ(readNumber("42 db"), Value::number(42));
}

}  // namespace
}  // namespace tav
