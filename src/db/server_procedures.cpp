/*
 * Builds the text of three server calls from a fixed procedure name and ids that rightAligned pads
 * with blanks.
 */
#include "db/server_procedures.h"

namespace tav::db {

QString rightAligned(std::int64_t n, int width)
{
    // Without its truncate argument rightJustified only pads: in width 3, 7 becomes two blanks and
    // 7, while 1234 stays whole.
    return QString::number(n).rightJustified(width, QLatin1Char(' '));
}

QString usetupSelectStatement(std::int64_t userId)
{
    return QStringLiteral("sp_USETUP_select ") + rightAligned(userId, 3);
}

QString setupSelectStatement(std::int64_t yearId)
{
    return QStringLiteral("sp_SETUP_select ") + rightAligned(yearId, 2);
}

QString historyInsertStatement(std::int64_t userId, std::int64_t tableId, std::int64_t rowId, QChar event)
{
    return QStringLiteral("exec sp_history_insert ") + rightAligned(userId, 3) + QLatin1Char(',')
        + rightAligned(tableId, 5) + QLatin1Char(',') + rightAligned(rowId, 10) + QLatin1Char(',') + event;
}

}  // namespace tav::db
