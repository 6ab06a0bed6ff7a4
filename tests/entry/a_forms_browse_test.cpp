/*
 * Drives forms through their lists: stepping to both ends, following a related result set, meeting
 * a row deleted on the server, and keeping a child form in step with its parent. The linked tests
 * build a head table and a line table and register the line form by name, because the head opens
 * it by that name. The head's fejid travels to the lines as their parent_id and selects the rows
 * they list; moving the head changes it, and closing the head closes the lines.
 */
#include "cikk_fixture.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "platform/rows/data_scope.h"

#include <QTest>

namespace tav {
namespace {

using test::cikk_form;
using Kind = ScriptedUiHost::Kind;

using Browsing = test::CikkFormTest;

TEST_F(Browsing, MovingThroughTheList)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    ResultSet &rows = *form->list();

    // The form opens on record 1 of three: Alma first and Körte last.
    EXPECT_TRUE(form->next_row());
    EXPECT_EQ(rows.recno(), 2);
    EXPECT_EQ(form->last_rec, 2) << "the row was shown";
    EXPECT_TRUE(form->bottom_row());
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte"));

    // Emptied so that the counts below cover one call only.
    ui_.clear();
    // The two ends answer differently: past the last row next_row() still returns true and its
    // notice waits, while before the first row previous_row() returns false and its notice does
    // not wait. Neither moves the list.
    EXPECT_TRUE(form->next_row()) << "on the last row";
    EXPECT_EQ(rows.recno(), 3);
    ASSERT_EQ(ui_.calls(Kind::Notice).size(), 1);
    EXPECT_EQ(ui_.calls(Kind::Notice).first().text, QStringLiteral("Az állomány végén vagyunk!"));
    EXPECT_EQ(ui_.calls(Kind::Notice).first().mode, NoticeMode::Wait);

    EXPECT_TRUE(form->top_row());
    EXPECT_EQ(form->nev->text(), QStringLiteral("Alma"));
    ui_.clear();
    EXPECT_FALSE(form->previous_row()) << "on the first row";
    EXPECT_EQ(rows.recno(), 1);
    ASSERT_EQ(ui_.calls(Kind::Notice).size(), 1);
    EXPECT_EQ(ui_.calls(Kind::Notice).first().text, QStringLiteral("Az állomány elején vagyunk!"));
    EXPECT_EQ(ui_.calls(Kind::Notice).first().mode, NoticeMode::NoWait);

    // While a row is being edited the first row is not fetched.
    form->bottom_row();
    // top_row() returns true here although the list stays on record 3, so its result alone does
    // not tell whether the list moved.
    form->set_editmode(QStringLiteral("M"));
    EXPECT_TRUE(form->top_row());
    EXPECT_EQ(rows.recno(), 3);
}

TEST_F(Browsing, TheListFollowsARelatedResultSet)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    // The tag name kod is the last part of the RowFollow below, which pairs it with the related
    // set's field cikkkod.
    form->list()->index(IndexTagDefinition::on(QStringLiteral("kod"), fieldKey(QStringLiteral("kod"))));
    const auto related = form->dataScope().create(QStringLiteral("rel"), {{QStringLiteral("cikkkod"), Type::Character, 10}});
    for (const char *code : {"C3", "C9"})
        related->append({Value::character(QString::fromLatin1(code))});
    // Back to C3 after the appends, since the follow starts from the related set's current row.
    related->goTop();
    const a_forms::RowFollow follow{QStringLiteral("rel"), QStringLiteral("cikkkod"), QStringLiteral("kod")};

    EXPECT_TRUE(form->top_row(follow));
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte")) << "the list is on C3";
    // The related set moves on to its second row, C9, even though the list has no match and the
    // call fails.
    EXPECT_FALSE(form->next_row(follow)) << "no C9 in the list";
    EXPECT_EQ(related->recno(), 2);
}

