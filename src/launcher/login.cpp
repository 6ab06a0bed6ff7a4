/*
 * Logs a user in through a dialog. The constructor fills the boxes from the opening arguments, and
 * ok() then makes one complete try: connect, look up the name, check the password, read the
 * rights, test for bans, greet and stamp the entry. The steps share the result sets `login` and
 * `jog_prg`, whose current rows later statements name in their parameters, so their order matters.
 * The outcome is left in publicVariables(), where useridm is the verdict, and each way out runs
 * through finish(), because closeEvent() refuses other closes.
 */
#include "launcher/login.h"

#include "db/statement.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/form_windows.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "foundation/login_streams.h"
#include "platform/state/clock.h"
#include "platform/rows/data_scope.h"
#include "platform/crypto/login_cipher.h"
#include "platform/state/public_variables.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace tav {

namespace {

// The panel starts at y 156 and is 126 high, so it ends at 282, inside the 290 of the opened form.
// Change its geometry and these heights together.
constexpr int kCollapsedHeight = 160;
constexpr int kExpandedHeight = 290;
constexpr int kWidth = 400;
constexpr int kPlainBox = 0;  // a message box without an icon

// These result-set names are also the prefixes in parameters such as ?login.userID and
// ?jog_prg.jog_prgID, so renaming one means changing those statements too.
const QString kUsers = QStringLiteral("login");
const QString kRights = QStringLiteral("jog_prg");

// The fallback stands in for a missing argument only; one that is present but empty stays empty.
QString argumentText(const FormArguments &arguments, int index, const QString &fallback)
{
    return index < arguments.size() ? arguments.at(index).toString() : fallback;
}

QLabel *caption(const QString &text, QWidget *parent, int x, int y, int w = 120)
{
    auto *l = new v_label(text, parent);
    l->setGeometry(x, y, w, 22);
    return l;
}

QLineEdit *textBox(QWidget *parent, int x, int y, int w, bool secret = false)
{
    auto *box = new a_textbox(parent);
    box->setGeometry(x, y, w, 22);
    if (secret)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

// Runs a statement once on the open connection into the form's result set
// `name`, as the login does it: no gateway, no retry.
bool runOnce(DataScope &scope, const QString &sql, const db::ParameterResolver &parameters, const QString &name = {})
{
    db::Connection *connection = currentConnection();
    if (!connection)
        return false;
    // Without a name the statement runs for its effect alone and leaves no result set, as the
    // updates in stampEntry() need.
    const db::Status st = name.isEmpty() ? db::execute(*connection, sql, parameters)
                                         : db::executeInto(*connection, sql, parameters, scope, name);
    // The error text goes to the log here; the caller learns only that the statement failed and
    // decides whether to tell the user.
    if (!st)
        qWarning().noquote() << st.error().text();
    return st.ok();
}

// A field of the current row of `set`; null when the set or column is missing.
Value field(const std::shared_ptr<ResultSet> &set, const QString &column)
{
    return set ? set->value(column).value_or(Value()) : Value();
}

QString textField(const std::shared_ptr<ResultSet> &set, const QString &column)
{
    // Null, a missing row and a value that is not text all become an empty string, so the
    // comparisons with "N" and "E" in ok() need no null test.
    const Value v = field(set, column);
    return v.isText() ? v.text() : QString();
}

QDate dateOf(const Value &v)
{
    // The column may arrive as a date, a date with time or text. Another type, null included,
    // gives an invalid QDate, which greet() tests before comparing days.
    if (v.type() == Type::Date)
        return v.toDate().toQDate();
    if (v.type() == Type::DateTime)
        return v.toDateTime().date().toQDate();
    return v.isText() ? Date::parse(v.text().trimmed()).toQDate() : QDate();
}

}  // namespace

login::login(const FormArguments &arguments, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("login"));
    // The hints leave a title without a close button. Other ways of closing, such as the keyboard,
    // still reach closeEvent() and are stopped there.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Rendszer beléptet") + QStringLiteral("ő") + QLatin1Char(' ')
                   + argumentText(arguments, 0, QString(5, QLatin1Char(' '))));
    setFixedSize(kWidth, kCollapsedHeight);

    caption(QStringLiteral("Adja meg a  felhasználó nevet és a jelszavát a belépéshez."), this, 12, 8, 380);
    auto *key = new QLabel(this);
    key->setPixmap(style()->standardIcon(QStyle::SP_VistaShield).pixmap(32, 32));
    key->setGeometry(12, 36, 36, 36);

    caption(QStringLiteral("Felhasználó:"), this, 60, 34);
    felhasznalo = new QComboBox(this);
    felhasznalo->setEditable(true);
    felhasznalo->setGeometry(180, 34, 200, 22);
    caption(QStringLiteral("Jelszó:"), this, 60, 60);
    jelszo = textBox(this, 180, 60, 200, true);
    caption(QStringLiteral("Kapcsolat neve:"), this, 60, 86);
    kapcsolat = textBox(this, 180, 86, 200);

    rendben = new a_btn_ok(this);
    rendben->setGeometry(90, 120, 90, 26);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(190, 120, 90, 26);
    panelGomb = new a_btn(QStringLiteral(">>>"), this);
    panelGomb->setGeometry(330, 120, 50, 26);

    panel = new a_container(this);
    panel->setGeometry(12, 156, 376, 126);
    caption(QStringLiteral("SQL kapcsolat"), panel, 8, 2);
    megbizhato = new a_check(QStringLiteral("Domain tag (Megbízható kapcsolat)"), panel);
    megbizhato->setGeometry(8, 24, 300, 22);
    caption(QStringLiteral("Felhasználó:"), panel, 8, 48);
    sqlFelhasznalo = textBox(panel, 168, 48, 200);
    caption(QStringLiteral("Jelszó:"), panel, 8, 74);
    sqlJelszo = textBox(panel, 168, 74, 200, true);
    caption(QStringLiteral("Szerver"), panel, 8, 100);
    szerver = textBox(panel, 168, 100, 200);
    szerver->setReadOnly(true);
    panel->hide();

    // Tab moves between the user, the password and OK only.
    for (QWidget *w : std::initializer_list<QWidget *>{kapcsolat, megse, panelGomb, sqlFelhasznalo, sqlJelszo, szerver})
        w->setFocusPolicy(Qt::ClickFocus);

    // Opening: the boxes from the arguments.
    megbizhato->setChecked(arguments.size() < 6 || argumentText(arguments, 5, {}).startsWith(QLatin1String("YES")));
    sqlFelhasznalo->setText(argumentText(arguments, 6, {}));
    sqlJelszo->setText(argumentText(arguments, 7, {}));
    // "anna,bela" puts both names in the list and "anna" in the edit field. The default of 25
    // blanks becomes an empty name when ok() trims it.
    const QString users = argumentText(arguments, 1, QString(25, QLatin1Char(' ')));
    felhasznalo->addItems(users.split(QLatin1Char(',')));
    felhasznalo->setEditText(users.section(QLatin1Char(','), 0, 0));
    jelszo->setText(argumentText(arguments, 2, QString(12, QLatin1Char(' '))));
    kapcsolat->setText(argumentText(arguments, 3, QStringLiteral("SQL2008")));
    // With this set, Init() presses OK by itself, using the values just put into the boxes.
    autoConfirm_ = arguments.size() > 4 && arguments.at(4).toBool();

    connect(rendben, &QPushButton::clicked, this, &login::ok);
    connect(megse, &QPushButton::clicked, this, &login::cancel);
    connect(panelGomb, &QPushButton::clicked, this, &login::togglePanel);
}

