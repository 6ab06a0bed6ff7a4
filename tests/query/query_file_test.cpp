/*
 * Checks that a query survives being written out and read back, from an .alk file or from rows of
 * the alt_lek table. buildQuery fills a builder, save() writes it, load_lek_file() or sql_alk()
 * reads it into a fresh builder, and state() turns both into text to be compared. Files written by
 * hand cover the older layout, a query of another table and fields the dictionary lacks. Refused
 * saves and loads are also checked for what they must leave untouched. Paths and answers go into
 * the host's queue before the call that asks for them.
 */
#include "query_fixture.h"

#include "query/work_tables.h"

#include <QFile>

namespace tav::test {
namespace {

// buildQuery and state belong together: a setting made in one is covered by the comparison only if
// the other reads it.
class QueryFileTest : public QueryFixture {
protected:
    // A query over SZAMLA and PARTNER (left join), three chosen fields, two
    // sort items, three conditions with connectors and a full header.
    void buildQuery(QueryBuilder &b, const QString &title)
    {
        // The link has to be followed before its join type can be set, since stru_lex changes
        // nothing on a link not yet followed. previousLevel then returns to SZAMLA, and goField
        // makes the link field current again.
        goField("SZAMLA", "partnerid");
        b.stru_le(QStringLiteral("PARTNER"), true);
        b.previousLevel();
        goField("SZAMLA", "partnerid");
        b.stru_lex(QStringLiteral("PARTNER"), 1);
        // goField returns the row number for the lists below and also makes the row current, so
        // the put that follows lands on the same field.
        const int datum = goField("SZAMLA", "datum");
        rows::put(kivmezo(), "asc_desc", 1);
        const int nev = goField("PARTNER", "nev");
        rows::put(kivmezo(), "fejlec", QStringLiteral("Vevő neve"));
        const int osszeg = goField("SZAMLA", "osszeg");
        // The two lists disagree in order on purpose: datum is first among the chosen and second
        // in the sort, so a reader that mixed them up or used table order would be noticed.
        b.chosen = {datum, nev, osszeg};
        b.sorted = {nev, datum};

        ResultSet &sel = *b.set(QStringLiteral("_sel"));
        // A fresh builder already has one condition row; without emptying the table it would stand
        // before the three added here.
        sel.zap();
        const QStringList conditions{"Összeg|)|1000|És|SZAMLA|osszeg|Y", "Vevő neve|$|Kft|Vagy|PARTNER|nev|C",
                                     "Kelte|(|2024.12.31|És|SZAMLA|datum|D"};
        for (const QString &condition : conditions) {
            const QStringList cells = condition.split(QLatin1Char('|'));
            sel.appendBlank();
            // Names and cells are paired by position, so this order has to match the condition
            // strings, and the loop's 7 has to match both. A condition value cannot contain a bar.
            const char *columns[] = {"fejlec", "rel", "ertek", "kapcs", "strunev", "field_name", "field_type"};
            for (int i = 0; i < 7; ++i)
                rows::put(sel, columns[i], cells[i]);
        }
        // The list ends in an empty row, which has to come through the round trip as well.
        sel.appendBlank();
        ResultSet &lek = *b.set(QStringLiteral("_lek"));
        rows::put(lek, "fejlec", title);
        rows::put(lek, "lap_irany", 2);
        rows::put(lek, "graf_kell", 1);
        rows::put(lek, "specialis", QStringLiteral("sajat"));
        rows::put(lek, "specquery", QStringLiteral("aft_zaras"));
        rows::put(lek, "sqlcode", Value::memo(QStringLiteral("select nev from partner")));
        b.listKind = QueryBuilder::SummaryList;
        b.listStructure = QueryBuilder::CrossTable;
    }

