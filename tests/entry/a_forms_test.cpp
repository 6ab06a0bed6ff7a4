/*
 * Opens an entry form on the table cikk and checks what loading, moving in the list and re-reading
 * do to it. The dictionary has to be described before open, because loading takes the identity
 * field and the source from it and refuses the form without it. Data goes from the server into the
 * list, from there or from the server again into the one-row buffer t, with _back as its copy, and
 * on to the bound inputs. Moving the list's pointer does not fill the buffer; one_row_in does.
 * Tests that run through several dictionaries clear its rows and its cache copies between cases.
 */
#include "entry/a_forms.h"
#include "cikk_fixture.h"
#include "foundation/base_controls.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QTest>

namespace tav {
namespace {

using EntryForm = test::CikkFormTest;
using test::cikk_form;

TEST_F(EntryForm, OpensOnItsTableWithTheFirstRowInTheEditBuffer)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->editmode(), QStringLiteral("N"));
    EXPECT_EQ(form->identity_field, QStringLiteral("cikkid"));
    EXPECT_EQ(form->code_field, QStringLiteral("kod"));
    EXPECT_EQ(form->name_field, QStringLiteral("nev"));
    EXPECT_EQ(form->sql_tabla, QStringLiteral("CIKK"));
    EXPECT_EQ(publicVariables()._tabla, QStringLiteral("CIKK"));
    ASSERT_TRUE(form->list());
    EXPECT_EQ(form->list()->recCount(), 3);
    EXPECT_EQ(form->list()->orderName(), QStringLiteral("cikkid")) << "the list is ordered on its identity";
    EXPECT_EQ(form->dataScope().currentAlias(), QStringLiteral("t"));
    EXPECT_EQ(buffer(*form, "nev").text().trimmed(), QStringLiteral("Alma"));
    EXPECT_EQ(buffer(*form, "varosnev").text().trimmed(), QStringLiteral("Pécs")) << "the link's name column";
    EXPECT_EQ(form->nev->text(), QStringLiteral("Alma")) << "the bound input shows the row";
    EXPECT_EQ(form->ar->text(), QStringLiteral("120.50"));
    EXPECT_EQ(form->last_rec, 1);
    EXPECT_FALSE(form->Timer1->isActive()) << "the row shown on opening is not logged as viewed";
    EXPECT_EQ(ui_.statusText(), QString()) << "the indexing notice is gone";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(EntryForm, TheEditBufferHasBlanksForNullsAndDatesForDictionaryDates)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(buffer(*form, "kelt"), Value::date(Date::fromYmd(2026, 3, 1))) << "T read, D in the dictionary";
    // go moves the pointer of the list alone; the buffer still holds row 1 until one_row_in reads
    // the new row.
    form->list()->go(2);
    form->one_row_in();
    for (const char *field : {"nev", "varosid", "ar", "kelt", "aktiv", "varosnev"}) {
        // The two checks belong together: the value must be there and yet be blank, whether the
        // field is text, number, date or logical. Code that reads the buffer then has no null to
        // deal with in these fields.
        const Value v = buffer(*form, field);
        EXPECT_FALSE(v.isNull()) << field;
        EXPECT_TRUE(v.isEmpty()) << field;
    }
    // Reading another row replaces the one in t and does not add a second.
    EXPECT_EQ(form->t()->recCount(), 1);
    EXPECT_EQ(*form->dataScope().set(QStringLiteral("_back"))->value(QStringLiteral("kelt")), Value::date(Date()))
        << "_back holds what t holds";
    EXPECT_EQ(form->nev->text(), QString());
    EXPECT_EQ(form->last_rec, 2);
    EXPECT_TRUE(form->Timer1->isActive()) << "the view timer starts with each row shown";
}

TEST_F(EntryForm, AnEmptyTableGivesOneBlankRowInTheBuffer)
{
    describeCikk();
    sql(QStringLiteral("delete from cikk"));
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->list()->recCount(), 0);
    ASSERT_TRUE(form->t());
    // The bound inputs need a record to show even when the list has none, so the buffer gets a
    // blank one.
    EXPECT_EQ(form->t()->recCount(), 1);
    EXPECT_EQ(form->nev->text(), QString());
}