// Without the cipher no password could be checked, so the form refuses to open before the base
// class loads anything.
bool login::Load()
{
    if (!loginCipherAvailable()) {
        tav::messagebox2(QStringLiteral(" Crypto Service Provider hiba!"), msgbox::IconExclamation);
        return false;
    }
    return a_form::Load();
}

void login::Init()
{
    a_form::Init();
    felhasznalo->setFocus();
    if (autoConfirm_) {
        rendben->setFocus();
        // Pressed once the form is on the screen, so that closing it ends its modal run.
        QTimer::singleShot(0, this, &login::ok);
    }
}

void login::Resize()
{
    // The login keeps its controls where they are when the panel opens.
}

void login::togglePanel()
{
    // isHidden() reads the panel's own hidden flag, so the answer does not depend on whether the
    // form itself is on the screen.
    const bool open = panel->isHidden();
    setFixedSize(kWidth, open ? kExpandedHeight : kCollapsedHeight);
    panel->setVisible(open);
    panelGomb->setText(open ? QStringLiteral("<<<") : QStringLiteral(">>>"));
}

// A failed try returns with the form still open and can be repeated, except when wrongPassword()
// has run out of tries. Getting past the password check always ends in finish(), whether the user
// is admitted or refused.
void login::ok()
{
    PublicVariables &pv = publicVariables();
    pv.connection_name = kapcsolat->text().trimmed();
    // A connection left by an earlier press goes before the next one is made.
    sql_disconnect();
    // The box starts checked when the sixth argument is missing or begins with "YES". The
    // connection takes the opposite flag, so a checked box passes false, with the SQL name and
    // password beside it.
    const bool trusted = megbizhato->isChecked();
    const db::Status connected =
        openServerConnection(pv.connection_name, !trusted, sqlFelhasznalo->text(), sqlJelszo->text());
    if (!connected) {
        qWarning().noquote() << connected.error().text();
        tav::messagebox2(QStringLiteral("A szerver kapcsolati név hibás! ") + QStringLiteral("szerver:") + pv.connection_name
                             + QStringLiteral("\nPróbálja újra!"),
                         msgbox::IconStop);
        return;
    }
    const QString name = felhasznalo->currentText().trimmed();
    // The name is stored before it is tested. An empty one ends the try silently and costs nothing
    // from `proba`; the connection stays open until the next press or Cancel.
    pv.fkodnev = name;
    if (name.isEmpty())
        return;

    DataScope &scope = dataScope();
    // The typed name travels as a parameter, so a quote in it cannot change the statement.
    const db::MapResolver byName{{QStringLiteral("mi"), Value::character(name)}};
    if (!runOnce(scope, QStringLiteral("select * from users where usernev= ?mi"), byName, kUsers)) {
        tav::messagebox2(QStringLiteral("Hozzáférési hiba"), msgbox::IconStop);
        return;
    }
    const auto user = scope.set(kUsers);
    // goTop() also makes the user's row current, which the ?login. parameters in greet() and
    // stampEntry() rely on.
    const bool found = user && user->goTop();
    // An unknown name goes on to the password check as user 0 with an empty stream, so it gets no
    // message of its own here.
    const qint64 userid = found ? field(user, QStringLiteral("userid")).toInt() : 0;
    // moduleCommandLine() later hands this value to the module programs, so it is kept in its
    // trimmed form, the same one that is checked.
    pv.user_password = jelszo->text().trimmed();
    if (checkPassword(userid, found ? textField(user, QStringLiteral("password")) : QString(), pv.user_password)
        == Password::Wrong) {
        wrongPassword();
        return;
    }

    // This must come before readRights(), whose statement names ?useridM instead of taking the
    // userid argument. The refusals below set it back to 0.
    pv.useridm = int(userid);
    const QByteArray rights = readRights(userid, pv.prgid);
    const auto programRow = scope.set(kRights);
    // Only "N" bars the user from the whole system; an empty or null `stepin` lets the user
    // through.
    if (textField(user, QStringLiteral("stepin")).trimmed() == u"N") {
        tav::messagebox2(QStringLiteral("Sajnos Ön ki van tiltva a rendszerből!\nForduljon a rendszergazdához!"),
                         msgbox::IconStop);
        pv.useridm = 0;
    } else if (pv.prgid != 0 && textField(programRow, QStringLiteral("statusz")).trimmed() != u"E") {
        // Here the test is the other way round: the program must have "E" in `statusz`. A user
        // with no `jog_prg` row gives an empty text and is refused. Program 0 skips this test.
        tav::messagebox2(QStringLiteral("Sajnos Ön ki van tiltva ebből a modulból!\nForduljon a rendszergazdához!"),
                         msgbox::IconStop);
        pv.useridm = 0;
    } else {
        // The greeting needs a linked person and comes only with program 0, so it is not repeated
        // when a module logs in.
        if (field(user, QStringLiteral("szemelyid")).toInt() > 0 && pv.prgid == 0)
            greet();
        stampEntry();
    }
    // Name and rights are stored for a refused user as well, so a caller has to go by useridm to
    // know whether anybody is logged in.
    pv.fkodnev = name;
    pv.fkodjog = QString::fromLatin1(rights);
    finish();
}

