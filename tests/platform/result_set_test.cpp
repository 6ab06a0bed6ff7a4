/*
 * Tests a set of records with a current position, in the manner of a FoxPro table: moving,
 * searching, changing, copying and sharing. Several views can stand on one store, each with its
 * own position and order, while the records belong to the store. The small sets come from
 * namesSet(), where ids equal record numbers at first, so expected results can be given as record
 * numbers. The walk helpers move the set and leave it past its end, which some checks rely on. The
 * last test attaches a backing that can refuse changes and checks that they are undone.
 */
#include "platform/rows/result_set.h"

#include "result_set_fixture.h"

#include <gtest/gtest.h>

using namespace tav;
using namespace tav::testing;

namespace {

// With `deleted` true, records marked as deleted are passed over when moving and searching; with
// false they are visited like the others.
std::shared_ptr<Environment> environment(bool hideDeleted)
{
    auto env = std::make_shared<Environment>();
    env->deleted = hideDeleted;
    return env;
}

std::vector<int> walkForward(ResultSet &set)
{
    std::vector<int> recnos;
    // goTop() and skip() return false once there is no record to stand on, which ends the loop and
    // leaves the set at EOF. An empty set gives an empty list.
    for (bool on = set.goTop(); on; on = set.skip(1))
        recnos.push_back(set.recno());
    return recnos;
}

std::vector<int> walkBackward(ResultSet &set)
{
    std::vector<int> recnos;
    // The mirror image of walkForward(): it ends with the set at BOF.
    for (bool on = set.goBottom(); on; on = set.skip(-1))
        recnos.push_back(set.recno());
    return recnos;
}

TEST(ResultSetNavigation, SkipsThroughOrderFilterAndDeletedMarks)
{
    struct Case {
        const char *what;
        bool hideDeleted;
        bool filterOutFour;
        bool descendingByName;
        std::vector<int> forward;
    };
    // Records 2 and 5 are marked as deleted in each case, and the filter drops record 4. With both
    // in force 1, 3 and 6 remain; hidden marks and the descending tag give 6, 4, 3, 1.
    const Case cases[] = {
        {"everything", false, false, false, {1, 2, 3, 4, 5, 6}},
        {"deleted hidden", true, false, false, {1, 3, 4, 6}},
        {"deleted hidden and filter", true, true, false, {1, 3, 6}},
        {"filter only", false, true, false, {1, 2, 3, 5, 6}},
        {"descending tag, deleted hidden", true, false, true, {6, 4, 3, 1}},
        {"descending tag and filter", false, true, true, {6, 5, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        auto set = namesSet({"a", "b", "c", "d", "e", "f"});
        set->setEnvironment(environment(c.hideDeleted));
        set->go(2);
        set->deleteRecord();
        set->go(5);
        set->deleteRecord();
        // Set after the marks: the filter and the marks are independent, and a record must pass
        // both to be visited.
        if (c.filterOutFour)
            set->setFilter(predicate([](const RowView &r) { return r.value(0).toInt() != 4; }));
        if (c.descendingByName) {
            ASSERT_TRUE(set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name")), true)));
        }

        EXPECT_EQ(walkForward(*set), c.forward) << c.what;
        EXPECT_TRUE(set->eof()) << c.what;
        EXPECT_FALSE(set->bof()) << c.what;
        // EOF stands one past the last record: 6 records give 7, whatever the order and however
        // many records are hidden.
        EXPECT_EQ(set->recno(), 7) << c.what;

        // Walking back must visit the same records in reverse, so it is derived from the forward
        // list.
        std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(walkBackward(*set), backward) << c.what;
        EXPECT_TRUE(set->bof()) << c.what;
        // The top record is the first of the current order: with the descending tag and hidden
        // marks that is record 6, not 1.
        EXPECT_EQ(set->recno(), c.forward.front()) << c.what << ": BOF reports the top record";

        EXPECT_EQ(set->visibleRecnos(), c.forward) << c.what;

        set->goTop();
        // Steps count visible records, so two steps from the top reach the third entry of the
        // list. Each case has at least three.
        EXPECT_TRUE(set->skip(2)) << c.what;
        EXPECT_EQ(set->recno(), c.forward[2]) << c.what;
        // A step beyond the end does not stop at the last record: it goes to EOF and returns
        // false.
        EXPECT_FALSE(set->skip(10)) << c.what;
        EXPECT_TRUE(set->eof()) << c.what;
        EXPECT_TRUE(set->skip(-1)) << c.what << ": from EOF back to the last record";
        EXPECT_EQ(set->recno(), c.forward.back()) << c.what;
    }
}

TEST(ResultSetNavigation, PhantomPositionsReadBlanksAndRefuseChanges)
{
    auto set = ResultSet::create(QStringLiteral("t"),
                                 {field("name", Type::Character, 4), field("amount", Type::Numeric, 8, 2),
                                  field("day", Type::Date, 8), field("ok", Type::Logical, 1)});
    // A single record, so that one step in either direction leaves it.
    ASSERT_TRUE(set->append({chr("abcd"), Value::number(Decimal::fromUnits(150, 2)), Value::date(Date::fromYmd(2024, 1, 2)),
                             Value::logical(true)}));
    for (int direction : {1, -1}) {
        set->goTop();
        EXPECT_FALSE(set->skip(direction));
        EXPECT_EQ(set->bof(), direction < 0);
        EXPECT_EQ(set->eof(), direction > 0);
        // Off the records a field reads as the blank of its own type and width and not as null, so
        // callers need no check before reading.
        for (int c = 0; c < set->fieldCount(); ++c)
            EXPECT_EQ(set->value(c), Value::blank(set->fields()[c].type, set->fields()[c].width)) << "field " << c;
        EXPECT_EQ(set->scatter(), set->store()->blankRow());
        // There is no record to write to, so the change is refused and lastError() says why.
        EXPECT_FALSE(set->replace(0, chr("x")));
        EXPECT_FALSE(set->lastError().isEmpty());
        EXPECT_FALSE(set->deleteRecord());
        EXPECT_FALSE(set->skip(direction)) << "no further than the phantom";
    }
    // The refused changes must not have landed on the record next to the phantom position.
    EXPECT_EQ(set->store()->value(0, 0).text(), QStringLiteral("abcd"));
}

TEST(ResultSetNavigation, EmptySetIsBothBofAndEof)
{
    auto set = namesSet({"a", "b"});
    set->setEnvironment(environment(true));
    // go() still reaches record 2 after record 1 was hidden, because it takes a record number and
    // not a position among the visible ones.
    for (int recno : {1, 2}) {
        set->go(recno);
        set->deleteRecord();
    }
    for (bool top : {true, false}) {
        EXPECT_FALSE(top ? set->goTop() : set->goBottom());
        EXPECT_TRUE(set->bof());
        EXPECT_TRUE(set->eof());
        // With nothing visible both ends report the EOF position, the two stored records plus one,
        // even after goBottom().
        EXPECT_EQ(set->recno(), 3);
    }
}

TEST(ResultSetNavigation, GoReachesAnyRecordAndRefusesOutOfRange)
{
    auto set = namesSet({"a", "b", "c"});
    set->go(2);
    set->deleteRecord();
    // A filter that lets nothing through: moving by steps would find no record, yet go() must.
    set->setFilter(predicate([](const RowView &) { return false; }));
    EXPECT_TRUE(set->go(2)) << "GO ignores marks and filter";
    EXPECT_TRUE(set->isDeleted());
    // Just outside 1 to 3 on both sides, and a negative number. A refused move keeps the old
    // position instead of going to EOF.
    for (int bad : {0, 4, -1}) {
        EXPECT_FALSE(set->go(bad)) << bad;
        EXPECT_EQ(set->recno(), 2) << "pointer kept after GO " << bad;
    }
}

TEST(ResultSetLocate, FindsFromTopAndContinuesInOrder)
{
    struct Case {
        const char *what;
        bool byNameTag;
        std::vector<int> expected;
    };
    // Rows whose name begins with 'b': 2 (bx), 4 (ba), 5 (bb, deleted), 6 (bc).
    const Case cases[] = {
        {"natural order", false, {2, 4, 6}},
        {"name order", true, {4, 6, 2}},
    };
    for (const Case &c : cases) {
        auto set = namesSet({"a", "bx", "c", "ba", "bb", "bc"});
        set->setEnvironment(environment(true));
        set->go(5);
        set->deleteRecord();
        if (c.byNameTag)
            set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
        std::vector<int> hits;
        // locate() starts from the top and keeps its condition, and continueLocate() goes on after
        // the current record with the same condition. Both follow the current order.
        for (bool hit = set->locate(predicate([](const RowView &r) { return r.value(1).text().startsWith(u'b'); }));
             hit; hit = set->continueLocate()) {
            EXPECT_TRUE(set->found());
            hits.push_back(set->recno());
        }
        EXPECT_EQ(hits, c.expected) << c.what;
        // A search that runs out clears found() and leaves the set at EOF, so a further
        // continueLocate() has nowhere to go.
        EXPECT_FALSE(set->found()) << c.what;
        EXPECT_TRUE(set->eof()) << c.what;
        EXPECT_FALSE(set->continueLocate()) << c.what << ": nothing after EOF";
    }
    // A new set has no condition to continue with, which is an error with a message and not just a
    // miss.
    auto set = namesSet({"a"});
    EXPECT_FALSE(set->continueLocate()) << "CONTINUE without LOCATE";
    EXPECT_FALSE(set->lastError().isEmpty());
}

TEST(ResultSetChanges, ReplaceFitsValuesToTheField)
{
    struct Case {
        const char *what;
        Field f;
        Value in;
        bool accepted;
        Value stored;
    };
    // Values are fitted where the type allows it: text is padded or cut to the width, halves round
    // away from zero (1.005 to 1.01, 2.5 to 3) and a datetime loses its time of day. The decimals
    // are parsed from text because 1.005 has no exact double and could round down. Text is not
    // turned into a number, and null needs a nullable field.
    const Case cases[] = {
        {"text padded", field("c", Type::Character, 5), chr("ab"), true, chr("ab   ")},
        {"text cut", field("c", Type::Character, 3), chr("abcdef"), true, chr("abc")},
        {"number rounded", field("n", Type::Numeric, 8, 2), Value::number(*Decimal::parse(QStringLiteral("1.005"))), true,
         Value::number(Decimal::fromUnits(101, 2))},
        {"integer rounded", field("i", Type::Integer, 4), Value::number(*Decimal::parse(QStringLiteral("2.5"))), true,
         Value::integer(3)},
        {"datetime into date", field("d", Type::Date, 8), Value::dateTime(DateTime::fromParts(Date::fromYmd(2024, 5, 6), 3600000)),
         true, Value::date(Date::fromYmd(2024, 5, 6))},
        {"null accepted", field("c", Type::Character, 3, 0, true), Value(), true, Value()},
        {"null refused", field("c", Type::Character, 3), Value(), false, Value()},
        {"text into number", field("n", Type::Numeric, 8, 2), chr("12"), false, Value()},
        {"number into date", field("d", Type::Date, 8), Value::number(3), false, Value()},
    };
    for (const Case &c : cases) {
        auto set = ResultSet::create(QStringLiteral("t"), {c.f});
        ASSERT_TRUE(set->appendBlank());
        // Taken after appendBlank(), so for the refused cases this is the blank that must still be
        // there afterwards.
        const Value before = set->value(0);
        EXPECT_EQ(set->replace(0, c.in), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(set->value(0), c.stored) << c.what;
        } else {
            EXPECT_EQ(set->value(0), before) << c.what << ": refused value leaves the field";
            EXPECT_FALSE(set->lastError().isEmpty()) << c.what;
        }
    }
}

TEST(ResultSetChanges, ReplaceByUnknownFieldFails)
{
    auto set = namesSet({"a"});
    EXPECT_FALSE(set->replace(QStringLiteral("nincs"), chr("x")));
    // The message must carry the unknown name, since a caller that passes names cannot otherwise
    // tell which one was wrong.
    EXPECT_TRUE(set->lastError().contains(QStringLiteral("nincs")));
    EXPECT_TRUE(set->replace(QStringLiteral("NAME"), chr("b"))) << "field names ignore case";
    EXPECT_EQ(set->value(QStringLiteral("name"))->text().trimmed(), QStringLiteral("b"));
}

TEST(ResultSetChanges, PackRenumbersAndZapEmpties)
{
    auto set = namesSet({"a", "b", "c", "d", "e"});
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    for (int recno : {2, 4}) {
        set->go(recno);
        set->deleteRecord();
    }
    // Removes the marked records for good and closes the gaps: a, c, e move from 1, 3, 5 to 1, 2,
    // 3.
    ASSERT_TRUE(set->pack());
    EXPECT_EQ(set->recCount(), 3);
    EXPECT_EQ(visibleNames(*set), qsl({"a", "c", "e"}));
    // seek() looks in the current tag, so a tag that still held the old numbers would lead to
    // record 5, which no longer exists.
    EXPECT_TRUE(set->seek(chr("e")));
    EXPECT_EQ(set->recno(), 3) << "tags follow the new record numbers";
    // Record numbers count from 1 and the rows of the store from 0. The marks must not stay behind
    // at the old places.
    for (int recno = 1; recno <= 3; ++recno)
        EXPECT_FALSE(set->store()->isDeleted(recno - 1));

    // Takes out the records but keeps the fields and the tag: the append and the seek below work
    // without a new index() call.
    ASSERT_TRUE(set->zap());
    EXPECT_EQ(set->recCount(), 0);
    EXPECT_TRUE(set->eof());
    EXPECT_TRUE(set->bof());
    EXPECT_FALSE(set->seek(chr("a")));
    ASSERT_TRUE(set->append({Value::number(9), chr("z")}));
    EXPECT_EQ(set->recno(), 1);
    EXPECT_TRUE(set->seek(chr("z")));
}

TEST(ResultSetBuffers, ScatterAndGather)
{
    auto set = namesSet({"a", "b"});
    set->go(2);
    // Copies the current record into a row with one value per field, in field order. gather()
    // writes such a row back to the current record.
    Row row = set->scatter();
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[0], Value::number(2));
    row[1] = chr("changed");
    ASSERT_TRUE(set->gather(row));
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("changed"));
    // Fields are taken by position here, so the single value goes to id and name keeps its text.
    EXPECT_TRUE(set->gather({Value::number(7)})) << "a short row gathers its leading fields";
    EXPECT_EQ(set->value(0), Value::number(7));
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("changed"));
}

TEST(ResultSetBuffers, GatherFromBufferMatchesColumnsByName)
{
    auto set = namesSet({"a", "b"});
    set->go(1);
    // A separate set with the same fields and one record, a copy of the current one. It can be
    // edited through the usual calls without touching the source.
    auto buffer = set->scatterToSet(QStringLiteral("t"));
    EXPECT_EQ(buffer->recCount(), 1);
    EXPECT_EQ(buffer->value(1).text().trimmed(), QStringLiteral("a"));
    ASSERT_TRUE(buffer->replace(QStringLiteral("name"), chr("új")));
    set->go(2);
    // Writes to the current record of `set`, now 2. The buffer still carries the id of record 1,
    // so record 2 gets id 1 as well.
    ASSERT_TRUE(set->gatherFrom(*buffer));
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("új"));
    EXPECT_EQ(set->value(0), Value::number(1));