    // Everything a saved query restores, as text.
    QStringList state(const QueryBuilder &b) const
    {
        // rowsOf, namesOf and goField take no builder and read the fixture's current one, so b has
        // to be the builder started last. Callers therefore take the text of the old builder
        // before they start a new one.
        QStringList out;
        out << QStringLiteral("chosen ") + namesOf(b.chosen).join(QLatin1Char(','));
        out << QStringLiteral("sorted ") + namesOf(b.sorted).join(QLatin1Char(','));
        out << rowsOf(QStringLiteral("_sel"), {"fejlec", "rel", "ertek", "kapcs", "strunev", "field_name", "field_type"});
        out << rowsOf(QStringLiteral("_lek"), {"fejlec", "lap_irany", "graf_kell", "specialis", "specquery", "sqlcode"});
        out << rowsOf(QStringLiteral("_lek1"), {"strunev", "szint", "join_field", "up_torzs", "up_field", "jnx"});
        out << QStringLiteral("kind %1 structure %2").arg(b.listKind).arg(b.listStructure);
        // This moves the kivmezo cursor although the method is const; a caller that needs a
        // certain row has to go there again afterwards.
        goField("SZAMLA", "partnerid");
        out << QStringLiteral("join_mode ") + rows::text(kivmezo(), "join_mode");
        goField("SZAMLA", "datum");
        out << QStringLiteral("datum asc_desc %1").arg(rows::number(kivmezo(), "asc_desc"));
        goField("PARTNER", "nev");
        out << QStringLiteral("nev ") + rows::text(kivmezo(), "fejlec");
        return out;
    }

    // A query file written by hand in the given layout.
    void writeQueryFile(const QString &name, const FieldList &fields, const QList<QStringList> &rows)
    {
        QList<Row> values;
        for (const QStringList &cells : rows) {
            Row row;
            for (int i = 0; i < fields.size(); ++i) {
                // A row may be shorter than the layout: value(i) gives an empty string past its
                // end, which becomes a blank text, 0 or false.
                const QString cell = cells.value(i);
                switch (fields[i].type) {
                case Type::Logical: row << Value::logical(cell == QLatin1String("T")); break;
                case Type::Numeric: row << Value::number(cell.toInt()); break;
                case Type::Memo: row << Value::memo(cell); break;
                default: row << Value::character(cell); break;
                }
            }
            values << row;
        }
        writeTable(name, fields, values);
    }
    // The older layout: no gen_mezo, gen_ertek or sqlcode.
    static FieldList olderLayout()
    {
        // Handwritten rows are matched to this order by position: width is the ninth cell,
        // generalt the fourteenth and ertek the sixteenth.
        return {c("rendszer", 5), c("strunev", 8), c("field_name", 10), c("field_type", 1), c("pozjel", 1),
                c("fejlec", 60),  c("lekfej", 60), c("picturepar", 60), n("width", 5),      n("totaltype", 1),
                n("totaltype2", 1), n("asc_desc", 1), l("pagebreak"), l("generalt"), c("rel", 1), c("ertek", 50)};
    }
};

TEST_F(QueryFileTest, SaveThenReadRestoresTheQuery)
{
    // Titles longer and shorter than the 20 characters a proposed file name keeps; the title
    // itself has to come back whole.
    for (const char *title : {"Forgalom partnerenként havi bontás", "Rövid cím", "Pontosan húsz betűből"}) {
        // Needed in each round, since the checks below take the first SaveFile call and expect no
        // messages from the round before.
        host_.clear();
        QueryBuilder &b = startBuilder();
        buildQuery(b, QString::fromUtf8(title));
        // Taken before the second startBuilder(), after which the fixture's helpers read the new
        // builder.
        const QStringList before = state(b);
        host_.queuePath(work_.filePath(QStringLiteral("Forgalom Teszt")));
        ASSERT_TRUE(b.save()) << host_.messages().join(QLatin1Char('|')).toStdString();
        const QString file = work_.filePath(QStringLiteral("forgalom_teszt.alk"));
        EXPECT_EQ(b.fileName, file);
        // The statement in sqlcode is a memo, and memo text is kept in a separate .fpt beside the
        // table.
        EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("forgalom_teszt.fpt"))));
        EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::Notice).last().text, QStringLiteral("Mentés O.K.!"));
        EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::SaveFile).first().file.prompt, QStringLiteral("Lekérdezésnév:"));

        QueryBuilder &again = startBuilder();
        again.load_lek_file(file);
        EXPECT_EQ(state(again), before) << title;
        EXPECT_EQ(again.fileName, file);
        EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(QueryFileTest, TheFileNameIsLowerCasedAndUnderscoredButNotItsFolder)
{
    QDir(work_.path()).mkdir(QStringLiteral("Saját Mappa"));
    QueryBuilder &b = startBuilder();
    rows::put(*b.set(QStringLiteral("_lek")), "fejlec", QStringLiteral("Havi/forgalom\tösszesítő és egyéb adatok"));
    host_.queuePath(work_.filePath(QStringLiteral("Saját Mappa/Havi Forgalom.alk")));
    ASSERT_TRUE(b.save());
    EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("Saját Mappa/havi_forgalom.alk"))));
    // The proposed name is the title's first 20 characters without separators or control characters.
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::SaveFile).first().file.proposedName, QStringLiteral("Haviforgalomösszes"));
}

