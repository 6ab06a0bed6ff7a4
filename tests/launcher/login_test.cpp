/*
 * Drives the login form on the demo database and checks how it lets a user in, refuses one or
 * gives up. The fixture opens the form with the start-up's arguments, and press() fills in the
 * name and password and runs ok() directly. The outcome is then read from four places: the public
 * variables, the messages caught by the scripted host, the closed signal and the database rows.
 * The public variables and the host's messages outlive a form, so tests that run several cases
 * reset those they check before each one. A useridm of 0 means that nobody is logged in.
 */
#include "launcher/login.h"

#include "demo_database_fixture.h"
#include "foundation/class_registry.h"
#include "foundation/sql_connection.h"
#include "foundation/login_streams.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"
#include "platform/qt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

using namespace tav;
using tav::test::kAdmin;
using tav::test::kAdminPassword;
using tav::test::kClerk;
using tav::test::kClerkPassword;
using Kind = ScriptedUiHost::Kind;

namespace {

// An unknown name and a wrong password give this same text, so the message doesn't tell which of
// the two was wrong.
const QString kWrong = QStringLiteral("A Tavirka felhasználói név vagy a jelszó hibás. Próbálja újra!");

// What the greeting form was opened with, in order.
QVariantList &greetings()
{
    // The login itself creates the greeting, by class name, so a test has no pointer to it; this
    // shared list is how the argument gets back. SetUp empties it for each test.
    static QVariantList seen;
    return seen;
}

// The greeting stands in for the form of the system menu's part: it notes
// its argument and closes itself once shown.
class GreetingStandIn : public a_form {
public:
    GreetingStandIn(const FormArguments &arguments, QWidget *parent) : a_form(parent)
    {
        greetings() << arguments.value(0);
        // Queued, so the close runs from the event loop. A direct call would come inside the
        // constructor, before the form is shown.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
};

class Login : public tav::test::DemoDatabaseTest {
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        greetings().clear();
        registerFormClass<GreetingStandIn>(QStringLiteral("szulinap"));
    }

    // The login as the start-up opens it, on the test's database.
    login *open(const QString &users, const QString &password = {})
    {
        // The new form is built before reset() destroys the one of the previous case, so for a
        // moment both exist. The four arguments are the end of the window title, the user names,
        // the password and the data source.
        form_.reset(a_form::create(new login({QStringLiteral("az Ügyviteli rendszerbe"), users, password,
                                              database_.dataSource()})));
        // Nothing here sets closed_ back to false; a test that opens several forms and checks the
        // flag has to do so itself.
        if (form_)
            QObject::connect(form_.get(), &a_form::closed, [this] { closed_ = true; });
        return form_.get();
    }
    // One press of OK with `name` and `password` typed in.
    void press(const QString &name, const QString &password)
    {
        // Sets the edit text and not the list index, so a name that isn't among the offered users
        // can be typed too. As ok() is called directly, its effects can be checked as soon as
        // press() returns.
        form_->felhasznalo->setEditText(name);
        form_->jelszo->setText(password);
        form_->ok();
    }

