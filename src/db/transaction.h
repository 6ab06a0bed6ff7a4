#pragma once
// A transaction on a connection that is rolled back unless committed: every
// way out of a block that changes several rows leaves all of them or none.

#include "db/connection.h"

namespace tav::db {

class Transaction {
public:
    //! Starts a transaction (autocommit off); check begun() / status().
    explicit Transaction(Connection &connection);
    //! Rolls back when neither commit() nor rollback() ran.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool begun() const { return status_.ok(); }
    const Status &status() const { return status_; }
    //! Makes the changes permanent; autocommit is on again afterwards.
    Status commit();
    //! Drops the changes; autocommit is on again afterwards.
    Status rollback();

private:
    Status end(bool commit);

    Connection &connection_;
    Status status_;
    bool open_ = false;
};

}  // namespace tav::db