TEST_F(QueryFileTest, AQueryIsNotSavedOverTheMemoFileOfATable)
{
    // The memo column is what gives errors.dbf an errors.fpt of its own.
    writeTable(QStringLiteral("errors.dbf"), {c("hiba", 10), Field{QStringLiteral("szoveg"), Type::Memo, 10}},
               {{t("x"), Value::memo(QStringLiteral("a napló szövege"))}});
    // Kept as bytes, so that even a rewrite leaving the text readable would show.
    const QByteArray memo = [&] {
        QFile f(work_.filePath(QStringLiteral("errors.fpt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QueryBuilder &b = startBuilder();
    // In lower case this is errors.alk, and its memo file would be errors.fpt, which already
    // belongs to errors.dbf. Different extensions alone do not keep the two tables apart.
    host_.queuePath(work_.filePath(QStringLiteral("Errors.alk")));
    EXPECT_FALSE(b.save());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Ezen a néven nem menthető: a errors.fpt a(z) errors.dbf "
                                                           "tábla része!\nAdjon meg más nevet.")});
    QFile f(work_.filePath(QStringLiteral("errors.fpt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), memo);
    // The refusal has to come before the first write, so no query file is left behind either.
    EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("errors.alk"))));
}

TEST_F(QueryFileTest, AnOlderFileLoadsWithItsComputedFieldsAndIsUpgradedInPlace)
{
    writeQueryFile(QStringLiteral("regi.alk"), olderLayout(),
                   {{"MEZOK", "SZAMLA", "datum", "D", "A", "Kelte", "Kelte"},
                    {"MEZOK", "", "_GENER01", "N", "B", "Duplán", "Duplán", "", "8500", "", "", "", "F", "T", "",
                     "_SZAMLA.osszeg*2"},
                    {"TABLA", "", "TITLE", "", "1", "Régi lekérdezés", "", "", "", "1", "1", "1"},
                    {"STRUK", "SZAMLA", "", "I", "", "Számlák", "", "", "1"}});
    QueryBuilder &b = startBuilder();
    // A bare name in capitals has to find regi.alk in the work folder.
    b.load_lek_file(QStringLiteral("REGI.ALK"));
    const auto notices = host_.calls(ScriptedUiHost::Kind::Notice);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text, QStringLiteral("Régi verzió"));
    // The computed field was stored without a table name, hence nothing before the dot.
    EXPECT_EQ(namesOf(b.chosen), (QStringList{"SZAMLA.datum", "._GENER01"}));
    kivmezo().go(b.chosen[1]);
    EXPECT_TRUE(rows::flag(kivmezo(), "gen_mezo"));
    // The formula was read from ertek, as the older layout has no gen_ertek column.
    EXPECT_EQ(rows::text(kivmezo(), "gen_ertek"), QStringLiteral("_SZAMLA.osszeg*2"));
    EXPECT_EQ(rows::text(*b.set(QStringLiteral("_lek")), "fejlec"), QStringLiteral("Régi lekérdezés"));

    const TableOpenResult upgraded = LocalTable::open(work_.filePath(QStringLiteral("regi.alk")));
    ASSERT_TRUE(upgraded.ok());
    EXPECT_GE(upgraded.store->fieldIndex(QStringLiteral("gen_mezo")), 0);
    EXPECT_GE(upgraded.store->fieldIndex(QStringLiteral("sqlcode")), 0);
    // Row numbers start at 0 in the store, so 1 is the computed field. Adding the column is not
    // enough; the mark from generalt has to be carried over too.
    EXPECT_TRUE(upgraded.store->value(1, upgraded.store->fieldIndex(QStringLiteral("gen_mezo"))).toBool());

    host_.clear();
    // The file now has the newer columns, so a second load gives the same fields without the
    // notice.
    QueryBuilder &again = startBuilder();
    again.load_lek_file(QStringLiteral("regi.alk"));
    EXPECT_TRUE(host_.calls(ScriptedUiHost::Kind::Notice).isEmpty());
    EXPECT_EQ(namesOf(again.chosen), (QStringList{"SZAMLA.datum", "._GENER01"}));
}

