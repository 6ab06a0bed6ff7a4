/*
 * Runs the query builder's legyujt() on a small invoice database and checks the SQL it issued and
 * the rows it left in the result set q1. A test fills the builder's working sets by hand: fields
 * go into chosen, conditions into the last, blank row of _sel, links come from stru_le() and
 * stru_lex(). In the ordinary case legyujt() fetches each table into a local set named with a
 * leading underscore, and a last local statement joins these into q1. The sets have a current row
 * to which helpers and tests write, so a positioning call has to come before each write.
 */
#include "query_fixture.h"

#include "platform/table/local_table.h"
#include "query/special_programs.h"

#include <QFile>

namespace tav::test {
namespace {

class CollectTest : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        database_.sqlite(QStringLiteral(
            "create table partner (partnerid int, nev varchar(40), varos varchar(30));"
            "insert into partner values (1, 'Alfa Kft', 'Pécs'), (2, 'Béta Bt', 'Győr'), (3, 'Cékla Zrt', 'Pécs');"
            "create table szamla (szamlaid int, partnerid int, datum date, osszeg numeric(12,2), megjegyz text);"
            "insert into szamla values (1, 1, '2024-01-10', 100.10, ''), (2, 1, '2024-02-10', 50.05, ''),"
            " (3, 2, '2024-03-01', 20.00, ''), (4, 9, '2024-04-01', 7.00, '');"
            "create table szamlat (tetelid int, szamlaid int, vevoid int, menny numeric(10,2));"
            "insert into szamlat values (1, 1, 1, 2.5), (2, 1, 1, 1), (3, 3, 2, 4), (4, 4, 9, 3), (5, 8, 1, 9);"));
    }

    // Chooses the fields named "TABLE.field" in that order.
    void choose(QueryBuilder &b, const QStringList &fields)
    {
        // A second call replaces the earlier choice instead of adding to it. goField() gives the
        // record number and also moves kivmezo to that row, so after choose() a test must position
        // again before it writes to a field's row.
        b.chosen.clear();
        for (const QString &name : fields) {
            const QStringList parts = name.split(QLatin1Char('.'));
            b.chosen << goField(parts[0].toLatin1().constData(), parts[1].toLatin1().constData());
        }
    }
    // Fills one row of _sel from cells separated by '|', in the order of columns below.
    // "Összeg|>||És|SZAMLA|osszeg|N" leaves ertek empty, because split() keeps empty parts; a
    // condition without a value is written that way.
    void condition(QueryBuilder &b, const QString &row)
    {
        ResultSet &sel = *b.set(QStringLiteral("_sel"));
        // The last row is the blank one to fill, and the blank appended at the end takes its
        // place. Without that append a second call would overwrite the first condition.
        sel.goBottom();
        const QStringList cells = row.split(QLatin1Char('|'));
        const char *columns[] = {"fejlec", "rel", "ertek", "kapcs", "strunev", "field_name", "field_type"};
        for (int i = 0; i < 7; ++i)
            rows::put(sel, columns[i], cells.value(i));
        sel.appendBlank();
    }
    // The whole result as text, a string per row, for one comparison. A missing q1 and an empty
    // one both give an empty list.
    QStringList q1() const
    {
        const auto set = builder_->set(QStringLiteral("q1"));
        QStringList out;
        for (int row = 0; set && row < set->recCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < set->fieldCount(); ++column)
                cells << set->store()->value(row, column).toDisplayString().trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Lowered, so that expectations do not depend on the case of the column names. q1 must exist
    // here: unlike in q1(), nothing tests the pointer.
    QStringList q1Names() const
    {
        QStringList names;
        for (const Field &field : builder_->set(QStringLiteral("q1"))->fields())
            names << field.name.toLower();
        return names;
    }
};

TEST_F(CollectTest, ThreeLevelsAreFetchedWithTheirLinkColumnsAndJoinedLocally)
{
    struct Case {
        int partnerJoin;  // the chooser's popup item: 1 left, 2 inner
        const char *finalJoin;
        QStringList rows;
    };
    const Case cases[] = {
        {1, " left join", {"2.50|Alfa Kft", "1.00|Alfa Kft", "3.00|"}},
        {2, " inner join", {"2.50|Alfa Kft", "1.00|Alfa Kft"}},
    };
    for (const Case &c : cases) {
        QueryBuilder &b = startBuilder(QStringLiteral("SZAMLAT"));
        goField("SZAMLAT", "szamlaid");
        b.stru_le(QStringLiteral("SZAMLA"), true);
        goField("SZAMLA", "partnerid");
        b.stru_le(QStringLiteral("PARTNER"), true);
        // stru_le() went down to PARTNER, so the test steps back to SZAMLA and makes the link
        // column current again before stru_lex() sets the kind of that join.
        b.previousLevel();
        goField("SZAMLA", "partnerid");
        b.stru_lex(QStringLiteral("PARTNER"), c.partnerJoin);
        choose(b, {"SZAMLAT.menny", "PARTNER.nev"});
        // The relation "(" becomes <=. Values travel as parameters, and their numbering starts
        // again at felt_par1 in each statement.
        condition(b, QStringLiteral("Mennyiség|(|3|És|SZAMLAT|menny|N"));
        condition(b, QStringLiteral("Város|=|Pécs|És|PARTNER|varos|C"));
        ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
        const QString join = QString::fromLatin1(c.finalJoin);
        EXPECT_EQ(b.statements,
                  (QStringList{"select menny,szamlaid from SZAMLAT where menny<=?felt_par1",
                               "select partnerid,szamlaid from SZAMLA where 1=1",
                               "select nev,partnerid from PARTNER where varos=?felt_par1",
                               "select _SZAMLAT.menny as \"menny\", _PARTNER.nev as \"nev\" from _SZAMLAT inner join _SZAMLA on "
                               "_SZAMLAT.szamlaid=_SZAMLA.szamlaid" + join + " _PARTNER on _SZAMLA.partnerid=_PARTNER.partnerid where 1=1"}));
        // The line of an invoice that is not there drops by the inner join; Győr's partner by the condition.
        EXPECT_EQ(q1(), c.rows);
        EXPECT_TRUE(b.q1_exist);
        EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("q1.dbf"))));
        EXPECT_EQ(rows::raw(*b.set(QStringLiteral("_lek")), "szuro"), QStringLiteral("Mennyiség<=3 és Város='Pécs'"));
    }
}

