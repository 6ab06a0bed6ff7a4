// Seed and reference rows: fixed rows for tables that have none, the
// package's rows merged by id or put in place of the stored ones.

#include "db/dialect.h"
#include "foundation/login_streams.h"
#include "foundation/utility.h"
#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "platform/crypto/login_cipher.h"
#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

#include <QSet>

namespace tav {

namespace {

// Each marker is named after its column: table ceg with the column cegnev gives "insert into ceg
// (cegnev) values (?cegnev)". The row sent with it must therefore hold its values under the column
// names. Names go into the text unquoted, so they have to come from the code's own constants.
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList markers;
    for (const QString &c : columns)
        markers << QLatin1Char('?') + c;
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                 markers.join(QStringLiteral(", ")));
}

// For ebriport, riportid and the columns riportnev and frx this gives "update ebriport set
// riportnev = ?riportnev, frx = ?frx where riportid = ?riportid". The row needs the key's value
// besides the columns, and the column list must not be empty.
QString updateSql(const QString &table, const QString &key, const QStringList &columns)
{
    QStringList sets;
    // Both places of %1 are filled by the one argument.
    for (const QString &c : columns)
        sets << QStringLiteral("%1 = ?%1").arg(c);
    return QStringLiteral("update %1 set %2 where %3 = ?%3").arg(table, sets.join(QStringLiteral(", ")), key);
}

// The current row of a package table: `columns` by name, text right-trimmed.
db::MapResolver packageRow(const ResultSet &set, const QStringList &columns)
{
    db::MapResolver row;
    for (const QString &c : columns) {
        // A column the package lacks is sent as null, like one that is null there.
        Value v = set.value(c).value_or(Value());
        if (v.isText())
            v = Value::character(text::rtrim(v.text()));
        row.set(c, v);
    }
    return row;
}

// Keeps "cannot be read" (nullopt) apart from "no rows" (0): the callers seed on 0 only and must
// not do so when the count is unknown.
std::optional<qint64> countRows(const UpdateStep &step, const QString &sql)
{
    std::shared_ptr<ResultSet> rows;
    if (!step.query(sql, db::NoParameters(), rows) || !rows->goTop() || rows->eof())
        return std::nullopt;
    return rows->value(0).toInt();
}

// The ids present in a table; nullopt when they cannot be read.
std::optional<QSet<qint64>> presentIds(const UpdateStep &step, const QString &table, const QString &key)
{
    std::shared_ptr<ResultSet> rows;
    if (!step.query(QStringLiteral("select %1 from %2").arg(key, table), db::NoParameters(), rows))
        return std::nullopt;
    // An empty set means an empty table, where all package rows count as new.
    QSet<qint64> ids;
    for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip())
        ids.insert(rows->value(0).toInt());
    return ids;
}

// The literals carry accented Hungarian letters as UTF-8, hence the explicit conversion.
Value txt(const char *s)
{
    return Value::character(QString::fromUtf8(s));
}

// A table that gets fixed rows when it has none.
struct FixedSeed {
    const char *table;
    // Shown to the user when the rows of the table cannot be counted.
    const char *readFailed;
    QStringList columns;
    // Each inner list holds one value per entry of `columns`, in the same order; seedWhenEmpty
    // indexes it by the column's position, so a shorter list would be read past its end.
    QList<QList<Value>> rows;
};

// False when the table could not be read (told); true otherwise.
bool seedWhenEmpty(const UpdateStep &step, const FixedSeed &seed)
{
    const std::optional<qint64> n = countRows(step, QStringLiteral("select count(*) from %1").arg(QLatin1String(seed.table)));
    if (!n) {
        messagebox2(QString::fromUtf8(seed.readFailed), msgbox::IconStop);
        return false;
    }
    // A single stored row is enough to leave the table alone, so a site's own entries are not
    // mixed with the fixed ones.
    if (*n > 0)
        return true;
    const QString insert = insertSql(QLatin1String(seed.table), seed.columns);
    for (const QList<Value> &values : seed.rows) {
        db::MapResolver row;
        for (int i = 0; i < seed.columns.size(); ++i)
            row.set(seed.columns[i], values[i]);
        // The outcome is not looked at: after a row that fails the next one is still tried.
        step.gateway(insert, row);
    }
    return true;
}