TEST_F(Browsing, ARowDeletedOnTheServerEmptiesTheBuffer)
{
    describeCikk();
    const auto form = open();
    ASSERT_TRUE(form);
    // Deleted after the form has read its list: the list can still go to its last row, but reading
    // that row finds nothing.
    sql(QStringLiteral("delete from cikk where kod = 'C3'"));
    form->bottom_row();
    EXPECT_EQ(form->t()->recCount(), 0);
    EXPECT_EQ(form->nev->text(), QString());
}

// A head with its lines: FEJ and SOR, the lines form a child of the head's.
class fej_form : public a_forms {
public:
    fej_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("FEJ");
        setObjectName(QStringLiteral("fej_form"));
        // These settings tie the two forms together by name: child_form_name is the name the line
        // form is registered under, and join_key is the field whose value goes down to it.
        parent_form = true;
        child_form_name = QStringLiteral("sor_form");
        join_key = QStringLiteral("fejid");
    }
};

class sor_form : public a_forms {
public:
    sor_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("SOR");
        setObjectName(QStringLiteral("sor_form"));
        child_form = true;
        // Has to equal the object name the head gives itself in its constructor.
        parent_form_name = QStringLiteral("fej_form");
        child_field = QStringLiteral("fejid");
    }
};

class LinkedForms : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        registerFormClass<sor_form>(QStringLiteral("sor_form"));
        // Autoincrement numbers the heads 1 and 2, so lines a and b belong to the first head and c
        // to the second.
        sql(QStringLiteral("create table fej (fejid integer primary key autoincrement, nev varchar(20));"
                           "create table sor (sorid integer primary key autoincrement, fejid int, tetel varchar(20));"
                           "insert into fej (nev) values ('első'), ('második');"
                           "insert into sor (fejid, tetel) values (1, 'a'), (1, 'b'), (2, 'c');"));
        describe(QStringLiteral("FEJ"), {{"fejid", "I", 10, 0, "I"}, {"nev", "C", 20}});
        describe(QStringLiteral("SOR"), {{"sorid", "I", 10, 0, "I"}, {"fejid", "I", 10}, {"tetel", "C", 20}});
        main_ = std::make_unique<MainWindow>();
        main_->show();
    }
    void TearDown() override
    {
        EntryFormTest::TearDown();
        main_.reset();
        // The form area is set outside this fixture's own objects and outlives them; it is cleared
        // so that no later test shows a form in the window just destroyed.
        setFormArea(nullptr);
    }
    // The first open form with this object name; null when there is none or when it is not an
    // a_forms.
    static a_forms *openNamed(const char *name)
    {
        for (a_form *form : a_form::openForms())
            if (form->objectName() == QLatin1String(name))
                return qobject_cast<a_forms *>(form);
        return nullptr;
    }
    // Collects tetel over the visible rows. go() moves the list itself, so it is left on the last
    // visible row.
    static QStringList items(const a_forms &form)
    {
        QStringList texts;
        for (const int recno : form.list()->visibleRecnos()) {
            form.list()->go(recno);
            texts << form.list()->value(QStringLiteral("tetel"))->text().trimmed();
        }
        return texts;
    }
    std::unique_ptr<MainWindow> main_;
};