TEST_F(EntryForm, LoadOutcomes)
{
    // An empty message means that the form is expected to open; identity and sqlTabla are compared
    // in that case alone.
    struct Case {
        const char *title;
        std::function<void(EntryForm &)> setUp;
        const char *message;  // '' opens
        const char *identity;
        const char *sqlTabla;
    };
    // The cases follow the choice of the identity: the field flagged I, else the one flagged A,
    // else the form is refused. Flag M on nev does not help in the third case.
    const Case cases[] = {
        {"no dictionary rows", [](EntryForm &) {}, "Hiányzik a struktúra leírása!", "", ""},
        {"A without I",
         [](EntryForm &t) {
             t.describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10}, {"kod", "C", 10, 0, "A"}, {"nev", "C", 30}});
         },
         "", "kod", "CIKK"},
        {"neither I nor A",
         [](EntryForm &t) { t.describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10}, {"nev", "C", 30, 0, "M"}}); },
         "Nincs egyedi azonosító mező!", "", ""},
        {"per-year table reads its view",
         [](EntryForm &t) {
             // The last argument of describe, true, makes the form read this view in place of the
             // table. The view holds the rows with cikkid 1 and 2.
             t.sql(QStringLiteral("create view vw_CIKK2026 as select * from cikk where cikkid < 3"));
             t.describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"nev", "C", 30}}, true);
         },
         "", "cikkid", "vw_CIKK2026"},
    };
    for (const Case &c : cases) {
        // The dictionary is emptied in the database and in the working folder. With just one of
        // the two cleared, a case could open on the fields of the case before it.
        sql(QStringLiteral("delete from tlt; delete from mlt;"));
        QDir(workPath(QStringLiteral("Common"))).removeRecursively();  // the dictionary's cache copies
        ui_.clear();
        c.setUp(*this);
        const auto form = open();
        const QString message = QString::fromUtf8(c.message);
        // The form must exist exactly when no message is expected, so a refusal without a message
        // and a message with an open form both count as errors.
        EXPECT_EQ(form != nullptr, message.isEmpty()) << c.title;
        if (!form) {
            ASSERT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).size(), 1) << c.title;
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().text, message) << c.title;
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, 16) << c.title;
            // The checks below dereference the form, which is null here.
            continue;
        }
        EXPECT_EQ(form->identity_field, QString::fromUtf8(c.identity)) << c.title;
        EXPECT_EQ(form->sql_tabla, QString::fromUtf8(c.sqlTabla)) << c.title;
        EXPECT_GT(form->list()->recCount(), 0) << c.title;
    }
}

// A form that reads a table of its own choosing.
class own_source_form : public cikk_form {
public:
    own_source_form(const FormArguments &arguments, QWidget *parent) : cikk_form(arguments, parent)
    {
        // Set in the constructor, so the name is already there when loading would choose a source;
        // loading leaves a name it finds.
        sql_tabla = QStringLiteral("vw_csak_alma");
    }
};

TEST_F(EntryForm, AFormThatSetsItsOwnSourceKeepsIt)
{
    sql(QStringLiteral("create view vw_csak_alma as select * from cikk where nev = 'Alma'"));
    // The table is described as per-year again, so the form's own name has to win over the derived
    // view name, for which no view is made here.
    describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"nev", "C", 30}}, true);
    const auto form = open<own_source_form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->sql_tabla, QStringLiteral("vw_csak_alma"));
    EXPECT_EQ(form->list()->recCount(), 1);
}

// The two attempts differ in the local file alone. Without CIKK.dbf the message names the table,
// with it the message names the connection; both times the form stops at its first refusal and
// adds no second message.
TEST_F(EntryForm, NoConnectionRefusesTheFormWithOneMessage)
{
    // Comes before the disconnect because the dictionary rows are written through the same
    // connection.
    describeCikk();
    sql_disconnect();
    EXPECT_FALSE(open());
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nem találom a(z) CIKK.dbf adattáblát !")});

    // The local table is there: it opens, and the form still needs the server.
    ASSERT_TRUE(LocalTable::create(workPath(QStringLiteral("CIKK.dbf")), {{QStringLiteral("nev"), Type::Character, 10}}).ok());
    // Leaves just the second attempt's message for the comparison below.
    ui_.clear();
    EXPECT_FALSE(open());
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs kapcsolat az adatbázissal!")});
}