// The package seals the first user's rights with the default site secret;
// the site opens them with its own, so they are sealed again with it. Kept
// as given, with a screen line, when they do not open or the site has none.
void resealFirstRights(const UpdateStep &step, const QString &given)
{
    const QByteArray secret = siteSecret();
    const RightsResult opened = openRightsStream(QByteArray(kDefaultSiteSecret), 1, 1, given);
    // Gets the reason why the rights stay as the package gave them. The branches that return need
    // no message: either the site uses the default secret and the stored stream fits already, or
    // the resealing worked. The check of the opened stream comes before the comparison of the
    // secrets, so damaged rights are told even on a site with the default one.
    QString why;
    if (secret.isEmpty())
        why = QStringLiteral("a tav3.ini-ben nincs SiteSecret");
    else if (opened.check != RightsCheck::Ok)
        why = opened.check == RightsCheck::Tampered ? QStringLiteral("a jogkód sérült") : opened.error;
    else if (secret == kDefaultSiteSecret)
        return;
    else if (const db::Status st = writeLoginStreams(step.connection(), secret, 1, {}, {{1, opened.rights}}); !st)
        why = st.error().summary();
    else
        return;
    uiHost().screenLine(QStringLiteral("Az első felhasználó jogai a csomag szerint tárolva: ") + why);
}

void firstUser(const UpdateStep &step)
{
    // Any existing user ends this, and so does a count that cannot be read, without a message.
    const std::optional<qint64> users = countRows(step, QStringLiteral("select count(*) from users"));
    if (!users || *users > 0)
        return;
    // One row is needed from the package table: p1 goes into the user's password column, p2 into
    // the rights row.
    std::shared_ptr<ResultSet> me = step.openTable(QStringLiteral("me"));
    if (!me || !me->goTop() || me->eof())
        return;
    // Id 1: the password stream is keyed by the user's id, the rights row names him.
    (void)step.once(insertSql(QStringLiteral("users"), {QStringLiteral("userid"), QStringLiteral("usernev"),
                                                          QStringLiteral("password"), QStringLiteral("ugroupid"),
                                                          QStringLiteral("stepin")}),
                    db::MapResolver{{QStringLiteral("userid"), Value::integer(1)},
                                    {QStringLiteral("usernev"), txt("Gazda Béla")},
                                    {QStringLiteral("password"), Value::character(rowText(*me, QStringLiteral("p1")))},
                                    {QStringLiteral("ugroupid"), Value::integer(1)},
                                    {QStringLiteral("stepin"), txt("I")}});
    (void)step.once(insertSql(QStringLiteral("jog_prg"), {QStringLiteral("userid"), QStringLiteral("prgid"),
                                                            QStringLiteral("statusz"), QStringLiteral("jogok")}),
                    db::MapResolver{{QStringLiteral("userid"), Value::integer(1)},
                                    {QStringLiteral("prgid"), Value::integer(1)},
                                    {QStringLiteral("statusz"), txt("E")},
                                    {QStringLiteral("jogok"), Value::character(rowText(*me, QStringLiteral("p2")))}});
    // Comes after the insert because its fallback is the row just sent: where resealing is not
    // possible, p2 stays as given.
    resealFirstRights(step, rowText(*me, QStringLiteral("p2")));
    step.scope().close(QStringLiteral("me"));
}

