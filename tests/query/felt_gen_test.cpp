/*
 * Turns condition rows into filter texts with felt_gen and checks both the texts and the rows they
 * select. A typical test fills sel_ through conditions(), calls felt_gen for the server or the
 * local form, and passes the result to selectedOnServer or selectedLocally. Those two run over the
 * same five rows, held once in a database table and once in memory, so one list of expected ids
 * can serve both. Since conditions() empties and refills the shared sel_, it has to run before the
 * felt_gen calls for a new list.
 */
#include "query_fixture.h"

#include "db/markers.h"
#include "foundation/call_sql.h"
#include "platform/expr/expr_expression.h"
#include "query/felt_gen.h"
#include "query/work_tables.h"

#include <QFile>

namespace tav::test {
namespace {

// The sample rows both forms are tried on: locally as a result set, on the
// server as table `t` of the test database.
class FeltGenTest : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        // Edge cases in the rows: osszeg is 0 in row 2 and null in row 4, and both must count as
        // empty; row 3 mixes both quotes with a closing bracket; '100 darab' would match a search
        // for '10%' if the percent sign worked as a wildcard.
        database_.sqlite(QStringLiteral(
            "create table t (id int, nev varchar(20), osszeg numeric(12,2), szam int, datum date, aktiv bit, kod char(1));"
            "insert into t values (1, 'abcdef', 12.50, 1, '2024-01-15', 1, 'A');"
            "insert into t values (2, 'O''Brien Kft', 0, 12, '2024-06-30', 0, 'B');"
            "insert into t values (3, 'a''b\"c]d', -5, 17, null, 0, ' ');"
            "insert into t values (4, null, null, 0, '2024-12-31', 0, 'C');"
            "insert into t values (5, '100 darab', 10, 5, '2025-01-01', 1, 'A');"));
        FieldList fields{n("id", 3), c("nev", 20), n("osszeg", 12, 2), n("szam", 5), Field{QStringLiteral("datum"), Type::Date, 8},
                         l("aktiv"), c("kod", 1)};
        for (Field &f : fields)
            f.nullable = true;
        local_ = std::make_shared<ResultSet>(QStringLiteral("t"), fields);
        const Value null;
        // The same rows in the same order as in table t, so record n has id n. A change to one
        // copy has to be made in the other too.
        local_->append({v(1), t("abcdef"), Value::number(Decimal::fromUnits(1250, 2)), v(1), Value::date(Date::fromYmd(2024, 1, 15)), Value::logical(true), t("A")});
        local_->append({v(2), t("O'Brien Kft"), v(0), v(12), Value::date(Date::fromYmd(2024, 6, 30)), Value::logical(false), t("B")});
        local_->append({v(3), t("a'b\"c]d"), v(-5), v(17), null, Value::logical(false), t(" ")});
        local_->append({v(4), null, null, v(0), Value::date(Date::fromYmd(2024, 12, 31)), Value::logical(false), t("C")});
        local_->append({v(5), t("100 darab"), v(10), v(5), Value::date(Date::fromYmd(2025, 1, 1)), Value::logical(true), t("A")});
        sel_ = std::make_shared<ResultSet>(QStringLiteral("_sel"), work_tables::selFields());
        kivmezo_ = std::make_shared<ResultSet>(QStringLiteral("kivmezo"),
                                               work_tables::kivmezoFields({c("strunev", 8), c("field_name", 10)}));
    }

    // Conditions as "caption|rel|value|connector|table|field|type|E" (E: an expression row).
    void conditions(const QStringList &list)
    {
        sel_->zap();
        for (const QString &condition : list) {
            // Cells left off at the end read as empty text: "Név|=|abc|V|T|nev|C" has no eighth
            // cell, so generalt becomes false. A value can't contain the bar itself.
            const QStringList cells = condition.split(QLatin1Char('|'));
            sel_->appendBlank();
            const char *columns[] = {"fejlec", "rel", "ertek", "kapcs", "strunev", "field_name", "field_type"};
            for (int i = 0; i < 7; ++i)
                rows::put(*sel_, columns[i], cells.value(i));
            rows::putFlag(*sel_, "generalt", cells.value(7) == QLatin1String("E"));
        }
        // One blank row ends the list, so felt_gen meets a row with no condition in it each time;
        // no expected text shows a trace of it.
        sel_->appendBlank();
    }

    // Tests the compiled text on each record in turn. An empty text means no filter and selects
    // every row; any other text that doesn't compile fails the expectation.
    QList<int> selectedLocally(const QString &felt)
    {
        QString error;
        const auto filter = localFilter(felt, &error);
        EXPECT_TRUE(filter || felt.isEmpty()) << felt.toStdString() << ": " << error.toStdString();
        QList<int> ids;
        for (int recno = 1; recno <= local_->recCount(); ++recno) {
            local_->go(recno);
            if (!filter || filter->test(local_->currentRow()))
                ids << rows::number(*local_, "id");
        }
        return ids;
    }

