// Writing a data-entry form's edit buffer: the insert of a new row with the
// list read on to it, and the update of a modified row with its changed
// fields.

#include "entry/a_forms.h"

#include "db/dialect.h"
#include "db/statement.h"
#include "entry/saved_fields.h"
#include "foundation/call_sql.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/index_tag.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

namespace tav {

namespace {

constexpr double kFlashSeconds = 1.0;
const QString kInsertFailed = QStringLiteral("Nem sikerült az új rekord beszúrása");
const QString kUpdateFailed = QStringLiteral("Nem sikerült a rekord módosítása");

bool isNumericType(Type type)
{
    return type == Type::Numeric || type == Type::Integer || type == Type::Float || type == Type::Currency;
}

// Numbers match by decimal value and texts by their trimmed content; a number and a text do not
// match, not even 12 and "12".
bool sameIdentity(const Value &a, const Value &b)
{
    if (a.isNumeric() || b.isNumeric())
        return a.isNumeric() && b.isNumeric() && a.toDecimal() == b.toDecimal();
    return text::equalsTrimmed(a.text(), b.text());
}

// Exactly equal: texts character for character, trailing blanks included;
// other values by value, whatever kind of number holds them.
bool unchanged(const Value &now, const Value &before)
{
    // Null equals just null here, so going from null to an empty text counts as a change.
    if (now.isNull() || before.isNull())
        return now.isNull() && before.isNull();
    if (now.isText() && before.isText())
        return text::exactEquals(now.text(), before.text());
    return compare(now, before) == Ordering::Equal;
}

}  // namespace

// Mode M updates the row; any other mode inserts one. Without an edit buffer or struk nothing is
// sent and the save fails.
a_forms::WriteResult a_forms::save_sql()
{
    uiHost().notice(QStringLiteral("Rögzítés folyamatban ..."), 0, NoticeMode::NoWait);
    if (!t() || !struk())
        return WriteResult::Failed;
    return editmode() == u"M" ? updateShownRow() : insertShownRow();
}

// Builds the insert from the filled fields of the buffer, sends it on the current connection,
// settles the new row's identity and then has showInsertedRow bring it into the list. A failure
// before that leaves the list as it was.
a_forms::WriteResult a_forms::insertShownRow()
{
    ResultSet &buffer = *t();
    QStringList names;
    QStringList values;
    db::MapResolver numbers;
    for (const saved_field &field : savedFields(*struk())) {
        const std::optional<Value> value = buffer.value(field.name);
        // Empty fields stay out, so that the server's defaults apply.
        if (field.name.compare(u"SORAZON", Qt::CaseInsensitive) == 0 || !value || leftOutOfInsert(*value))
            continue;
        // Values go as markers such as ?t.nev, which the resolver can look up in the data scope; a
        // number fitted to the field's length and decimals is put under the same marker in the
        // map.
        const QString marker = QStringLiteral("t.") + field.name;
        if (field.type == u'N') {
            const std::optional<Value> number = fittedNumber(*value, field.len, field.dec);
            if (!number) {
                messagebox2(kInsertFailed, msgbox::IconStop);
                return WriteResult::Failed;
            }
            numbers.set(marker, *number);
        }
        names << field.name;
        values << u'?' + marker;
    }
    if (publicVariables()._debug)
        messagebox2(QStringLiteral("beszúrás:") + s_alias + u'\n' + names.join(u',') + u'\n' + values.join(u','),
                    msgbox::IconInformation);
    const QString statement = QStringLiteral("insert into ") + s_alias + QStringLiteral(" (") + names.join(u',')
                              + QStringLiteral(") values (") + values.join(u',') + u')';
    db::Connection *connection = currentConnection();
    const CallerResolver resolver(SqlCaller{&dataScope(), &numbers});
    if (!connection || !db::execute(*connection, statement, resolver).ok()) {
        messagebox2(kInsertFailed, msgbox::IconStop);
        return WriteResult::Failed;
    }
    // The row's identity: the code the user gave, else the one the server
    // numbered the insert with on this connection.
    Value identity = buffer.value(identity_field).value_or(Value());
    // The same test as in the loop: an identity left out of the insert has to be asked from the
    // server, on this connection and before another statement runs. The buffer then gets it too.
    if (leftOutOfInsert(identity)) {
        db::StatementResults read;
        if (db::execute(*connection, connection->dialect().lastInsertIdQuery(), db::NoParameters(), read).ok()
            && !read.sets.isEmpty() && read.sets.first()->goTop())
            identity = read.sets.first()->value(0);
        buffer.replace(identity_field, identity);
    }
    showInsertedRow(identity);
    return WriteResult::Written;
}

void a_forms::showInsertedRow(const Value &identity)
{
    ResultSet *rows = list();
    if (!rows)
        return;
    if (select_mod.trimmed() != u"*") {
        // A statement of the form's own takes no condition: read it again whole.
        tabla_refresh(true);
    } else {
        // The rows inserted since the list was read, the own one among them;
        // a text code lower than the last read is fetched by itself.
        const int column = rows->fieldIndex(identity_field);
        // The lower bound is the identity in the list's last row, say 41, which asks for those
        // above 41; an empty list gives a blank of the column's type and width instead.
        Value last;
        if (rows->recCount() > 0 && column >= 0)
            last = RowView(rows->store().get(), rows->recCount() - 1).value(column);
        else if (column >= 0)
            last = Value::blank(rows->fields().at(column).type, rows->fields().at(column).width);
        tabla_refresh(true, identityCondition(QStringLiteral(">"), last), true);
        // With text codes the new one may sort below the bound: B05 added to a list ending in C10
        // is missed by the first read and fetched here by equality.
        if (!goToIdentity(identity))
            tabla_refresh(true, identityCondition(QStringLiteral("="), identity), true);
        // Closed after both reads, because a text condition names this set and needs it open while
        // its statement runs.
        dataScope().close(QStringLiteral("_azon"));
    }
    // The list is asked for again, as the refresh above may have replaced it; if the row is still
    // not found, the last one is taken.
    rows = list();
    if (rows && !goToIdentity(identity))
        rows->go(rows->recCount());
    one_row_in();
    fej_refresh(false);
    after_insert();
}

// The column type is looked up in the list, or in the buffer when there is no list; a column that
// is not found counts as text.
bool a_forms::numericIdentity() const
{
    const ResultSet *rows = list() ? list() : t();
    const int column = rows ? rows->fieldIndex(identity_field) : -1;
    return column >= 0 && isNumericType(rows->fields().at(column).type);
}

// Gives for instance tabla.id>41 for a number and tabla.kod>?_azon.ertek for a text, whose value
// lies in the set _azon. The caller has to keep that set open until the statement has run, and
// then close it.
QString a_forms::identityCondition(const QString &comparison, const Value &identity)
{
    const QString column = sql_tabla.trimmed() + u'.' + identity_field;
    if (numericIdentity())
        return column + comparison + QString::number(identity.toInt());
    // A text goes as a parameter, read from a one-row set of the scope.
    const std::shared_ptr<ResultSet> holder =
        ResultSet::create(QStringLiteral("_azon"), {{QStringLiteral("ertek"), Type::Memo, 10}});
    holder->append({Value::memo(identity.text())});
    dataScope().open(holder, QStringLiteral("_azon"), false);
    return column + comparison + QStringLiteral("?_azon.ertek");
}

bool a_forms::goToIdentity(const Value &identity)
{
    ResultSet *rows = list();
    if (!rows)
        return false;
    const QString field = identity_field;
    return rows->locate(predicate([field, identity](const RowView &row) {
        const std::optional<Value> value = row.value(field);
        return value && sameIdentity(*value, identity);
    }));
}

// save_sql_modify answers in three ways: no value when a number does not fit, which fails the
// save; an empty text when there is nothing to write; else the assignments for the update.
a_forms::WriteResult a_forms::updateShownRow()
{
    QList<std::pair<QString, Value>> parameters;
    const std::optional<QString> changes = save_sql_modify(parameters);
    if (changes && changes->isEmpty())
        return WriteResult::NothingChanged;
    bool ok = false;
    if (changes) {
        const Value identity = t()->value(identity_field).value_or(Value());
        const QString key = identity.isNumeric() ? QString::number(identity.toInt())
                                                 : QStringLiteral("?t.") + identity_field;
        ok = runSql(QStringLiteral("update ") + s_alias + QStringLiteral(" set ") + *changes + QStringLiteral(" where ")
                        + identity_field + QStringLiteral(" = ") + key,
                    QString(), parameters);
    }
    if (!ok)
        messagebox2(kUpdateFailed, msgbox::IconStop);
    // These run after a failed update too, but not when nothing changed.
    after_modify();
    fej_refresh(false);
    return ok ? WriteResult::Written : WriteResult::Failed;
}

// Compares the buffer field by field with the set _back and turns the differing fields into
// assignments, such as nev=?t.nev,ar=?t.ar. Fitted numbers go to the caller's parameters; the
// other markers are left for the scope to answer.
std::optional<QString> a_forms::save_sql_modify(QList<std::pair<QString, Value>> &parameters)
{
    // Opened before the comparison, so that the set exists even when it stays empty. It takes one
    // row per changed field, with the earlier value as text.
    const std::shared_ptr<ResultSet> changed = ResultSet::create(
        QStringLiteral("changed"), {{QStringLiteral("mltid"), Type::Integer, 4}, {QStringLiteral("mitmire"), Type::Character, 100}});
    dataScope().open(changed, QStringLiteral("changed"), false);
    const ResultSet *buffer = t();
    const ResultSet *back = dataScope().set(QStringLiteral("_back")).get();
    if (!buffer || !back || !struk())
        return QString();
    QStringList assignments;
    for (const saved_field &field : savedFields(*struk())) {
        const std::optional<Value> now = buffer->value(field.name);
        const std::optional<Value> before = back->value(field.name);
        if (!now || !before || unchanged(*now, *before))
            continue;
        const QString marker = QStringLiteral("t.") + field.name;
        if (field.type == u'N') {
            const std::optional<Value> number = fittedNumber(*now, field.len, field.dec);
            if (!number)
                return std::nullopt;
            parameters.append({marker, *number});
            assignments << field.name + QStringLiteral("=?") + marker;
        } else if ((field.type == u'D' || field.type == u'T') && now->isEmpty()) {
            // An emptied date is written as a NULL literal and has no marker to resolve.
            assignments << field.name + QStringLiteral("=NULL");
        } else {
            assignments << field.name + QStringLiteral("=?") + marker;
        }
        changed->append({Value::integer(field.sltid), Value::character(loggedText(*before, field.type, field.dec))});
    }
    return assignments.join(u',');
}

void a_forms::copyBufferToList()
{
    const ResultSet *buffer = t();
    const Value identity = buffer ? buffer->value(identity_field).value_or(Value()) : Value();
    // The list has to stand on the matching row first, since the copy goes into its current row.
    // When no row matches, nothing is copied and no notice appears.
    if (buffer && goToIdentity(identity)) {
        list()->gatherFrom(*buffer);
        uiHost().notice(QStringLiteral("OK"), kFlashSeconds, NoticeMode::NoWait);
    }
}

}  // namespace tav