void defaultColours(const UpdateStep &step)
{
    // Only the row of userid 0 is asked for; colours stored under other user ids neither prevent
    // the insert nor are changed by it.
    const std::optional<qint64> n = countRows(step, QStringLiteral("select count(*) from szinek where userid = 0"));
    if (!n || *n > 0)
        return;
    std::shared_ptr<ResultSet> szinek = step.openTable(QStringLiteral("szinek"));
    if (!szinek || !szinek->goTop() || szinek->eof())
        return;
    const QStringList columns{QStringLiteral("writef"), QStringLiteral("readf"),  QStringLiteral("activef"),
                              QStringLiteral("writeb"), QStringLiteral("readb"),  QStringLiteral("activeb"),
                              QStringLiteral("fontname"), QStringLiteral("fontsize")};
    // Just the first row of the package table is used.
    db::MapResolver row = packageRow(*szinek, columns);
    // Set here, so the row belongs to userid 0 whatever the package table says.
    row.set(QStringLiteral("userid"), Value::integer(0));
    step.gateway(insertSql(QStringLiteral("szinek"), QStringList{QStringLiteral("userid")} + columns), row);
    step.scope().close(QStringLiteral("szinek"));
}

// Every row of dbf\<name> in place of the stored ones.
void refill(const UpdateStep &step, const QString &name, const QStringList &columns,
            const QString &emptyFailed = QStringLiteral("Programok frissítése nem sikerült!"),
            int emptyFailedIcon = msgbox::IconExclamation)
{
    // Without the package table the stored rows stay as they are.
    std::shared_ptr<ResultSet> package = step.openTable(name);
    if (!package)
        return;
    QList<db::MapResolver> rows;
    for (bool more = package->goTop(); more && !package->eof(); more = package->skip())
        rows << packageRow(*package, columns);
    // The package set and the database table go by the same name; the set is closed once its rows
    // are in memory, before the table is rewritten.
    step.scope().close(name);
    replaceRows(step, name, insertSql(name, columns), rows, emptyFailed, emptyFailedIcon);
}

// Package rows merged by id: the missing ones inserted, the present ones
// given `updated` in one statement.
void mergeById(const UpdateStep &step, const QString &name, const QString &key, const QStringList &inserted,
               const QStringList &updated, bool tellReadFailure)
{
    std::shared_ptr<ResultSet> package = step.openTable(name);
    if (!package)
        return;
    // Read once, before the loop, and not extended by its inserts, so the package must not carry a
    // new id twice.
    const std::optional<QSet<qint64>> present = presentIds(step, name, key);
    if (!present) {
        // Not every caller wants this told; with false the table is skipped silently.
        if (tellReadFailure)
            messagebox2(QStringLiteral("Programok frissítése nem sikerült!"), msgbox::IconExclamation);
        step.scope().close(name);
        return;
    }
    // With ids 1 and 2 stored and 2 and 3 in the package, 2 is updated, 3 is inserted and 1 is
    // left alone: nothing is deleted here.
    for (bool more = package->goTop(); more && !package->eof(); more = package->skip()) {
        const bool exists = present->contains(rowNumber(*package, key));
        QStringList columns = exists ? updated : inserted;
        // A stored menu row keeps its own picture and hot key unless the package brings one, so
        // these two columns join the update row by row.
        if (name == QLatin1String("ebmenu") && exists) {
            // bmp when given, hotkey when neither null nor empty.
            if (!package->value(QStringLiteral("bmp")).value_or(Value()).isNull())
                columns << QStringLiteral("bmp");
            if (!rowText(*package, QStringLiteral("hotkey")).trimmed().isEmpty())
                columns << QStringLiteral("hotkey");
        }
        // The key is needed in both cases: as a column of the insert and in the where clause of
        // the update.
        db::MapResolver row = packageRow(*package, columns + QStringList{key});
        step.gateway(exists ? updateSql(name, key, columns) : insertSql(name, QStringList{key} + columns), row);
    }
    step.scope().close(name);
}

