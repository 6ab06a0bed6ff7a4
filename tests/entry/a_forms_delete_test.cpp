/*
 * Checks delete_row(): when nothing objects, the row leaves the table, a log entry is written and
 * the previous row is shown; when the form's hook, the user's rights, the user's answer or the
 * server refuses, table, log and list stay as they were. Answers are queued in the scripted UI
 * host before the call, because the question is asked and answered inside it. The rights sit in
 * publicVariables().fkodjog, which outlives a form and has to be cleared between cases. The last
 * test deletes in a child form, whose list is read again through its parent.
 */
#include "aru_fixture.h"

#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "platform/state/public_variables.h"

namespace tav {
namespace {

using test::aru_form;
using Kind = ScriptedUiHost::Kind;

using Deleting = test::AruFormTest;

// The first column of each row; value(0) gives an empty text for a row without columns instead of
// failing.
QStringList codes(const QList<QStringList> &table)
{
    QStringList first;
    for (const QStringList &row : table)
        first << row.value(0);
    return first;
}

TEST_F(Deleting, TheRowGoesWithItsLogEntryAndThePreviousRowIsShown)
{
    const auto form = open();
    ASSERT_TRUE(form);
    // The last of three rows, so the one shown after the deletion has to be A2.
    form->bottom_row();
    ui_.clear();
    ui_.queueAnswer(msgbox::AnswerYes);
    EXPECT_TRUE(form->delete_row());
    ASSERT_EQ(ui_.calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(ui_.calls(Kind::MessageBox).first().text, QStringLiteral("Biztosan törölhetem ezt a tételt?"));
    EXPECT_EQ(ui_.calls(Kind::MessageBox).first().style, 36 + 256) << "No is the default button";
    EXPECT_EQ(codes(rows(QStringLiteral("select kod from aru order by aruid"))), (QStringList{"A1", "A2"}));
    EXPECT_EQ(history(), (QList<QStringList>{{"1", aruTableId(), "3", "T"}}));
    EXPECT_EQ(form->list()->visibleRecnos(), (std::vector<int>{1, 2})) << "the row is hidden from the list";
    EXPECT_EQ(buffer(*form, "kod").text().trimmed(), QStringLiteral("A2"));
    EXPECT_EQ(form->deleted, 1);
}

TEST_F(Deleting, NothingIsDeletedWhenARuleOrTheUserOrTheServerSaysNo)
{
    // Each case puts up one obstacle and lets everything else agree. The messages show how far the
    // deletion got: the hook and the rights are tested before the question, the server comes after
    // it.
    struct Case {
        const char *what;
        bool allowDelete;
        const char *rights;  // the user's rights for the form's character 1; nullptr: no rights check
        int answer;
        const char *serverRefusal;
        QStringList messages;
    };
    const Case cases[] = {
        {"the form's hook refuses", false, nullptr, msgbox::AnswerYes, "", {}},
        {"no right to delete (bit 3)", true, "\x37", msgbox::AnswerYes, "", {QStringLiteral("Nincs joga a tétel törléshez!")}},
        {"the user answers No", true, nullptr, msgbox::AnswerNo, "", {QStringLiteral("Biztosan törölhetem ezt a tételt?")}},
        {"the server refuses", true, nullptr, msgbox::AnswerYes,
         "create trigger tilos before delete on aru begin select raise(abort, 'tilos'); end",
         {QStringLiteral("Biztosan törölhetem ezt a tételt?"), QStringLiteral("Nem sikerült a törlés az adatbázisból!")}},
    };
    for (const Case &c : cases) {
        // Dropped at the start of every round, so the refusing trigger acts in its own case alone;
        // "if exists" covers the rounds that have none.
        sql(QStringLiteral("drop trigger if exists tilos"));
        sql(QString::fromLatin1(c.serverRefusal));
        const auto form = open();
        ASSERT_TRUE(form);
        form->allowDelete = c.allowDelete;
        if (c.rights) {
            form->rights_code = 1;
            // rights_code 1 picks the first character. 0x37 is 0011 0111 in binary, so of the six
            // low bits just bit 3, worth 8, is missing and must be the cause of the refusal.
            publicVariables().fkodjog = QString::fromLatin1(c.rights);
        }
        ui_.clear();
        ui_.queueAnswer(c.answer);
        EXPECT_FALSE(form->delete_row()) << c.what;
        EXPECT_EQ(ui_.messages(), c.messages) << c.what;
        // As every refusal leaves all three rows, the next case starts from the same data without
        // a reset.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from aru")), QList<QStringList>{{"3"}}) << c.what;
        EXPECT_TRUE(history().isEmpty()) << c.what;
        EXPECT_EQ(form->list()->visibleRecnos().size(), 3u) << c.what;
        EXPECT_EQ(form->deleted, 0) << c.what;
        publicVariables().fkodjog.clear();
    }
    // With bit 3 set the same user may delete.
    sql(QStringLiteral("drop trigger tilos"));
    const auto form = open();
    ASSERT_TRUE(form);
    form->rights_code = 1;
    // 0x3f is 0x37 plus 8: the one bit that was missing above.
    publicVariables().fkodjog = QStringLiteral("\x3f");
    // No question is asked, so no answer has to be queued.
    form->ask_before_del = 0;
    EXPECT_TRUE(form->delete_row());
}

TEST_F(Deleting, TheOnlyRowLeavesABlankBufferAndBothEnds)
{
    // Done before the form opens, so its list holds this single row from the start.
    sql(QStringLiteral("delete from aru where aruid > 1"));
    const auto form = open();
    ASSERT_TRUE(form);
    form->ask_before_del = 0;
    ui_.clear();
    EXPECT_TRUE(form->delete_row());
    QStringList notices;
    for (const ScriptedUiHost::Call &call : ui_.calls(Kind::Notice))
        notices << call.text;
    EXPECT_TRUE(notices.contains(QStringLiteral("Az állomány elején vagyunk!"))) << notices.join(u'|').toStdString();
    EXPECT_TRUE(notices.contains(QStringLiteral("Az állomány végén vagyunk!"))) << notices.join(u'|').toStdString();
    // The buffer keeps one record, but a blank one, so the controls have a row to show.
    EXPECT_EQ(form->t()->recCount(), 1);
    EXPECT_TRUE(buffer(*form, "kod").isEmpty());
    EXPECT_EQ(form->kod->text(), QString());
    EXPECT_FALSE(form->delete_row()) << "past the list's end nothing is deleted";
}

TEST_F(Deleting, ATextIdentityIsDeletedWithoutALogEntry)
{
    makeEgyseg();
    const auto form = open<test::egyseg_form>();
    ASSERT_TRUE(form);
    form->ask_before_del = 0;
    // The row the form opened on is deleted without any move; KG is the one left.
    EXPECT_TRUE(form->delete_row());
    EXPECT_EQ(rows(QStringLiteral("select kod from egyseg")), QList<QStringList>{{"KG"}});
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

// Invoice heads and their lines; the lines' form is a child of the heads'.
class szfej_form : public a_forms {
public:
    szfej_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("SZFEJ");
        setObjectName(QStringLiteral("szfej_form"));
        parent_form = true;
        // Equals both the registered name and the object name of the lines' form, by which it is
        // opened and then found.
        child_form_name = QStringLiteral("szsor_form");
        join_key = QStringLiteral("fejid");
    }
};

class szsor_form : public a_forms {
public:
    szsor_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("SZSOR");
        setObjectName(QStringLiteral("szsor_form"));
        child_form = true;
        parent_form_name = QStringLiteral("szfej_form");
        child_field = QStringLiteral("fejid");
        ask_before_del = 0;
    }
};

TEST_F(Deleting, AChildsRowIsDeletedAndItsListReadAgainThroughItsParent)
{
    // Has to come before sor_form(), which knows the child by its name only.
    registerFormClass<szsor_form>(QStringLiteral("szsor_form"));
    sql(QStringLiteral("create table szfej (fejid integer primary key autoincrement, nev varchar(20));"
                       "create table szsor (sorid integer primary key autoincrement, fejid int, tetel varchar(20));"
                       "insert into szfej (nev) values ('első');"
                       "insert into szsor (fejid, tetel) values (1, 'a'), (1, 'b'), (1, 'c');"));
    describe(QStringLiteral("SZFEJ"), {{"fejid", "I", 10, 0, "I"}, {"nev", "C", 20}});
    describe(QStringLiteral("SZSOR"), {{"sorid", "I", 10, 0, "I"}, {"fejid", "I", 10}, {"tetel", "C", 20}});
    MainWindow main;
    main.show();
    auto *head = a_form::create(new szfej_form({}, nullptr));
    ASSERT_TRUE(head);
    showForm(head);
    head->sor_form();
    a_forms *lines = nullptr;
    for (a_form *form : a_form::openForms())
        if (form->objectName() == u"szsor_form")
            lines = qobject_cast<a_forms *>(form);
    ASSERT_TRUE(lines);
    // Moves from a to b, a row with neighbours on both sides, so that a and c have to remain.
    lines->next_row();
    ui_.clear();
    EXPECT_TRUE(lines->delete_row());
    EXPECT_EQ(codes(rows(QStringLiteral("select tetel from szsor order by sorid"))), (QStringList{"a", "c"}));
    EXPECT_EQ(lines->list()->recCount(), 2) << "the list was read again, not only the row hidden";
    QStringList notices;
    for (const ScriptedUiHost::Call &call : ui_.calls(Kind::Notice))
        notices << call.text;
    // This notice comes when a child has its head read again.
    EXPECT_TRUE(notices.contains(QStringLiteral("Fej frissítés"))) << notices.join(u'|').toStdString();
    EXPECT_FALSE(notices.contains(QStringLiteral("Az állomány végén vagyunk!"))) << "a child does not step forward";
    for (a_form *form : a_form::openForms())
        delete form;
    // Cleared while main still exists, so the area does not outlast the window it belongs to.
    setFormArea(nullptr);
}

}  // namespace
}  // namespace tav
