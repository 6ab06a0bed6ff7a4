/*
 * Creates the shared ODBC environment handle and packs a handle's diagnostic records into an
 * Error, which has to happen before another call on that handle replaces the records.
 */
#include "db/odbc_environment.h"

namespace tav::db::odbc {

SQLHENV environment()
{
    // The initialiser runs once, even with several threads; a failed allocation is kept as a null
    // handle and not tried again.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

QList<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<DiagRecord> out;
    if (handle == SQL_NULL_HANDLE)
        return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // ODBC reports the full message length even when it cut the text, so the count is capped
        // at the 1023 units that fit before the terminator.
        const qsizetype units = qMin<qsizetype>(length, qsizetype(std::size(message)) - 1);
        out.append({fromWide(state, 5), int(native), fromWide(message, units)});
    }
    return out;
}

Error errorFrom(SQLSMALLINT handleType, SQLHANDLE handle, const QString &summary, Stage stage,
                const QString &statement)
{
    return Error(summary, diagnostics(handleType, handle), stage, statement);
}

}  // namespace tav::db::odbc
