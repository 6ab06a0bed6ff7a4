/*
 * Builds small result sets in memory, puts index tags on them and compares the row order, the
 * record a seek lands on and the way skipping goes on from there with hand-written expectations. A
 * definition made of a tag name and a key function goes to index(), which also makes the new tag
 * the current order, so the visible rows can be read right after it. Order, record pointer and
 * found flag belong to the result set, so later checks in a test often depend on the state left by
 * earlier ones. Record numbers count from 1 in the order of appending.
 */
#include "platform/rows/index_tag.h"
#include "platform/rows/result_set.h"

#include "result_set_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tav;
using namespace tav::testing;

namespace {

// The argument names only the tag; the key is the name field whatever the tag is called. So
// byName("back", true) gives a second, descending tag over the same column.
IndexTagDefinition byName(const char *tag = "name", bool descending = false)
{
    return IndexTagDefinition::on(QString::fromLatin1(tag), fieldKey(QStringLiteral("name")), descending);
}

// In Hungarian cs, gy, ly, ny, sz, ty, zs and dzs are letters of their own that follow their first
// letter. A plain character comparison would put "csak" before "cukor", since s comes before u;
// here "cukor" must come first.
TEST(IndexTagOrder, TextKeysFollowHungarianCollation)
{
    struct Case {
        std::initializer_list<const char *> rows;
        QStringList ascending;
    };
    const Case cases[] = {
        {{"csak", "cukor"}, qsl({"cukor", "csak"})},
        {{"gyár", "gumi"}, qsl({"gumi", "gyár"})},
        {{"lyuk", "lusta", "nyúl", "nulla"}, qsl({"lusta", "lyuk", "nulla", "nyúl"})},
        {{"szép", "sör", "tyúk", "tükör", "zsák", "zúz"}, qsl({"sör", "szép", "tükör", "tyúk", "zúz", "zsák"})},
        {{"dzsem", "dzéta", "dob"}, qsl({"dob", "dzéta", "dzsem"})},
        {{"Bea", "ágy", "Adam", "Ábel"}, qsl({"Ábel", "Adam", "ágy", "Bea"})},  // á is a only up to accents
    };
    for (const Case &c : cases) {
        // A fresh set for each case, so no tag or row of the case before can influence the order.
        auto set = namesSet(c.rows);
        ASSERT_TRUE(set->index(byName()));
        EXPECT_EQ(visibleNames(*set), c.ascending);
        // Indexes again under the tag name already in use, this time descending, so the new
        // definition has to take effect in place of the ascending one.
        ASSERT_TRUE(set->index(byName("name", true)));
        // No case holds two equal keys, so the descending order is the exact reverse of the
        // ascending one.
        QStringList descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(visibleNames(*set), descending);
    }
}

// As text "10.5" would sort before "9.99" and the order would be b, a, c. By value it is -2, 9.99,
// 10.5, which gives b, c, a.
TEST(IndexTagOrder, NumbersDatesAndLogicalsOrderByValue)
{
    auto set = ResultSet::create(QStringLiteral("t"), {field("n", Type::Numeric, 8, 2), field("d", Type::Date, 8),
                                                       field("l", Type::Logical, 1), field("name", Type::Character, 3)});
    const struct { const char *n; Date d; bool l; const char *name; } rows[] = {
        {"10.5", Date::fromYmd(2024, 3, 1), true, "a"},
        {"-2", Date(), false, "b"},
        {"9.99", Date::fromYmd(2023, 12, 31), true, "c"},
    };
    for (const auto &r : rows)
        set->append({Value::number(*Decimal::parse(QString::fromLatin1(r.n))), Value::date(r.d), Value::logical(r.l), chr(r.name)});
    // In the logical case false comes before true, so b leads. Rows a and c are both true, and
    // equal keys stay in record order.
    const struct { const char *field; QStringList expected; } cases[] = {
        {"n", qsl({"b", "c", "a"})},
        {"d", qsl({"b", "c", "a"})},  // the empty date first
        {"l", qsl({"b", "a", "c"})},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(set->index(IndexTagDefinition::on(QString::fromLatin1(c.field), fieldKey(QString::fromLatin1(c.field)))));
        EXPECT_EQ(visibleNames(*set), c.expected) << c.field;
    }
}

// Tags are numbered from 1 in the order they were added: name is 1, idd is 2, upname is 3. Number
// 0 and the empty name both stand for natural order. The checks run on one set, and each block
// starts from the order the block before it left.
TEST(IndexTagOrder, SeveralTagsByNameAndNumber)
{
    auto set = namesSet({"b", "c", "a"});
    ASSERT_TRUE(set->index(byName()));
    ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("idd"), fieldKey(QStringLiteral("id")), true)));
    ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("upname"), upperFieldKey(QStringLiteral("name")))));
    EXPECT_EQ(set->tagCount(), 3);
    EXPECT_EQ(set->tagName(2), QStringLiteral("idd"));
    // A number past the last tag gives an empty name.
    EXPECT_EQ(set->tagName(4), QString());
    EXPECT_EQ(set->store()->tag(3)->expression(), QStringLiteral("UPPER(name)"));

    struct Case { QString order; int number; QStringList expected; };
    // "NAME" must find the tag "name", so the lookup ignores case. The descending id order lists
    // the records from last to first: a, c, b.
    const Case cases[] = {
        {QStringLiteral("NAME"), 1, qsl({"a", "b", "c"})},
        {QStringLiteral("idd"), 2, qsl({"a", "c", "b"})},
        {QString(), 0, qsl({"b", "c", "a"})},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(set->setOrder(c.order)) << c.order.toStdString();
        EXPECT_EQ(set->orderNumber(), c.number);
        EXPECT_EQ(visibleNames(*set), c.expected) << c.order.toStdString();
        // Selecting by number must give the same rows as selecting by name did just before.
        ASSERT_TRUE(set->setOrder(c.number));
        EXPECT_EQ(visibleNames(*set), c.expected) << c.number;
    }
    // The last case left natural order selected, so after both refusals, an unknown name and a
    // number beyond the tags, the order number must still be 0.
    EXPECT_FALSE(set->setOrder(QStringLiteral("nincs")));
    EXPECT_FALSE(set->setOrder(7));
    EXPECT_EQ(set->orderNumber(), 0) << "a refused order keeps the old one";

    ASSERT_TRUE(set->setOrder(QStringLiteral("upname")));
    // Removing tag 1 moves upname from number 3 to 2. An order remembered by its number would now
    // point past the last tag.
    ASSERT_TRUE(set->deleteTag(QStringLiteral("name")));
    EXPECT_EQ(set->orderName(), QStringLiteral("upname")) << "the order is kept by name when numbers shift";
    EXPECT_EQ(set->orderNumber(), 2);
    ASSERT_TRUE(set->deleteTag(QStringLiteral("upname")));
    EXPECT_EQ(set->orderNumber(), 0) << "a removed tag falls back to natural order";
    EXPECT_EQ(visibleNames(*set), qsl({"b", "c", "a"}));
    // Makes a tag the current order first, so that deleting all tags has to drop an order in use.
    ASSERT_TRUE(set->setOrder(QStringLiteral("idd")));
    set->deleteAllTags();
    EXPECT_EQ(set->tagCount(), 0);
    EXPECT_EQ(set->orderNumber(), 0);
}