TEST_F(LinkedForms, TheLinesFollowTheHeadAndCloseWithIt)
{
    auto *head = a_form::create(new fej_form({}, nullptr));
    ASSERT_TRUE(head);
    showForm(head);
    head->sor_form();
    a_forms *lines = openNamed("sor_form");
    ASSERT_TRUE(lines);
    // An empty text comes first and the head's key second; the head is on fejid 1.
    EXPECT_EQ(lines->initArguments(), (FormArguments{QString(), 1}));
    EXPECT_EQ(lines->parent_id.toInt(), 1);
    EXPECT_EQ(items(*lines), (QStringList{"a", "b"}));

    head->next_row();
    EXPECT_EQ(head->child_id.toInt(), 2);
    EXPECT_EQ(lines->parent_id.toInt(), 2);
    EXPECT_EQ(items(*lines), QStringList{"c"});

    // The head re-read by its lines does not pass the key on.
    sql(QStringLiteral("update fej set nev = 'átírt' where fejid = 2; insert into sor (fejid, tetel) values (2, 'd')"));
    // Both tables change on the server. The head is read again and shows the new name; line d also
    // has fejid 2, so it would turn up in the list if the key were passed on.
    lines->fej_refresh(false);
    EXPECT_EQ(head->t()->value(QStringLiteral("nev"))->text().trimmed(), QStringLiteral("átírt"));
    EXPECT_EQ(items(*lines), QStringList{"c"}) << "the lines were not read again";
    EXPECT_EQ(ui_.calls(Kind::Notice).last().text, QStringLiteral("Fej frissítés"));

    head->sor_form();
    int open = 0;
    for (a_form *f : a_form::openForms())
        open += f->objectName() == u"sor_form";
    EXPECT_EQ(open, 1) << "an open child form is brought forward, not opened again";

    head->release();
    // The forms are deleted through posted events and no event loop is running here, so these are
    // delivered by hand before the open forms are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(openNamed("sor_form"));
}

TEST_F(LinkedForms, AChildFormOpensWithTheValuesGiven)
{
    auto *head = a_form::create(new fej_form({}, nullptr));
    ASSERT_TRUE(head);
    showForm(head);
    struct Case {
        std::optional<Value> a, b;
        FormArguments arguments;
    };
    // With no value the head's key 1 fills the second place. A single value takes that place
    // itself, behind an empty text, and two values keep their order.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {QString(), 1}},
        {Value::number(2), std::nullopt, {QString(), 2}},
        {Value::character(QStringLiteral("x")), Value::number(2), {QStringLiteral("x"), 2}},
    };
    for (const Case &c : cases) {
        head->sor_form_call(QStringLiteral("sor_form"), c.a, c.b);
        a_forms *lines = openNamed("sor_form");
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->initArguments(), c.arguments);
        // Closed in each round, so the next call has to create a form with new arguments instead
        // of bringing this one forward.
        lines->release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui_.clear();
    head->sor_form_call(QStringLiteral("nincs_ilyen"));
    EXPECT_EQ(ui_.messages().size(), 1) << "a form that is not there is named";
}

// Lines keyed by two text fields that together hold the head's key.
class compound_form : public a_forms {
public:
    compound_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("KSOR");
        setObjectName(QStringLiteral("ksor_form"));
        child_form = true;
        // The plus sign joins two column names; childKeyFields() gives back one name and value
        // pair for each.
        child_field = QStringLiteral("kod1+kod2");
    }
};

TEST_F(LinkedForms, ACompoundKeyIsSplitByTheFieldsWidths)
{
    // Both wrong rows are near misses: AB and C1234 joined also read as ABC1234, so comparing the
    // joined text would let them in, and 123 is one character short of the second part.
    sql(QStringLiteral("create table ksor (ksorid integer primary key autoincrement, kod1 char(3), kod2 char(4), tetel varchar(20));"
                       "insert into ksor (kod1, kod2, tetel) values ('ABC', '1234', 'jó'), ('ABC', '123', 'rossz'), ('AB', 'C1234', 'rossz');"));
    describe(QStringLiteral("KSOR"), {{"ksorid", "I", 10, 0, "I"}, {"kod1", "C", 3}, {"kod2", "C", 4}, {"tetel", "C", 20}});
    std::unique_ptr<compound_form> lines(a_form::create(new compound_form({QString(), QStringLiteral("ABC1234")}, nullptr)));
    ASSERT_TRUE(lines);
    const QList<std::pair<QString, Value>> parts = lines->childKeyFields();
    // The described widths 3 and 4 cut ABC1234 after its third character.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].second, Value::character(QStringLiteral("ABC")));
    EXPECT_EQ(parts[1].second, Value::character(QStringLiteral("1234")));
    EXPECT_EQ(items(*lines), QStringList{QStringLiteral("jó")});
}

}  // namespace
}  // namespace tav
