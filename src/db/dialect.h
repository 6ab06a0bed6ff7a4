#pragma once
// What differs between the databases the system runs on. The system's own
// statements are T-SQL; a dialect turns one of them into what its database
// runs, quotes checked names for generated DDL, and says how to read back
// the identity of the last insert.

#include "db/error.h"

#include <QString>
#include <QStringList>

namespace tav::db {

class Dialect {
public:
    virtual ~Dialect() = default;

    //! "SQL Server" or "SQLite".
    virtual QString name() const = 0;
    //! The statements to send, in order, for one statement of the system.
    //! Markers (?name) pass through untouched; they are bound afterwards.
    virtual QStringList rewrite(const QString &sql) const = 0;
    //! `name` quoted as an identifier. The caller has checked it with
    //! checkName(): DDL takes no parameters, so only checked names go in.
    virtual QString quoteName(const QString &name) const = 0;
    //! A query with one row and one column: the identity value of the last
    //! insert on this connection.
    virtual QString lastInsertIdQuery() const = 0;
    //! True when the driver reports declared column types loosely, so that
    //! base-table columns take their type from the catalogue instead.
    virtual bool typesFromCatalogue() const = 0;
    //! A query with one row and one column, the schema's version, which
    //! changes with every change of the schema that the database commits;
    //! "" when there is none, and then no statement is kept prepared.
    virtual QString schemaVersionQuery() const = 0;
    //! A query that makes the connection read the schema again when another
    //! connection changed it (SQLite describes a statement by the schema it
    //! read last, until a statement has run into the change).
    virtual QString schemaReloadQuery() const = 0;
    //! True when the database holds the posting procedures (sp_konyvel and
    //! its kin), which post vouchers into the ledger.
    virtual bool hasPostingProcedures() const = 0;
};

const Dialect &sqlServerDialect();
const Dialect &sqliteDialect();
//! The dialect for a driver's DBMS name (SQL_DBMS_NAME): SQLite for
//! "SQLite...", SQL Server otherwise (its statements go out unchanged).
const Dialect &dialectForDbms(const QString &dbmsName);

//! What a generated name may be.
enum class NameKind {
    Identifier,  //!< a table, column or view name or suffix: letters, digits, underscore
    Year,        //!< a year text: digits only
};

//! Checks a name for DDL against the strict pattern of its kind; the error
//! names it, and the step that wanted it must stop.
Status checkName(const QString &name, NameKind kind = NameKind::Identifier);

//! checkName() and then the dialect's quoting, in one step.
Status quotedName(const Dialect &dialect, const QString &name, QString &quoted);

}  // namespace tav::db
