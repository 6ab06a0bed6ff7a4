/*
 * Drives the query builder through its work tables: opening under the folder guard, walking
 * between linked tables, join types, column widths, computed fields and the letters that mark
 * chosen and sorted fields. A test usually starts a builder from the fixture, puts the kivmezo
 * cursor on a field with goField, calls a builder method and reads the tables back as text. That
 * cursor is shared state: following a link or setting its join type works on the current row, so
 * goField has to come before such a call.
 */
#include "query_fixture.h"

#include "platform/locking_process.h"

#include <QFile>

namespace tav::test {
namespace {

using QueryBuilderTest = QueryFixture;

TEST_F(QueryBuilderTest, LoadMakesTheWorkTablesWithTheirStartValues)
{
    QueryBuilder &b = startBuilder();
    ResultSet &lek = *b.set(QStringLiteral("_lek"));
    EXPECT_EQ(lek.recCount(), 1);
    EXPECT_EQ(rows::text(lek, "fejlec"), QStringLiteral("Névtelen"));
    EXPECT_EQ(rows::number(lek, "lap_irany"), 1);
    EXPECT_EQ(rows::number(lek, "datum"), 1);
    EXPECT_EQ(rows::number(lek, "ido"), 0);
    EXPECT_EQ(b.set(QStringLiteral("_sel"))->recCount(), 1);
    EXPECT_EQ(b.set(QStringLiteral("filek"))->recCount(), 0);
    // The dictionary's columns come first, then the builder's own.
    EXPECT_TRUE(Field::sameName(kivmezo().fields().first().name, QStringLiteral("sltid")));
    // Only its presence is checked, because its position depends on how many columns the
    // dictionary puts in front.
    EXPECT_GE(kivmezo().fieldIndex(QStringLiteral("join_mode")), 0);
    EXPECT_TRUE(host_.messages().isEmpty());
}

TEST_F(QueryBuilderTest, ASecondBuilderInTheFolderDoesNotOpen)
{
    const QString lock = work_.filePath(QStringLiteral("leker.lock"));
    QFile(lock).open(QIODevice::WriteOnly);
    {
        LockingProcess other(lock, 0);
        // Without the lock actually held, the refusal below would prove nothing about the guard.
        ASSERT_TRUE(other.locked());
        // Each builder in this test has a DataScope of its own, so the refusal comes from the
        // folder and not from tables they share.
        QueryBuilder second(std::make_shared<DataScope>());
        EXPECT_FALSE(second.load());
        EXPECT_EQ(host_.messages(),
                  QStringList{QStringLiteral("Ebben a munkakönyvtárban már fut egy lekérdező! Előbb zárja be azt.")});
    }
    // The launcher's clean-up of *.tmp files cannot take the guard away.
    QFile(work_.filePath(QStringLiteral("kivmezo.tmp"))).open(QIODevice::WriteOnly);
    // The other process gave up its lock at the end of the block. This builder has to stay alive
    // until the third one has tried, which covers the guard between two builders of the same
    // process.
    QueryBuilder first(std::make_shared<DataScope>());
    ASSERT_TRUE(first.load());
    QFile::remove(work_.filePath(QStringLiteral("kivmezo.tmp")));
    QueryBuilder third(std::make_shared<DataScope>());
    EXPECT_FALSE(third.load());
}

TEST_F(QueryBuilderTest, WithoutDefRepTheBuilderDoesNotOpen)
{
    // Has to go before load(), which looks for the dictionary while opening.
    QFile::remove(work_.filePath(QStringLiteral("def_rep.dbf")));
    QueryBuilder b(std::make_shared<DataScope>());
    EXPECT_FALSE(b.load());
    ASSERT_FALSE(host_.messages().isEmpty());
    EXPECT_TRUE(host_.messages()[0].startsWith(QStringLiteral("Nem találom a(z) def_rep adattáblát!")));
    // The guard went with the failure: a later builder opens.
    writeDictionary();
    // The failed builder b still exists here, so its load() must have released the guard itself
    // and not left that to the destructor.
    QueryBuilder again(std::make_shared<DataScope>());
    EXPECT_TRUE(again.load());
}

TEST_F(QueryBuilderTest, TheMainTableIsLevelOneWithItsFieldsInDictionaryOrder)
{
    QueryBuilder &b = startBuilder();
    EXPECT_EQ(b.levelList, QStringList{QStringLiteral("Számlák")});
    EXPECT_FALSE(b.previousVisible);
    EXPECT_EQ(b.akt_stru, QStringLiteral("SZAMLA"));
    EXPECT_EQ(visibleFields(), (QStringList{"SZAMLA.szamlaid", "SZAMLA.partnerid", "SZAMLA.datum", "SZAMLA.osszeg",
                                            "SZAMLA.megjegyz"}));
    // The three empty cells are join_field, up_torzs and up_field: the main table hangs on no
    // other table, yet it carries the join type I.
    EXPECT_EQ(rowsOf(QStringLiteral("_lek1"), {"fejlec", "strunev", "szint", "join_field", "up_torzs", "up_field", "jnx"}),
              QStringList{QStringLiteral("Számlák|SZAMLA|1||||I")});
    // New rows take the FIELD font; money without X or S flags totals as a sum.
    goField("SZAMLA", "osszeg");
    EXPECT_EQ(rows::text(kivmezo(), "fontname"), QStringLiteral("Courier New"));
    EXPECT_EQ(rows::number(kivmezo(), "fontsize"), 10);
    EXPECT_EQ(rows::number(kivmezo(), "totaltype2"), 2);
    EXPECT_EQ(rows::number(kivmezo(), "alighment"), 2);
    // 14 blanks and the 6 letters of the heading make 20 characters, so the heading is pushed to
    // the right like its column. The raw value is needed to see the leading blanks.
    EXPECT_EQ(rows::raw(kivmezo(), "lekfej").left(20), QStringLiteral("              Összeg"));
    goField("SZAMLA", "datum");
    EXPECT_EQ(rows::number(kivmezo(), "totaltype2"), 0);
    EXPECT_EQ(rows::number(kivmezo(), "alighment"), 0);
}

TEST_F(QueryBuilderTest, FollowingALinkAddsALevelAndPreviousGoesBack)
{
    QueryBuilder &b = startBuilder();
    goField("SZAMLA", "partnerid");
    // The table name is given in lower case but reported as PARTNER. The link field is not an
    // argument: it comes from the row goField has just made current.
    b.stru_le(QStringLiteral("partner"), true);
    EXPECT_EQ(b.levelList, (QStringList{"Számlák", "Partnerek"}));
    EXPECT_TRUE(b.previousVisible);
    EXPECT_EQ(b.akt_stru, QStringLiteral("PARTNER"));
    EXPECT_EQ(visibleFields(), (QStringList{"PARTNER.partnerid", "PARTNER.nev", "PARTNER.varos"}));
    EXPECT_EQ(rowsOf(QStringLiteral("_lek1"), {"strunev", "szint", "join_field", "up_torzs", "up_field", "jnx"}),
              (QStringList{"SZAMLA|1||||I", "PARTNER|2|partnerid|SZAMLA|partnerid|I"}));
    goField("SZAMLA", "partnerid");
    // The join type is kept twice, in the link field's join_mode and in jnx of the level's row,
    // and the two have to agree.
    EXPECT_EQ(rows::text(kivmezo(), "join_mode"), QStringLiteral("I"));

    b.previousLevel();
    EXPECT_EQ(b.levelList, QStringList{QStringLiteral("Számlák")});
    EXPECT_FALSE(b.previousVisible);
    EXPECT_EQ(b.akt_stru, QStringLiteral("SZAMLA"));
    EXPECT_EQ(b.set(QStringLiteral("_lek1"))->recCount(), 2);  // the level stays in the query
}

TEST_F(QueryBuilderTest, ALevelReachedFromAnotherTableIsRelinkedOnlyWhenTheUserSaysYes)
{
    struct Case {
        int answer;
        const char *level;
    };
    // Both cases first reach PARTNER through SZAMLA, then go back to SZAMLAT and follow vevoid to
    // the same table. Yes moves the link to SZAMLAT.vevoid, No keeps SZAMLA.partnerid, and szint
    // stays 3 either way.
    for (const Case &c : {Case{msgbox::AnswerYes, "PARTNER|3|partnerid|SZAMLAT|vevoid|I"},
                          Case{msgbox::AnswerNo, "PARTNER|3|partnerid|SZAMLA|partnerid|I"}}) {
        host_.clear();
        QueryBuilder &b = startBuilder(QStringLiteral("SZAMLAT"));
        goField("SZAMLAT", "szamlaid");
        b.stru_le(QStringLiteral("SZAMLA"), true);
        goField("SZAMLA", "partnerid");
        b.stru_le(QStringLiteral("PARTNER"), true);
        b.stru_le(QStringLiteral("SZAMLAT"), false);
        // Queued before the link is followed, because stru_le asks its question during the call.
        host_.queueAnswer(c.answer);
        goField("SZAMLAT", "vevoid");
        b.stru_le(QStringLiteral("PARTNER"), true);
        EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Eddig az SZAMLA-höz kapcsolta ezt a táblát!\n"
                                                               "Inkább ehhez a táblához kapcsolja?")});
        EXPECT_EQ(rowsOf(QStringLiteral("_lek1"), {"strunev", "szint", "join_field", "up_torzs", "up_field", "jnx"}).last(),
                  QString::fromLatin1(c.level));
        // The list shows the way the user has just come, two steps, whatever the answer and
        // although the stored level is still 3.
        EXPECT_EQ(b.levelList, (QStringList{"Számlatételek", "Partnerek"}));
    }
}