    // Another layout: only a name, in a wider column, under another case.
    auto other = ResultSet::create(QStringLiteral("o"), {field("extra", Type::Logical, 1), field("NAME", Type::Character, 30)});
    other->append({Value::logical(true), chr("másik")});
    // Columns are paired by name in any letter case. NAME is second in both sets, but extra has no
    // partner and is ignored instead of landing in id.
    ASSERT_TRUE(set->gatherFrom(*other));
    EXPECT_EQ(set->value(1).text().trimmed(), QStringLiteral("másik"));
    EXPECT_EQ(set->value(0), Value::number(1)) << "fields the buffer lacks stay";
}

TEST(ResultSetBuffers, AppendFromMatchesColumnsByName)
{
    auto target = namesSet({"a"});
    auto source = ResultSet::create(QStringLiteral("src"), {field("name", Type::Character, 40), field("other", Type::Integer, 4)});
    // The setting of the source decides: its hidden deleted record y is not taken over, so two of
    // the three rows are appended.
    source->setEnvironment(environment(true));
    for (const char *n : {"x", "y", "z"})
        source->append({chr(n), Value::integer(5)});
    source->go(2);
    source->deleteRecord();
    EXPECT_EQ(target->appendFrom(*source), 2);
    EXPECT_EQ(target->recCount(), 3);
    EXPECT_EQ(visibleNames(*target), qsl({"a", "x", "z"}));
    // Row 1 of the store is record 2, the first one appended.
    EXPECT_EQ(target->store()->value(1, 0), Value::number(0)) << "a column the source lacks is blank";
    EXPECT_EQ(target->store()->value(1, 1).text().size(), 20) << "fitted to the target's width";

    // The condition is asked about the row of the source, where column 0 is the name; in the
    // target column 0 is the id.
    EXPECT_EQ(target->appendFrom(*source, predicate([](const RowView &r) { return r.value(0).text().startsWith(u'z'); })), 1);
    EXPECT_EQ(visibleNames(*target), qsl({"a", "x", "z", "z"})) << "APPEND FROM ... FOR";

    auto mismatch = ResultSet::create(QStringLiteral("m"), {field("id", Type::Character, 3)});
    mismatch->append({chr("1")});
    // A text column cannot fill the numeric id. The result is then -1, distinct from 0 rows, and
    // the target keeps its 4 records.
    EXPECT_EQ(target->appendFrom(*mismatch), -1);
    EXPECT_FALSE(target->lastError().isEmpty());
    EXPECT_EQ(target->recCount(), 4);
}

