#pragma once
// The calls of the server procedures as the system sends them: the procedure
// name and its numeric arguments right-aligned in fixed widths. An id wider
// than its field is written in full, never cut: leading blanks mean nothing
// to the server, a cut id would name another row.

#include <QChar>
#include <QString>

#include <cstdint>

namespace tav::db {

//! `n` right-aligned in `width` characters; all digits when wider.
QString rightAligned(std::int64_t n, int width);

//! "sp_USETUP_select " and the user id in 3: the user's settings (result set `usetup`).
QString usetupSelectStatement(std::int64_t userId);
//! "sp_SETUP_select " and the booking-year id in 2: the firm's settings (`setup`).
QString setupSelectStatement(std::int64_t yearId);
//! "exec sp_history_insert " user (3), table id (5), row id (10), event letter:
//! one `history` row; its result has the new `histid`.
QString historyInsertStatement(std::int64_t userId, std::int64_t tableId, std::int64_t rowId, QChar event);

}  // namespace tav::db