TEST_F(QueryBuilderTest, TheJoinTypeOfALinkIsSetOnlyOnceItIsFollowed)
{
    QueryBuilder &b = startBuilder();
    goField("SZAMLA", "partnerid");
    b.stru_lex(QStringLiteral("PARTNER"), 1);  // not followed yet: nothing changes
    EXPECT_EQ(rows::text(kivmezo(), "join_mode"), QString());

    b.stru_le(QStringLiteral("PARTNER"), true);
    b.previousLevel();
    struct Case {
        int item;
        const char *type;
    };
    for (const Case &c : {Case{1, "L"}, Case{3, "R"}, Case{9, "R"}, Case{2, "I"}}) {
        goField("SZAMLA", "partnerid");
        b.stru_lex(QStringLiteral("PARTNER"), c.item);
        EXPECT_EQ(rows::text(kivmezo(), "join_mode"), QString::fromLatin1(c.type)) << c.item;
        EXPECT_EQ(rowsOf(QStringLiteral("_lek1"), {"jnx"}).last(), QString::fromLatin1(c.type)) << c.item;
    }
}

TEST_F(QueryBuilderTest, WidthsFollowTheLongerOfFieldAndHeadingWithinLimits)
{
    QueryBuilder &b = startBuilder();
    // Widths are compared with those of plain text of a known length, so the expected values do
    // not depend on how many units a character takes.
    const auto width = [&](const char *type, int length, const char *mask, const char *heading) {
        return b.fieldWidth(QString::fromLatin1(type), length, QString::fromLatin1(mask), QString::fromUtf8(heading));
    };
    struct Case {
        const char *type;
        int length;
        const char *mask;
        int sameAsText;  // the text length of equal width
    };
    // The stored length is not what gets shown: D and T are both 8 long but count as 10 and 14
    // characters, and a memo of 10 counts as 20.
    const Case cases[] = {
        {"Y", 12, "9999999999", 12},     // 10 + 1 - 12 < 0: no extra
        {"N", 8, "99,999,999.99", 14},   // 13 + 1 - 8 = 6 extra
        {"D", 8, "", 10},
        {"T", 8, "", 14},
        {"M", 10, "", 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(width(c.type, c.length, c.mask, ""), width("C", c.sameAsText, "", "")) << c.type;
    // The heading has 22 characters against a field of 2, so the heading decides.
    EXPECT_EQ(width("C", 2, "", "Hosszabb fejléc szöveg"), width("C", 22, "", ""));
    // Shows that lengths 19 and 20 lie between the limits; if the width were cut off there, the
    // equalities above would hold for nothing.
    EXPECT_GT(width("C", 20, "", ""), width("C", 19, "", ""));
    EXPECT_EQ(width("C", 1, "", ""), 2000);
    EXPECT_EQ(width("C", 250, "", ""), 25000);
}

TEST_F(QueryBuilderTest, ComputedFieldsTakeTheNextFreeNumberAndACancelledOneLeavesNoRow)
{
    QueryBuilder &b = startBuilder();
    // The result is the row number in kivmezo, and the new row is left current, which the checks
    // below rely on.
    const int first = b.newComputedField();
    EXPECT_EQ(rows::text(kivmezo(), "field_name"), QStringLiteral("_GENER01"));
    EXPECT_EQ(rows::number(kivmezo(), "width"), 8500);
    EXPECT_TRUE(rows::flag(kivmezo(), "gen_mezo"));
    EXPECT_EQ(rows::text(kivmezo(), "strunev"), QStringLiteral("SZAMLA"));
    rows::put(kivmezo(), "fejlec", QStringLiteral("Bruttó"));
    // With a caption in place the row is kept; the same call on a row without one removes it from
    // the visible fields.
    b.finishComputedField(first);
    const int second = b.newComputedField();
    EXPECT_EQ(rows::text(kivmezo(), "field_name"), QStringLiteral("_GENER02"));
    b.finishComputedField(second);  // cancelled: no caption
    EXPECT_FALSE(visibleFields().contains(QStringLiteral("SZAMLA._GENER02")));
    EXPECT_TRUE(visibleFields().contains(QStringLiteral("SZAMLA._GENER01")));

    // A gap (a query that kept _GENER03 only) never hands out a live name again.
    kivmezo().go(first);
    rows::put(kivmezo(), "field_name", QStringLiteral("_GENER03"));
    b.newComputedField();
    EXPECT_EQ(rows::text(kivmezo(), "field_name"), QStringLiteral("_GENER04"));
}

TEST_F(QueryBuilderTest, AHundredthComputedFieldIsRefused)
{
    QueryBuilder &b = startBuilder();
    b.newComputedField();
    // Renaming one row to 99 stands in for making ninety-nine of them. The next number would be
    // 100, so the call returns 0 in place of a row number.
    rows::put(kivmezo(), "field_name", QStringLiteral("_GENER99"));
    EXPECT_EQ(b.newComputedField(), 0);
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Egy lekérdezésben legfeljebb 99 képzett mező lehet!")});
}

TEST_F(QueryBuilderTest, RelWriteLettersTheChosenAndSortListsAndClearsTheRest)
{
    QueryBuilder &b = startBuilder();
    const int datum = goField("SZAMLA", "datum");
    const int osszeg = goField("SZAMLA", "osszeg");
    goField("SZAMLA", "szamlaid");
    rows::put(kivmezo(), "pozjel", QStringLiteral("X"));  // an earlier choice, since withdrawn
    // The lists hold row numbers, and a field's letter is its place in the list, not in the table:
    // osszeg is first and gets A, datum is second and gets B. The sort list is lettered separately
    // in rel, so datum is A there.
    b.chosen = {osszeg, datum};
    b.sorted = {datum};
    b.rel_write();
    EXPECT_EQ(rowsOf(QStringLiteral("kivmezo"), {"field_name", "pozjel", "rel"}).mid(0, 4),
              (QStringList{"szamlaid||", "partnerid||", "datum|B|A", "osszeg|A|"}));
}

}  // namespace
}  // namespace tav::test