// Reduces four results to two. A foreign key or an unreadable stream gets its own message first
// and then counts as Wrong, so it also uses up a try and wrongPassword() follows with its general
// message.
login::Password login::checkPassword(qint64 userid, const QString &stream, const QString &typed)
{
    const PasswordResult checked = verifyPassword(userid, stream, typed);
    switch (checked.check) {
    case PasswordCheck::Right:
        return Password::Right;
    case PasswordCheck::Wrong:
        break;
    case PasswordCheck::ForeignKey:
        tav::messagebox2(QStringLiteral("Hiba: a hozzáférési jogok nem egyértelműek!"), msgbox::IconStop);
        break;
    case PasswordCheck::Unreadable:
        tav::messagebox2(QStringLiteral("hozzáférési jelszó kódolási hiba: ") + checked.error, kPlainBox);
        break;
    }
    return Password::Wrong;
}

// An empty result covers several cases alike: a failed statement, no row, an empty stream, and a
// stream that was tampered with or cannot be read. The last two also show a message. The `jog_prg`
// set stays open, because ok() and stampEntry() read its row afterwards.
QByteArray login::readRights(qint64 userid, qint64 prgid)
{
    DataScope &scope = dataScope();
    const CallerResolver resolver(SqlCaller{&scope, nullptr});
    if (!runOnce(scope, QStringLiteral("select * from jog_prg where userID= ?useridM and prgID=?m.prgID"), resolver, kRights))
        return {};
    const auto row = scope.set(kRights);
    if (!row || !row->goTop())
        return {};
    const QString stream = textField(row, QStringLiteral("jogok"));
    if (stream.trimmed().isEmpty())
        return {};
    // User and program go in together with the stream, so the stream is opened for this pair and
    // not just by its content.
    const RightsResult opened = openRightsStream(siteSecret(), userid, prgid, stream);
    switch (opened.check) {
    case RightsCheck::Ok:
        return opened.rights;
    case RightsCheck::Tampered:
        tav::messagebox2(QStringLiteral("Hiba: babrált kód"), msgbox::IconExclamation);
        break;
    case RightsCheck::Unreadable:
        tav::messagebox2(QStringLiteral("hozzáférési jog: ") + opened.error, kPlainBox);
        break;
    }
    return {};
}

