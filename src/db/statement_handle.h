#pragma once
// Internal to the db layer: a statement handle that frees itself.

#include "db/connection.h"
#include "db/odbc_environment.h"

#include <utility>

namespace tav::db {

class StatementHandle {
public:
    //! Allocates a statement on `connection`; check ok() / error().
    explicit StatementHandle(const Connection &connection);
    //! Takes over `stmt`, a statement of `connection` made earlier.
    StatementHandle(const Connection &connection, SQLHSTMT stmt);
    ~StatementHandle();
    StatementHandle(const StatementHandle &) = delete;
    StatementHandle &operator=(const StatementHandle &) = delete;

    bool ok() const { return stmt_ != SQL_NULL_HSTMT; }
    //! Why the allocation failed.
    Error error() const;
    SQLHSTMT get() const { return stmt_; }
    //! Gives the statement up to the caller, who frees it.
    SQLHSTMT release() { return std::exchange(stmt_, SQLHSTMT(SQL_NULL_HSTMT)); }

private:
    SQLHDBC dbc_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

}  // namespace tav::db