TEST_F(EntryForm, TheStatementOfTheTableBringsTheLookUpColumnsAndRuns)
{
    // Gives the table a second column that can point to varosok, next to varosid. The cases that
    // describe it as a link need it to exist, since their statement is run.
    sql(QStringLiteral("alter table cikk add szekhelyid int; update cikk set szekhelyid = 1;"));
    struct Case {
        const char *other;
        const char *secondOther;  // the second link to varosok; null: none
        const char *statement;
    };
    // The torzsother text decides the columns: empty gives the name and the code, a list adds its
    // fields to those two, "*" takes the whole linked table and "-" drops the join. A second join
    // to the same table needs the alias varosok_2 and the suffix _2 on its columns. In the last
    // case the first link is dropped, so the second is the only join and takes the plain name.
    const Case cases[] = {
        {"", nullptr, "select CIKK.*,varosok.varosnev,varosok.varosirsz from CIKK left join varosok ON CIKK.varosid=varosok.varosid"},
        {"*", nullptr, "select CIKK.*,varosok.* from CIKK left join varosok ON CIKK.varosid=varosok.varosid"},
        {"-", nullptr, "select CIKK.* from CIKK"},
        {"kerulet, orszagid", nullptr,
         "select CIKK.*,varosok.varosnev,varosok.varosirsz,varosok.kerulet,varosok.orszagid from CIKK "
         "left join varosok ON CIKK.varosid=varosok.varosid"},
        {"", "",
         "select CIKK.*,varosok.varosnev,varosok.varosirsz,varosok_2.varosnev as varosnev_2,varosok_2.varosirsz as "
         "varosirsz_2 from CIKK left join varosok ON CIKK.varosid=varosok.varosid left join varosok varosok_2 ON "
         "CIKK.szekhelyid=varosok_2.varosid"},
        {"-", "", "select CIKK.*,varosok.varosnev,varosok.varosirsz from CIKK left join varosok ON CIKK.szekhelyid=varosok.varosid"},
    };
    for (const Case &c : cases) {
        sql(QStringLiteral("delete from tlt; delete from mlt;"));
        QDir(workPath(QStringLiteral("Common"))).removeRecursively();
        describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"},
                                          {"nev", "C", 30},
                                          {"varosid", "I", 10, 0, "", "varosok", "varosid", "varosnev", "varosirsz", c.other}});
        // Null means no second link, while an empty string is a link with the default columns, so
        // the pointer is tested and not the text. The row is added to the dictionary that describe
        // has just written.
        if (c.secondOther)
            sql(QStringLiteral("insert into mlt (strunev, field_name, field_type, field_len, torzskapcs, torzsid, "
                               "torzsnev, torzskod, torzsother) values ('CIKK', 'szekhelyid', 'I', 10, 'varosok', "
                               "'varosid', 'varosnev', 'varosirsz', '%1')")
                    .arg(QString::fromUtf8(c.secondOther)));
        const auto form = open();
        ASSERT_TRUE(form) << c.other;
        EXPECT_EQ(form->create_view(), QString::fromUtf8(c.statement)) << c.other;
        // A left join keeps the rows whose town is empty or unknown; an inner join would lose them
        // and the count would fall below 3.
        EXPECT_EQ(form->list()->recCount(), 3) << "the statement ran: " << c.other;
    }
}

