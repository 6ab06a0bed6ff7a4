// Literals, operators, precedence, types, null and dates of the expression
// language, and syntax errors with their positions.

#include "expr_test_support.h"

namespace tav {
namespace {

using test::evalText;
using test::typed;

using test::runCases;

TEST(ExprSyntax, LiteralsOfEveryKind)
{
    // N is an exact decimal and F a floating number: an exponent makes F, and so does a literal
    // with too many digits, which then shows 15 significant ones. Empty dates display as blanks of
    // full width, 10 for a date and 19 for a date with time.
    runCases({
        {"42", "N:42"},
        {"3.25", "N:3.25"},
        {".5", "N:0.5"},
        {"1e3", "F:1000"},
        {"'abc'", "C:abc"},
        {"\"a'b\"", "C:a'b"},
        {"[x\"y]", "C:x\"y"},
        {"''", "C:"},
        {".T.", "L:.T."},
        {".f.", "L:.F."},
        {".y.", "L:.T."},
        {".NULL.", "X:.NULL."},
        {"null", "X:.NULL."},
        {"{2026.01.31}", "D:2026.01.31"},
        {"{^2026-02-28}", "D:2026.02.28"},
        {"{2026/3/5}", "D:2026.03.05"},
        {"{}", "D:          "},
        {"{2026.01.31 14:05}", "T:2026.01.31 14:05:00"},
        {"{^2026-01-31 14:05:09}", "T:2026.01.31 14:05:09"},
        {"{:}", "T:                   "},
        {"123456789012345678901234", "F:1.23456789012346e+23"},
    });
}

TEST(ExprSyntax, PrecedenceAndGrouping)
{
    // Several cases are chosen so that the wrong grouping gives another number. 2 ^ 3 ^ 2 is 8 ^ 2
    // = 64, where grouping from the right would give 512. 10 % 3 * 2 is 10 % 6 = 4, not 1 * 2. 7 %
    // 3 + 1 is 1 + 1 = 2, not 7 % 4 = 3, so % stands between the products and the sums.
    runCases({
        {"1 + 2 * 3", "N:7"},
        {"(1 + 2) * 3", "N:9"},
        {"10 - 4 - 3", "N:3"},
        {"2 ^ 3 ^ 2", "N:64"},        // powers group from the left
        {"2 ** 3", "N:8"},
        {"-2 ^ 2", "N:-4"},           // the sign applies to the power
        {"2 ^ -1", "F:0.5"},
        {"10 % 3 * 2", "N:4"},        // % binds looser than * and /
        {"7 % 3 + 1", "N:2"},
        {"1 + 2 = 3", "L:.T."},
        {"NOT 1 = 2", "L:.T."},
        {"!.F. AND .F.", "L:.F."},
        {".T. OR .F. AND .F.", "L:.T."},  // AND binds tighter than OR
        {".T. .OR. .F. .AND. .F.", "L:.T."},
        {".NOT. .T.", "L:.F."},
        {"1 < 2 AND 2 < 3", "L:.T."},
        {"- - 3", "N:3"},
    });
}

TEST(ExprSyntax, ArithmeticIsExactOnDecimals)
{
    // Multiplication keeps the decimals of its operands (3.30), while division drops trailing
    // zeros (2.5) and stops at 12 decimals. One floating operand makes the result floating. Errors
    // of two-sided operators point at the operator: the first factor of the overflow case has 20
    // digits, so the * is character 22.
    runCases({
        {"0.1 + 0.2", "N:0.3"},
        {"0.1 + 0.2 = 0.3", "L:.T."},
        {"1.10 * 3", "N:3.30"},
        {"10 / 4", "N:2.5"},
        {"1 / 3", "N:0.333333333333"},
        {"6 / 3", "N:2"},
        {"-7 % 3", "N:2"},            // the remainder takes the divisor's sign
        {"7 % -3", "N:-2"},
        {"1.5 * 1e0", "F:1.5"},
        {"1 / 0", "ERROR:Futási hiba a(z) 3. pozíción: nullával való osztás"},
        {"5 % 0", "ERROR:Futási hiba a(z) 3. pozíción: nullával való osztás"},
        {"99999999999999999999 * 99999999999999999999", "ERROR:Futási hiba a(z) 22. pozíción: numerikus túlcsordulás"},
        {"'a' * 2", "ERROR:Futási hiba a(z) 5. pozíción: típushiba a(z) '*' műveletnél (C, N)"},
        {"-'a'", "ERROR:Futási hiba a(z) 1. pozíción: típushiba az előjelnél (C)"},
    });
}

TEST(ExprSyntax, TextOperatorsAndComparison)
{
    // The = operator is not symmetric: 'abc' = 'ab' holds because the comparison ends with the
    // right side, but 'ab' = 'abc' does not. For the same reason any text equals ''. The ordering
    // agrees with this: 'abc' >= 'ab' is true and 'abc' > 'ab' false. An expected text of just
    // "ERROR:" accepts any message, as runCases compares the start.
    runCases({
        {"'ab' + 'cd'", "C:abcd"},
        {"'ab  ' - 'cd'", "C:abcd  "},  // trailing blanks move to the end
        {"'abc' = 'ab'", "L:.T."},       // non-exact: as far as the right side reaches
        {"'ab' = 'abc'", "L:.F."},
        {"'abc' == 'ab'", "L:.F."},
        {"'ab' == 'ab'", "L:.T."},
        {"'abc' = ''", "L:.T."},
        {"'abc' <> 'ab'", "L:.F."},
        {"'abc' # 'abd'", "L:.T."},
        {"'abc' != 'x'", "L:.T."},
        {"'b' > 'a'", "L:.T."},
        {"'abc' >= 'ab'", "L:.T."},
        {"'abc' > 'ab'", "L:.F."},
        {"'cs' > 'cz'", "L:.T."},       // Hungarian: cs is a letter after c
        {"'bc' $ 'abcd'", "L:.T."},
        {"'BC' $ 'abcd'", "L:.F."},     // case-sensitive
        {"'' $ 'abc'", "L:.F."},
        {"'a' = 1", "ERROR:Futási hiba a(z) 5. pozíción: típushiba a(z) '=' műveletnél (C, N)"},
        {"1 $ 'a'", "ERROR:"},
        {".T. = .T.", "L:.T."},
        {".T. AND 1", "ERROR:Futási hiba a(z) 9. pozíción: logikai érték kell (N)"},
    });
}

TEST(ExprSyntax, NullPropagates)
{
    // AND and OR give a definite answer when the other side alone decides it: .F. for AND, .T. for
    // OR. Otherwise the result is null. IIF treats a null condition as not true and takes the last
    // argument.
    runCases({
        {".NULL. + 1", "X:.NULL."},
        {"'a' + .NULL.", "X:.NULL."},
        {".NULL. = .NULL.", "X:.NULL."},
        {".NULL. == 'a'", "X:.NULL."},
        {"-.NULL.", "X:.NULL."},
        {"NOT .NULL.", "X:.NULL."},
        {".NULL. AND .F.", "L:.F."},    // three-valued logic
        {".NULL. AND .T.", "X:.NULL."},
        {".NULL. OR .T.", "L:.T."},
        {".NULL. OR .F.", "X:.NULL."},
        {"UPPER(.NULL.)", "X:.NULL."},
        {"IIF(.NULL., 1, 2)", "N:2"},
        {"{2026.01.01} + .NULL.", "X:.NULL."},
    });
}

TEST(ExprSyntax, DateArithmeticAndEmptyDates)
{
    // A number added to a date counts days, but added to a date with time it counts seconds:
    // 23:59:30 + 45 rolls over to 00:00:15 of the next day. Differences follow the same units, 29
    // days for February of a leap year and 90 seconds for 09:58:30 to 10:00. An empty date stays
    // empty, gives 0 in a difference and sorts before real dates.
    runCases({
        {"{2026.01.31} + 1", "D:2026.02.01"},
        {"1 + {2026.12.31}", "D:2027.01.01"},
        {"{2026.03.01} - 1", "D:2026.02.28"},
        {"{2024.03.01} - {2024.02.01}", "N:29"},
        {"{2026.01.01} + 1.9", "D:2026.01.02"},  // whole days
        {"{2026.01.31 23:59:30} + 45", "T:2026.02.01 00:00:15"},
        {"{2026.01.01 10:00} - {2026.01.01 09:58:30}", "N:90"},
        {"{} + 5", "D:          "},
        {"{} - {2026.01.01}", "N:0"},
        {"EMPTY({})", "L:.T."},
        {"{} < {2026.01.01}", "L:.T."},
        {"{2026.01.01} = {2026.01.01 00:00}", "L:.T."},
        {"{2026.01.02} > {2026.01.01 23:00}", "L:.T."},
        {"{9999.12.31} + 1", "ERROR:Futási hiba a(z) 14. pozíción: a dátum kívül esik a megengedett tartományon"},
        {"{2026.01.01} + 'a'", "ERROR:"},
        {"{2026.01.01} * 2", "ERROR:"},
    });
}

TEST(ExprSyntax, ErrorsGiveTheirPosition)
{
    // Text that ends too early reports one past its last character: "(1 + 2" has 6 and gives 7,
    // and the empty text gives 1. An unclosed text or date reports where it opens. In "f(1," the
    // early end is reported rather than the unknown function, so names are checked after the
    // argument list has been read.
    const struct {
        const char *text;
        int position;
        const char *reason;
    } cases[] = {
        {"1 +", 4, "váratlan vége a kifejezésnek"},
        {"(1 + 2", 7, "váratlan vége a kifejezésnek"},
        {"1 + 2)", 6, "váratlan elem: )"},
        {"'abc", 1, "lezáratlan szöveg"},
        {"[abc", 1, "lezáratlan szöveg"},
        {"{2026.02.30}", 1, "érvénytelen dátum"},
        {"{2026.01.01", 1, "lezáratlan dátum"},
        {"1 + ? 2", 5, "váratlan karakter: ?"},
        {"NOSUCH(1)", 1, "ismeretlen függvény: NOSUCH"},
        {"LEFT('a')", 1, "hibás argumentumszám: LEFT"},
        {"IIF(.T., 1)", 1, "hibás argumentumszám: IIF"},
        {"a.b.c", 1, "érvénytelen név: a.b.c"},
        {"x.y(1)", 1, "csak objektum metódusa hívható így: x.y"},
        {"ThisForm", 1, "az objektum maga nem érték: thisform"},
        {"f(1,", 5, "váratlan vége a kifejezésnek"},
        {"LEN('a' 'b')", 9, "hiányzó ')' vagy ','"},
        {"", 1, "váratlan vége a kifejezésnek"},
    };
    for (const auto &c : cases) {
        const Expression e = Expression::compile(QString::fromUtf8(c.text));
        // An assertion, because position and reason below mean something only for an expression
        // that failed to compile.
        ASSERT_FALSE(e.isValid()) << c.text;
        EXPECT_EQ(e.error().position, c.position) << c.text;
        EXPECT_EQ(e.error().reason, QString::fromUtf8(c.reason)) << c.text;
    }
    EXPECT_EQ(Expression::compile("1 +").error().message(), QStringLiteral("Szintaktikai hiba a(z) 4. pozíción: váratlan vége a kifejezésnek"));
    // A default-constructed Expression can be evaluated too and gives an error result. The scope
    // lives until the end of this full expression, which is long enough for the call.
    EXPECT_FALSE(Expression().evaluate(*std::make_unique<ExprScope>()).ok());
}

TEST(ExprSyntax, DeepNestingIsASyntaxErrorNotACrash)
{
    // A parser that calls itself for each bracket would use up the stack here, so the depth has to
    // be limited while parsing.
    EXPECT_FALSE(Expression::compile(QString(5000, u'(') + u'1' + QString(5000, u')')).isValid());
    QString chain = QStringLiteral("1");
    // No brackets at all this time: a long run of operators must hit a limit too, since grouping
    // from the left nests every sum inside the next one.
    for (int i = 0; i < 5000; ++i)
        chain += QStringLiteral("+1");
    const Expression e = Expression::compile(chain);
    ASSERT_FALSE(e.isValid());
    EXPECT_EQ(e.error().reason, QStringLiteral("túl összetett kifejezés"));
    // The lower bound of the limit: 50 levels have to go on compiling.
    EXPECT_TRUE(Expression::compile(QString(50, u'(') + u'1' + QString(50, u')')).isValid());
    // Blanks add no complexity, so this shows that the length of the text is limited separately.
    EXPECT_EQ(Expression::compile(QString(70000, u' ') + u'1').error().reason, QStringLiteral("túl hosszú kifejezés"));
}

TEST(ExprSyntax, CompiledOnceEvaluatesManyTimes)
{
    // x does not exist yet at this point and no scope is given: compiling checks the syntax and
    // leaves names to the evaluation.
    const Expression e = Expression::compile("x * 2");
    ASSERT_TRUE(e.isValid());
    VariableStore locals;
    ExprScope scope;
    scope.setLocals(&locals);
    for (int i = 0; i < 3; ++i) {
        // The store is changed behind the compiled expression, which must read it afresh: 0, 2, 4.
        locals.set("x", Value::number(i));
        EXPECT_EQ(e.evaluate(scope).value, Value::number(2 * i));
    }
    EXPECT_TRUE(Expression::compile("1 = 1").test(scope));
    QString error;
    // test() answers false for a failed evaluation as well, so a caller that must tell a failure
    // from a false condition has to pass the error text.
    EXPECT_FALSE(Expression::compile("1 / 0 = 1").test(scope, &error));
    EXPECT_FALSE(error.isEmpty());
    // A null condition counts as not fulfilled and does not come back as a third state.
    EXPECT_FALSE(Expression::compile(".NULL.").test(scope));
}

}  // namespace
}  // namespace tav
