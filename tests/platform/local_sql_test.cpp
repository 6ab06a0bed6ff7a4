/*
 * Loads result sets as tables into a local SQL engine, runs selects over them and compares the
 * rows that come back as text. The fixture fills a partner and an invoice set, deletes one invoice
 * and loads both before each test. run() checks that a statement succeeds and wraps the result,
 * and texts() flattens it for comparison. Statements that are meant to fail call select() directly
 * and look at lastError().
 */
#include "platform/localsql/local_sql.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

Field c(const char *name, int width) { return Field{QString::fromLatin1(name), Type::Character, width}; }
Field n(const char *name, int width, int decimals = 0) { return Field{QString::fromLatin1(name), Type::Numeric, width, decimals}; }
Value t(const char *s) { return Value::character(QString::fromUtf8(s)); }
// Takes hundredths, so money(10) is 0.10 and money(1) is 0.01.
Value money(std::int64_t cents) { return Value::number(Decimal::fromUnits(cents, 2)); }

// Makes one string per row with the cells trimmed and joined by a bar. It reads the store by row
// index, so neither the record pointer nor an order of the set plays a part. An empty cell leaves
// just its bar, as in "|0.05".
QStringList texts(const ResultSet &set)
{
    QStringList out;
    for (int row = 0; row < set.recCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < set.fieldCount(); ++column)
            cells << set.store()->value(row, column).toDisplayString().trimmed();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class LocalSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        partners_ = std::make_shared<ResultSet>(QStringLiteral("_partner"), FieldList{n("partnerid", 5), c("nev", 20)});
        partners_->append({Value::number(1), t("cukor Kft")});
        partners_->append({Value::number(2), t("csiga Bt")});
        partners_->append({Value::number(3), t("dió Zrt")});
        // Loaded rows: partner 1 with 0.10, partner 2 with 0.01, partner 9 with 0.05 and partner 3
        // with 0.07. The second invoice, 0.20, is deleted before loading and must not turn up in
        // any sum or count.
        invoices_ = std::make_shared<ResultSet>(QStringLiteral("_szamla"),
                                                FieldList{n("partnerid", 5), n("osszeg", 12, 2), c("kod", 3)});
        invoices_->append({Value::number(1), money(10), t("A  ")});
        invoices_->append({Value::number(1), money(20), t("A")});
        invoices_->append({Value::number(2), money(1), t("B")});
        invoices_->append({Value::number(9), money(5), t("C")});  // no such partner
        invoices_->append({Value::number(3), money(7), t("A")});
        invoices_->go(2);
        invoices_->deleteRecord();  // deleted rows stay out
        ASSERT_TRUE(sql_.loadTable(QStringLiteral("_partner"), *partners_, {QStringLiteral("partnerid")})) << sql_.lastError().toStdString();
        ASSERT_TRUE(sql_.loadTable(QStringLiteral("_szamla"), *invoices_, {QStringLiteral("partnerid")})) << sql_.lastError().toStdString();
    }
    // On failure it records the error and returns an empty set instead of null, since the callers
    // dereference the result at once.
    std::shared_ptr<ResultSet> run(const QString &statement, const QList<LocalSql::Column> &columns)
    {
        auto result = sql_.select(statement, {}, columns, QStringLiteral("q1"));
        EXPECT_TRUE(result) << sql_.lastError().toStdString();
        return result ? result : std::make_shared<ResultSet>(QStringLiteral("q1"), FieldList{});
    }

    LocalSql sql_;
    std::shared_ptr<ResultSet> partners_, invoices_;
};

// The last select counts kod "A" twice, from the first and the last invoice, although one was
// appended with trailing blanks.
TEST_F(LocalSqlTest, JoinsGroupsAndSortsLoadedSets)
{
    const LocalSql::Column name{c("nev", 20), 0};
    // The number after the field is 2 for plain money here and 4 further down where amounts are
    // multiplied together; names and counts use 0.
    const LocalSql::Column amount{n("osszeg", 12, 2), 2};
    // The inner join drops the invoice of partner 9. The HU collation puts "cukor Kft" before
    // "csiga Bt", because cs is a letter after c.
    EXPECT_EQ(texts(*run(QStringLiteral("select _partner.nev, sum(_szamla.osszeg) from _szamla inner join _partner on "
                                        "_szamla.partnerid=_partner.partnerid group by _partner.nev order by _partner.nev collate HU"),
                         {name, amount})),
              (QStringList{"cukor Kft|0.10", "csiga Bt|0.01", "dió Zrt|0.07"}));
    // The left join keeps the invoice without a partner, with an empty name. Sorting by rowid
    // shows the invoices in the order they were loaded.
    EXPECT_EQ(texts(*run(QStringLiteral("select _partner.nev, _szamla.osszeg from _szamla left join _partner on "
                                        "_szamla.partnerid=_partner.partnerid order by _szamla.rowid"),
                         {name, amount})),
              (QStringList{"cukor Kft|0.10", "csiga Bt|0.01", "|0.05", "dió Zrt|0.07"}));
    // Padded text groups with its unpadded equal.
    EXPECT_EQ(texts(*run(QStringLiteral("select kod, count(*) from _szamla group by kod order by kod"),
                         {LocalSql::Column{c("kod", 3), 0}, LocalSql::Column{n("db", 5), 0}})),
              (QStringList{"A|2", "B|1", "C|1"}));
}

