#pragma once
// The calls of the database's stored procedures, sent through the SQL
// gateway in the form the procedures expect. Ids are written right-aligned
// in their fields and in full when wider: a cut id would name another row.

#include "foundation/call_sql.h"

#include <QChar>
#include <QString>

namespace tav {

// The user's settings into the result set `usetup` of the caller.
bool sp_USETUP_select(const SqlCaller &caller, qint64 userId);
// The firm's settings for the booking year into the result set `setup`.
bool sp_SETUP_select(const SqlCaller &caller, qint64 yearId);
// A history entry (event letter J modify, T delete, S viewed); its result
// set `hova` holds the new `histid`.
bool sp_history_insert(const SqlCaller &caller, qint64 userId, qint64 tableId, qint64 rowId, QChar event,
                       const QString &hova);

// Posting and un-posting of a voucher (`tetelfejid`) or of a recording batch
// (`rgzid`); the result set `hova` holds one row with `hiba` (below 0: an
// error) and `hibaszov`.
enum class Posting { sp_konyvel, sp_konyvel_back, sp_konyvel_kot, sp_konyvel_kotback };
QString postingStatement(Posting procedure, qint64 id);
bool runPosting(const SqlCaller &caller, Posting procedure, qint64 id, const QString &hova);

}  // namespace tav
