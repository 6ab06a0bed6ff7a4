/*
 * Owns one ODBC statement from construction to destruction, whether allocated here or taken over.
 * A failed allocation leaves the handle null, so callers test ok() before they use get().
 */
#include "db/statement_handle.h"

namespace tav::db {

StatementHandle::StatementHandle(const Connection &connection)
    : dbc_(static_cast<SQLHDBC>(connection.nativeHandle()))
{
    if (dbc_ != SQL_NULL_HDBC && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_)))
        stmt_ = SQL_NULL_HSTMT;
}

StatementHandle::StatementHandle(const Connection &connection, SQLHSTMT stmt)
    : dbc_(static_cast<SQLHDBC>(connection.nativeHandle())), stmt_(stmt)
{
}

StatementHandle::~StatementHandle()
{
    if (stmt_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

Error StatementHandle::error() const
{
    if (dbc_ == SQL_NULL_HDBC)
        return Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), {}, Stage::Prepare);
    // There is no statement to ask after a failed allocation: ODBC leaves the diagnostics on the
    // connection.
    return odbc::errorFrom(SQL_HANDLE_DBC, dbc_, QStringLiteral("Az SQL utasítás nem hozható létre."),
                           Stage::Prepare);
}

}  // namespace tav::db