TEST(IndexTagSeek, ExactPrefixAndNear)
{
    // Records: 1 alma, 2 almás, 3 barack, 4 cukor, 5 csak, 6 körte (deleted).
    struct Case {
        const char *what;
        bool descending;
        // The type of the key must fit the tag; these cases use text throughout.
        Value key;
        SeekMatch match;
        // Decides only where a miss leaves the record pointer: on the next key in tag order if
        // set, at EOF otherwise. The result of the seek is false either way.
        bool near;
        bool found;
        int recno;  // 0: EOF
    };
    // The visible ascending order is alma, almás, barack, cukor, csak, which is records 1 to 5.
    // The key "bz" falls between barack and cukor, so near gives record 4 ascending and record 3
    // descending. A descending search for "alm" meets almás before alma and so gives record 2, and
    // descending "a" lies below every key, which leaves nothing to land on.
    const Case cases[] = {
        {"exact hit", false, chr("barack"), SeekMatch::Exact, false, true, 3},
        {"exact ignores trailing blanks", false, chr("barack  "), SeekMatch::Exact, false, true, 3},
        {"prefix is not exact", false, chr("barac"), SeekMatch::Exact, false, false, 0},
        {"prefix hit", false, chr("barac"), SeekMatch::Prefix, false, true, 3},
        {"prefix takes the first", false, chr("alm"), SeekMatch::Prefix, false, true, 1},
        {"environment is non-exact", false, chr("alm"), SeekMatch::Environment, false, true, 1},
        {"miss without near is EOF", false, chr("b"), SeekMatch::Exact, false, false, 0},
        {"miss with near lands on next", false, chr("bz"), SeekMatch::Prefix, true, false, 4},
        {"c is before cs", false, chr("c"), SeekMatch::Prefix, false, true, 4},
        {"cs finds csak", false, chr("cs"), SeekMatch::Prefix, false, true, 5},
        {"deleted key is hidden", false, chr("körte"), SeekMatch::Exact, false, false, 0},
        {"past the end with near is EOF", false, chr("zab"), SeekMatch::Prefix, true, false, 0},
        {"case matters", false, chr("Alma"), SeekMatch::Prefix, false, false, 0},
        {"descending exact", true, chr("alma"), SeekMatch::Exact, false, true, 1},
        {"descending prefix takes the first in tag order", true, chr("alm"), SeekMatch::Prefix, false, true, 2},
        {"descending near lands on the next lower key", true, chr("bz"), SeekMatch::Prefix, true, false, 3},
        {"descending past the end", true, chr("a"), SeekMatch::Exact, true, false, 0},
    };
    for (const Case &c : cases) {
        // A descending order is either a tag built so or an ascending tag read
        // backwards (SET ORDER ... DESCENDING); both must seek alike.
        for (bool readBackwards : {false, true}) {
            // Ascending cases have a single variant, so the second pass is skipped for them.
            if (readBackwards && !c.descending)
                continue;
            const std::string what = std::string(c.what) + (readBackwards ? " (ascending tag read backwards)" : "");
            // Built anew for each run, so the pointer and found flag of one seek cannot make the
            // next one pass.
            auto set = namesSet({"alma", "almás", "barack", "cukor", "csak", "körte"});
            set->go(6);
            set->deleteRecord();
            // For the backward variant the tag itself is built ascending; setOrder below then
            // turns the reading direction.
            ASSERT_TRUE(set->index(byName("name", c.descending && !readBackwards)));
            if (readBackwards) {
                ASSERT_TRUE(set->setOrder(QStringLiteral("name"), true));
            }
            EXPECT_EQ(set->seek(c.key, c.match, c.near), c.found) << what;
            EXPECT_EQ(set->found(), c.found) << what;
            if (c.recno) {
                EXPECT_EQ(set->recno(), c.recno) << what;
                // Skipping goes on from the found record in the order's direction.
                const std::vector<int> order = set->visibleRecnos();
                const auto at = std::find(order.begin(), order.end(), c.recno);
                ASSERT_NE(at, order.end()) << what;
                // The last record in the order has no follower to compare with, so the skip is
                // left out there, as for csak in the ascending cases.
                if (at + 1 != order.end()) {
                    EXPECT_TRUE(set->skip(1)) << what;
                    EXPECT_EQ(set->recno(), *(at + 1)) << what;
                }
            } else {
                EXPECT_TRUE(set->eof()) << what;
            }
        }
    }
}

