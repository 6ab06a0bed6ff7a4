#pragma once
// The DDL of the system update, built per dialect from described columns,
// never by rewriting T-SQL text. Every table, column, constraint and index
// name is checked (checkName) and quoted by the dialect; one name that fails
// the check fails its statement. Expressions (defaults, computed columns)
// are T-SQL; the statement runner passes them through the dialect's rewrite.

#include "db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tav::db {

//! One column as the description tables give it.
struct ColumnSpec {
    QString name;
    QString type;         //!< "VARCHAR (40)", "INT"; empty when the type code is unknown
    bool identity = false;  //!< identity column and primary key
    QString computed;     //!< expression of a computed column; empty for a stored one
    bool notNull = false;
    QString defaultExpr;  //!< server-side default; empty for none
};

struct TableSpec {
    QString name;
    QList<ColumnSpec> columns;  //!< in order; computed columns are left out of a new table
    bool primaryFilegroup = true;  //!< PRIMARY, else DOKUMENT (SQL Server only)
};

//! Server objects the update drops before it makes them again.
enum class ObjectKind { View, Function, Procedure, Trigger };

struct IndexSpec {
    QString table;
    QString tag;
    QString columns;  //!< the list between the parentheses, as described
    bool unique = false;
};

class SchemaDdl {
public:
    virtual ~SchemaDdl() = default;

    //! The type of a column: `name` upper-cased, with its length when
    //! `withLength`, and decimals too when `withDecimals`.
    static QString typeText(const QString &name, bool withLength, bool withDecimals, int length, int decimals);

    //! What follows the column name of a computed column.
    virtual QString computedClause(const QString &expression) const = 0;
    //! The null and default clause of a column (nullness only for a stored
    //! column); the default constraint is named DF_<table>_<column>.
    virtual Status nullDefault(const QString &table, const ColumnSpec &column, QString &clause) const = 0;

    virtual Status createTable(const TableSpec &table, QString &sql) const = 0;
    virtual Status addColumn(const QString &table, const ColumnSpec &column, QString &sql) const = 0;
    //! Widening a character column. Empty `sql` with success: the dialect
    //! cannot alter a column and the table is rebuilt instead (needsRebuild).
    virtual Status widenColumn(const QString &table, const ColumnSpec &column, QString &sql) const = 0;
    //! True when adding `column` needs the table rebuilt (SQLite: a default
    //! that is not a constant on a table that has rows).
    virtual bool addNeedsRebuild(const ColumnSpec &column) const = 0;
    virtual Status dropIndex(const IndexSpec &index, QString &sql) const = 0;
    virtual Status createIndex(const IndexSpec &index, QString &sql) const = 0;
    //! Drops `name` when it exists (SQL Server: the statement fails when it
    //! does not, which the update does not look at).
    virtual Status dropObject(ObjectKind kind, const QString &name, QString &sql) const = 0;
    //! The triggers that stamp `tablak.valtozott` of the table's row (its
    //! name upper-cased) on every insert, update and delete: their names and
    //! statements.
    virtual Status changeStampTriggers(const QString &table, QStringList &names, QStringList &statements) const = 0;

    //! The per-year views of year `year` (digits) with id `yearId`:
    //! fokkart_<year>, vw_ktghely<year>, vw_munkszam<year>, vw_afa65<year>.
    Status yearViews(const QString &year, qint64 yearId, QStringList &names, QStringList &statements) const;
    //! vw_<table><year>: the rows of `table` whose KonyvEv is `yearId`.
    Status yearTableView(const QString &table, const QString &year, qint64 yearId, QString &name,
                         QString &statement) const;
    //! "create view <name>" as the dialect writes it; `name` checked.
    Status createViewHead(const QString &name, QString &head) const;
    //! The prefix of the system's objects in statements ("dbo." or "").
    virtual QString owner() const = 0;

    //! One column definition as it stands in a create statement.
    Status columnDefinition(const QString &table, const ColumnSpec &column, QString &definition) const;

protected:
    virtual const class Dialect &dialect() const = 0;
    virtual QString identityDefinition(const QString &quotedColumn, const QString &type) const = 0;
    virtual QString storedType(const QString &type) const { return type; }

    //! How a dialect spells a column's nullness and its default constraint
    //! (`constraint` takes the quoted name and the default expression).
    struct NullDefaultWords {
        QString notNull, null, constraint;
    };
    Status nullDefaultClause(const QString &table, const ColumnSpec &column, const NullDefaultWords &words,
                             QString &clause) const;
    //! The definitions of the stored columns (computed ones left out) and,
    //! when asked, the name of the first identity column.
    Status storedColumnDefinitions(const TableSpec &table, QStringList &definitions, QString *identity) const;
};

const SchemaDdl &sqlServerDdl();
const SchemaDdl &sqliteDdl();
//! The DDL builder of the connection's dialect.
const SchemaDdl &schemaDdl(const Connection &connection);

//! Rebuilds the SQLite table `table` in one transaction by SQLite's own
//! procedure: a new table from its create statement's column definitions as
//! `change` leaves them, every stored column's rows copied, the old table
//! dropped and the new one renamed (legacy renaming, so views that name it
//! stay valid), its indexes and triggers made again.
Status rebuildSqliteTable(Connection &connection, const QString &table,
                          const std::function<Status(QStringList &definitions)> &change);

//! Replaces the type of the definition of `column` in `definitions`
//! (found by name, any case, quoted or not); false when none names it.
bool replaceDefinitionType(QStringList &definitions, const QString &column, const QString &type);

}  // namespace tav::db