void login::greet()
{
    // The statement reads the person from the current row of `login`.
    DataScope &scope = dataScope();
    const QString res = QStringLiteral("res");
    // The greeting is optional: a failed query, a missing person or an unregistered form skips it,
    // and the login goes on.
    if (!call_sql(SqlCaller{&scope, nullptr},
                  QStringLiteral("select szuletett,nevnapnap,nevnapho from szemely where szemelyid=?login.szemelyid"), res))
        return;
    const auto person = scope.set(res);
    if (!person || !person->goTop() || !ClassRegistry::instance().contains(QStringLiteral("szulinap")))
        return;
    const QDate today = Clock::today();
    const QDate born = dateOf(field(person, QStringLiteral("szuletett")));
    // Year is left out of the comparison, so born 1980-05-12 matches each 12 May. The argument 1
    // asks for the birthday form and 2 for the name day; when both fall on today, the second opens
    // after the first is closed.
    if (born.isValid() && born.day() == today.day() && born.month() == today.month())
        runModalForm(QStringLiteral("szulinap"), {1});
    if (field(person, QStringLiteral("nevnapnap")).toInt() == today.day()
        && field(person, QStringLiteral("nevnapho")).toInt() == today.month())
        runModalForm(QStringLiteral("szulinap"), {2});
}

// Both updates take their keys from the current rows of `jog_prg` and `login`, so neither set may
// be moved or reopened before this. Their results are ignored: a failed stamp is logged and does
// not stop the login.
void login::stampEntry()
{
    DataScope &scope = dataScope();
    const CallerResolver resolver(SqlCaller{&scope, nullptr});
    runOnce(scope, QStringLiteral("update jog_prg set lastin=getdate() where jog_prgID=?jog_prg.jog_prgID"), resolver);
    runOnce(scope, QStringLiteral("update users set laststepin=getdate() where userid=?login.userID"), resolver);
}

void login::wrongPassword()
{
    // `proba` starts at 3, so three wrong tries get the message and leave 2, 1 and 0; the next one
    // finds 0 and ends here.
    if (proba == 0) {
        // The fourth wrong password ends the program without a word.
        publicVariables().useridm = 0;
        sql_disconnect();
        finish();
        return;
    }
    tav::messagebox2(QStringLiteral("A Tavirka felhasználói név vagy a jelszó hibás. Próbálja újra!"), msgbox::IconStop);
    // Clearing the edit field leaves the list of names in place, so another can still be picked.
    felhasznalo->setEditText(QString());
    felhasznalo->setFocus();
    --proba;
}

void login::cancel()
{
    sql_disconnect();
    publicVariables().useridm = 0;
    finish();
}

void login::finish()
{
    // close() calls closeEvent() before it returns, so the flag has to be set first or the form
    // would ignore its own close.
    closing_ = true;
    close();
}

void login::closeEvent(QCloseEvent *event)
{
    // Not closable from the title bar: only OK and Cancel close it.
    if (!closing_) {
        event->ignore();
        return;
    }
    a_form::closeEvent(event);
}

}  // namespace tav
