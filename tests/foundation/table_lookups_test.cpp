/*
 * Checks the lookups that report templates call, first directly on a data scope and then by name
 * through the expression evaluator. Small builder functions put in-memory tables into a scope, and
 * each test runs a list of input and expected result pairs over them. The results keep two
 * outcomes apart: a value that may be blank when nothing matches, and no value at all when the
 * table or tag needed is absent. The last part works on a login table on disk, opened through the
 * current folder that the fixture sets. The by-name test fills the process-wide scope and so has
 * to close it again.
 */
#include "foundation/table_lookups.h"

#include "foundation/routine_registry.h"
#include "platform/expr/expr_expression.h"
#include "platform/table/local_table.h"
#include "working_folder_test.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// The parse result is dereferenced unchecked, so pass only literals that are valid numbers.
Decimal dec(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// The invoice table with one row, current.
void openSzamla(DataScope &scope, const char *osszeg, const char *szafa)
{
    // The new set becomes the scope's current one, and the gross amount is worked out from its
    // current row.
    const auto szamla = scope.create(QStringLiteral("szamla"), {Field{"osszeg", Type::Numeric, 12, 2}, Field{"szafa", Type::Numeric, 5, 1}});
    ASSERT_TRUE(szamla->append({Value::number(dec(osszeg)), Value::number(dec(szafa))}));
}

// The chart of accounts with its tag `szsz` on the account number.
std::shared_ptr<ResultSet> openSztukor(DataScope &scope)
{
    const auto sztukor = scope.create(QStringLiteral("sztukor"), {Field{"szsz", Type::Character, 8}, Field{"neve", Type::Character, 30}});
    // The numbers are text, so they sort as text: "91" comes after "454". The last case of the
    // by-name test depends on this.
    for (const auto &[number, name] : {std::pair{"311", "Vevők"}, std::pair{"454", "Szállítók"}, std::pair{"91", "Árbevétel"}})
        sztukor->append({Value::character(QString::fromUtf8(number)), Value::character(QString::fromUtf8(name))});
    sztukor->index(IndexTagDefinition::on(QStringLiteral("szsz"), upperFieldKey(QStringLiteral("szsz"))));
    // Order 0 is the first tag, the one just added; the lookup test checks that this number is
    // unchanged after the calls.
    sztukor->setOrder(0);
    return sztukor;
}

TEST(Bruttof, GrossAmountOfTheCurrentInvoiceRow)
{
    struct Case {
        const char *osszeg;
        const char *szafa;
        const char *gross;
    };
    // The result is gross, rounded to a whole number: 333 plus 27 percent is 422.91 and gives 423,
    // while 0.4 at zero percent gives 0.
    const Case cases[] = {
        {"1000", "27", "1270"},
        {"333", "27", "423"},   // 422.91
        {"1", "50", "2"},       // 1.5: half away from zero
        {"-1", "50", "-2"},
        {"100", "0", "100"},
        {"0.4", "0", "0"},
    };
    for (const Case &c : cases) {
        DataScope scope;
        openSzamla(scope, c.osszeg, c.szafa);
        const std::optional<Decimal> gross = bruttof(scope);
        ASSERT_TRUE(gross.has_value()) << c.osszeg;
        EXPECT_EQ(*gross, dec(c.gross)) << c.osszeg << " " << c.szafa;
    }
    // A scope with no table gives no value, which is different from an amount of 0.
    DataScope empty;
    EXPECT_FALSE(bruttof(empty).has_value());
}

TEST(FokNeve, NameOfTheAccountThroughItsTag)
{
    DataScope scope;
    const auto sztukor = openSztukor(scope);
    struct Case {
        const char *number;
        const char *name;
    };
    // An unknown number such as 999 yields a value that is blank, not a missing one. It stands
    // before 311 so that a failed search is followed by one that must succeed again.
    const Case cases[] = {
        {"454", "Szállítók"},
        {"91", "Árbevétel"},
        {"999", ""},
        {"311", "Vevők"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> name = fok_neve(scope, Value::character(QString::fromUtf8(c.number)));
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->trimmed().toStdString(), c.name) << c.number;
    }
    EXPECT_EQ(sztukor->orderNumber(), 0) << "the table's own order stays";

    // The same table without an index: the account can't be looked up, and that shows as no value.
    DataScope noTag;
    noTag.create(QStringLiteral("sztukor"), {Field{"szsz", Type::Character, 8}, Field{"neve", Type::Character, 30}});
    EXPECT_FALSE(fok_neve(noTag, Value::character(QStringLiteral("311"))).has_value());
}

TEST(IsTagTest, AnswersForTheNamedOrCurrentSet)
{
    DataScope scope;
    openSztukor(scope);
    // Created last, so this set is the current one when the alias is left empty.
    scope.create(QStringLiteral("masik"), {Field{"a", Type::Character, 2}});
    struct Case {
        const char *tag;
        const char *alias;
        bool expected;
    };
    const Case cases[] = {
        {"szsz", "sztukor", true},
        {"SZSZ", "SZTUKOR", true},
        {"nincs", "sztukor", false},
        {"", "sztukor", false},
        {"  ", "sztukor", false},
        {"szsz", "nincsilyen", false},
        {"szsz", "", false},  // the current set is `masik`, which has no tags
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsTag(scope, QString::fromLatin1(c.tag), QString::fromLatin1(c.alias)), c.expected)
            << c.tag << " " << c.alias;
    // Once the chart of accounts is selected, the call without an alias finds the tag that the
    // empty alias missed above.
    scope.select(QStringLiteral("sztukor"));
    EXPECT_TRUE(IsTag(scope, QStringLiteral("szsz")));
}

// Report templates call the lookups by name on the program's tables.
TEST(TableLookupsByName, SeeTheGlobalDataScope)
{
    registerCommonRoutines();
    // A reference to the shared scope, not a copy: tables opened here stay open for later tests
    // until closeAll.
    DataScope &global = *DataScope::global();
    openSzamla(global, "1000", "27");
    openSztukor(global);
    struct Case {
        const char *expression;
        const char *display;
    };
    const Case cases[] = {
        {"bruttof()", "1270"},
        {"ALLTRIM(fok_neve('454'))", "Szállítók"},
        {"IsTag('szsz', 'sztukor')", ".T."},
        {"IsTag('', 'sztukor')", ".F."},
        {"ujkód('szsz')", "00000092"},  // after '91', the last code in the order of the first tag
    };
    // The expression scope is new for each case, so the expressions can reach the tables only
    // through the global data scope.
    for (const Case &c : cases) {
        ExprScope scope;
        const EvalResult r = Expression::compile(QString::fromUtf8(c.expression)).evaluate(scope);
        ASSERT_TRUE(r.ok()) << c.expression << ": " << r.error.toStdString();
        EXPECT_EQ(r.value.toDisplayString().toStdString(), c.display) << c.expression;
    }
    global.closeAll();
    ExprScope scope;
    // With the tables closed, the missing value of the direct call turns into an evaluation error
    // here.
    EXPECT_FALSE(Expression::compile(QStringLiteral("bruttof()")).evaluate(scope).ok());
}

}  // namespace