TEST_F(CollectTest, TheAggregatedRuleAndTheAggregateOfEachCalculation)
{
    QueryBuilder &b = startBuilder();
    struct Case {
        const char *type, *flags, *master;
        int totaltype2;
        bool aggregated;
        const char *aggregate;
    };
    const Case cases[] = {
        {"Y", "", "", 0, true, "sum"},       {"N", "", "", 3, true, "avg"},     {"I", "", "", 4, true, "min"},
        {"N", "X", "", 5, false, "max"},     {"N", "I", "", 2, false, "sum"},   {"N", "", "PARTNER", 6, false, "stdev"},
        {"C", "C", "", 7, true, "var"},      {"C", "", "", 1, true, "count"},   {"D", "", "", 9, false, "sum"},
    };
    goField("SZAMLA", "osszeg");
    for (const Case &c : cases) {
        rows::put(kivmezo(), "field_type", QString::fromLatin1(c.type));
        rows::put(kivmezo(), "kezelfunk", QString::fromLatin1(c.flags));
        rows::put(kivmezo(), "torzskapcs", QString::fromLatin1(c.master));
        rows::put(kivmezo(), "totaltype2", c.totaltype2);
        EXPECT_EQ(b.aggregated(), c.aggregated) << c.type << c.flags << c.master << c.totaltype2;
        EXPECT_EQ(b.fg(), QString::fromLatin1(c.aggregate)) << c.totaltype2;
    }
}

