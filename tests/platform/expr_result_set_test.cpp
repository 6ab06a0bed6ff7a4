// Compiled expressions as filters and tag keys of result sets, and result-set
// records as the names of expressions.

#include "expr_test_support.h"

#include "platform/rows/data_scope.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/key_expression.h"

namespace tav {
namespace {

// Wraps a compiled expression as the key of a named tag; what is not set here keeps its default.
IndexTagDefinition tagOn(const QString &name, const Expression &key)
{
    IndexTagDefinition tag;
    tag.name = name;
    tag.key = exprKey(key);
    return tag;
}

// The declared sizes show up in results: nev reads back padded to 20 characters, and osszeg
// carries two decimals.
FieldList partnerFields()
{
    return {{"nev", Type::Character, 20}, {"osszeg", Type::Numeric, 10, 2}, {"datum", Type::Date, 8}};
}

// Append order gives record numbers 1 to 5, which the tests use as expected values. The set is
// left on record 1, so tests that read the current record start at Kovács.
std::shared_ptr<ResultSet> partners()
{
    auto set = ResultSet::create("partner", partnerFields());
    // The names mix upper and lower case and include a Cs and a Cu, so both case folding and
    // Hungarian ordering make a difference.
    const struct {
        const char *nev;
        int osszeg;
        int day;
    } rows[] = {{"Kovács", 1500, 10}, {"Nagy", 50, 20}, {"kovalik", 2500, 5}, {"Csonka", 1200, 1}, {"Cukor", 10, 2}};
    for (const auto &r : rows)
        EXPECT_TRUE(set->append({Value::character(QString::fromUtf8(r.nev)), Value::number(r.osszeg),
                                 Value::date(Date::fromYmd(2026, 1, r.day))}));
    set->goTop();
    return set;
}

// Uses EXPECT_TRUE because the ASSERT macros work only in functions returning void; after a
// failure the invalid expression is still returned.
Expression compiled(const char *text)
{
    Expression e = Expression::compile(QString::fromUtf8(text));
    EXPECT_TRUE(e.isValid()) << text << ": " << e.error().message().toStdString();
    return e;
}

// A row passes only when the result is true; null and errors both keep it out. In the IIF case,
// records 1, 3 and 4 exceed 100 and get null, so 2 and 5 remain.
TEST(ExprResultSet, FilterKeepsRowsWhereTheExpressionIsTrue)
{
    auto set = partners();
    const struct {
        const char *filter;
        std::vector<int> recnos;
    } cases[] = {
        {"UPPER(nev) = 'KOV' AND osszeg > 1000", {1, 3}},
        {"BETWEEN(datum, {2026.01.02}, {2026.01.10})", {1, 3, 5}},
        {"RECNO() > 3", {4, 5}},
        {"osszeg / 0 > 1", {}},         // a failing filter lets nothing through
        {"IIF(osszeg > 100, .NULL., .T.)", {2, 5}},
        // UPPER and LOWER write each row's text over the last row's: a
        // shorter name must not keep the tail of a longer one.
        {"UPPER(ALLTRIM(nev)) == 'NAGY'", {2}},
        {"LOWER(ALLTRIM(nev)) == 'cukor' OR UPPER(ALLTRIM(nev)) == 'KOVÁCS'", {1, 5}},
        {"NOT (osszeg > 1000)", {2, 5}},
        {"osszeg > 1000 OR .NULL.", {1, 3, 4}},  // null is no true
        {"NOT .NULL. OR nev = 'Nagy'", {2}},
    };
    // The same set is reused, so each filter must fully replace the one before it.
    for (const auto &c : cases) {
        set->setFilter(exprFilter(compiled(c.filter)));
        EXPECT_EQ(set->visibleRecnos(), c.recnos) << c.filter;
        EXPECT_EQ(set->filter()->expression(), QString::fromUtf8(c.filter));
    }
}

// The filter looks variables up when rows are tested, not when it is set. Raising hatar from 1400
// to 2000 therefore drops record 1, with 1500, without another setFilter call.
TEST(ExprResultSet, FilterReadsTheVariablesOfItsContext)
{
    auto set = partners();
    VariableStore locals;
    locals.set("hatar", Value::number(1400));
    ExprScope context;
    context.setLocals(&locals);
    set->setFilter(exprFilter(compiled("osszeg > m.hatar"), &context));
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{1, 3}));
    locals.set("hatar", Value::number(2000));
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{3}));
}

