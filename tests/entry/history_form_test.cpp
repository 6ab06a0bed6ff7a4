/*
 * Checks the form that lists who changed a record and when. The set-up builds two small tables,
 * their dictionary rows and logged events; openFor then opens a caller form on one record, runs
 * its "history" operation and picks the resulting form out of the open ones. The tests read that
 * form's event list with entries() and the old values of the current event with changes(). The
 * second depends on one_row_in having loaded the event first.
 */
#include "entry/a_comker.h"
#include "entry/a_ker.h"
#include "entry/history_form.h"
#include "entry_fixture.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/user_input.h"
#include "platform/rows/data_scope.h"


namespace tav {
namespace {

using namespace testing;

// A table whose rows know when and by whom they were made, and one whose rows do not.
class dolog_form : public a_forms {
public:
    // One class serves both tables, since the alias and the object name are taken from the
    // argument. The rights code 1 set here is the one the history form is later expected to carry.
    dolog_form(const QString &table) : a_forms({}, nullptr)
    {
        s_alias = table;
        setObjectName(table.toLower() + QStringLiteral("_form"));
        rights_code = 1;
    }
};

// The history of DOLOG row 1 (made 2026.03.01 by Gazda Béla): changed by
// Minta Márta (three fields), viewed, changed again; row 2 has no entries.
class HistoryForm : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        registerHistoryForm();
        // There are two ways to lack a creation time here: row 2 of dolog has a null cretime, and
        // ugy has no such column at all.
        sql(QStringLiteral(
            "insert into users (userid, usernev) values (1, 'Gazda Béla'), (2, 'Minta Márta');"
            "create table dolog (dologid integer primary key autoincrement, nev varchar(20), ar int, db int, "
            "cretime datetime, usernev varchar(40));"
            "create table ugy (ugyid integer primary key autoincrement, nev varchar(20));"
            "insert into dolog (nev, ar, db, cretime, usernev) values ('Asztal', 10, 1, '2026-03-01 08:00:00', "
            "'Gazda Béla'), ('Szék', 5, 4, null, null);"
            "insert into ugy (nev) values ('Első');"));
        // The dictionary rows must exist before the statements further down, which update their
        // captions and look up tltid and sltid by table and field name.
        describe(QStringLiteral("DOLOG"), {{"dologid", "I", 10, 0, "I"}, {"nev", "C", 20}, {"ar", "I", 10},
                                           {"db", "I", 10}, {"cretime", "T", 8}, {"usernev", "C", 40}});
        describe(QStringLiteral("UGY"), {{"ugyid", "I", 10, 0, "I"}, {"nev", "C", 20}});
        // The links turn stored numbers into readable columns: userid leads to UserNev2 and
        // tablaid to the table's caption, which is why the tests can expect "Minta Márta" and
        // "Dolgok".
        describe(QStringLiteral("HISTORY"), {{"histid", "I", 10, 0, "I"},
                                             {"userid", "I", 10, 0, "", "user2", "UserID2", "UserNev2"},
                                             {"tablaid", "I", 10, 0, "", "tlt", "tltid", "fejlec"},
                                             {"rekordid", "I", 10},
                                             {"mikor", "T", 8},
                                             {"esemeny", "C", 1}});
        // The events get fixed numbers, 10 to 13, so that old values can be attached to them:
        // three to 10 and one to 12. Event 13 belongs to UGY but has the same rekordid 1 as the
        // DOLOG events, so a list filtered by record number alone would wrongly include it.
        sql(QStringLiteral(
            "update tlt set fejlec = 'Dolgok' where strunev = 'DOLOG';"
            "update mlt set fejlec = 'Megnevezés' where strunev = 'DOLOG' and field_name = 'nev';"
            "update mlt set fejlec = 'Ár' where strunev = 'DOLOG' and field_name = 'ar';"
            "update mlt set fejlec = 'Darab' where strunev = 'DOLOG' and field_name = 'db';"
            "insert into history (histid, userid, tablaid, rekordid, mikor, esemeny) select 10, 2, tltid, 1, "
            "'2026-03-02 09:00:00', 'J' from tlt where strunev = 'DOLOG';"
            "insert into history (histid, userid, tablaid, rekordid, mikor, esemeny) select 11, 1, tltid, 1, "
            "'2026-03-03 10:00:00', 'S' from tlt where strunev = 'DOLOG';"
            "insert into history (histid, userid, tablaid, rekordid, mikor, esemeny) select 12, 2, tltid, 1, "
            "'2026-03-04 11:00:00', 'J' from tlt where strunev = 'DOLOG';"
            "insert into history (histid, userid, tablaid, rekordid, mikor, esemeny) select 13, 2, tltid, 1, "
            "'2026-03-05 12:00:00', 'J' from tlt where strunev = 'UGY';"
            "insert into historys (histid, mltid, regitartal) select 10, sltid, "
            "case field_name when 'nev' then 'Asztalka' when 'ar' then '8' else '2' end "
            "from mlt where strunev = 'DOLOG' and field_name in ('nev', 'ar', 'db');"
            "insert into historys (histid, mltid, regitartal) select 12, sltid, '9' from mlt "
            "where strunev = 'DOLOG' and field_name = 'ar';"));
        // The character 0x1f has its five lowest bits set. The last test replaces it with 0x0f,
        // dropping 0x10, and expects the query to be refused.
        publicVariables().fkodjog = QStringLiteral("\x1f");
    }

