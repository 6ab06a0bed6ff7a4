/*
 * Checks teendo(), which gathers the open tasks of one user from the database into a table on disk
 * and gives the number of rows written, both as its result and in rec_ker. The tests insert source
 * rows dated relative to today, call teendo() for user 1 and read the table back through rows().
 * The rows form a tree by key and parent: a root, the categories that have items, and the items
 * under them.
 */
#include "launcher/teendo.h"

#include "connected_demo_fixture.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QFile>

using namespace tav;
using tav::test::ConnectedDemo;

namespace {

// One row of the table as the tests compare it; the logical field at index 4 is left out.
struct ToDoRow {
    QString feladat, text, key, parent;
    Value docid;
    bool operator==(const ToDoRow &) const = default;
};

// GoogleTest finds this through the argument's namespace and prints readable rows when a
// comparison fails.
std::ostream &operator<<(std::ostream &out, const ToDoRow &r)
{
    return out << '[' << r.feladat.toStdString() << '|' << r.text.toStdString() << '|' << r.key.toStdString() << '|'
               << r.parent.toStdString() << '|' << r.docid.toDisplayString().toStdString() << ']';
}

class ToDo : public ConnectedDemo {
protected:
    void SetUp() override
    {
        ConnectedDemo::SetUp();
        // These tables feed the categories, so the demo's rows must go for the counts to depend on
        // a test's own rows.
        sqlite(QStringLiteral("delete from levelekb; delete from docnez; delete from docfej; delete from reklamal; "
                              "delete from szemely;"));
    }
    // The rows of the to-do table as written on disk.
    QList<ToDoRow> rows() const
    {
        // If the table does not open, the failure is recorded and the loop stops on open.ok()
        // before it touches the store, so the result is an empty list.
        const TableOpenResult open = LocalTable::open(workFile(teendoTableName()));
        EXPECT_TRUE(open.ok()) << open.error.message.toStdString();
        QList<ToDoRow> out;
        for (int i = 0; open.ok() && i < open.store->rowCount(); ++i) {
            const Row &r = open.store->row(i);
            // Character fields come back padded to their width, hence the trimming; docid is kept
            // as a Value so that null and a number stay distinct.
            out.append({text::rtrim(r[0].text()), text::rtrim(r[1].text()), text::rtrim(r[2].text()),
                        text::rtrim(r[3].text()), r[5]});
        }
        return out;
    }
    // A birth date of `days` from today, 28 years back (a leap year stays one).
    static QString born(int days) { return Clock::today().addDays(days).addYears(-28).toString(Qt::ISODate); }
    static QString dotted(int days) { return Clock::today().addDays(days).toString(QStringLiteral("yyyy.MM.dd")); }