// Indexing also switches the visible order to the new tag. The second key negates the amount,
// which gives a descending order: 2500, 1500, 1200, 50, 10.
TEST(ExprResultSet, TagKeyOrdersByTheExpression)
{
    auto set = partners();
    ASSERT_TRUE(set->index(tagOn("unev", compiled("UPPER(nev)"))));
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{5, 4, 1, 3, 2}));  // cs after cu in Hungarian
    EXPECT_EQ(set->store()->tag(1)->expression(), QStringLiteral("UPPER(nev)"));
    // The searched text must be in upper case, since the keys hold UPPER(nev) and not the name as
    // stored.
    EXPECT_TRUE(set->seek(Value::character("KOVALIK"), SeekMatch::Exact, false));
    EXPECT_EQ(set->recno(), 3);
    ASSERT_TRUE(set->index(tagOn("osszeg", compiled("-osszeg"))));
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{3, 1, 4, 2, 5}));
}

TEST(ExprResultSet, CurrentRecordAndAliasesOfADataScope)
{
    DataScope data;
    auto set = partners();
    data.open(set, "partner");
    ResultSetRow current(set.get());
    ExprScope scope;
    scope.setCurrent(&current);
    scope.setDataScope(&data);
    EXPECT_EQ(test::typed(test::evalText("nev", scope)).toStdString(), "C:Kovács              ");
    // Field and record number come through the alias: 1500.00 + 1 on the first record.
    EXPECT_EQ(test::typed(test::evalText("partner.osszeg + RECNO('partner')", scope)).toStdString(), "N:1501.00");
    set->skip(1);
    EXPECT_EQ(test::typed(test::evalText("ALLTRIM(partner.nev) + STR(RECCOUNT())", scope)).toStdString(), "C:Nagy         5");

    // In a statement the '=' assigns, while in an expression it compares. Record 2 goes from 50 to
    // 100.00, and the refused text below must leave that value alone.
    const Expression assign = Expression::compileStatement("partner.osszeg = partner.osszeg * 2");
    EXPECT_TRUE(assign.evaluate(scope).ok());
    EXPECT_EQ(set->value(1), Value::number(Decimal::fromUnits(10000, 2)));
    const EvalResult refused = Expression::compileStatement("partner.osszeg = 'sok'").evaluate(scope);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(set->value(1), Value::number(Decimal::fromUnits(10000, 2)));

    // Aliases are resolved at each evaluation, so an expression compiled while the alias was open
    // fails with an error once it is closed.
    const Expression readAlias = compiled("partner.nev");
    EXPECT_TRUE(readAlias.evaluate(scope).ok());
    data.close("partner");
    EXPECT_EQ(readAlias.evaluate(scope).error.toStdString(), "Futási hiba a(z) 1. pozíción: ismeretlen alias: partner");
}

// Tag keys and conditions given as text go through the installed compiler, so it must be set
// before makeKeyFunction and makeTagCondition are called.
TEST(ExprResultSet, StoredTagExpressionsCompileInTheLanguage)
{
    installTagExpressionCompiler();
    const FieldList fields = partnerFields();
    auto key = makeKeyFunction("DTOS(datum) + STR(osszeg, 10, 2)", fields);
    ASSERT_TRUE(key) << key.error().toStdString();
    auto set = partners();
    // The date gives eight characters and STR ten, three of them blanks before 1500.00.
    EXPECT_EQ(key.value()->evaluate(set->currentRow()), Value::character("20260110   1500.00"));
    EXPECT_EQ(key.value()->expression(), QStringLiteral("DTOS(datum) + STR(osszeg, 10, 2)"));
    auto condition = makeTagCondition("osszeg > 1000 AND !DELETED()", fields);
    ASSERT_TRUE(condition) << condition.error().toStdString();
    EXPECT_TRUE(condition.value()->test(set->currentRow()));

    // Unknown fields are refused when the key is made, before any row is read: nve stands at
    // position 7, right after the six characters of "UPPER(".
    const struct {
        const char *text;
        const char *error;
    } refused[] = {
        {"UPPER(nve)", "Hibás indexkifejezés: UPPER(nve) (Futási hiba a(z) 7. pozíción: ismeretlen név: nve)"},
        {"nev +", "Hibás indexkifejezés: nev + (Szintaktikai hiba a(z) 6. pozíción: váratlan vége a kifejezésnek)"},
    };
    for (const auto &r : refused)
        EXPECT_EQ(makeKeyFunction(r.text, fields).error().toStdString(), r.error);
    // Clears the compiler again, because it is held outside this test's own objects.
    setTagExpressionCompiler({});
}

}  // namespace
}  // namespace tav