namespace {

// login.dbf of a working folder of the test's own.
class Kitette : public tav::test::WorkingFolderTest {
protected:
    void writeLogin()
    {
        TableOpenResult made = LocalTable::create(work_.filePath("login.dbf"), {Field{"kod", Type::Character, 6}, Field{"userid", Type::Character, 12}});
        ASSERT_TRUE(made.ok());
        // The rows are appended through a set outside the test's scope, so the scope has no login
        // table open when the lookup starts.
        ResultSet login(QStringLiteral("login"), made.store);
        login.append({Value::character(QStringLiteral("KB")), Value::character(QStringLiteral("kovacsb"))});
        login.append({Value::character(QStringLiteral("KBA")), Value::character(QStringLiteral("kovacsba"))});
        login.append({Value::character(QStringLiteral("NM")), Value::character(QStringLiteral(" nagym "))});
    }
};

TEST_F(Kitette, UserIdOfTheCodeFromLoginDbf)
{
    writeLogin();
    scope_.create(QStringLiteral("masik"), {Field{"a", Type::Character, 2}});
    // Codes match whole, apart from trailing blanks: "K" finds nothing although "KB" exists, and
    // "KB" doesn't stop at "KBA". The user id comes back trimmed on both sides, as " nagym "
    // shows.
    const std::pair<const char *, const char *> cases[] = {
        {"KB", "kovacsb"}, {"KB  ", "kovacsb"}, {"KBA", "kovacsba"}, {"NM", "nagym"}, {"K", ""}, {"NINCS", ""}, {"", ""}, {"  ", ""}};
    for (const auto &[code, user] : cases) {
        const std::optional<QString> got = kitette(scope_, QString::fromUtf8(code));
        ASSERT_TRUE(got.has_value()) << code;
        EXPECT_EQ(got->toStdString(), user) << code;
        // The lookup opens login itself but must hand back the caller's current set, on a miss as
        // well as on a hit.
        EXPECT_EQ(scope_.currentAlias(), QStringLiteral("masik")) << code;
    }
    // The login table stays open in the scope after the calls.
    EXPECT_TRUE(scope_.used(QStringLiteral("login")));
    EXPECT_TRUE(host_.messages().isEmpty());
}

TEST_F(Kitette, MissingLoginTableIsAnError)
{
    // Compared with an optional, so this demands a present but empty text; the next line, with a
    // real code and no file, demands no value.
    EXPECT_EQ(kitette(scope_, QString()), QString()) << "an empty code needs no table";
    EXPECT_FALSE(kitette(scope_, QStringLiteral("KB")).has_value());
    EXPECT_FALSE(host_.messages().isEmpty());
}

}  // namespace