TEST(ResultSetCopies, CopyIsIndependentAndHonoursOrderAndFilter)
{
    auto set = namesSet({"c", "a", "b", "d"});
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    set->setFilter(predicate([](const RowView &r) { return !r.value(1).text().startsWith(u'd'); }));
    // Records are written in the order in which they are visited, so the copy is sorted by its own
    // record numbers and needs no tag.
    auto copy = set->copy(QStringLiteral("copy"));
    EXPECT_EQ(visibleNames(*copy), qsl({"a", "b", "c"}));
    EXPECT_EQ(copy->tagCount(), 0);
    ASSERT_TRUE(copy->replace(1, chr("zz")));
    EXPECT_EQ(visibleNames(*set), qsl({"a", "b", "c"})) << "the original is untouched";

    // The condition comes on top of the filter of the set: ids 2 to 4 are a, b, d, and the filter
    // takes out d.
    auto some = set->copy(QStringLiteral("some"), predicate([](const RowView &r) { return r.value(0).toInt() >= 2; }));
    EXPECT_EQ(visibleNames(*some), qsl({"a", "b"})) << "a condition narrows the copy";

    auto empty = set->copyStructure(QStringLiteral("empty"));
    EXPECT_EQ(empty->recCount(), 0);
    EXPECT_EQ(empty->fields().size(), 2);
    EXPECT_EQ(empty->fields()[1].width, 20);
}