    QList<int> selectedOnServer(const FilterTexts &texts)
    {
        // The markers count from 1 while the list counts from 0: felt_par[0] is the value for
        // ?felt_par1 in the text.
        db::MapResolver markers;
        for (int i = 0; i < texts.felt_par.size(); ++i)
            markers.set(QStringLiteral("felt_par%1").arg(i + 1), texts.felt_par[i]);
        // An empty filter would leave the where clause without a condition, so 1=1 selects all
        // rows. The ordering matters because the lists of ids are compared item by item.
        EXPECT_TRUE(call_sql(SqlCaller{&scope_, &markers},
                             QStringLiteral("select id from t where ") + (texts.felt.isEmpty() ? QStringLiteral("1=1") : texts.felt)
                                 + QStringLiteral(" order by id"),
                             QStringLiteral("res")))
            << texts.felt.toStdString() << host_.messages().join(QLatin1Char('|')).toStdString();
        QList<int> ids;
        const auto res = scope_.set(QStringLiteral("res"));
        for (int recno = 1; res && recno <= res->recCount(); ++recno) {
            res->go(recno);
            ids << rows::number(*res, "id");
        }
        return ids;
    }

    static QString shown(const QList<Value> &values)
    {
        // Puts the type letter before each value, so the numbers 12 and 17 read "N:12,N:17" and a
        // number passed as text would show up as C.
        QStringList out;
        for (const Value &value : values)
            out << QString(QChar(char16_t(value.type()))) + QLatin1Char(':') + value.toDisplayString().trimmed();
        return out.join(QLatin1Char(','));
    }

    std::shared_ptr<ResultSet> local_, sel_, kivmezo_;
};