// nev stands before osszeg, the first aggregate, so it goes into the group by. datum comes later
// and has no aggregate of its own, so tav_first reduces it to one value per group. Invoice 4 has
// no partner and forms a group with an empty name: 7.00, one invoice.
TEST_F(CollectTest, ASummaryGroupsByTheColumnsBeforeTheFirstAggregate)
{
    QueryBuilder &b = startBuilder();
    goField("SZAMLA", "partnerid");
    b.stru_le(QStringLiteral("PARTNER"), true);
    b.previousLevel();
    goField("SZAMLA", "partnerid");
    b.stru_lex(QStringLiteral("PARTNER"), 1);
    choose(b, {"PARTNER.nev", "SZAMLA.osszeg", "SZAMLA.szamlaid", "SZAMLA.datum"});
    goField("SZAMLA", "szamlaid");
    rows::put(kivmezo(), "totaltype2", 1);  // counted
    const int nev = goField("PARTNER", "nev");
    // Written to the row of nev, to which goField() has just moved. 1 gives desc, so Béta Bt comes
    // before Alfa Kft and the empty name last.
    rows::put(kivmezo(), "asc_desc", 1);
    b.sorted = {nev};
    b.listKind = QueryBuilder::SummaryList;
    ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.statements.last(),
              QStringLiteral("select * from (select _PARTNER.nev as \"nev\", sum(_SZAMLA.osszeg) as \"osszeg\", "
                             "count(_SZAMLA.szamlaid) as \"szamlaid\", tav_first(_SZAMLA.datum) as \"datum\" from _SZAMLA left join "
                             "_PARTNER on _SZAMLA.partnerid=_PARTNER.partnerid where 1=1 group by _PARTNER.nev) "
                             "order by \"nev\" collate HU desc"));
    EXPECT_EQ(q1(), (QStringList{"Béta Bt|20.0000|1|2024.03.01", "Alfa Kft|150.1500|2|2024.01.10", "|7.0000|1|2024.04.01"}));
    EXPECT_EQ(q1Names(), (QStringList{"nev", "osszeg", "szamlaid", "datum"}));
}

// The chosen fields play their parts by position: varos gives the rows, the values of nev become
// columns and osszeg fills the cells. "Béta Bt" turns into c_b_ta_bt, with an underscore for the
// accented letter and the space. A pair without invoices is .NULL. and not 0, and _sumx is the
// row's total. Cékla Zrt has no invoice and so no column.
TEST_F(CollectTest, ACrossTableReplacesTheResultAndItsTableFile)
{
    QueryBuilder &b = startBuilder();
    goField("SZAMLA", "partnerid");
    b.stru_le(QStringLiteral("PARTNER"), true);
    b.previousLevel();
    goField("SZAMLA", "partnerid");
    b.stru_lex(QStringLiteral("PARTNER"), 2);
    choose(b, {"PARTNER.varos", "PARTNER.nev", "SZAMLA.osszeg"});
    b.listStructure = QueryBuilder::CrossTable;
    ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(q1Names(), (QStringList{"varos", "c_alfa_kft", "c_b_ta_bt", "_sumx"}));
    EXPECT_EQ(q1(), (QStringList{"Győr|.NULL.|20.00|20.00", "Pécs|150.15|.NULL.|150.15"}));
    // The field descriptions and the table file are checked apart from q1 itself: both must follow
    // the four new columns, not the three chosen fields.
    EXPECT_EQ(b.set(QStringLiteral("_kivmezo"))->recCount(), 4);
    const TableOpenResult table = LocalTable::open(work_.filePath(QStringLiteral("q1.dbf")));
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.store->fieldCount(), 4);
}

TEST_F(CollectTest, AFreeConditionAndAComputedFieldOfNoTableRunLocally)
{
    QueryBuilder &b = startBuilder();
    const int computed = b.newComputedField();
    // newComputedField() leaves its new row current, so these writes reach it. The empty strunev
    // is what makes it a field of no table.
    rows::put(kivmezo(), "strunev", QString());
    rows::put(kivmezo(), "field_type", QStringLiteral("N"));
    rows::put(kivmezo(), "fejlec", QStringLiteral("Bruttó"));
    rows::put(kivmezo(), "gen_ertek", QStringLiteral("_SZAMLA.osszeg * 1.27"));
    choose(b, {"SZAMLA.szamlaid", "SZAMLA.osszeg"});
    b.chosen << computed;
    ResultSet &sel = *b.set(QStringLiteral("_sel"));
    sel.goBottom();
    rows::put(sel, "fejlec", QStringLiteral("egyedi kifejezés"));
    rows::put(sel, "ertek", QStringLiteral("_SZAMLA.osszeg > 20 .AND. _SZAMLA.szamlaid < 3"));
    rows::put(sel, "strunev", QStringLiteral("SZAMLA"));
    // Marks the row as a free condition: ertek holds the whole expression, and no relation is
    // given.
    rows::putFlag(sel, "generalt", true);
    sel.appendBlank();
    ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(q1(), (QStringList{"1|100.1000|127.13", "2|50.0500|63.56"}));
    EXPECT_EQ(q1Names(), (QStringList{"szamlaid", "osszeg", "_gener01"}));

    // A free condition that fails ends the click; the earlier result stays.
    rows::put(sel, "ertek", QStringLiteral("_SZAMLA.nincs > 1"));
    // Record 1 is the free condition written above, wherever the cursor was left. szamla has no
    // column nincs, so the expression cannot be evaluated.
    sel.go(1);
    rows::put(sel, "ertek", QStringLiteral("_SZAMLA.nincs > 1"));
    host_.clear();
    EXPECT_FALSE(b.legyujt());
    EXPECT_EQ(host_.messages().size(), 1);
    EXPECT_TRUE(b.q1_exist);
    EXPECT_EQ(q1().size(), 2);
}

