#include "entry/a_forms.h"
#include "entry_fixture.h"
#include "foundation/base_controls.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QTest>

namespace tav {
namespace {

using test::DictField;

// A goods form: its table CIKK with a town link, bound inputs for the name
// and the price.
class cikk_form : public a_forms {
public:
    cikk_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("CIKK");
        setObjectName(QStringLiteral("cikk_form"));
        nev = new a_textbox(this);
        nev->setControlSource(QStringLiteral("t.nev"));
        ar = new a_textbox(this);
        ar->setControlSource(QStringLiteral("t.ar"));
        ar->move(0, 30);
    }
    a_textbox *nev;
    a_textbox *ar;
};

class EntryForm : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        sql(QStringLiteral("create table cikk (cikkid integer primary key autoincrement, kod varchar(10), "
                           "nev varchar(30), varosid int, ar decimal(12,2), kelt datetime, aktiv bit);"
                           "insert into varosok (varosnev) values ('Szeged'), ('Pécs');"
                           "insert into cikk (kod, nev, varosid, ar, kelt, aktiv) values "
                           "('C1', 'Alma', 2, 120.5, '2026-03-01 10:20:00', 1), ('C2', null, null, null, null, null),"
                           "('C3', 'Körte', 1, 99, '2026-04-02 00:00:00', 0);"));
    }
    void describeCikk() const
    {
        describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"},
                                          {"kod", "C", 10, 0, "AU"},
                                          {"nev", "C", 30, 0, "M"},
                                          {"varosid", "I", 10, 0, "", "varosok", "varosid", "varosnev"},
                                          {"ar", "N", 12, 2},
                                          {"kelt", "D", 8},
                                          {"aktiv", "L", 1}});
    }
    std::unique_ptr<cikk_form> open(const FormArguments &arguments = {})
    {
        return std::unique_ptr<cikk_form>(a_form::create(new cikk_form(arguments, nullptr)));
    }
    static Value buffer(const a_forms &form, const char *field) { return *form.t()->value(QString::fromLatin1(field)); }
};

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
    form->list()->go(2);
    form->one_row_in();
    for (const char *field : {"nev", "varosid", "ar", "kelt", "aktiv", "varosnev"}) {
        const Value v = buffer(*form, field);
        EXPECT_FALSE(v.isNull()) << field;
        EXPECT_TRUE(v.isEmpty()) << field;
    }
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
    EXPECT_EQ(form->t()->recCount(), 1);
    EXPECT_EQ(form->nev->text(), QString());
}

TEST_F(EntryForm, LoadOutcomes)
{
    struct Case {
        const char *title;
        std::function<void(EntryForm &)> setUp;
        const char *message;  // '' opens
        const char *identity;
        const char *sqlTabla;
    };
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
             t.sql(QStringLiteral("create view vw_CIKK2026 as select * from cikk where cikkid < 3"));
             t.describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"nev", "C", 30}}, true);
         },
         "", "cikkid", "vw_CIKK2026"},
    };
    for (const Case &c : cases) {
        sql(QStringLiteral("delete from tlt; delete from mlt;"));
        QDir(workPath(QStringLiteral("Common"))).removeRecursively();  // the dictionary's cache copies
        ui_.clear();
        c.setUp(*this);
        const auto form = open();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(form != nullptr, message.isEmpty()) << c.title;
        if (!form) {
            ASSERT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).size(), 1) << c.title;
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().text, message) << c.title;
            EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, 16) << c.title;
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
    own_source_form() : cikk_form({}, nullptr) { sql_tabla = QStringLiteral("vw_csak_alma"); }
};

TEST_F(EntryForm, AFormThatSetsItsOwnSourceKeepsIt)
{
    sql(QStringLiteral("create view vw_csak_alma as select * from cikk where nev = 'Alma'"));
    describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"}, {"nev", "C", 30}}, true);
    const std::unique_ptr<own_source_form> form(a_form::create(new own_source_form));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->sql_tabla, QStringLiteral("vw_csak_alma"));
    EXPECT_EQ(form->list()->recCount(), 1);
}

TEST_F(EntryForm, NoConnectionRefusesTheFormWithOneMessage)
{
    describeCikk();
    sql_disconnect();
    EXPECT_FALSE(open());
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nem találom a(z) CIKK.dbf adattáblát !")});

    // The local table is there: it opens, and the form still needs the server.
    ASSERT_TRUE(LocalTable::create(workPath(QStringLiteral("CIKK.dbf")), {{QStringLiteral("nev"), Type::Character, 10}}).ok());
    ui_.clear();
    EXPECT_FALSE(open());
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs kapcsolat az adatbázissal!")});
}

}  // namespace
}  // namespace tav