TEST_F(FeltGenTest, ConditionsGiveTheSameRowsInBothFormsAndReadAsWords)
{
    struct Case {
        QStringList conditions;
        const char *sql;
        const char *parameters;
        const char *words;
        QList<int> rows;
        bool parity = true;  // the server's own comparison rules agree here
    };
    // A row's connector joins it to the next one, and neighbours joined by V are bracketed. The
    // first case becomes (nev or szam) and aktiv: rows 2 and 3 have szam 12 and 17, above 10, and
    // aktiv false, while row 1 drops out because its aktiv is true. The wording shows no brackets.
    const Case cases[] = {
        {{"Név|=|abc|V|T|nev|C", "Szám|>|10|É|T|szam|N", "Aktív|=|Hamis|És|T|aktiv|L"},
         "(nev=?felt_par1 or szam>?felt_par2) and aktiv='False'", "C:abc,N:10", "Név='abc' vagy Szám>10 és Aktív=Hamis", {2, 3}},
        {{"Szám|>|0|É|T|szam|N", "Összeg|<|100|V|T|osszeg|N", "Kód|=|A|És|T|kod|C", "Kelte|(|2024.06.30|És|T|datum|D"},
         "szam>?felt_par1 and (osszeg<?felt_par2 or kod=?felt_par3) and datum<=?felt_par4", "N:0,N:100,C:A,D:2024.06.30",
         "Szám>0 és Összeg<100 vagy Kód='A' és Kelte<=2024.06.30", {1, 2}},
        // A condition of another table adds neither a part nor a connector.
        {{"Név|$|Kft|És|T|nev|C", "Más|=|1|V|MASIK|x|N", "Szám|)|12|És|T|szam|N"},
         "nev LIKE ?felt_par1 ESCAPE '\\' and szam>=?felt_par2", "C:%Kft%,N:12", "Név tartalmazza 'Kft' és Szám>=12", {2}},
        {{"Összeg|-||És|T|osszeg|N"}, "ISNULL(osszeg,0)=0", "", "Összeg üres", {2, 4}},
        {{"Összeg|*||És|T|osszeg|N"}, "ISNULL(osszeg,0)<>0 and not osszeg is null ", "", "Összeg nem üres", {1, 3, 5}},
        {{"Név|-||És|T|nev|C"}, "ISNULL(nev,'')=''", "", "Név üres", {4}},
        {{"Aktív|=|Igaz|És|T|aktiv|L"}, "aktiv='True'", "", "Aktív=Igaz", {1, 5}},
        {{"Összeg|=|12.50|És|T|osszeg|Y"}, "osszeg=?felt_par1", "N:12.50", "Összeg=12.5", {1}},
        {{"Név|3|abc|És|T|nev|C"}, "left(nev,3)=?felt_par1", "C:abc", "Név balról 3='abc'", {1}},
        {{"Név|$|O'Brien|És|T|nev|C"}, "nev LIKE ?felt_par1 ESCAPE '\\'", "C:%O'Brien%", "Név tartalmazza 'O'Brien'", {2}},
        {{"Név|$|a'b\"c]d|És|T|nev|C"}, "nev LIKE ?felt_par1 ESCAPE '\\'", "C:%a'b\"c]d%", "Név tartalmazza 'a'b\"c]d'", {3}},
        // Wildcards in the value are plain characters.
        {{"Név|$|10%|És|T|nev|C"}, "nev LIKE ?felt_par1 ESCAPE '\\'", "C:%10\\%%", "Név tartalmazza '10%'", {}},
        {{"Név|%|a_b|És|T|nev|C"}, " NOT nev LIKE ?felt_par1 ESCAPE '\\'", "C:%a\\_b%", "Név nem tartalmazza 'a_b'", {1, 2, 3, 5}, false},
        // A list is its items, never a substring of it: 1 is not in "12,17".
        {{"Szám|:|12, 17,|És|T|szam|N"}, "szam in (?felt_par1,?felt_par2)", "N:12,N:17", "Szám= ( 12, 17,)", {2, 3}},
        {{"Szám|^|12,17|És|T|szam|N"}, "not szam in (?felt_par1,?felt_par2)", "N:12,N:17", "Szám# ( 12,17)", {1, 4, 5}},
        {{"Kód|:|,A,C|És|T|kod|C"}, "kod in (?felt_par1,?felt_par2)", "C:A,C:C", "Kód= ( ',A,C')", {1, 4, 5}},
        // Case counts in the local containment test; the server's LIKE ignores it.
        {{"Név|$|kft|És|T|nev|C"}, "nev LIKE ?felt_par1 ESCAPE '\\'", "C:%kft%", "Név tartalmazza 'kft'", {}, false},
        // The local '=' on text compares as many characters as the value has.
        {{"Név|=|abc|És|T|nev|C"}, "nev=?felt_par1", "C:abc", "Név='abc'", {1}, false},
    };
    for (const Case &c : cases) {
        conditions(c.conditions);
        const FilterTexts server = felt_gen(*sel_, *kivmezo_, QStringLiteral("t"), true);
        EXPECT_EQ(server.felt, QString::fromUtf8(c.sql)) << c.words;
        EXPECT_EQ(shown(server.felt_par), QString::fromUtf8(c.parameters)) << c.words;
        EXPECT_EQ(server.felt_hu, QString::fromUtf8(c.words));
        // The table name comes in capitals with a trailing blank and must still pick the same
        // conditions. There are no parameters here because the values are written into the text.
        const FilterTexts local = felt_gen(*sel_, *kivmezo_, QStringLiteral("T "), false);
        EXPECT_TRUE(local.felt_par.isEmpty());
        EXPECT_EQ(local.felt_hu, server.felt_hu);
        EXPECT_EQ(selectedLocally(local.felt), c.rows) << c.words << " local: " << local.felt.toStdString();
        if (c.parity) {
            EXPECT_EQ(selectedOnServer(server), c.rows) << c.words << " server: " << server.felt.toStdString();
        }
    }
}

TEST_F(FeltGenTest, ExpressionRowsCountByTheKindOfCall)
{
    // The SQL call leaves both expressions out of felt but still names the first one in the words;
    // the call with no table puts only the plain condition into felt and all three rows into the
    // words; 2TABLE takes the expressions alone. The second row has no connector, yet the words
    // join it to the next with és.
    conditions({"egyedi kifejezés||szam > 10|És|T|||E", "egyedi kifejezés||_t.szam > 3||T|||E", "Név|=|abc|És|T|nev|C"});
    struct Case {
        const char *table;
        bool sqltype;
        const char *felt;
        const char *words;
    };
    const Case cases[] = {
        {"T", true, "nev=?felt_par1", "szam > 10 és Név='abc'"},
        {"", false, "nev = 'abc'", "szam > 10 és _t.szam > 3 és Név='abc'"},
        {"2TABLE", false, "szam > 10 .AND. _t.szam > 3", "szam > 10 és _t.szam > 3"},
    };
    for (const Case &c : cases) {
        const FilterTexts texts = felt_gen(*sel_, *kivmezo_, QString::fromLatin1(c.table), c.sqltype);
        EXPECT_EQ(texts.felt, QString::fromUtf8(c.felt)) << c.table;
        EXPECT_EQ(texts.felt_hu, QString::fromUtf8(c.words)) << c.table;
    }
}