    std::unique_ptr<login> form_;
    bool closed_ = false;
};

TEST_F(Login, OffersTheCommaSeparatedUsersAndShowsTheFirst)
{
    login *form = open(QStringLiteral("Gazda Béla,Minta Márta,Harmadik"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->felhasznalo->currentText(), kAdmin);
    QStringList items;
    for (int i = 0; i < form->felhasznalo->count(); ++i)
        items << form->felhasznalo->itemText(i);
    EXPECT_EQ(items, (QStringList{kAdmin, kClerk, QStringLiteral("Harmadik")}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rendszer beléptető az Ügyviteli rendszerbe"));
    EXPECT_TRUE(form->megbizhato->isChecked());  // fewer than six arguments
}

TEST_F(Login, TheTrustedBoxFollowsTheArguments)
{
    struct Case {
        FormArguments arguments;
        bool trusted;
        QString sqlUser;
    };
    const QString dsn = database_.dataSource();
    // The sixth argument decides. When it is absent or exactly "YES" the box is ticked; "NO" and
    // the lower-case "yes" both leave it clear, so the comparison heeds letter case. The seventh
    // argument fills the SQL user field.
    const QList<Case> cases = {
        {{QString(), kAdmin, QString(), dsn, false}, true, QString()},
        {{QString(), kAdmin, QString(), dsn, false, QStringLiteral("YES")}, true, QString()},
        {{QString(), kAdmin, QString(), dsn, false, QStringLiteral("NO"), QStringLiteral("sa"), QStringLiteral("pw")},
         false, QStringLiteral("sa")},
        {{QString(), kAdmin, QString(), dsn, false, QStringLiteral("yes")}, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.size());
        std::unique_ptr<login> form(a_form::create(new login(c.arguments)));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->megbizhato->isChecked(), c.trusted);
        EXPECT_EQ(form->sqlFelhasznalo->text(), c.sqlUser);
    }
}

TEST_F(Login, AutoConfirmPressesOkOnceTheFormIsShown)
{
    form_.reset(a_form::create(
        new login({QStringLiteral("modul"), kAdmin, kAdminPassword, database_.dataSource(), true})));
    ASSERT_NE(form_, nullptr);
    QObject::connect(form_.get(), &a_form::closed, [this] { closed_ = true; });
    // The fifth argument, true, asks for the automatic press, but creating the form must not
    // trigger it: the user id is still 0 before show().
    EXPECT_EQ(publicVariables().useridm, 0);
    form_->show();
    // The press needn't have happened by the time show() returns, so events are processed until
    // the form reports its close.
    EXPECT_TRUE(test::processEventsUntil([this] { return closed_; }));
    EXPECT_EQ(publicVariables().useridm, 1);
}

TEST_F(Login, ChecksTheTypedPasswordAgainstTheStoredOne)
{
    // A 20-character password, stored by the library's writer.
    const QString twenty = QStringLiteral("Huszkarakteres jelsz");
    {
        // Kept in a block of its own, so the writer's connection object is gone before the cases
        // log in.
        db::Connection connection = database_.connect();
        const db::Status written = writeLoginStreams(connection, siteSecret(), 2, twenty, {});
        ASSERT_TRUE(written.ok()) << written.error().text().toStdString();
    }
    struct Case {
        QString name, password;
        int user;
        QStringList messages;
    };
    // The stored password has exactly 20 characters, the longest allowed. Its first 19 are
    // refused, which shows that the last character is compared as well. The clerk's demo password
    // fails because the writer above has replaced it.
    const QList<Case> cases = {
        {kAdmin, kAdminPassword, 1, {}},
        {kAdmin, QStringLiteral("  gazda "), 1, {}},   // surrounding blanks do not count
        {QStringLiteral("gazda béla"), kAdminPassword, 1, {}},  // the name is found in any letter case
        {kAdmin, QStringLiteral("GAZDA"), 0, {kWrong}},  // the password's letter case counts
        {kAdmin, QStringLiteral("gazd"), 0, {kWrong}},
        {kAdmin, QString(), 0, {kWrong}},
        {QStringLiteral("Nincs Ilyen"), kAdminPassword, 0, {kWrong}},
        {kClerk, twenty, 2, {}},
        {kClerk, twenty.left(19), 0, {kWrong}},
        {kClerk, kClerkPassword, 0, {kWrong}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        host_.clear();
        // Without these resets a refused case would still see the user id and the closed flag of
        // the successful one before it.
        publicVariables().useridm = 0;
        closed_ = false;
        ASSERT_NE(open(QString()), nullptr);
        press(c.name, c.password);
        EXPECT_EQ(publicVariables().useridm, c.user);
        EXPECT_EQ(host_.messages(), c.messages);
        // Only a success closes the form here; after a wrong password it stays open for the next
        // try.
        EXPECT_EQ(closed_, c.user != 0);
        if (c.user != 0) {
            // The name is kept as typed, without outer blanks: "gazda béla" stays in lower case
            // although the stored name has capitals. The password "  gazda " is kept as "gazda".
            EXPECT_EQ(publicVariables().fkodnev, c.name.trimmed());
            EXPECT_EQ(publicVariables().user_password, c.password.trimmed());
            EXPECT_NE(currentConnection(), nullptr);  // left open for the main menu
        }
    }
}

TEST_F(Login, ThreeWrongPasswordsAreToldAndTheFourthEndsWithNobody)
{
    ASSERT_NE(open(kAdmin), nullptr);
    // Each wrong press empties the name field, so press() has to type the name again every time.
    for (int i = 0; i < 3; ++i) {
        press(kAdmin, QStringLiteral("rossz"));
        EXPECT_EQ(form_->felhasznalo->currentText(), QString());  // emptied for the next try
        EXPECT_EQ(form_->jelszo->text(), QStringLiteral("rossz"));  // the password box keeps its text
        EXPECT_FALSE(closed_);
    }
    EXPECT_EQ(host_.messages(), (QStringList{kWrong, kWrong, kWrong}));
    for (const auto &call : host_.calls(Kind::MessageBox))
        EXPECT_EQ(call.style, 16);
    press(kAdmin, QStringLiteral("rossz"));
    EXPECT_EQ(host_.messages().size(), 3);  // the fourth says nothing
    EXPECT_TRUE(closed_);
    EXPECT_EQ(publicVariables().useridm, 0);
    // A wrong press leaves its connection open, so the final refusal has to close it as well as
    // the form.
    EXPECT_EQ(currentConnection(), nullptr);
}

TEST_F(Login, ARightPasswordAtTheFourthTryStillLogsIn)
{
    ASSERT_NE(open(kAdmin), nullptr);
    for (int i = 0; i < 3; ++i)
        press(kAdmin, QStringLiteral("rossz"));
    // The password is checked before the used-up tries end the login. With the order turned round,
    // this fourth press would be refused unread.
    press(kAdmin, kAdminPassword);
    EXPECT_TRUE(closed_);
    EXPECT_EQ(publicVariables().useridm, 1);
}

TEST_F(Login, AWrongDataSourceIsToldAndCostsNoTry)
{
    ASSERT_NE(open(kAdmin), nullptr);
    // The blanks around the name are there on purpose: the message and connection_name below both
    // carry it without them.
    form_->kapcsolat->setText(QStringLiteral(" nincs_ilyen_forras "));
    press(kAdmin, kAdminPassword);
    EXPECT_EQ(host_.messages(),
              QStringList{QStringLiteral("A szerver kapcsolati név hibás! szerver:nincs_ilyen_forras\nPróbálja újra!")});
    // The count still reads 3 after the failed connection, so the user keeps the full number of
    // password tries.
    EXPECT_EQ(form_->proba, 3);
    EXPECT_FALSE(closed_);
    EXPECT_EQ(publicVariables().connection_name, QStringLiteral("nincs_ilyen_forras"));
    form_->kapcsolat->setText(database_.dataSource());
    press(kAdmin, kAdminPassword);
    EXPECT_EQ(publicVariables().useridm, 1);
}

TEST_F(Login, ANewPressClosesTheConnectionOfTheLastOne)
{
    ASSERT_NE(open(kAdmin), nullptr);
    press(kAdmin, QStringLiteral("rossz"));
    const int first = publicVariables().handle;
    // -1 stands for no connection, so this makes sure that the wrong press did leave one open for
    // the next press to close.
    ASSERT_NE(first, -1);
    press(kAdmin, kAdminPassword);
    const int second = publicVariables().handle;
    ASSERT_NE(second, first);
    // currentConnection() goes by the public handle. Setting the old number back asks whether that
    // connection still exists, and null means that it was closed.
    publicVariables().handle = first;
    EXPECT_EQ(currentConnection(), nullptr);
    // Puts the live handle back, which also shows that the null above came from the old connection
    // and not from a failed second login.
    publicVariables().handle = second;
    EXPECT_NE(currentConnection(), nullptr);
}

TEST_F(Login, BannedUsersAreToldAndLeaveNobodyLoggedIn)
{
    struct Case {
        const char *change;
        int prgid;
        QString message;
    };
    // A ban from the whole system sits in users.stepin. A ban from one program is either statusz
    // 'T' or, for program 7, no row at all, and these two give the same message. The password is
    // right in all three cases.
    const QList<Case> cases = {
        {"update users set stepin='N' where userid=1", 0,
         QStringLiteral("Sajnos Ön ki van tiltva a rendszerből!\nForduljon a rendszergazdához!")},
        {"update jog_prg set statusz='T' where userid=1 and prgid=7", 7,
         QStringLiteral("Sajnos Ön ki van tiltva ebből a modulból!\nForduljon a rendszergazdához!")},
        {"delete from jog_prg where userid=1 and prgid=7", 7,
         QStringLiteral("Sajnos Ön ki van tiltva ebből a modulból!\nForduljon a rendszergazdához!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        database_.sqlite(QString::fromUtf8(c.change));
        host_.clear();
        closed_ = false;
        publicVariables().prgid = c.prgid;
        ASSERT_NE(open(kAdmin), nullptr);
        press(kAdmin, kAdminPassword);
        EXPECT_EQ(host_.messages(), QStringList{c.message});
        // value() with a spare call keeps an empty list from being read out of range, so a missing
        // message shows up as a failed check and not as a crash.
        EXPECT_EQ(host_.calls(Kind::MessageBox).value(0, ScriptedUiHost::Call(Kind::MessageBox)).style, 16);
        EXPECT_TRUE(closed_);
        EXPECT_EQ(publicVariables().useridm, 0);
        // Only stepin is set back. The 'T' of the second case stays in the table until the third
        // deletes that very row, so the third case still tests a missing row.
        database_.sqlite(QStringLiteral("update users set stepin='I'"));
    }
}

TEST_F(Login, RightsComeFromTheSealedStreamOfTheRunningProgram)
{
    struct Case {
        const char *change;
        int prgid;
        QString rights;
        QStringList messages;
    };
    // Holds the rows of jog_prg as the demo has them, so that each case below can start from the
    // same rights.
    database_.sqlite(QStringLiteral("create table demo_rights as select * from jog_prg"));
    // With no row, a null or an empty text, program 0 lets the user in without rights and without
    // a message, whereas a missing row bans the user from program 7. A changed digit or a stream
    // moved from program 7 gives the message and no rights, but the login still goes through. The
    // moved stream holds the same 11111, so it is refused for its program and not for its content.
    const QList<Case> cases = {
        {"", 0, QStringLiteral("11111"), {}},
        {"", 7, QStringLiteral("11111"), {}},
        {"delete from jog_prg where userid=1 and prgid=0", 0, QString(), {}},
        {"update jog_prg set jogok=null where userid=1 and prgid=0", 0, QString(), {}},
        {"update jog_prg set jogok='' where userid=1 and prgid=0", 0, QString(), {}},
        // Rights changed outside the system, or copied from another program's row.
        {"update jog_prg set jogok=replace(jogok, '511111', '511112') where userid=1 and prgid=0", 0, QString(),
         {QStringLiteral("Hiba: babrált kód")}},
        {"update jog_prg set jogok=(select jogok from jog_prg where userid=1 and prgid=7) where userid=1 and prgid=0", 0,
         QString(), {QStringLiteral("Hiba: babrált kód")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        database_.sqlite(QStringLiteral("delete from jog_prg; insert into jog_prg select * from demo_rights"));
        // The first two cases have an empty text and run on the untouched rows.
        if (*c.change)
            database_.sqlite(QString::fromUtf8(c.change));
        host_.clear();
        publicVariables().prgid = c.prgid;
        ASSERT_NE(open(kAdmin), nullptr);
        press(kAdmin, kAdminPassword);
        EXPECT_EQ(publicVariables().useridm, 1);
        EXPECT_EQ(publicVariables().fkodjog, c.rights);
        EXPECT_EQ(host_.messages(), c.messages);
        if (!c.messages.isEmpty()) {
            // Style 48 here, against 16 for the refusals: the user is warned but stays logged in.
            EXPECT_EQ(host_.calls(Kind::MessageBox).at(0).style, 48);
        }
    }
}

TEST_F(Login, GreetsOnTheBirthdayFirstAndThenOnTheNameDay)
{
    // Gazda Béla was born on 14 March; his name day is set per case.
    struct Case {
        QDate today;
        int nameDay, nameMonth;
        QVariantList greetings;
    };
    // In the greeting's argument 1 stands for the birthday and 2 for the name day. On 14 March
    // with the name day also on 14/3 both come, in that order; with the name day on 9/2 only the
    // birthday does. On 10 February, a day after the name day, nothing is opened.
    const QList<Case> cases = {
        {QDate(2026, 3, 14), 14, 3, {1, 2}},
        {QDate(2026, 3, 14), 9, 2, {1}},
        {QDate(2026, 2, 9), 9, 2, {2}},
        {QDate(2026, 2, 10), 9, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        database_.sqlite(QStringLiteral("update szemely set nevnapnap=%1, nevnapho=%2 where szemelyid=1")
                             .arg(c.nameDay)
                             .arg(c.nameMonth));
        // Has to be in place before the press and live past it, since the login takes today's date
        // from the clock.
        TestClock clock(QDateTime(c.today, QTime(8, 0)));
        greetings().clear();
        ASSERT_NE(open(kAdmin), nullptr);
        press(kAdmin, kAdminPassword);
        EXPECT_EQ(greetings(), c.greetings);
        EXPECT_EQ(publicVariables().useridm, 1);
    }
}

TEST_F(Login, StampsTheTimeOfEntry)
{
    ASSERT_NE(open(kAdmin), nullptr);
    press(kAdmin, kAdminPassword);
    EXPECT_FALSE(sqliteValue(QStringLiteral("select laststepin from users where userid=1")).isEmpty());
    EXPECT_FALSE(sqliteValue(QStringLiteral("select lastin from jog_prg where userid=1 and prgid=0")).isEmpty());
    // The stamp goes to the row of program 0 alone; an update by user id only would fill this row
    // too.
    EXPECT_TRUE(sqliteValue(QStringLiteral("select lastin from jog_prg where userid=1 and prgid=7")).isEmpty());
}

TEST_F(Login, CancelLeavesNobodyAndNoConnection)
{
    ASSERT_NE(open(kAdmin), nullptr);
    // The wrong press leaves a connection open, so that cancel() has one to close.
    press(kAdmin, QStringLiteral("rossz"));
    form_->cancel();
    EXPECT_TRUE(closed_);
    EXPECT_EQ(publicVariables().useridm, 0);
    EXPECT_EQ(currentConnection(), nullptr);
}

TEST_F(Login, ThePanelButtonShowsAndHidesTheSqlLogin)
{
    ASSERT_NE(open(kAdmin), nullptr);
    // The open panel adds 130 to the height, from 160 to 290. The second toggle must bring back
    // exactly 160, so repeated presses don't let the window grow.
    EXPECT_EQ(form_->height(), 160);
    form_->togglePanel();
    EXPECT_EQ(form_->height(), 290);
    EXPECT_EQ(form_->panelGomb->text(), QStringLiteral("<<<"));
    form_->togglePanel();
    EXPECT_EQ(form_->height(), 160);
    EXPECT_EQ(form_->panelGomb->text(), QStringLiteral(">>>"));
}

}  // namespace