// Settings above the largest stored id, under their own ids (callers read
// settings by id); `updated` for the present ones.
void mergeSettings(const UpdateStep &step, const QString &name, const QStringList &inserted, const QStringList &updated)
{
    std::shared_ptr<ResultSet> package = step.openTable(name);
    if (!package)
        return;
    const std::optional<QSet<qint64>> present = presentIds(step, name, QStringLiteral("setupid"));
    if (!present) {
        step.scope().close(name);
        return;
    }
    // Only ids above this one are inserted. With 1, 2 and 5 stored and 3, 5 and 6 in the package,
    // 6 is inserted and 5 updated, while 3 is passed over: it lies below 5 and is not stored. In
    // an empty table the limit is 0, so all positive ids go in.
    qint64 largest = 0;
    for (qint64 id : *present)
        largest = std::max(largest, id);
    const QString identityOn = QStringLiteral("SET IDENTITY_INSERT %1 ON").arg(name);
    // SQL Server refuses a given value for an identity column until this is switched on for the
    // table; SQLite has no such statement.
    if (!step.sqlite())
        (void)step.once(identityOn);
    for (bool more = package->goTop(); more && !package->eof(); more = package->skip()) {
        const qint64 id = rowNumber(*package, QStringLiteral("setupid"));
        // The limit was taken before the loop, so the order of the package's rows does not matter.
        // An empty `updated` makes the merge insert only.
        if (id > largest)
            step.gateway(insertSql(name, QStringList{QStringLiteral("setupid")} + inserted),
                         packageRow(*package, QStringList{QStringLiteral("setupid")} + inserted));
        else if (!updated.isEmpty() && present->contains(id))
            step.gateway(updateSql(name, QStringLiteral("setupid"), updated),
                         packageRow(*package, QStringList{QStringLiteral("setupid")} + updated));
    }
    // Must be switched off again: SQL Server allows it for one table at a time in a session, and
    // def_tablak merges usetup right after setup.
    if (!step.sqlite())
        (void)step.once(QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(name));
    step.scope().close(name);
}

// Towns from dbf\varosok when the table has none; false ends the seeds.
bool towns(const UpdateStep &step)
{
    const std::optional<qint64> n = countRows(step, QStringLiteral("select count(*) from varosok"));
    // An unreadable count is told but gives true, so the later seeds still run; only a package
    // table that does not open gives false.
    if (!n) {
        messagebox2(QStringLiteral("Nem sikerült a város táblát lekérdezni"), msgbox::IconStop);
        return true;
    }
    if (*n > 0)
        return true;
    std::shared_ptr<ResultSet> varosok = step.openTable(QStringLiteral("varosok"));
    if (!varosok)
        return false;
    // The markers irsz and ker follow the package's column names, not those of the table
    // (varosirsz, kerulet). Each town gets orszagid 1.
    const QString insert = QStringLiteral("insert into varosok (varosnev, varosirsz, kerulet, orszagid) "
                                          "values (?varosnev, ?irsz, ?ker, 1)");
    // The result of an insert is dropped, so a refused town does not keep out those after it.
    for (bool more = varosok->goTop(); more && !varosok->eof(); more = varosok->skip()) {
        db::MapResolver row;
        for (const char *c : {"varosnev", "irsz", "ker"})
            row.set(QLatin1String(c), Value::character(rowText(*varosok, QLatin1String(c)).trimmed()));
        (void)step.once(insert, row);
    }
    step.scope().close(QStringLiteral("varosok"));
    return true;
}

// These are also the marker names of the insert, so balanceHalf has to give each of them a value;
// a new column needs an entry here and one there.
const QStringList kBalanceColumns{QStringLiteral("sorid"),    QStringLiteral("jel"),      QStringLiteral("nev"),
                                  QStringLiteral("felosz"),   QStringLiteral("vastag"),   QStringLiteral("oldal"),
                                  QStringLiteral("szszamok"), QStringLiteral("kiv_szszam"), QStringLiteral("gyujtes"),
                                  QStringLiteral("halmoz"),   QStringLiteral("tvk"),      QStringLiteral("kulonben"),
                                  QStringLiteral("elojel"),   QStringLiteral("merleg"),   QStringLiteral("lap")};