TEST(ResultSetViews, UseAgainKeepsOwnPointerAndOrder)
{
    auto first = namesSet({"b", "a", "c"});
    first->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));
    auto second = first->again(QStringLiteral("again"));
    // Both views stand on the same store, so records and their changes are shared, while position
    // and order belong to the view.
    EXPECT_EQ(second->store(), first->store());
    EXPECT_EQ(second->orderNumber(), 0) << "a new view starts in natural order";

    first->goTop();
    second->goBottom();
    // Sorted by name the records are a (2), b (1), c (3). The first view is at the top of that
    // order, the second at the end of the natural one.
    EXPECT_EQ(first->recno(), 2);
    EXPECT_EQ(second->recno(), 3);

    // Record 3 changes from c to "0", which sorts before a, so it becomes the top record for the
    // view that uses the tag.
    ASSERT_TRUE(second->replace(1, chr("0")));
    first->goTop();
    EXPECT_EQ(first->recno(), 3) << "a change through one view reorders the other's tag";
    second->skip(-1);
    EXPECT_EQ(second->recno(), 2);

    ASSERT_TRUE(second->appendBlank());
    EXPECT_EQ(first->recCount(), 4);
    // Appending moves the position of the view that did it. The other view sees the new count but
    // stays where it was.
    EXPECT_EQ(second->recno(), 4);
    EXPECT_EQ(first->recno(), 3);
}