TEST_F(LocalSqlTest, MoneySumsStayExactAndSpreadIsTheSampleOne)
{
    auto many = std::make_shared<ResultSet>(QStringLiteral("_t"), FieldList{n("x", 12, 2)});
    // The amounts cycle through 10 to 16 hundredths. 142 full cycles add 21 each and the last six
    // rows add 15, so with the base of 10000 the sum is 12997, or 129.97.
    for (int i = 0; i < 1000; ++i)
        many->append({money(10 + i % 7)});
    ASSERT_TRUE(sql_.loadTable(QStringLiteral("_t"), *many));
    // The fourth column computes the sample variance from plain sums, dividing by the count less
    // one, and serves as the reference for stdev and var. The factor 1.0 keeps the division from
    // losing its fraction.
    const auto result = run(QStringLiteral("select sum(x), stdev(x), var(x), (sum(x*x) - sum(x)*sum(x)*1.0/count(*)) / (count(*) - 1) from _t"),
                            {LocalSql::Column{n("s", 14, 2), 2}, LocalSql::Column{n("d", 14, 6), 2},
                             LocalSql::Column{n("v", 14, 8), 4}, LocalSql::Column{n("ref", 14, 8), 4}});
    ASSERT_EQ(result->recCount(), 1);
    const RowStore &row = *result->store();
    EXPECT_EQ(row.value(0, 0).toDisplayString(), QStringLiteral("129.97"));
    EXPECT_NEAR(row.value(0, 2).toDouble(), row.value(0, 3).toDouble(), 1e-8);
    // The deviation is squared to compare it with the variance. Its column holds six decimals, so
    // the tolerance is wider than for the variance itself.
    EXPECT_NEAR(row.value(0, 1).toDouble() * row.value(0, 1).toDouble(), row.value(0, 3).toDouble(), 1e-6);
}

TEST_F(LocalSqlTest, RowFunctionsEvaluateExpressionsOverTheJoinedRows)
{
    const Expression expression = Expression::compile(QStringLiteral("_szamla.osszeg * 2 + IIF(EMPTY(_partner.nev), 100, 0)"));
    ASSERT_TRUE(expression.isValid());
    // The function takes one rowid per listed store, in the order of this list, and evaluates the
    // expression on those rows. The select below therefore passes the invoice's rowid first and
    // the partner's second. The third invoice has no partner row, so the name counts as empty:
    // 0.05 * 2 + 100 gives 100.10.
    ASSERT_TRUE(sql_.addRowFunction(QStringLiteral("xf0"), expression,
                                    {{QStringLiteral("_szamla"), invoices_->store()}, {QStringLiteral("_partner"), partners_->store()}}));
    EXPECT_EQ(texts(*run(QStringLiteral("select xf0(_szamla.rowid, _partner.rowid) from _szamla left join _partner on "
                                        "_szamla.partnerid=_partner.partnerid order by _szamla.rowid"),
                         {LocalSql::Column{n("x", 12, 2), 0}})),
              (QStringList{"0.20", "0.02", "100.10", "0.14"}));

    const Expression broken = Expression::compile(QStringLiteral("_szamla.nincs > 1"));
    // The unknown field is not noticed here. It comes out when the select calls the function, and
    // the message then quotes the expression.
    ASSERT_TRUE(sql_.addRowFunction(QStringLiteral("xf1"), broken, {{QStringLiteral("_szamla"), invoices_->store()}}));
    EXPECT_FALSE(sql_.select(QStringLiteral("select 1 from _szamla where xf1(_szamla.rowid)"), {}, {}, QStringLiteral("q")));
    EXPECT_TRUE(sql_.lastError().contains(QStringLiteral("_szamla.nincs > 1"))) << sql_.lastError().toStdString();
}

TEST_F(LocalSqlTest, OnlyPlainNamesAreQuoted)
{
    EXPECT_EQ(LocalSql::quoted(QStringLiteral("_szamla")), QStringLiteral("\"_szamla\""));
    // Empty, starting with a digit, or holding a blank, a quote, a semicolon or an accented
    // letter: each is refused with an empty result, not escaped.
    for (const char *name : {"", "1a", "a b", "a\"b", "x;drop", "árvíz"})
        EXPECT_EQ(LocalSql::quoted(QString::fromUtf8(name)), QString()) << name;
    // loadTable() must refuse such a name too, since a table name ends up inside a statement.
    EXPECT_FALSE(sql_.loadTable(QStringLiteral("a\"; drop table _partner; --"), *partners_));
}

}  // namespace
}  // namespace tav
