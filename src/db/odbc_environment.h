#pragma once
// Internal to the db layer: the process-wide ODBC environment, diagnostics
// and the text conversions of the wide-character API.

#include "db/error.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace tav::db::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC API must use UTF-16 code units");

//! The environment handle (ODBC 3), made on first use and kept for the
//! process. unixODBC reads ODBCINI once, at the first use of this handle's
//! driver manager, and caches it: set ODBCINI before the first connection.
SQLHENV environment();

//! Every diagnostic record of a handle, in order.
QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

//! An Error from the records of a handle after a failed call.
Error errorFrom(SQLSMALLINT handleType, SQLHANDLE handle, const QString &summary, Stage stage,
                const QString &statement = {});

//! Wide text for the API; valid while `s` lives and is not changed.
inline SQLWCHAR *wide(const QString &s)
{
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(s.utf16()));
}

inline QString fromWide(const SQLWCHAR *p, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), units);
}

}  // namespace tav::db::odbc