    DataScope scope_;
};

TEST_F(ToDo, BuildsTheRootCategoriesAndItemsWithTheirKeysAndLeavesTheCountInRecKer)
{
    // Each category gets rows that belong in it and near misses that differ in one condition.
    // Document 5 is listed for user 1, while document 6 has alair set. Of the complaints, 11 has
    // another ugyzart value and 12 is dated three days ahead. The first arg() call fills %1 to %6,
    // and each later one takes the lowest number left, so their order matters: day, month, then
    // the date for %9.
    sqlite(QStringLiteral(
               "insert into levelekb (felelos, hatarido, statusz, valaszkell, kelt, leviktszab, targy, docid) values "
               "(1, '%1', 'N', 1, '%2', 'L-1', 'Ajánlat', 7),"       // due tomorrow: listed
               "(1, '%3', 'N', 1, '%2', 'L-2', 'Később', 8),"        // the day after tomorrow: not yet
               "(1, '%1', 'M', 1, '%2', 'L-3', 'Megválaszolt', 9),"  // answered
               "(1, '%1', 'T', 1, '%2', 'L-4', 'Törölt', 9),"
               "(1, '%1', 'N', 0, '%2', 'L-5', 'Nem kell válasz', 9),"
               "(2, '%1', 'N', 1, '%2', 'L-6', 'Másé', 9);"
               "insert into docfej (docid, docneve) values (5, 'Szerződés'), (6, 'Aláírt');"
               "insert into docnez (docid, userid, creuser, lathatja, alair) values (5, 1, 2, 1, 0), (6, 1, 2, 1, 1),"
               " (5, 2, 1, 1, 0);"
               "insert into reklamal (reklamalid, creuser, reklirany, ugyzart, lkelt, vevoid, reklszoveg) values "
               "(1234567, 1, 'B', 'N', '%4', 12, 'Hibás szállítás'), (11, 1, 'B', 'I', '%4', 12, 'Lezárt'),"
               "(12, 1, 'B', 'N', '%9', 12, 'Később');"
               "insert into szemely (szeneve, szuletett, nevnapnap, nevnapho, kilepett) values "
               "('Zöld Anna', '%5', null, null, null), ('Barna Béla', '%5', null, null, null),"
               "('Kilépett Kata', '%5', null, null, '2020-01-01'), ('Holnapi Hugó', '%6', null, null, null),"
               "('Nagy Péter', '1980-01-01', %7, %8, null);")
               .arg(day(1), day(-5), day(2), day(0), born(0), born(1))
               .arg(Clock::today().day())
               .arg(Clock::today().month())
               .arg(day(3)));

    // One root, five categories and six items, as the birthday category has two.
    EXPECT_EQ(teendo(scope_, 1), 12);
    EXPECT_EQ(publicVariables().rec_ker, Value::number(12));
    const QString letter = dotted(-5) + QStringLiteral("->") + dotted(1) + QStringLiteral(" L-1 Ajánlat");
    const QString complaint = dotted(0) + QStringLiteral(" vevő:12 sorszám:1234567 Hibás szállítás");
    // Categories have the keys 1 to 5, and an item's key is 20 plus its row number: the letter in
    // row 3 gets 23, the name day in row 12 gets 32. Birthdays come sorted by name, although Zöld
    // Anna was inserted first. Only letters and documents carry a docid; the complaint shows its
    // number in the text.
    const QList<ToDoRow> expected = {
        {{}, QStringLiteral("Feladataim"), QStringLiteral("0_"), {}, {}},
        {{}, QStringLiteral("Megválaszolatlan levél (1)"), QStringLiteral("1"), QStringLiteral("0_"), {}},
        {QStringLiteral("Megválaszolatlan levél"), letter, QStringLiteral("23"), QStringLiteral("1"), Value::integer(7)},
        {{}, QStringLiteral("Aláírandó (1)"), QStringLiteral("2"), QStringLiteral("0_"), {}},
        {QStringLiteral("Aláírandó"), QStringLiteral("Szerződés"), QStringLiteral("25"), QStringLiteral("2"), Value::integer(5)},
        {{}, QStringLiteral("Újravizsgálandó ügy (1)"), QStringLiteral("3"), QStringLiteral("0_"), {}},
        {QStringLiteral("Újravizsgálandó ügy"), complaint, QStringLiteral("27"), QStringLiteral("3"), {}},
        {{}, QStringLiteral("Születésnapja van (2)"), QStringLiteral("4"), QStringLiteral("0_"), {}},
        {QStringLiteral("Születésnapja van"), QStringLiteral("Barna Béla"), QStringLiteral("29"), QStringLiteral("4"), {}},
        {QStringLiteral("Születésnapja van"), QStringLiteral("Zöld Anna"), QStringLiteral("30"), QStringLiteral("4"), {}},
        {{}, QStringLiteral("Névnapja van (1)"), QStringLiteral("5"), QStringLiteral("0_"), {}},
        {QStringLiteral("Névnapja van"), QStringLiteral("Nagy Péter"), QStringLiteral("32"), QStringLiteral("5"), {}},
    };
    EXPECT_EQ(rows(), expected);
    EXPECT_TRUE(host_.calls().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
    // teendo() must leave none of its work tables open in the caller's scope.
    EXPECT_TRUE(scope_.aliases().isEmpty()) << scope_.aliases().join(QLatin1Char(',')).toStdString();
}

TEST_F(ToDo, ItemTextsAreCutToTheFieldAndNullPartsGiveNothing)
{
    const QString subject(150, QLatin1Char('x'));
    sqlite(QStringLiteral("insert into levelekb (felelos, hatarido, statusz, valaszkell, kelt, leviktszab, targy) values "
                          "(1, '%1', 'N', 1, null, null, '%2');")
               .arg(day(0), subject));
    ASSERT_EQ(teendo(scope_, 1), 3);
    const ToDoRow item = rows().at(2);
    // The null date leaves nothing before the arrow and the null number nothing between the two
    // spaces. Arrow, date and spaces take 2 + 10 + 2 = 14 characters, so 86 of the 150 x's fit
    // into the field of 100.
    const QString full = QStringLiteral("->") + dotted(0) + QStringLiteral("  ") + subject;
    EXPECT_EQ(item.text, full.left(100));
    EXPECT_TRUE(item.docid.isNull());
}

TEST_F(ToDo, AUserWithNothingToDoGetsAnEmptyTableAndZero)
{
    // A value other than zero beforehand shows that the count is written even when there is
    // nothing to do.
    publicVariables().rec_ker = Value::number(99);
    EXPECT_EQ(teendo(scope_, 1), 0);
    EXPECT_EQ(publicVariables().rec_ker, Value::number(0));
    // Without items not even the root row is written.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ToDo, LeavesTheQueryBuildersResultAloneWhileItIsOpen)
{
    Field f;
    f.name = QStringLiteral("nev");
    f.width = 20;
    // Stands for a result the user still has open under the name q1; teendo() may neither
    // overwrite its file nor close it.
    const TableOpenResult result = LocalTable::create(workFile(QStringLiteral("q1.dbf")), {f}, TableOpenMode::Shared);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    ResultSet q1(QStringLiteral("q1"), result.store);
    ASSERT_TRUE(q1.append({Value::character(QStringLiteral("lekérdezés sora"))}));
    QFile file(workFile(QStringLiteral("q1.dbf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared byte by byte later, so a change that keeps the row count would
    // show as well.
    const QByteArray before = file.readAll();
    file.close();

    sqlite(QStringLiteral("insert into szemely (szeneve, szuletett) values ('Zöld Anna', '%1');").arg(born(0)));
    EXPECT_EQ(teendo(scope_, 1), 3);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(q1.recCount(), 1);
}

TEST_F(ToDo, AFailingCategoryIsLeftOutAndTheOthersStay)
{
    // Without its table the complaint query fails, yet the rest is still built: root, birthday
    // category and Zöld Anna give the three rows.
    sqlite(QStringLiteral("drop table reklamal;"
                          "insert into szemely (szeneve, szuletett) values ('Zöld Anna', '%1');")
               .arg(born(0)));
    EXPECT_EQ(teendo(scope_, 1), 3);
    EXPECT_FALSE(host_.messages().isEmpty());  // the gateway told why
    EXPECT_EQ(rows().at(1).text, QStringLiteral("Születésnapja van (1)"));
}

}  // namespace