TEST_F(FeltGenTest, AComputedFieldGoesToTheServerOnlyAsItsColumnsAndOperators)
{
    const auto field = [&](const char *name, const char *expression) {
        kivmezo_->appendBlank();
        rows::put(*kivmezo_, "strunev", QStringLiteral("T"));
        rows::put(*kivmezo_, "field_name", QString::fromLatin1(name));
        rows::put(*kivmezo_, "gen_ertek", QString::fromLatin1(expression));
    };
    field("osszeg", "");
    field("szam", "");
    field("_GENER01", "round(osszeg*2, 0)+szam");
    field("_GENER02", "osszeg; delete from t");
    // Above 20 are only row 1, with round(12.50*2, 0)+1 = 26, and row 5, with 20+5 = 25; row 2
    // gives 12, row 3 gives -10+17 = 7, and row 4 has no amount.
    conditions({"Dupla|>|20|És|T|_GENER01|N"});
    FilterTexts texts = felt_gen(*sel_, *kivmezo_, QStringLiteral("T"), true);
    EXPECT_EQ(texts.felt, QStringLiteral("(round(osszeg*2, 0)+szam)>?felt_par1"));
    EXPECT_TRUE(texts.error.isEmpty());
    EXPECT_EQ(selectedOnServer(texts), (QList<int>{1, 5}));
    EXPECT_EQ(selectedLocally(felt_gen(*sel_, *kivmezo_, QStringLiteral("T"), false).felt), (QList<int>{1, 5}));

    conditions({"Rossz|>|0|És|T|_GENER02|N"});
    // A refused expression gives an empty felt together with an error that quotes it and names the
    // character. The caller has to look at error first, since an empty felt alone means no
    // restriction.
    texts = felt_gen(*sel_, *kivmezo_, QStringLiteral("T"), true);
    EXPECT_EQ(texts.felt, QString());
    EXPECT_EQ(texts.error, QStringLiteral("Hibás mező generálás:osszeg; delete from t\n; nem használható!"));
}

TEST_F(FeltGenTest, TypedConditionsReachNoRoutineThatWritesTablesOrOpensAWindow)
{
    const LibraryRoutinesRegistered routines;
    // A direct call is refused when the text is compiled; the same call inside an EVALUATE string
    // compiles but selects no row. In the IIF case each id is filled, so EMPTY(id) is false and
    // the EVALUATE branch is taken on all five rows.
    struct Case {
        const char *felt;  // as an expression row or a filter file brings it
        bool compiles;
        QList<int> rows;
    } const cases[] = {
        {"dbf_todbf('t.dbf', 'ki.dbf', .F., 'm.dbf')", false, {}},
        {"EVALUATE(\"dbf_todbf('t.dbf', 'ki.dbf', .F., 'm.dbf')\")", true, {}},
        // Passes a check on a blank row, reaches the routine on a filled one.
        {"IIF(EMPTY(id), .T., EVALUATE(\"xseek_select('t.dbf', 'id', '1', 'ki.dbf')\"))", true, {}},
        {"TYPE(\"seek_fill('t.dbf', 'id', 'nev', 'ki.dbf', 'id', 'nev')\") == 'U'", true, {1, 2, 3, 4, 5}},
        // The other routines of the library stay, inside EVALUATE too.
        {"EVALUATE('isempty(osszeg)')", true, {2, 4}},
        {"isempty(nev)", true, {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.felt);
        const QString felt = QString::fromLatin1(c.felt);
        QString error;
        const bool compiled = localFilter(felt, &error) != nullptr;
        EXPECT_EQ(compiled, c.compiles) << error.toStdString();
        if (compiled) {
            EXPECT_EQ(selectedLocally(felt), c.rows);
        }
    }
    // Each barred call names ki.dbf as a file argument, so its absence after all the cases, along
    // with an empty message list, is the sign that none of them wrote it.
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("ki.dbf"))));
}

TEST_F(FeltGenTest, AnyTextQuotedReadsBackAsItself)
{
    // The hard texts mix both quotes with a closing bracket, so no single pair of delimiters can
    // enclose them whole, and "[x]" must keep its own brackets as content.
    for (const char *text : {"abc", "O'Brien", "a'b\"c", "a'b\"c]d", "'\"]'\"]", "", "[x]"}) {
        const QString literal = quotedLiteral(QString::fromUtf8(text));
        const Expression e = Expression::compile(literal);
        ASSERT_TRUE(e.isValid()) << literal.toStdString();
        ExprScope scope;
        const EvalResult r = e.evaluate(scope);
        ASSERT_TRUE(r.ok()) << literal.toStdString();
        EXPECT_EQ(r.value.text(), QString::fromUtf8(text)) << literal.toStdString();
    }
}

}  // namespace
}  // namespace tav::test