// The statement is made once and kept: a change of the dictionary's rows on
// the open form must still reach it.
TEST_F(EntryForm, TheStatementOfTheTableFollowsItsDictionary)
{
    describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"},
                                      {"nev", "C", 30},
                                      {"varosid", "I", 10, 0, "", "varosok", "varosid", "varosnev", "varosirsz", ""}});
    const auto form = open();
    ASSERT_TRUE(form);
    const QString joined = QStringLiteral(
        "select CIKK.*,varosok.varosnev,varosok.varosirsz from CIKK left join varosok ON CIKK.varosid=varosok.varosid");
    EXPECT_EQ(form->create_view(), joined);
    ResultSet &dictionary = *form->struk();
    // Leaves the dictionary's pointer on the row of varosid, because the replace below writes to
    // the current record.
    for (int recno = 1; recno <= dictionary.recCount(); ++recno) {
        dictionary.go(recno);
        if (dictionary.value(QStringLiteral("field_name"))->text().trimmed() == u"varosid")
            break;
    }
    ASSERT_TRUE(dictionary.replace(QStringLiteral("torzsother"), Value::character(QStringLiteral("-"))));
    EXPECT_EQ(form->create_view(), QStringLiteral("select CIKK.* from CIKK"));
    // Writes to the same record without looking for it again, so create_view must leave the
    // dictionary's pointer where it was. If it moved, another field's row would be changed and the
    // join would not come back.
    ASSERT_TRUE(dictionary.replace(QStringLiteral("torzsother"), Value::character(QString())));
    EXPECT_EQ(form->create_view(), joined);
}

TEST_F(EntryForm, TheListIsReadUnderTheFormsConditions)
{
    describeCikk();
    // Gets identity 4 and a town, 42, that varosok does not hold. The child case and the append at
    // the end rely on both.
    sql(QStringLiteral("insert into cikk (kod, nev, varosid, ar) values ('C4', 'Szilva', 42, 300)"));
    struct Case {
        const char *title;
        const char *specFilter;
        const char *condition;
        bool child;
        QStringList codes;
    };
    // The standing condition and the passed one are joined with "and": ar > 100 keeps C1 at 120.50
    // and C4 at 300, and kod <> 'C1' then leaves C4 alone.
    const Case cases[] = {
        {"no condition: 1=1", "", "", false, {"C1", "C2", "C3", "C4"}},
        {"the standing condition", "CIKK.ar > 100", "", false, {"C1", "C4"}},
        {"plus a condition", "CIKK.ar > 100", "CIKK.kod <> 'C1'", false, {"C4"}},
        {"a condition alone", "", "CIKK.kod = 'C3'", false, {"C3"}},
        {"a child form with key 42", "", "", true, {"C4"}},
    };
    // One form serves the whole table of cases, so a refresh has to replace the rows of the one
    // before it.
    const auto form = open();
    ASSERT_TRUE(form);
    for (const Case &c : cases) {
        form->spec_filter = QString::fromUtf8(c.specFilter);
        form->child_form = c.child;
        // The key and its field are set in the other cases too. They narrow the list only when
        // child_form is true, as the full list of the first case shows.
        form->child_field = QStringLiteral("varosid");
        form->parent_id = Value::number(42);
        form->tabla_refresh(true, QString::fromUtf8(c.condition));
        QStringList codes;
        for (const int recno : form->list()->visibleRecnos()) {
            form->list()->go(recno);
            codes << form->list()->value(QStringLiteral("kod"))->text().trimmed();
        }
        EXPECT_EQ(codes, c.codes) << c.title;
    }
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();

    // Appending adds the rows read to the end of the list.
    form->child_form = false;
    form->spec_filter.clear();
    form->tabla_refresh(true, QStringLiteral("CIKK.kod = 'C1'"));
    // The third argument keeps the row C1 read just before and adds those with identity 3 and 4,
    // which makes three.
    form->tabla_refresh(true, QStringLiteral("CIKK.cikkid > 2"), true);
    EXPECT_EQ(form->list()->recCount(), 3) << "C4's town is missing: a blank, not a refused row";
}