// The direction given to setOrder is absolute and does not flip the direction the tag was built
// with. "back" is built descending, so true leaves it as it is and false reads it backwards.
TEST(IndexTagOrder, ExistingTagReadInEitherDirection)
{
    auto set = namesSet({"cukor", "alma", "csak", "barack"});
    ASSERT_TRUE(set->index(byName()));
    ASSERT_TRUE(set->index(byName("back", true)));
    struct Case {
        const char *tag;
        int direction;  // -1 as built, 0 ascending, 1 descending
        QStringList names;
        bool descending;
    };
    const Case cases[] = {
        {"name", 1, qsl({"csak", "cukor", "barack", "alma"}), true},
        {"name", 0, qsl({"alma", "barack", "cukor", "csak"}), false},
        {"back", 0, qsl({"alma", "barack", "cukor", "csak"}), false},
        {"back", 1, qsl({"csak", "cukor", "barack", "alma"}), true},
        {"name", -1, qsl({"alma", "barack", "cukor", "csak"}), false},
        {"back", -1, qsl({"csak", "cukor", "barack", "alma"}), true},
    };
    for (const Case &c : cases) {
        const QString tag = QString::fromLatin1(c.tag);
        // A negative direction leaves the second argument out, and the tag is then read in the
        // direction it was built.
        ASSERT_TRUE(c.direction < 0 ? set->setOrder(tag) : set->setOrder(tag, c.direction == 1));
        const std::string what = std::string(c.tag) + " " + std::to_string(c.direction);
        EXPECT_EQ(visibleNames(*set), c.names) << what;
        EXPECT_EQ(set->orderDescending(), c.descending) << what;
        EXPECT_EQ(set->orderName(), tag) << what;
        // Top, bottom and a step back agree with the listed order.
        ASSERT_TRUE(set->goTop());
        EXPECT_EQ(set->value(QStringLiteral("name"))->text().trimmed(), c.names.front()) << what;
        ASSERT_TRUE(set->goBottom());
        EXPECT_EQ(set->value(QStringLiteral("name"))->text().trimmed(), c.names.back()) << what;
        // With four names the bottom is index 3 of the list, so one step back must be index 2.
        ASSERT_TRUE(set->skip(-1));
        EXPECT_EQ(set->value(QStringLiteral("name"))->text().trimmed(), c.names[2]) << what;
    }
    // A changed row takes its place in the reversed order.
    ASSERT_TRUE(set->setOrder(QStringLiteral("name"), true));
    // go() takes a record number, not a position in the order. Record 2 is alma, the last row in
    // this direction; renamed to zab it must move to the front.
    ASSERT_TRUE(set->go(2));
    ASSERT_TRUE(set->replace(QStringLiteral("name"), chr("zab")));
    EXPECT_EQ(visibleNames(*set), qsl({"zab", "csak", "cukor", "barack"}));
    EXPECT_FALSE(set->setOrder(QStringLiteral("none"), true));
    // An empty name is accepted together with a direction, but the direction is dropped.
    ASSERT_TRUE(set->setOrder(QString(), true));
    EXPECT_FALSE(set->orderDescending()) << "natural order has no direction";
}