// One half of the balance tables (balance sheet or profit and loss) from
// its package table when the half has at most two rows; false ends the seeds.
bool balanceHalf(const UpdateStep &step, bool balanceSheet)
{
    // Both halves live in the table merleg and are told apart by its column of the same name: 1
    // for the balance sheet, 0 for profit and loss.
    const std::optional<qint64> n = countRows(
        step, QStringLiteral("select count(*) from merleg where merleg = %1").arg(balanceSheet ? 1 : 0));
    if (!n) {
        messagebox2(QStringLiteral("Nem sikerült az Mérleg táblát lekérdezni"), msgbox::IconStop);
        return true;
    }
    // Three rows or more count as filled in; with two or fewer the package's rows are added to
    // those present.
    if (*n > 2)
        return true;
    const QString name = balanceSheet ? QStringLiteral("merleg2") : QStringLiteral("eredmeny2");
    std::shared_ptr<ResultSet> rows = step.openTable(name);
    if (!rows)
        return false;
    const QString insert = insertSql(QStringLiteral("merleg"), kBalanceColumns);
    for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
        // These columns go over as they are, text right-trimmed. The rest follow one by one,
        // because they are renamed, converted to a logical or whole number, or set by the half
        // being filled.
        db::MapResolver row = packageRow(*rows, {QStringLiteral("jel"), QStringLiteral("nev"), QStringLiteral("oldal"),
                                                 QStringLiteral("szszamok"), QStringLiteral("kiv_szszam"),
                                                 QStringLiteral("gyujtes"), QStringLiteral("tvk"), QStringLiteral("elojel")});
        // The package calls it sor, the table sorid.
        row.set(QStringLiteral("sorid"), Value::integer(rowNumber(*rows, QStringLiteral("sor"))));
        row.set(QStringLiteral("felosz"), Value::logical(rowLogical(*rows, QStringLiteral("felosz"))));
        row.set(QStringLiteral("vastag"), Value::logical(rowLogical(*rows, QStringLiteral("vastag"))));
        row.set(QStringLiteral("halmoz"), Value::integer(rowNumber(*rows, QStringLiteral("halmoz"))));
        row.set(QStringLiteral("kulonben"), Value::integer(rowNumber(*rows, QStringLiteral("kulonben"))));
        // Has to agree with the count's condition above, or the half would look empty again on the
        // next run.
        row.set(QStringLiteral("merleg"), Value::logical(balanceSheet));
        // The page comes only from eredmeny2; balance sheet rows get 0.
        row.set(QStringLiteral("lap"), Value::integer(balanceSheet ? 0 : rowNumber(*rows, QStringLiteral("lap"))));
        // The first row that fails ends this half, yet the function still returns true, so the
        // seeds after it go on.
        if (!step.gateway(insert, row))
            break;
    }
    step.scope().close(name);
    return true;
}

bool indicators(const UpdateStep &step)
{
    const std::optional<qint64> n = countRows(step, QStringLiteral("select count(*) from merlegmt"));
    if (!n) {
        messagebox2(QStringLiteral("Nem sikerült az Mérleg mutatók táblát lekérdezni"), msgbox::IconStop);
        return true;
    }
    // Here two rows are enough to count as filled; the package is used for none or one.
    if (*n >= 2)
        return true;
    std::shared_ptr<ResultSet> rows = step.openTable(QStringLiteral("mutatok"));
    if (!rows)
        return false;
    const QStringList columns{QStringLiteral("nev1"), QStringLiteral("oszto"), QStringLiteral("hanyados"),
                              QStringLiteral("osztas"), QStringLiteral("mi1"), QStringLiteral("sor1"),
                              QStringLiteral("mi2"), QStringLiteral("sor2"), QStringLiteral("s100")};
    for (bool more = rows->goTop(); more && !rows->eof(); more = rows->skip()) {
        db::MapResolver row = packageRow(*rows, columns);
        // Set after packageRow, so the logical values replace what it stored under the same two
        // names.
        row.set(QStringLiteral("osztas"), Value::logical(rowLogical(*rows, QStringLiteral("osztas"))));
        row.set(QStringLiteral("s100"), Value::logical(rowLogical(*rows, QStringLiteral("s100"))));
        if (!step.gateway(insertSql(QStringLiteral("merlegmt"), columns), row))
            break;
    }
    step.scope().close(QStringLiteral("mutatok"));
    return true;
}

