/*
 * Keeps autocommit off on a connection while the object is open and ends the work through end(),
 * which commit(), rollback() and the destructor share. open_ is set only once autocommit is off
 * and cleared early in end(), so a second call gets an error instead of ending anything twice.
 */
#include "db/transaction.h"

#include "db/odbc_environment.h"
#include "db/statement_cache.h"

namespace tav::db {

namespace {

SQLRETURN setAutocommit(SQLHDBC dbc, bool on)
{
    // The value travels in the pointer argument itself; SQL_IS_UINTEGER tells the driver not to
    // read it as an address.
    return SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
}

}  // namespace

Transaction::Transaction(Connection &connection) : connection_(connection)
{
    auto dbc = static_cast<SQLHDBC>(connection.nativeHandle());
    if (!dbc) {
        status_ = Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), {}, Stage::Prepare);
        return;
    }
    if (!SQL_SUCCEEDED(setAutocommit(dbc, false))) {
        status_ = odbc::errorFrom(SQL_HANDLE_DBC, dbc, QStringLiteral("A tranzakció nem indítható."), Stage::Prepare);
        return;
    }
    open_ = true;
}

Transaction::~Transaction()
{
    // The result is dropped, since a destructor has nobody to give it to.
    if (open_)
        (void)end(false);
}

Status Transaction::commit()
{
    return end(true);
}

Status Transaction::rollback()
{
    return end(false);
}

Status Transaction::end(bool commit)
{
    if (!open_)
        return Error(QStringLiteral("Nincs folyamatban tranzakció."), {}, Stage::Prepare);
    // Cleared before anything can fail, so that the destructor does not try again after a failed
    // commit.
    open_ = false;
    auto dbc = static_cast<SQLHDBC>(connection_.nativeHandle());
    if (!dbc)
        return Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), {}, Stage::Prepare);
    Status st;
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK)))
        // After a failed commit nothing is known to have been kept.
        st = odbc::errorFrom(SQL_HANDLE_DBC, dbc,
                             commit ? QStringLiteral("A tranzakció véglegesítése nem sikerült.")
                                    : QStringLiteral("A tranzakció visszavonása nem sikerült."),
                             Stage::PartlyApplied);
    setAutocommit(dbc, true);
    // A rollback gives the schema its earlier version back, with whatever
    // this connection changed in it undone.
    if (!commit || !st)
        connection_.statementCache().dropSchemaDependent();
    return st;
}

}  // namespace tav::db
