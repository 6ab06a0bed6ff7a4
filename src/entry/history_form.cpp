/*
 * Builds a browsing form over the history entries and shows, for the current entry, the old field
 * contents in a grid. The constructor lays out the bound controls and keeps the opener's
 * arguments; Init() turns them into a filter, lets a_forms load the list, adds a creation entry
 * when the time is known, and moves to the last entry. Each change of row goes through
 * one_row_in(), which calls showChanges() to run the query for the changed fields and rebuild the
 * grid.
 */
#include "entry/history_form.h"

#include "entry/a_comker.h"
#include "entry/a_ker.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/bound_control.h"
#include "platform/rows/data_scope.h"

#include <QTimer>

namespace tav {

namespace {

// This alias is also spelled out in the spec_filter text of Init(); the two must stay the same.
const QString kKey = QStringLiteral("hist_kulcs");
const QString kChanges = QStringLiteral("historys");

// A caption and its input, a row below the previous one.
struct Rows {
    QWidget *form;
    // The first input stands at 16 with its caption at 19, the next input at 46. The value left
    // after the last add() tells the constructor where the grid may begin.
    int top = 16;
    void add(const QString &caption, QWidget *input, int width)
    {
        auto *label = new a_label(caption, form);
        label->setGeometry(16, top + 3, 130, 20);
        input->setGeometry(150, top, width, 24);
        top += 30;
    }
};

a_ker *lookup(QWidget *form, const char *master, const char *id, const char *name, const char *idSource,
              const char *nameSource)
{
    auto *ker = new a_ker(form);
    ker->torzs = QString::fromLatin1(master);
    ker->torzsid = QString::fromLatin1(id);
    ker->torzsnev = QString::fromLatin1(name);
    // A condition true for every row, so the look-up is not narrowed.
    ker->torzsfilter = QStringLiteral("1=1");
    ker->ker_type = 6;
    ker->A_ktextbox1->setControlSource(QString::fromLatin1(idSource));
    ker->A_textbox1->setControlSource(QString::fromLatin1(nameSource));
    ker->a_kerbtn->setFocusPolicy(Qt::NoFocus);
    return ker;
}

a_textbox *readOnlyBox(QWidget *form, const char *source)
{
    auto *box = new a_textbox(form);
    box->setReadOnly(true);
    box->setControlSource(QString::fromLatin1(source));
    return box;
}

}  // namespace

void registerHistoryForm()
{
    registerFormClass<history_form>(QStringLiteral("history"));
}

// The init step always gets two arguments, so that the form has no toolbar;
// its own come through given_.
history_form::history_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms({QString(), QString()}, parent, std::move(callerScope)), given_(arguments)
{
    setObjectName(QStringLiteral("history"));
    setWindowTitle(QStringLiteral("Ki , mikor, mit tett"));
    s_alias = QStringLiteral("HISTORY");
    // The query right is the opener's: with a code of its own of 0, anyone
    // could read every old value of every table.
    if (arguments.size() > 5)
        rights_code = arguments.at(5).toInt();
    // These operations are published by name with empty bodies, so that running one of them
    // changes nothing in a form that only browses.
    for (const char *editing : {"insert_row", "delete_row", "duplicate_row", "modify_row"})
        publish(QLatin1String(editing), [] {});

    Rows rows{this};
    mikor = readOnlyBox(this, "t.mikor");
    rows.add(QStringLiteral("Mikor"), mikor, 150);
    felhasznalo = lookup(this, "user2", "UserID2", "UserNev2", "t.userid", "t.UserNev2");
    rows.add(QStringLiteral("Felhasználó"), felhasznalo, 360);
    esemeny = new a_comker(this);
    esemeny->A_ktextbox1->setReadOnly(true);
    esemeny->A_ktextbox1->setControlSource(QStringLiteral("t.esemeny"));
    esemeny->setValueList(QStringLiteral("Javít,Töröl,Új tétel,Menü"));
    rows.add(QStringLiteral("Esemény"), esemeny, 200);
    tabla = lookup(this, "tlt", "Tltid", "Fejlec", "t.tablaid", "t.Fejlec");
    rows.add(QStringLiteral("Adat tábla"), tabla, 360);
    rekordid = readOnlyBox(this, "t.rekordid");
    rows.add(QStringLiteral("Tétel azonosító"), rekordid, 120);
    histid = readOnlyBox(this, "t.histid");
    rows.add(QStringLiteral("Bejegyzés sorszáma"), histid, 120);
    // Six rows bring top to 16 + 6 * 30 = 196, so the grid begins at 202 and the form is 392 high.
    gridTop_ = rows.top + 6;
    resize(560, gridTop_ + 190);
}

void history_form::Init()
{
    // The opener may pass fewer arguments; a missing one reads as an invalid QVariant, which the
    // checks below treat as not given.
    const auto given = [this](int i) { return i < given_.size() ? given_.at(i) : QVariant(); };
    // The filter takes its two ids from a one-row set through the ?hist_kulcs parameters. The set
    // and the filter must both be in place before a_forms::Init(). If either id is missing, no
    // filter is set here.
    if (given(0).isValid() && given(1).isValid()) {
        const std::shared_ptr<ResultSet> key = dataScope().create(
            kKey, {{QStringLiteral("tablaid"), Type::Numeric, 10}, {QStringLiteral("rekordid"), Type::Numeric, 12}});
        key->append({Value::number(given(0).toLongLong()), Value::number(given(1).toLongLong())});
        spec_filter = QStringLiteral("HISTORY.tablaid=?hist_kulcs.tablaid and HISTORY.rekordid=?hist_kulcs.rekordid");
    }
    a_forms::Init();
    ResultSet *entries = list();
    if (!entries)
        return;
    // The creation entry is made here from the arguments, not read with the list. It must be
    // appended before the index and goBottom() below, so that it takes its place by time among the
    // other entries.
    const QDateTime created = given(3).toDateTime();
    if (created.isValid()) {
        entries->appendBlank();
        entries->replace(QStringLiteral("esemeny"), Value::character(QStringLiteral("Ú")));
        entries->replace(QStringLiteral("rekordid"), Value::number(given(1).toLongLong()));
        entries->replace(QStringLiteral("tablaid"), Value::number(given(0).toLongLong()));
        entries->replace(QStringLiteral("mikor"), Value::dateTime(DateTime(created)));
        entries->replace(QStringLiteral("fejlec"), Value::character(given(4).toString()));
        entries->replace(QStringLiteral("usernev2"), Value::character(given(2).toString()));
    }
    entries->index(IndexTagDefinition::on(QStringLiteral("history"), fieldKey(QStringLiteral("mikor"))));
    // In order of time the bottom row is the latest entry, so the form opens on that one;
    // one_row_in() then fills the controls and the grid from it.
    entries->goBottom();
    one_row_in();
}

void history_form::one_row_in(bool from_sql, bool sort_is)
{
    (void)from_sql;
    (void)sort_is;
    // The base gets false whatever the caller passed in from_sql, and sort_is is not passed on.
    a_forms::one_row_in(false);
    // The form's own rows are never logged as viewed.
    Timer1->stop();
    megjegyezve = true;
    esemeny->refresh();
    showChanges();
}

void history_form::showChanges()
{
    const ResultSet *buffer = t();
    // Only an entry with the code 'J' has its own histid looked up. For the others -1 is sent, so
    // the query still runs and replaces the fields of the entry shown before.
    const bool modified = buffer && buffer->value(QStringLiteral("esemeny")).value_or(Value()).toDisplayString().trimmed() == u"J";
    const Value entry = modified ? buffer->value(QStringLiteral("histid")).value_or(Value()) : Value::number(-1);
    // The left join keeps a changed field whose mltid has no row in mlt; its old contents are then
    // listed without a caption.
    runSql(QStringLiteral("select mlt.fejlec,historys.regitartal from historys left join mlt on mlt.sltid=historys.mltid "
                          "where histid=?z"),
           kChanges, {{QStringLiteral("z"), entry}});
    // The grid is made anew for each shown entry, so a pointer to valtozasok must not be kept
    // across one_row_in(). On the first call it is null and the delete does nothing.
    delete valtozasok;
    valtozasok = new a_grid(this);
    valtozasok->setObjectName(QStringLiteral("valtozasok"));
    valtozasok->setFocusPolicy(Qt::NoFocus);
    valtozasok->setGeometry(16, gridTop_, width() - 32, height() - gridTop_ - 12);
    // Without a result set the grid is still created, but it stays without data and columns.
    if (const std::shared_ptr<ResultSet> changes = dataScope().set(kChanges)) {
        valtozasok->setResultSet(changes);
        valtozasok->setColumns({{QStringLiteral("fejlec"), QStringLiteral("  Mező    "), 120, {}},
                                {QStringLiteral("regitartal"), QStringLiteral("Régi értéke"), 270, {}}});
    }
    valtozasok->setReadOnly(true);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    valtozasok->show();
    refreshBoundControls(this);
}

bool history_form::leker()
{
    // The menu numbers its items from 1; any other answer runs no query and returns false.
    switch (omenushortcut_forms->showmenu({QStringLiteral("Bejegyzések lekérdezése"),
                                           QStringLiteral("Változtatások lekérdezése")})) {
    case 1:
        return a_forms::leker();
    case 2:
        return openQueryBuilder(kChanges, kChanges);
    default:
        return false;
    }
}

}  // namespace tav