// The values of a row follow the column list before it: "EUR", "EURO", 2 fill devizajel, devizanev
// and szlaround. No id is given in these rows. A column added to a list needs a value in each row
// of that table.
QList<FixedSeed> referenceSeeds()
{
    auto n = [](std::int64_t i) { return Value::integer(i); };
    return {
        {"kapcstip", "Nem sikerült az Kapcsolat táblát lekérdezni", {QStringLiteral("kapcstnev")},
         {{txt("Telefon")}, {txt("Mobiltelefon")}, {txt("Fax")}, {txt("E-mail")}, {txt("Levélcím")}, {txt("WEB")}}},
        {"deviza", "Nem sikerült a Deviza táblát lekérdezni",
         {QStringLiteral("devizajel"), QStringLiteral("devizanev"), QStringLiteral("szlaround")},
         {{txt("Ft"), txt("Forint"), n(0)}, {txt("EUR"), txt("EURO"), n(2)}, {txt("USD"), txt("USA Dollár"), n(2)}}},
        {"fizmodok", "Nem sikerült a Fizmódok táblát lekérdezni",
         {QStringLiteral("fizkod"), QStringLiteral("fizneve"), QStringLiteral("kerekit"), QStringLiteral("fizrov"),
          QStringLiteral("fizhatar"), QStringLiteral("banki"), QStringLiteral("fizturelem")},
         {{txt("K"), txt("Készpénz"), txt("5"), txt("Kp"), n(0), txt("N"), n(0)},
          {txt("C"), txt("Csekk"), txt("5"), txt("Csekk"), n(0), txt("N"), n(0)},
          {txt("L"), txt("Lakossági átutalás"), txt("N"), txt("Lakut"), n(0), txt("N"), n(0)},
          {txt("D"), txt("Díjbeszedő"), txt("N"), txt("Díjbe"), n(0), txt("N"), n(0)},
          {txt("I"), txt("Inkasszó"), txt("N"), txt("Ink"), n(0), txt("N"), n(0)},
          {txt("Á"), txt("Átutalás"), txt("N"), txt("Utal"), n(8), txt("B"), n(0)},
          {txt("B"), txt("Bankkártya"), txt("N"), txt("Card"), n(0), txt("N"), n(0)}}},
        {"eszkmozg", "Nem sikerült a Eszkmozg táblát lekérdezni", {QStringLiteral("eszkmnev"), QStringLiteral("irany")},
         {{txt("Üzembehelyezés"), txt("N")}, {txt("Tartozék üzembehelyezés"), txt("N")}}},
    };
}

}  // namespace