TEST_F(QueryFileTest, AFileOfAnotherTableIsRefusedAndNothingChanges)
{
    // The STRUK row at level 1 names PARTNER as the main table, while the builder is started on
    // SZAMLA; that mismatch is what gets the file refused.
    writeQueryFile(QStringLiteral("partner.alk"), olderLayout(),
                   {{"MEZOK", "PARTNER", "nev", "C", "A", "Név"}, {"STRUK", "PARTNER", "", "I", "", "Partnerek", "", "", "1"}});
    QueryBuilder &b = startBuilder();
    const int datum = goField("SZAMLA", "datum");
    // A choice made beforehand shows whether the load clears the builder before it has accepted
    // the file.
    b.chosen = {datum};
    b.load_lek_file(QStringLiteral("partner.alk"));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Ez a lekérdezés a Partnerek lekérdezésnél futtatható!")});
    EXPECT_EQ(b.chosen, QList<int>{datum});
    EXPECT_EQ(b.fileName, QString());
    EXPECT_EQ(b.levelList, QStringList{QStringLiteral("Számlák")});
    // The refused file must not stay open under its alias.
    EXPECT_FALSE(b.scope().used(QStringLiteral("_alkfile")));
}

TEST_F(QueryFileTest, FieldsTheDictionaryLacksAreReportedOnceEachAndTheRestLoads)
{
    // No STRUK row: any table may read it.
    writeQueryFile(QStringLiteral("hianyos.alk"), olderLayout(),
                   {{"MEZOK", "SZAMLA", "torolt1", "C", "A"},
                    {"MEZOK", "SZAMLA", "datum", "D", "B"},
                    {"MEZOK", "REGITABL", "kod", "C", "C"},
                    {"MEZOK", "SZAMLA", "torolt2", "C", "D"}});
    QueryBuilder &b = startBuilder();
    b.load_lek_file(QStringLiteral("hianyos.alk"));
    // The messages follow the order of the rows in the file, and an unknown table is reported by
    // its field name just like an unknown field.
    EXPECT_EQ(host_.messages(), (QStringList{"Hiba! Nincs ilyen mező:torolt1", "Hiba! Nincs ilyen mező:kod",
                                             "Hiba! Nincs ilyen mező:torolt2"}));
    // datum carries the letter B in the file but becomes the first chosen field, because the one
    // lettered A was dropped.
    EXPECT_EQ(namesOf(b.chosen), QStringList{QStringLiteral("SZAMLA.datum")});
    EXPECT_EQ(b.akt_stru, QStringLiteral("SZAMLA"));
}