TEST(ResultSetViews, ViewSurvivesZapThroughAnother)
{
    auto first = namesSet({"a", "b"});
    auto second = first->again(QStringLiteral("again"));
    first->goBottom();
    // The first view stood on record 2, which is now gone. It must turn to EOF and read blanks
    // instead of reaching into rows that no longer exist.
    ASSERT_TRUE(second->zap());
    EXPECT_TRUE(first->eof());
    EXPECT_EQ(first->value(1), first->store()->blankRow()[1]);
    EXPECT_FALSE(first->replace(1, chr("x")));
}

// A backing that keeps a log of the hooks and refuses what it is told to.
class LoggingBacking : public RowStoreBacking {
public:
    bool appended(const RowStore &, int recno) override { return log("append", recno); }
    bool replaced(const RowStore &, int recno) override { return log("replace", recno); }
    bool deletedMarkChanged(const RowStore &, int recno) override { return log("mark", recno); }
    bool zapped(const RowStore &) override { return log("zap", 0); }
    bool packed(const RowStore &) override { return log("pack", 0); }
    bool lockRecord(int recno) override { return log("lock", recno); }
    void unlockRecord(int recno) override { log("unlock", recno); }
    bool lockTable() override { return log("locktable", 0); }
    void unlockTable() override { log("unlocktable", 0); }
    QString lastError() const override { return QStringLiteral("refused"); }