TEST_F(EntryForm, ATextIdentityIsBoundNotPasted)
{
    describe(QStringLiteral("CIKK"), {{"kod", "C", 10, 0, "A"}, {"nev", "C", 30, 0, "M"}});
    // The doubled quote is SQL for the single one in O'B. Pasted into a statement as it stands,
    // that quote would end the literal early and the read would fail.
    sql(QStringLiteral("update cikk set kod = 'O''B' where kod = 'C3'"));
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->identity_field, QStringLiteral("kod"));
    // Searches the list with a predicate, so the quote does not pass through any statement text
    // until one_row_in reads the row.
    form->list()->locate(predicate([](const RowView &row) { return row.value(QStringLiteral("kod"))->text().trimmed() == u"O'B"; }));
    form->one_row_in();
    EXPECT_EQ(buffer(*form, "nev").text().trimmed(), QStringLiteral("Körte"));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(EntryForm, TheLocalReadTakesTheListsCurrentRow)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    // Changes the server after the list was read, so that the two sources differ and the buffer
    // shows which one was used.
    sql(QStringLiteral("update cikk set nev = 'Változott' where kod = 'C3'"));
    form->list()->go(3);
    form->one_row_in(false);
    EXPECT_EQ(buffer(*form, "nev").text().trimmed(), QStringLiteral("Körte")) << "from the list";
    // This flag outweighs the argument: the same call with false now goes to the server.
    form->rowsel_from_sql = true;
    form->one_row_in(false);
    EXPECT_EQ(buffer(*form, "nev").text().trimmed(), QStringLiteral("Változott")) << "from the server";
}

TEST_F(EntryForm, ColoursComeFromTheUsersRowElseUserZerosElseTheDefaults)
{
    describeCikk();
    const QColor white(255, 255, 255);
    struct Case {
        const char *title;
        const char *rows;  // szinek rows
        QColor readBack;
        int fontSize;
        QString fontName;
    };
    // The first two cases hold two rows each, so the right one has to be picked: the user's own
    // before user 0's, and user 0's when the other row belongs to user 5. A colour number carries
    // red in its lowest byte: 255 is QColor(255, 0, 0), and 65280, which is 255 * 256, is
    // QColor(0, 255, 0).
    const Case cases[] = {
        {"the user's row", "(1, 255, 16777215, 0, 0, 65535, 0, 12, 'Verdana'), (0, 65280, 0, 0, 0, 0, 0, 9, 'Tahoma')",
         QColor(255, 0, 0), 12, QStringLiteral("Verdana")},
        {"user 0's row", "(5, 255, 0, 0, 0, 0, 0, 12, 'Verdana'), (0, 65280, 0, 0, 0, 0, 0, 9, 'Tahoma')",
         QColor(0, 255, 0), 9, QStringLiteral("Tahoma")},
        {"no row", "", white, 10, QStringLiteral("Arial")},
    };
    for (const Case &c : cases) {
        sql(QStringLiteral("delete from szinek"));
        // An empty text stands for a table without rows; an insert with no values would be a
        // syntax error.
        if (*c.rows)
            sql(QStringLiteral("insert into szinek (userid, readb, writeb, readf, writef, activeb, activef, fontsize, "
                               "fontname) values ") + QString::fromLatin1(c.rows));
        const auto form = open();
        ASSERT_TRUE(form) << c.title;
        EXPECT_EQ(form->colours().color_read_b, c.readBack) << c.title;
        EXPECT_EQ(form->colours().color_fontsize, c.fontSize) << c.title;
        EXPECT_EQ(form->colours().color_fontname, c.fontName) << c.title;
        EXPECT_EQ(form->nev->font().family(), c.fontName) << "the inputs take them: " << c.title;
        // Reading the colours must not leave their table open in the form's data scope.
        EXPECT_FALSE(form->dataScope().used(QStringLiteral("szinek"))) << c.title;
    }
    // With szinek.mem in the working folder the table is not read.
    QFile mem(workPath(QStringLiteral("szinek.mem")));
    ASSERT_TRUE(mem.open(QIODevice::WriteOnly));
    // Closed at once without content: the file has to be in the folder before the form opens.
    mem.close();
    const auto form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->colours(), colour_scheme()) << "the scheme of an empty szinek.mem: the base form's defaults";
}

}  // namespace
}  // namespace tav