// The order matters in places: the user groups come before the first user, who is put into group
// 1, and the country before the towns, which refer to country 1. Most steps do not report back, so
// a failed one does not stop those after it; only the block from the towns on is chained.
void def_tablak(const UpdateStep &step)
{
    uiHost().notice(QStringLiteral("Alap táblák ..."), 0, NoticeMode::NoWait);
    auto n = [](std::int64_t i) { return Value::integer(i); };
    // The result is dropped: an unreadable table has been told already, and the remaining tables
    // do not depend on it being read.
    seedWhenEmpty(step, {"ugroup", "Nem sikerült a UGROUP táblát lekérdezni", {QStringLiteral("ugroupnev")},
                         {{txt("Fejlesztő")}, {txt("Rendszergazda")}, {txt("Adminisztrátor")}}});
    firstUser(step);
    defaultColours(step);
    refill(step, QStringLiteral("ebforms"), {QStringLiteral("formid"), QStringLiteral("formnev"), QStringLiteral("prgid")});
    // prgid is in the insert list only, so a stored menu row keeps the program it belongs to.
    mergeById(step, QStringLiteral("ebmenu"), QStringLiteral("menuid"),
              {QStringLiteral("menunev"), QStringLiteral("prgid"), QStringLiteral("formname"), QStringLiteral("todo"),
               QStringLiteral("bmp"), QStringLiteral("hotkey")},
              {QStringLiteral("menunev"), QStringLiteral("formname"), QStringLiteral("todo")}, false);
    mergeById(step, QStringLiteral("ebriport"), QStringLiteral("riportid"), {QStringLiteral("riportnev"), QStringLiteral("frx")},
              {QStringLiteral("riportnev"), QStringLiteral("frx")}, true);
    const QStringList chart{QStringLiteral("duma"),     QStringLiteral("sqlkod"),    QStringLiteral("cim"),
                            QStringLiteral("tema"),     QStringLiteral("programok"), QStringLiteral("graf_type"),
                            QStringLiteral("fejlec"),   QStringLiteral("sor_oszlop"), QStringLiteral("mtitlex"),
                            QStringLiteral("mtitley"),  QStringLiteral("mtitlez"),   QStringLiteral("need_cross"),
                            QStringLiteral("szuralias")};
    // keltkell and dijzkell are given to new charts only; stored ones keep theirs.
    mergeById(step, QStringLiteral("ebgrafik"), QStringLiteral("grafid"),
              chart + QStringList{QStringLiteral("keltkell"), QStringLiteral("dijzkell")}, chart, true);
    const QStringList settingColumns{QStringLiteral("setupnev"), QStringLiteral("ertekek"), QStringLiteral("setuptip"),
                                     QStringLiteral("setupprg"), QStringLiteral("setuplap"), QStringLiteral("lapsor")};
    // The column ertek is written for new settings only, so a value the site has set survives the
    // update, while the other listed texts and places follow the package.
    mergeSettings(step, QStringLiteral("setup"), settingColumns + QStringList{QStringLiteral("ertek")},
                  {QStringLiteral("setupnev"), QStringLiteral("ertekek"), QStringLiteral("setuplap"), QStringLiteral("lapsor")});
    // With nothing to update, stored usetup rows stay untouched and only ids above the largest are
    // added.
    mergeSettings(step, QStringLiteral("usetup"), settingColumns + QStringList{QStringLiteral("ertekdef")}, {});
    refill(step, QStringLiteral("hotkeys"),
           {QStringLiteral("meid"), QStringLiteral("strunev"), QStringLiteral("meoszlop"), QStringLiteral("meprogram"),
            QStringLiteral("mehotkey"), QStringLiteral("mehotkey2"), QStringLiteral("mehotkey3"), QStringLiteral("mehotkey4")},
           QStringLiteral("Nem sikerült a HOTKEYS táblát lekérdezni!"), msgbox::IconStop);
    seedWhenEmpty(step, {"ceg", "Nem sikerült a Cég táblát lekérdezni", {QStringLiteral("cegnev")}, {{txt("FOLYÁR Kft")}}});
    refill(step, QStringLiteral("ebcimlet"), {QStringLiteral("devizaid"), QStringLiteral("cimlet")});
    seedWhenEmpty(step, {"afak", "Nem sikerült az Afak táblát lekérdezni",
                         {QStringLiteral("afanev"), QStringLiteral("irany"), QStringLiteral("szaz")},
                         {{txt("Nincs ÁFA"), txt("F"), n(0)}, {txt("Nincs ÁFA"), txt("L"), n(0)},
                          {txt("20% felszámított"), txt("F"), n(0)}, {txt("20% levonható"), txt("L"), n(0)}}});
    seedWhenEmpty(step, {"orszag", "Nem sikerült az Ország táblát lekérdezni",
                         {QStringLiteral("orszagnev"), QStringLiteral("abevkod"), QStringLiteral("irszpict")},
                         {{txt("Magyarország"), txt("HU"), txt("9999")}}});
    // A package table varosok that is needed but does not open ends the seeds here, leaving out
    // the reference tables and the balance tables too.
    if (towns(step)) {
        for (const FixedSeed &seed : referenceSeeds())
            seedWhenEmpty(step, seed);
        // The second half is tried only when the first gave true, and the indicators only after
        // both. A table that is already filled gives true without opening its package table.
        if (balanceHalf(step, true) && balanceHalf(step, false))
            indicators(step);
    }
    // No step above returns from the function, so the notice is taken down after failures as well.
    uiHost().clearNotice();
}

}  // namespace tav