    // Opens the caller on row `recno`, runs its `history` and returns the form it opened.
    history_form *openFor(const QString &table, int recno)
    {
        // The new caller is created before reset destroys the previous one, so the two exist
        // together for a moment when a test calls this repeatedly.
        caller_.reset(a_form::create(new dolog_form(table)));
        if (!caller_)
            return nullptr;
        // Moving the list pointer alone does not load the form; one_row_in brings the chosen row
        // in before the operation runs.
        caller_->list()->go(recno);
        caller_->one_row_in();
        caller_->runOperation(QStringLiteral("history"));
        // The operation hands back no form, so it is found by its object name. A history form left
        // open from an earlier call could be returned instead, so a test that calls this again
        // deletes the old one first.
        for (a_form *form : a_form::openForms())
            if (form->objectName() == u"history")
                return qobject_cast<history_form *>(form);
        return nullptr;
    }
    static QStringList entries(history_form &form)
    {
        QStringList out;
        ResultSet &list = *form.list();
        // The walk moves the form's own list, so the current record is remembered and restored;
        // otherwise later checks would start from the last entry.
        const int current = list.recno();
        for (const int recno : list.visibleRecnos()) {
            list.go(recno);
            out << list.value(QStringLiteral("esemeny"))->text().trimmed() + u' '
                       + list.value(QStringLiteral("usernev2"))->toDisplayString().trimmed();
        }
        list.go(current);
        return out;
    }
    static QStringList changes(history_form &form)
    {
        QStringList out;
        const auto set = form.dataScope().set(QStringLiteral("historys"));
        for (const int recno : set->visibleRecnos()) {
            set->go(recno);
            out << set->value(QStringLiteral("fejlec"))->text().trimmed() + u'=' +
                       set->value(QStringLiteral("regitartal"))->text().trimmed();
        }
        // Sorting makes the result independent of the order in which the rows were read. It goes
        // by character code, so "Ár" comes after "Darab" and "Megnevezés".
        out.sort();
        return out;
    }
    void TearDown() override
    {
        // The base tear-down deletes the forms that are still open. The caller is owned here and
        // has to go first, or it could be deleted twice.
        caller_.reset();
        EntryFormTest::TearDown();
    }
    std::unique_ptr<a_forms> caller_;
};