// The same text goes in once as a free condition and once as a computed field, and both must end
// with the error that quotes it. The message alone would not show that nothing was written, so the
// target ki.dbf is looked for too.
TEST_F(CollectTest, ASavedConditionOrComputedFieldRunsNoRoutineThatWritesTables)
{
    // A named object lives until the test ends and so spans both rounds; an unnamed temporary
    // would be gone at the semicolon.
    const LibraryRoutinesRegistered routines;
    // A query file brings its texts without the checks of the dialogs.
    const QString writer = QStringLiteral("dbf_todbf('szamla.dbf', 'ki.dbf', .F., 'm.dbf')");
    for (const bool computedField : {false, true}) {
        SCOPED_TRACE(computedField ? "computed field" : "free condition");
        QueryBuilder &b = startBuilder();
        choose(b, {"SZAMLA.szamlaid"});
        if (computedField) {
            b.chosen << b.newComputedField();
            rows::put(kivmezo(), "strunev", QString());
            rows::put(kivmezo(), "field_type", QStringLiteral("L"));
            rows::put(kivmezo(), "fejlec", QStringLiteral("Írt"));
            rows::put(kivmezo(), "gen_ertek", writer);
        } else {
            ResultSet &sel = *b.set(QStringLiteral("_sel"));
            sel.goBottom();
            rows::put(sel, "fejlec", QStringLiteral("egyedi kifejezés"));
            rows::put(sel, "ertek", writer);
            rows::put(sel, "strunev", QStringLiteral("SZAMLA"));
            rows::putFlag(sel, "generalt", true);
        }
        host_.clear();
        EXPECT_FALSE(b.legyujt());
        EXPECT_TRUE(host_.messages().value(0).startsWith(QStringLiteral("Hibás kifejezés: ") + writer))
            << host_.messages().join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("ki.dbf"))));
    }
}

// par_list fills the first two empty conditions in order, with 2 and 10. The third holds "-0",
// which counts as empty and is prompted. The answer 4 makes szamlaid >= 2, osszeg > 10 and
// szamlaid < 4, which leaves invoices 2 and 3.
TEST_F(CollectTest, EmptyValuesArePromptedAndEmptiedOnEveryWayOut)
{
    QueryBuilder &b = startBuilder();
    choose(b, {"SZAMLA.szamlaid", "SZAMLA.osszeg"});
    condition(b, QStringLiteral("Azonosító|)||És|SZAMLA|szamlaid|N"));
    condition(b, QStringLiteral("Összeg|>||És|SZAMLA|osszeg|N"));
    condition(b, QStringLiteral("Azonosító|<|-0|És|SZAMLA|szamlaid|N"));
    condition(b, QStringLiteral("Összeg|*||És|SZAMLA|osszeg|N"));  // needs no value
    b.par_list = QStringLiteral("2,10");
    QStringList asked;
    int answer = 1;
    // Takes the dialog's place. _sel_ures lists the conditions still without a value, and recx is
    // the record number of each in _sel, where the value must go. The outcome returns through
    // rec_ker: 1 goes on, 0 cancels. answer is captured by reference, so the later rounds change
    // it without a new callback.
    b.promptEmptyConditions = [&](QueryBuilder &builder) {
        ResultSet &ures = *builder.set(QStringLiteral("_sel_ures"));
        ResultSet &sel = *builder.set(QStringLiteral("_sel"));
        for (int recno = 1; recno <= ures.recCount(); ++recno) {
            ures.go(recno);
            asked << rows::text(ures, "field_name") + QLatin1Char(' ') + rows::text(ures, "rel");
            sel.go(rows::number(ures, "recx"));
            if (answer == 1)  // the dialog writes only on "Rendben"
                rows::put(sel, "ertek", QStringLiteral("4"));
        }
        publicVariables().rec_ker = Value::number(answer);
    };
    ASSERT_TRUE(b.legyujt());
    EXPECT_EQ(asked, QStringList{QStringLiteral("szamlaid <")});
    EXPECT_EQ(q1(), (QStringList{"2|50.0500", "3|20.0000"}));
    // The values from the parameter list stay; the prompted one is emptied.
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}), (QStringList{"2", "10", "", "", ""}));

    // Cancelling ends the click: the flag stays as it was, and so do the values.
    b.par_list.clear();
    // Set to false beforehand, so that a cancelled click which raised it would show. 2 and 10 are
    // still in _sel from the first click, so again just the third condition is asked.
    b.q1_exist = false;
    answer = 0;
    asked.clear();
    EXPECT_FALSE(b.legyujt());
    EXPECT_EQ(asked, QStringList{QStringLiteral("szamlaid <")});
    EXPECT_FALSE(b.q1_exist);
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}), (QStringList{"2", "10", "", "", ""}));

    // An early end after the prompt (the fetch fails) empties them too.
    answer = 1;
    // A source that does not exist lets the prompt run and makes the fetch fail, so 4 is already
    // in _sel when legyujt() gives up.
    b.tfile = QStringLiteral("nincs_ilyen_nezet");
    host_.clear();
    EXPECT_FALSE(b.legyujt());
    EXPECT_EQ(rowsOf(QStringLiteral("_sel"), {"ertek"}), (QStringList{"2", "10", "", "", ""}));
    EXPECT_TRUE(host_.messages().contains(QStringLiteral("Hiba a leválogatáskor! (1)")));
}