TEST_F(QueryFileTest, AStoredQueryReadsLikeTheEquivalentFile)
{
    QueryBuilder &b = startBuilder();
    buildQuery(b, QStringLiteral("Forgalom partnerenként havi bontás"));
    host_.queuePath(work_.filePath(QStringLiteral("forgalom.alk")));
    ASSERT_TRUE(b.save());
    // Has to be taken now, while b is still the builder the fixture's helpers read.
    const QStringList expected = state(b);

    // The same query as rows of alt_lek: letters for kinds, the header on the
    // first level, nulls where the file has blanks, and rows stored out of
    // their sequence (the server's order is no order).
    database_.sqlite(QStringLiteral(
        "create table alt_lek (sorszam integer primary key, fileazon varchar(40), rendszer char(5), strunev char(8),"
        " field_name char(10), field_type char(1), pozjel char(1), fejlec char(60), lekfej char(60),"
        " picturepar char(60), _group char(1), fontname char(25), fontsize int, fontbold int, fontitalic int,"
        " fontunder int, fontstrike int, width int, fontwidth int, alighment int, interval int, asc_desc int,"
        " noreprint bit, totaltype int, totaltype2 int, resetpage bit, pagebreak bit, generalt bit, rel char(1),"
        " ertek char(50), gen_mezo bit, gen_ertek char(50))"));
    const TableOpenResult file = LocalTable::open(work_.filePath(QStringLiteral("forgalom.alk")));
    ASSERT_TRUE(file.ok());
    const RowStore &rows = *file.store;
    // Turns a stored value into an SQL literal: text is trimmed and quoted, logicals become 1 or
    // 0, and blank text or a zero number becomes null. A width of 8500 stays 8500, an unset one is
    // written as null.
    const auto cell = [&](int row, const char *name) {
        const Value &value = rows.value(row, rows.fieldIndex(QString::fromLatin1(name)));
        if (value.isText())
            return value.text().trimmed().isEmpty() ? QStringLiteral("null")
                                                    : QLatin1Char('\'') + value.text().trimmed() + QLatin1Char('\'');
        if (value.type() == Type::Logical)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return value.toDecimal().isZero() ? QStringLiteral("null") : value.toDisplayString();
    };
    // This order has to match the column list of the insert below. There sorszam, fileazon and
    // rendszer come first, then these 19, and gen_ertek closes the list with a null.
    const char *columns[] = {"strunev", "field_name", "field_type", "pozjel",   "fejlec",     "lekfej",
                             "picturepar", "fontname", "fontsize",  "width",    "alighment",  "asc_desc",
                             "totaltype",  "totaltype2", "pagebreak", "generalt", "rel",        "ertek", "gen_mezo"};
    QStringList inserts;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString kind = rows.value(row, 0).text().trimmed();
        // sorszam keeps the file's order, counted from 1. The kind is cut to its first letter,
        // except that SZURO becomes F, since S already stands for STRUK. TABLA rows are filed
        // under DEFAULT and not under the query's name.
        QStringList values{QStringLiteral("%1").arg(row + 1), kind == QLatin1String("TABLA") ? QStringLiteral("'DEFAULT'") : QStringLiteral("'forgalom'"),
                           kind == QLatin1String("SZURO") ? QStringLiteral("'F'") : QLatin1Char('\'') + kind.left(1) + QLatin1Char('\'')};
        for (const char *column : columns)
            values << cell(row, column);
        values << QStringLiteral("null");
        // Prepending turns the order round, so the last row of the file is inserted first and
        // sorszam alone tells the true sequence.
        inserts.prepend(values.join(QLatin1Char(',')));
    }
    for (const QString &insert : inserts)
        database_.sqlite(QStringLiteral("insert into alt_lek (sorszam, fileazon, rendszer, strunev, field_name,"
                                        " field_type, pozjel, fejlec, lekfej, picturepar, fontname, fontsize, width,"
                                        " alighment, asc_desc, totaltype, totaltype2, pagebreak, generalt, rel, ertek,"
                                        " gen_mezo, gen_ertek) values (")
                         + insert + QLatin1Char(')'));
    // The header moves to the main level; the TITLE row keeps only its format.
    database_.sqlite(QStringLiteral("update alt_lek set gen_ertek='Forgalom partnerenként havi bontás', totaltype=2,"
                                    " totaltype2=2, asc_desc=2, ertek='sajat', pozjel='1', picturepar='aft_zaras'"
                                    " where rendszer='S' and width=1"));
    // With these emptied, the title, "sajat" and "aft_zaras" can come only from gen_ertek, ertek
    // and picturepar of the level row.
    database_.sqlite(QStringLiteral("update alt_lek set fejlec=null, lekfej=null, totaltype=null, totaltype2=null,"
                                    " asc_desc=null, ertek=null, pozjel=null, picturepar=null where field_name='TITLE'"));
    // A row of another query in the same table, which must not be mixed into this one.
    database_.sqlite(QStringLiteral("insert into alt_lek (sorszam, fileazon, rendszer, field_name) values (99, 'masik', 'M', 'datum')"));

    QueryBuilder &again = startBuilder();
    again.sql_alk(QStringLiteral("forgalom"));
    QStringList got = state(again);
    QStringList want = expected;
    // The stored query carries no hand-written statement.
    want.replaceInStrings(QStringLiteral("select nev from partner"), QString());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(host_.messages().isEmpty()) << host_.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(QueryFileTest, AStoredQueryThatCannotBeReadChangesNothing)
{
    QueryBuilder &b = startBuilder();
    // The failed read puts up a message box, which takes its answer from the queue.
    host_.queueAnswer(msgbox::AnswerOk);
    b.sql_alk(QStringLiteral("forgalom"));  // no alt_lek table
    // Only the last message is compared; what may come before it is left open.
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Hiba a letöltéskor"));
    EXPECT_TRUE(b.chosen.isEmpty());
    // The header still has its starting title, so the failure came before the builder was touched.
    EXPECT_EQ(rows::text(*b.set(QStringLiteral("_lek")), "fejlec"), QStringLiteral("Névtelen"));
}

}  // namespace
}  // namespace tav::test
