/*
 * Exercises DataScope, which keeps result sets in numbered work areas under aliases and has one
 * current area. Sets opened in a scope take their settings from it and look up other aliases
 * through it, until they are closed or replaced or the scope is destroyed. The tests hold their
 * own shared pointers where they need to see what becomes of a set after that.
 */
#include "platform/rows/data_scope.h"

#include "result_set_fixture.h"

#include <gtest/gtest.h>

using namespace tav;
using namespace tav::testing;

namespace {

TEST(DataScope, OpensUnderCaseInsensitiveAliasesInWorkAreas)
{
    DataScope scope;
    EXPECT_EQ(scope.open(namesSet({"a"}, "first")), 1);
    // The last argument keeps the first area current. The alias also becomes the set's name and
    // keeps its spelling, though lookups ignore case.
    EXPECT_EQ(scope.open(namesSet({"b"}), QStringLiteral("Second"), false), 2);
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("first")) << "opened without selecting";
    EXPECT_TRUE(scope.used(QStringLiteral("SECOND")));
    EXPECT_TRUE(scope.used(2));
    EXPECT_FALSE(scope.used(QStringLiteral("third")));
    EXPECT_EQ(scope.area(QStringLiteral("second")), 2);
    EXPECT_EQ(scope.alias(2), QStringLiteral("Second"));
    EXPECT_EQ(scope.set(QStringLiteral("second"))->name(), QStringLiteral("Second"));
    EXPECT_EQ(scope.aliases(), qsl({"first", "Second"}));

    // The last two sit just outside the accepted letters: U+0250 follows U+024F, which is accepted
    // further down, and U+00BF is punctuation right before the accented capitals.
    const struct { const char *alias; } invalid[] = {{"1abc"}, {"a b"}, {"a.b"}, {""}, {"a-b"}, {"a\u0250"}, {"\u00bfa"}};
    for (const auto &c : invalid) {
        auto set = namesSet({"x"}, "");
        // A refused open returns 0 and takes no area, so the next valid one still gets area 3.
        EXPECT_EQ(scope.open(set, QString::fromUtf8(c.alias)), 0) << c.alias;
    }
    EXPECT_EQ(scope.open(namesSet({"ő"}), QStringLiteral("összeg")), 3) << "Hungarian letters are fine";
    EXPECT_EQ(scope.open(namesSet({"u"}), QStringLiteral("_Z9\u024f")), 4) << "underscore, digits after the first";

    scope.select(QStringLiteral("first"));
    // Closing the current set does not move the selection to another area: area 1 stays current
    // but empty, and the next open fills it.
    scope.close(QStringLiteral("FIRST"));
    EXPECT_FALSE(scope.used(QStringLiteral("first")));
    EXPECT_EQ(scope.current(), nullptr) << "the current area is now empty";
    EXPECT_EQ(scope.open(namesSet({"c"}), QStringLiteral("fourth")), 1) << "the lowest free area is reused";
}

TEST(DataScope, ReopeningAnAliasReplacesTheSet)
{
    DataScope scope;
    scope.create(QStringLiteral("cur"), {field("a", Type::Character, 3)});
    // This pointer keeps the replaced set alive, so that its link to the scope can be checked
    // afterwards.
    auto old = scope.set(QStringLiteral("cur"));
    auto fresh = scope.create(QStringLiteral("CUR"), {field("b", Type::Numeric, 4)});
    EXPECT_EQ(scope.aliases().size(), 1);
    EXPECT_EQ(scope.set(QStringLiteral("cur")), fresh);
    EXPECT_EQ(old->scope(), nullptr) << "the closed set no longer looks things up here";
    EXPECT_EQ(scope.current(), fresh.get());
}

TEST(DataScope, SelectRemembersAndRestoresTheCurrentArea)
{
    DataScope scope;
    scope.open(namesSet({"a"}), QStringLiteral("one"));
    scope.open(namesSet({"b"}), QStringLiteral("two"));
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("two"));
    {
        // The guard puts back the area that was current here when the block ends, whatever was
        // selected in between.
        CurrentAreaGuard guard(scope);
        EXPECT_TRUE(scope.select(QStringLiteral("ONE")));
        EXPECT_EQ(scope.currentAlias(), QStringLiteral("one"));
        EXPECT_FALSE(scope.select(QStringLiteral("nincs")));
        EXPECT_EQ(scope.currentAlias(), QStringLiteral("one")) << "a failed select keeps the area";
        // Areas 1 and 2 are taken, so this lands on 3, which holds no set.
        scope.select(0);
        EXPECT_EQ(scope.currentArea(), 3) << "SELECT 0 takes the lowest free area";
        EXPECT_EQ(scope.current(), nullptr);
    }
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("two"));
    const int remembered = scope.currentArea();
    scope.select(1);
    scope.select(remembered);
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("two"));
}