// The text in sqlcode is the single statement issued, and q1 takes its column, not the chosen
// szamlaid. specquery holds a program name and its parameter with a space between; the name is
// found although its case differs from the registered one.
TEST_F(CollectTest, AHandWrittenSelectReplacesTheFetchButTheAfterProgramRuns)
{
    QueryBuilder &b = startBuilder();
    choose(b, {"SZAMLA.szamlaid"});
    rows::put(*b.set(QStringLiteral("_lek")), "sqlcode", Value::memo(QStringLiteral("select nev from partner order by nev")));
    rows::put(*b.set(QStringLiteral("_lek")), "specquery", QStringLiteral("AFT_zaras 12345"));
    int depth = 0;
    QString parameter;
    ScopedSpecialProgram program(QStringLiteral("aft_zaras"), [&](DataScope &scope, const QString &p) {
        depth = int(publicVariables().get(QStringLiteral("melyseg")).toInt());
        parameter = p;
        return scope.used(QStringLiteral("q1"));
    });
    ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.statements, QStringList{QStringLiteral("select nev from partner order by nev")});
    EXPECT_EQ(q1(), (QStringList{"Alfa Kft", "Béta Bt", "Cékla Zrt"}));
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(parameter, QStringLiteral("12345"));

    // Anything but one read-only SELECT runs only from a query of the stored reports.
    for (const char *statement : {"delete from partner", "select 1; delete from partner", "select * into x from partner",
                                  "exec sp_who"}) {
        // Cleared in each round, so the comparison below sees one message per statement and not a
        // growing list.
        host_.clear();
        b.q1_exist = false;
        rows::put(*b.set(QStringLiteral("_lek")), "sqlcode", Value::memo(QString::fromLatin1(statement)));
        EXPECT_FALSE(b.legyujt()) << statement;
        EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Az SQL kód csak egyetlen lekérdezés (SELECT) lehet!")});
    }
    // With the flag set the select passes, even with a semicolon and a blank at its end.
    b.sqlcodeTrusted = true;
    rows::put(*b.set(QStringLiteral("_lek")), "sqlcode", Value::memo(QStringLiteral("select count(*) as db from partner; ")));
    EXPECT_TRUE(b.legyujt());
}