// A seek without a match argument takes its rules from the environment. The environment is shared
// by pointer and changed after it was attached, so the set must look at it at each seek and not
// keep a copy of the settings.
TEST(IndexTagSeek, EnvironmentDecidesExactAndNear)
{
    auto env = std::make_shared<Environment>();
    auto set = namesSet({"alma", "cukor"});
    set->setEnvironment(env);
    set->index(byName());
    EXPECT_TRUE(set->seek(chr("al")));
    env->exact = true;
    EXPECT_FALSE(set->seek(chr("al")));
    EXPECT_TRUE(set->eof());
    env->near = true;
    // Exact is still on here. "b" matches nothing, and near moves the pointer to cukor, record 2,
    // while the result stays false.
    EXPECT_FALSE(set->seek(chr("b")));
    EXPECT_EQ(set->recno(), 2);
}

// Records 1, 2 and 3 hold 30, 10 and 20 with the dates January 3, 1 and 2. Tag d is number 1 and
// tag n number 2; n was indexed last and is the current order.
TEST(IndexTagSeek, OtherKeyKindsAndErrors)
{
    auto set = ResultSet::create(QStringLiteral("t"), {field("n", Type::Integer, 4), field("d", Type::Date, 8)});
    for (int i : {30, 10, 20})
        set->append({Value::integer(i), Value::date(Date::fromYmd(2024, 1, i / 10))});
    ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("d"), fieldKey(QStringLiteral("d")))));
    ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("n"), fieldKey(QStringLiteral("n")))));

    // The key is a number while the field is an integer; the two kinds must compare by value.
    EXPECT_TRUE(set->seek(Value::number(20)));
    EXPECT_EQ(set->recno(), 3);
    EXPECT_FALSE(set->seek(Value::number(15), SeekMatch::Exact, true));
    EXPECT_EQ(set->recno(), 3) << "near lands on 20";
    // The last argument names the tag to search by its number. January 3 belongs to record 1.
    EXPECT_TRUE(set->seek(Value::date(Date::fromYmd(2024, 1, 3)), SeekMatch::Exact, false, 1));
    EXPECT_EQ(set->recno(), 1) << "seek in another tag";
    EXPECT_EQ(set->orderName(), QStringLiteral("n")) << "without changing the order";

    // Text against an integer key is refused with a message about the type, not treated as an
    // ordinary miss.
    EXPECT_FALSE(set->seek(chr("20")));
    EXPECT_TRUE(set->lastError().contains(QStringLiteral("típus")));
    // There is no tag 5, so the seek fails before any key could match.
    EXPECT_FALSE(set->seek(Value::number(1), SeekMatch::Exact, false, 5));
    set->setOrder(0);
    EXPECT_FALSE(set->seek(Value::number(10)));
    EXPECT_FALSE(set->lastError().isEmpty()) << "seek needs an order";
}