TEST(DataScope, OpenAgainGivesAnIndependentView)
{
    DataScope scope;
    auto set = namesSet({"b", "a", "c"}, "tab");
    scope.open(set);
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    set->goBottom();
    // Both sets share one store, so the tag made above can be used through the second view too.
    // Position and order are separate: the new view starts at record 1 while the first stays at 3.
    auto again = scope.openAgain(QStringLiteral("TAB"), QStringLiteral("tab2"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("tab2"));
    EXPECT_EQ(again->store(), set->store());
    EXPECT_EQ(again->recno(), 1);
    EXPECT_EQ(set->recno(), 3);
    ASSERT_TRUE(again->setOrder(QStringLiteral("name")));
    again->goTop();
    // By name the first row is "a", which was added second.
    EXPECT_EQ(again->recno(), 2);
    EXPECT_EQ(set->recno(), 3);
    EXPECT_EQ(scope.openAgain(QStringLiteral("nincs"), QStringLiteral("x")), nullptr);
}

TEST(DataScope, SetsFollowTheScopeEnvironment)
{
    DataScope scope;
    auto set = namesSet({"a", "b"});
    set->go(1);
    set->deleteRecord();
    scope.open(set);
    // The set is already open, so it must read the setting each time it is asked for its rows and
    // not keep a copy from when it was opened.
    scope.environment().deleted = false;
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{1, 2}));
    scope.environment().deleted = true;
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{2}));
    EXPECT_TRUE(Environment::global()->deleted) << "the program-wide setting is untouched";
}

TEST(DataScope, RowViewReadsOwnFieldsAndOtherAliases)
{
    DataScope scope;
    auto customers = namesSet({"Kovács", "Nagy"}, "vevo");
    auto orders = ResultSet::create(QStringLiteral("rendel"), {field("vevoid", Type::Numeric, 5)});
    orders->append({Value::number(2)});
    scope.open(customers);
    scope.open(orders);
    customers->go(2);

    // The row view looks up other aliases at the time of the call. It first finds Nagy at record
    // 2, and once customers has moved past its end the same view reads twenty blanks, the width of
    // the name field.
    const RowView row = orders->currentRow();
    EXPECT_EQ(row.value(QStringLiteral("VEVOID")), Value::number(2));
    EXPECT_FALSE(row.value(QStringLiteral("nincs")).has_value());
    EXPECT_EQ(row.lookup(QStringLiteral("VEVO"), QStringLiteral("name"))->text().trimmed(), QStringLiteral("Nagy"));
    EXPECT_FALSE(row.lookup(QStringLiteral("nincs"), QStringLiteral("name")).has_value());
    EXPECT_FALSE(row.lookup(QStringLiteral("vevo"), QStringLiteral("nincs")).has_value());
    customers->goBottom();
    customers->skip(1);
    EXPECT_EQ(row.lookup(QStringLiteral("vevo"), QStringLiteral("name"))->text(), QString(20, u' ')) << "EOF reads blank";
}

TEST(DataScope, DestroyingTheScopeClosesEverything)
{
    auto set = namesSet({"a"});
    // A weak pointer watches the set without keeping it alive. The scope is its only owner, so it
    // must be gone after the block, while the set held above survives without a scope.
    std::weak_ptr<ResultSet> other;
    {
        DataScope scope;
        scope.open(set, QStringLiteral("kept"));
        other = scope.create(QStringLiteral("gone"), {field("a", Type::Character, 1)});
        EXPECT_EQ(set->scope(), &scope);
    }
    EXPECT_TRUE(other.expired());
    EXPECT_EQ(set->scope(), nullptr);
    EXPECT_EQ(set->currentRow().lookup(QStringLiteral("kept"), QStringLiteral("name")), std::nullopt);
}

TEST(DataScope, GlobalScopeIsOneAndNumbersDiffer)
{
    EXPECT_EQ(DataScope::global().get(), DataScope::global().get());
    DataScope a;
    DataScope b;
    // Numbers tell scopes apart, the global one included, so no two living scopes may share one.
    EXPECT_NE(a.number(), b.number());
    EXPECT_NE(a.number(), DataScope::global()->number());
    EXPECT_EQ(&DataScope::global()->environment(), Environment::global().get())
        << "the program-wide settings are the global scope's";
    auto shared = std::make_shared<DataScope>();
    std::shared_ptr<DataScope> borrowed = shared;  // a form using its caller's scope
    borrowed->create(QStringLiteral("t"), {field("a", Type::Character, 1)});
    EXPECT_TRUE(shared->used(QStringLiteral("t")));
}

}  // namespace