// gener_csere() works on the current kivmezo row and follows references through other computed
// fields, in any mix of upper and lower case. The brackets keep the order of operations: with
// osszeg 10 and szamlaid 3 the third field is (13*2) - 13 = 13, while 10+3*2 - 10+3 would give 9.
TEST_F(CollectTest, ComputedFieldsReplaceTheirReferencesInBrackets)
{
    QueryBuilder &b = startBuilder();
    const auto computed = [&](const char *expression) {
        const int recno = b.newComputedField();
        rows::put(kivmezo(), "gen_ertek", QString::fromLatin1(expression));
        return recno;
    };
    computed("osszeg+szamlaid");
    computed("_gener01*2");
    const int third = computed("_GENER02 - _Gener01");
    const int missing = computed("_GENER09+1");
    const int cycle = computed("_GENER06+1");
    // Renamed to the name in its own expression, the field refers to itself. Plain replacement
    // would never come to an end on it.
    kivmezo().go(cycle);
    rows::put(kivmezo(), "field_name", QStringLiteral("_GENER06"));
    const int unsafe = computed("osszeg; drop table szamla");

    kivmezo().go(third);
    EXPECT_EQ(b.gener_csere(), QStringLiteral("((osszeg+szamlaid)*2) - (osszeg+szamlaid) as _GENER03"));
    struct Case {
        int recno;
        const char *message;
    };
    for (const Case &c : {Case{missing, "Hibás mező generálás:_GENER09+1\n_GENER09 nincs meg!"},
                          Case{cycle, "Hibás mező generálás:_GENER06+1\n_GENER06 önmagára hivatkozik!"},
                          Case{unsafe, "Hibás mező generálás:osszeg; drop table szamla\n; nem használható!"}}) {
        host_.clear();
        kivmezo().go(c.recno);
        EXPECT_EQ(b.gener_csere(), QString());
        EXPECT_EQ(host_.messages(), QStringList{QString::fromUtf8(c.message)});
    }
}


// The wildcard in tfile makes the files listed in filek the source. They hold the amounts 5, 50,
// 70 and 1, and the condition above 10 leaves one row of each file. The server's invoice 2 has
// 50.05, so 50.0000 shows that the row came from the file.
TEST_F(CollectTest, MultiFileModeReadsTheChosenLocalFilesWithTheLocalConditions)
{
    const FieldList layout{n("szamlaid", 10), n("partnerid", 10), Field{QStringLiteral("datum"), Type::Date, 8},
                           Field{QStringLiteral("osszeg"), Type::Currency, 8}};
    const auto money = [](int units) { return Value::currency(Decimal::fromInt(units)); };
    const Value day = Value::date(Date::fromYmd(2023, 5, 1));
    QDir(work_.path()).mkdir(QStringLiteral("Regi"));
    writeTable(QStringLiteral("Regi/sz2022.dbf"), layout, {{v(1), v(1), day, money(5)}, {v(2), v(2), day, money(50)}});
    writeTable(QStringLiteral("Regi/sz2023.dbf"), layout, {{v(3), v(1), day, money(70)}, {v(4), v(3), day, money(1)}});
    QueryBuilder &b = startBuilder();
    b.tfile = QStringLiteral("*.dbf");
    choose(b, {"SZAMLA.szamlaid", "SZAMLA.osszeg"});
    condition(b, QStringLiteral("Összeg|>|10|És|SZAMLA|osszeg|Y"));
    ResultSet &filek = *b.set(QStringLiteral("filek"));
    // kell is 1 for a chosen file and 0 for one merely listed. nem_kell.dbf is never written to
    // the disk, so an attempt to read it would find nothing.
    const auto file = [&](const char *name, int chosen) {
        filek.appendBlank();
        rows::put(filek, "fnev", QString::fromLatin1(name));
        rows::put(filek, "utvonal", work_.filePath(QStringLiteral("Regi")));
        rows::put(filek, "kell", chosen);
    };

    EXPECT_FALSE(b.legyujt());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nincs kiválasztott állomány!")});

    file("sz2022.dbf", 1);
    file("sz2023.dbf", 1);
    file("nem_kell.dbf", 0);
    host_.clear();
    ASSERT_TRUE(b.legyujt()) << host_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.statements.size(), 1);  // only the local statement: nothing from the server
    EXPECT_EQ(q1(), (QStringList{"2|50.0000", "3|70.0000"}));
    EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("_SZAMLA.dbf"))));

    ResultSet &sel = *b.set(QStringLiteral("_sel"));
    sel.goTop();
    // No amount is above 1000. An empty result counts as a failed click, with false and a message
    // of its own.
    rows::put(sel, "ertek", QStringLiteral("1000"));
    host_.clear();
    EXPECT_FALSE(b.legyujt());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nincs megfelelő tétel!")});
}

}  // namespace
}  // namespace tav::test
