// The change log of a data-entry form's table: a modification with the old
// values of its changed fields, a deletion, and a row shown long enough to
// count as viewed. Only rows with a numeric identity have a history.

#include "entry/a_forms.h"

#include "db/server_procedures.h"
#include "db/statement.h"
#include "foundation/server_procedures.h"
#include "foundation/sql_connection.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QTimer>

namespace tav {

namespace {

constexpr int kModificationLogAttempts = 3;

}  // namespace

std::optional<qint64> a_forms::loggedIdentity() const
{
    const ResultSet *buffer = t();
    const std::optional<Value> identity = buffer ? buffer->value(identity_field) : std::nullopt;
    if (!identity || !identity->isNumeric())
        return std::nullopt;
    return identity->toInt();
}

qint64 a_forms::tableId() const
{
    const ResultSet *head = dataScope().set(QStringLiteral("struk_fej")).get();
    return head ? head->value(QStringLiteral("tltid")).value_or(Value()).toInt() : 0;
}

std::optional<qint64> a_forms::historyCall(QChar event, qint64 identity, int attempts)
{
    db::Connection *connection = currentConnection();
    if (!connection)
        return std::nullopt;
    const QString statement = db::historyInsertStatement(publicVariables().useridm, tableId(), identity, event);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        db::StatementResults resh;
        const db::Status status = db::execute(*connection, statement, db::NoParameters(), resh, QStringLiteral("resh"));
        if (status.ok()) {
            const ResultSet *row = resh.sets.isEmpty() ? nullptr : resh.sets.first().get();
            return row && row->recCount() > 0 ? RowView(row->store().get(), 0).value(QStringLiteral("histid")).value_or(Value()).toInt()
                                              : 0;
        }
        // Only a failure that applied nothing is tried again: another try
        // after an applied insert would log the event twice.
        if (!status.error().isTransient())
            break;
    }
    return std::nullopt;
}

void a_forms::logModification()
{
    const std::optional<qint64> identity = loggedIdentity();
    if (!identity)
        return;
    const qint64 histid = historyCall(u'J', *identity, kModificationLogAttempts).value_or(0);
    ResultSet *changed = dataScope().set(QStringLiteral("changed")).get();
    if (histid == 0 || !changed)
        return;
    for (int recno = 1; recno <= changed->recCount(); ++recno) {
        changed->go(recno);
        if (changed->value(QStringLiteral("mltid")).value_or(Value()).toInt() == 0)
            continue;
        const QString oldValue = changed->value(QStringLiteral("mitmire")).value_or(Value()).text().trimmed();
        runSql(QStringLiteral("insert into historys (histid,mltid,regitartal) values(?histid,?changed.mltid,?mmi)"), QString(),
               {{QStringLiteral("histid"), Value::integer(histid)}, {QStringLiteral("mmi"), Value::character(oldValue)}});
    }
}

void a_forms::logDeletion()
{
    const std::optional<qint64> identity = loggedIdentity();
    if (!identity)
        return;
    const CurrentAreaGuard keep(dataScope());
    sp_history_insert(SqlCaller{&dataScope(), nullptr}, publicVariables().useridm, tableId(), *identity, u'T',
                      QStringLiteral("resh"));
    dataScope().close(QStringLiteral("resh"));
}

void a_forms::Timer1_Timer()
{
    // The record-history form shows the log itself and is not logged.
    if (!megjegyezve && formName().compare(u"history", Qt::CaseInsensitive) != 0) {
        const std::optional<qint64> identity = loggedIdentity();
        const bool loggedLast = last_saved_watch.isNumeric() && identity && last_saved_watch.toInt() == *identity;
        if (identity && *identity > 0 && !loggedLast && historyCall(u'S', *identity, 1))
            last_saved_watch = Value::number(*identity);
    }
    Timer1->stop();
    megjegyezve = true;
}

}  // namespace tav
