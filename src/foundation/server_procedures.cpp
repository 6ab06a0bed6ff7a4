/*
 * Each function here puts together the text of one statement, mostly through the db layer's
 * statement builders, and passes it to call_sql with the name of the result set to fill. The bool
 * returned is call_sql's own.
 */
#include "foundation/server_procedures.h"

#include "db/server_procedures.h"

namespace tav {

bool sp_USETUP_select(const SqlCaller &caller, qint64 userId)
{
    return call_sql(caller, db::usetupSelectStatement(userId), QStringLiteral("usetup"));
}

bool sp_SETUP_select(const SqlCaller &caller, qint64 yearId)
{
    return call_sql(caller, db::setupSelectStatement(yearId), QStringLiteral("setup"));
}

bool sp_history_insert(const SqlCaller &caller, qint64 userId, qint64 tableId, qint64 rowId, QChar event,
                       const QString &hova)
{
    return call_sql(caller, db::historyInsertStatement(userId, tableId, rowId, event), hova);
}

QString postingStatement(Posting procedure, qint64 id)
{
    // Indexed by the enumerator's integer value, so the names must keep the order of Posting:
    // sp_konyvel_kot is 2 and picks the third.
    static const char *const names[] = {"sp_konyvel", "sp_konyvel_back", "sp_konyvel_kot", "sp_konyvel_kotback"};
    return QStringLiteral("exec ") + QLatin1String(names[int(procedure)]) + QLatin1Char(' ') + db::rightAligned(id, 10);
}

bool runPosting(const SqlCaller &caller, Posting procedure, qint64 id, const QString &hova)
{
    return call_sql(caller, postingStatement(procedure, id), hova);
}

}  // namespace tav
