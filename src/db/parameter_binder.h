#pragma once
// Internal to the db layer: binds values as typed parameters of a statement
// handle. The buffers live in this object and must outlive the execution.

#include "db/error.h"
#include "db/odbc_environment.h"
#include "platform/value/value.h"

#include <QByteArray>
#include <QList>

#include <deque>

namespace tav::db {

class ParameterBinder {
public:
    //! With `trimText`, trailing blanks of text values are dropped, so that a
    //! database that compares them (SQLite) finds what SQL Server finds.
    explicit ParameterBinder(bool trimText) : trimText_(trimText) {}

    //! Binds values[i] to parameter i + 1 of `stmt`.
    Status bind(SQLHSTMT stmt, const QList<Value> &values);

private:
    struct Slot {
        QByteArray data;  // the C value
        SQLLEN indicator = 0;
    };
    bool trimText_;
    std::deque<Slot> slots_;  // stable addresses while more are added
};

}  // namespace tav::db
