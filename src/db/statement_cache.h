#pragma once
// Internal to the db layer: what one connection keeps between statements so
// that a statement sent again costs less. The rewritten and marked form of a
// statement is kept by its text (both depend on the text alone). Where the
// dialect can read the schema's version, selects are also kept prepared, with
// the fields of their result, and the declared columns of the base tables
// are kept: all of it only while the version read before each run is the one
// they were made under, and dropped whenever this connection changes the
// schema or rolls back.

#include "db/error.h"
#include "db/markers.h"
#include "db/odbc_environment.h"
#include "platform/value/field.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tav::db {

class Dialect;

//! One statement to send, as marked, and what its first word says of it.
struct SentStatement {
    MarkedStatement marked;
    bool select = false;            //!< may run from a kept prepared statement
    bool mayChangeSchema = false;   //!< neither a query nor a change of rows
};

//! A prepared statement taken from the cache, with the fields its result
//! had when it was kept (empty when it is new).
struct PreparedStatement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    FieldList fields;
};

class StatementCache {
public:
    StatementCache(SQLHDBC dbc, const Dialect &dialect);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    //! The statements to send for `sql`, rewritten and marked. Only a
    //! successful parse is kept.
    Status statementsFor(const QString &sql, QList<SentStatement> &out);

    //! Reads the schema's version; a version other than the one the kept
    //! statements were made under drops them, and the connection reads the
    //! schema again. `current` is false when it
    //! cannot be read: nothing may then be taken or kept. A failure worth
    //! trying again (a lock) is returned, as the statement would meet it too.
    Status checkSchema(Stage failStage, bool &current);
    //! The kept statement for `key`, removed from the cache while in use;
    //! nullopt when none is kept.
    std::optional<PreparedStatement> take(const QString &key);
    //! Keeps a statement that ran well, with its result's fields; the least
    //! recently used one goes when the cache is full.
    void keep(const QString &key, PreparedStatement statement);
    //! Begins the read transaction that a version read and the select after
    //! it share, from statements prepared once; false when none was begun
    //! (nothing is kept prepared here, or a transaction is open already).
    //! Only for a connection in autocommit mode; endRead() ends it.
    bool beginRead();
    void endRead();
    //! The declared columns of base tables, by lower-case name; valid after
    //! checkSchema() returned true.
    QHash<QString, FieldList> &declaredColumns() { return declared_; }

    //! Called for every statement this connection sends: one that can change
    //! the schema drops what depends on it.
    void sending(const SentStatement &statement);
    //! Drops the prepared statements and declared columns (a rollback can
    //! give the schema its earlier version back).
    void dropSchemaDependent();

private:
    struct Kept {
        PreparedStatement statement;
        std::uint64_t used = 0;
    };
    struct Marked {
        QList<SentStatement> statements;
        std::uint64_t used = 0;
    };

    SQLHDBC dbc_;
    const Dialect &dialect_;
    SQLHSTMT versionQuery_ = SQL_NULL_HSTMT;
    SQLHSTMT reloadQuery_ = SQL_NULL_HSTMT;
    SQLHSTMT beginRead_ = SQL_NULL_HSTMT;
    SQLHSTMT commitRead_ = SQL_NULL_HSTMT;
    std::optional<std::int64_t> version_;
    QHash<QString, Kept> prepared_;
    QHash<QString, FieldList> declared_;
    QHash<QString, Marked> marked_;
    std::uint64_t clock_ = 0;
};

}  // namespace tav::db