    QStringList calls;
    // The name of one hook to refuse, as passed to log(). While it is empty none is refused.
    QString refuse;

private:
    bool log(const char *what, int recno)
    {
        // The call is noted before the answer, so refused calls are in the log too. Calls for the
        // whole table are logged with record 0.
        calls.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(recno));
        return refuse != QLatin1String(what);
    }
};

TEST(ResultSetBacking, HooksRunAfterEachChangeAndRefusalUndoesIt)
{
    auto set = namesSet({"a", "b"});
    auto backing = std::make_shared<LoggingBacking>();
    // Attached after the two records were appended, so the log starts empty. Building the tag
    // below calls no hook.
    set->store()->setBacking(backing);
    set->index(IndexTagDefinition::on(QStringLiteral("name"), fieldKey(QStringLiteral("name"))));

    set->go(1);
    ASSERT_TRUE(set->lockRecord());
    ASSERT_TRUE(set->replace(1, chr("c")));
    ASSERT_TRUE(set->deleteRecord());
    ASSERT_TRUE(set->appendBlank());
    // One hook per change, in the order of the changes. The append reports the number of the new
    // record, so that record already has its number when the hook runs.
    EXPECT_EQ(backing->calls, qsl({"lock 1", "replace 1", "mark 1", "append 3"}));

    // The lambdas capture nothing and so fit a plain function pointer. Each returns the result of
    // the change it tries.
    struct Case {
        const char *refuse;
        bool (*change)(ResultSet &);
    };
    const Case cases[] = {
        {"replace", [](ResultSet &s) { return s.go(2) && s.replace(1, chr("zz")); }},
        {"append", [](ResultSet &s) { return s.append({Value::number(9), chr("zz")}); }},
        {"mark", [](ResultSet &s) { return s.go(2) && s.deleteRecord(); }},
        {"pack", [](ResultSet &s) { return s.pack(); }},
        {"zap", [](ResultSet &s) { return s.zap(); }},
        {"lock", [](ResultSet &s) { return s.go(2) && s.lockRecord(); }},
    };
    // The cases share one set, so a refusal that was only partly undone would also disturb the
    // cases after it.
    for (const Case &c : cases) {
        backing->refuse = QString::fromLatin1(c.refuse);
        // Row 1 is record 2, the one that the replace, mark and lock cases aim at. Record 1 was
        // marked as deleted above, so a pack that went through would change the count of 3.
        const Row before = set->store()->row(1);
        const int count = set->recCount();
        EXPECT_FALSE(c.change(*set)) << c.refuse;
        EXPECT_EQ(set->lastError(), QStringLiteral("refused")) << c.refuse;
        EXPECT_EQ(set->recCount(), count) << c.refuse;
        EXPECT_EQ(set->store()->row(1), before) << c.refuse;
        EXPECT_FALSE(set->store()->isDeleted(1)) << c.refuse;
        // The refused replace and append both used the name "zz". Finding it would mean that the
        // tag kept a key for a change that was taken back.
        EXPECT_FALSE(set->seek(chr("zz"))) << c.refuse << ": the tag was put back too";
    }
}

}  // namespace