TEST_F(HistoryForm, ListsTheCreationAndTheEventsLatestShownFirst)
{
    history_form *form = openFor(QStringLiteral("DOLOG"), 1);
    ASSERT_TRUE(form) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ki , mikor, mit tett"));
    // The first entry has no row in history: it is made from the cretime and usernev of the record
    // itself. Events 10, 11 and 12 follow in time order.
    EXPECT_EQ(entries(*form), (QStringList{QStringLiteral("Ú Gazda Béla"), QStringLiteral("J Minta Márta"),
                                           QStringLiteral("S Gazda Béla"), QStringLiteral("J Minta Márta")}));
    EXPECT_EQ(form->histid->text().trimmed(), QStringLiteral("12")) << "the latest event";
    EXPECT_EQ(form->tabla->A_textbox1->text().trimmed(), QStringLiteral("Dolgok"));
    EXPECT_EQ(form->esemeny->A_combo1->currentText(), QStringLiteral("Javít"));
    ASSERT_TRUE(form->valtozasok);
    EXPECT_EQ(form->valtozasok->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("  Mező    "));
    EXPECT_EQ(form->valtozasok->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Régi értéke"));

    // Each entry shows what its change left behind; the others show nothing.
    const struct {
        int position;  // in time order, from 1
        QStringList changed;
    } cases[] = {
        {4, {QStringLiteral("Ár=9")}},
        {3, {}},
        {2, {QStringLiteral("Darab=2"), QStringLiteral("Megnevezés=Asztalka"), QStringLiteral("Ár=8")}},
        {1, {}},
    };
    for (const auto &c : cases) {
        form->list()->goTop();
        // The steps follow the displayed order, not record numbers: position 4 is three rows below
        // the top, and for position 1 skip(0) stays there.
        form->list()->skip(c.position - 1);
        form->one_row_in();
        EXPECT_EQ(changes(*form), c.changed) << c.position;
        EXPECT_EQ(form->valtozasok->model()->rowCount(), c.changed.size());
        EXPECT_FALSE(form->Timer1->isActive()) << "its own rows are never logged as viewed";
    }
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(HistoryForm, WithoutACreationTimeOnlyTheLoggedEventsAreListed)
{
    // This event is dated one day after event 13, so it must be listed behind it.
    sql(QStringLiteral("insert into history (userid, tablaid, rekordid, mikor, esemeny) select 1, tltid, 1, "
                       "'2026-03-06 12:00:00', 'T' from tlt where strunev = 'UGY';"));
    const struct {
        const char *table;
        int recno;
        QStringList listed;
    } cases[] = {
        {"UGY", 1, {QStringLiteral("J Minta Márta"), QStringLiteral("T Gazda Béla")}},
        {"DOLOG", 2, {}},  // never logged
    };
    for (const auto &c : cases) {
        history_form *form = openFor(QString::fromLatin1(c.table), c.recno);
        ASSERT_TRUE(form) << c.table;
        EXPECT_EQ(entries(*form), c.listed) << c.table;
        EXPECT_TRUE(changes(*form).isEmpty());
        // With an empty list the controls must show blanks and 0, not values from some other
        // record.
        if (c.listed.isEmpty()) {
            EXPECT_EQ(form->mikor->text().trimmed(), QString());
            EXPECT_EQ(form->histid->text().trimmed(), QStringLiteral("0"));
        }
        // The next round searches the open forms by name and would find this one again.
        delete form;
    }
}

TEST_F(HistoryForm, EditingDoesNothingAndTheQueriesNeedTheOpenersQueryRight)
{
    history_form *form = openFor(QStringLiteral("DOLOG"), 1);
    ASSERT_TRUE(form);
    // The operations report true, as handled, but must leave the form in browsing mode "N". The
    // four rows counted afterwards are the creation and three events, so nothing was added or
    // deleted.
    for (const char *editing : {"insert_row", "duplicate_row", "modify_row", "delete_row"}) {
        EXPECT_TRUE(form->runOperation(QLatin1String(editing)));
        EXPECT_EQ(form->editmode(), QStringLiteral("N")) << editing;
    }
    EXPECT_EQ(form->list()->recCount(), 4);
    EXPECT_EQ(form->rights_code, 1) << "the opener's code";

    ASSERT_TRUE(showAndActivate(form));
    // The right is taken away after the form has opened, so the refusal has to come from a check
    // made when the query is started.
    publicVariables().fkodjog = QStringLiteral("\x0f");
    for (int item : {1, 2}) {
        ui_.clear();
        // The handler is set up before leker() opens the menu, because the keys must arrive while
        // the menu is up. One Down selects the first item, two the second. `item` is captured by
        // value since the handler runs later.
        test::whenPopupShown([item](QWidget *menu) {
            for (int i = 0; i < item; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        EXPECT_FALSE(form->leker()) << item;
        EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs joga a lekérdezéshez!")}) << item;
    }
}

}  // namespace
}  // namespace tav