// The tag holds the keys in upper case, ALMA, ÉDES and KÖRTE, while the rows keep their own
// spelling. The search key is passed in upper case already, and "KÖR" matches as a prefix because
// exact is off by default.
TEST(IndexTagSeek, UpperKeyFindsAnyCase)
{
    auto set = namesSet({"Körte", "alma", "ÉDES"});
    ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("up"), upperFieldKey(QStringLiteral("name")))));
    EXPECT_EQ(visibleNames(*set), qsl({"alma", "ÉDES", "Körte"}));
    EXPECT_TRUE(set->seek(chr("KÖR")));
    EXPECT_EQ(set->recno(), 1);
}

TEST(IndexTagMaintenance, FollowsAppendReplaceAndLoad)
{
    auto set = namesSet({"d", "b"});
    set->index(byName());
    set->append({Value::number(3), chr("a")});
    set->append({Value::number(4), chr("c")});
    EXPECT_EQ(visibleNames(*set), qsl({"a", "b", "c", "d"}));
    set->go(1);
    // Field 1 is the name, field 0 the id. Record 1 changes from "d" to "aa" and moves from last
    // to second place while it is the current record.
    set->replace(1, chr("aa"));
    EXPECT_EQ(visibleNames(*set), qsl({"a", "aa", "b", "c"}));
    EXPECT_TRUE(set->skip(1));
    EXPECT_EQ(set->recno(), 2) << "skip goes on from the record's new place";
    // These rows go straight to the store and bypass the result set, yet its tag must still pick
    // them up. Four records exist already, so z00 becomes record 5 and z07 record 12.
    for (int i = 0; i < 50; ++i)
        set->store()->appendLoaded({Value::number(10 + i), Value::character(QStringLiteral("z%1").arg(i, 2, 10, QLatin1Char('0')).leftJustified(20))});
    EXPECT_TRUE(set->seek(chr("z07")));
    EXPECT_EQ(set->recno(), 5 + 7);
    set->goBottom();
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("z49"));
}

// The three tags treat keys differently: a unique tag hides repeats, a candidate tag refuses them,
// and a conditional tag leaves out rows that fail its condition.
TEST(IndexTagMaintenance, UniqueCandidateAndForCondition)
{
    auto set = namesSet({"b", "a", "b", "c"});
    IndexTagDefinition unique = byName("u");
    unique.unique = true;
    ASSERT_TRUE(set->index(unique));
    EXPECT_EQ(set->visibleRecnos(), (std::vector<int>{2, 1, 4})) << "a unique tag keeps the first of each key";

    IndexTagDefinition candidate = byName("cand");
    candidate.candidate = true;
    EXPECT_FALSE(set->index(candidate)) << "duplicates already there";
    // Record 3 holds the second "b". Once it is "d" the keys b, a, d, c are distinct and the
    // candidate tag can be built.
    set->go(3);
    set->replace(1, chr("d"));
    ASSERT_TRUE(set->index(candidate));
    // "a" is taken by record 2, so the append must fail and leave no half-added row; the count
    // stays 4.
    EXPECT_FALSE(set->append({Value::number(9), chr("a")}));
    EXPECT_EQ(set->recCount(), 4);
    set->go(1);
    EXPECT_FALSE(set->replace(1, chr("c")));
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("b"));
    // After the refused change the old key must still be in the tag as well as in the row, or this
    // seek would miss.
    EXPECT_TRUE(set->seek(chr("b")));

    IndexTagDefinition partial = byName("part");
    // Field 0 is the id, so the condition keeps ids 2 and 4, the rows a and c.
    partial.forCondition = predicate([](const RowView &r) { return r.value(0).toInt() % 2 == 0; });
    ASSERT_TRUE(set->index(partial));
    EXPECT_EQ(visibleNames(*set), qsl({"a", "c"}));
    set->go(3);  // outside the tag, key "d"
    // "d" sorts after "c", the last key in the tag, so nothing follows it.
    EXPECT_FALSE(set->skip(1));
    // Goes back to record 3, because the failed skip may have moved the pointer.
    set->go(3);
    EXPECT_TRUE(set->skip(-1));
    EXPECT_EQ(set->recno(), 4) << "a record outside the tag skips to its key's neighbour";
}

}  // namespace
