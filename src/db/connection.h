#pragma once
// A connection to a database through an ODBC data source: by the data-source
// name alone (the data source says how to log in), or by the name with an SQL
// login name and password.

#include "db/error.h"

#include <QString>

#include <memory>

namespace tav::db {

class Dialect;
class StatementCache;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    //! Connects by data-source name alone. An open connection is closed first.
    Status open(const QString &dataSource);
    //! Connects by data-source name with an SQL login. The password goes to
    //! the driver and nowhere else: no message or log carries it.
    Status open(const QString &dataSource, const QString &user, const QString &password);
    //! Closes the connection; harmless when none is open.
    void close();

    bool isOpen() const { return dbc_ != nullptr; }
    //! The data-source name of the open connection ("" when closed).
    const QString &dataSource() const { return dataSource_; }
    //! The SQL dialect of the database behind the data source, chosen by the
    //! DBMS name the driver reports. Only while open.
    const Dialect &dialect() const { return *dialect_; }
    //! True when the driver knows the link is gone (checked before a statement
    //! is sent, so that the failure counts as nothing applied).
    bool linkLost() const;

    //! The ODBC connection handle (SQLHDBC), for the db layer's own code.
    void *nativeHandle() const { return dbc_; }
    //! What the db layer keeps between statements of this connection; only
    //! while open.
    StatementCache &statementCache() const { return *cache_; }

private:
    Status connect(const QString &dataSource, const QString &connectionString);

    void *dbc_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
    QString dataSource_;
    const Dialect *dialect_ = nullptr;
};

}  // namespace tav::db
