/*
 * Runs a posting procedure and turns the row it gives into a PostingResult. Both ways of calling
 * leave their row in the caller's scope under one shared name, from where resultRow reads it, so
 * calls on one scope must follow one another.
 */
#include "maintenance/posting_service.h"

#include "db/dialect.h"
#include "db/statement.h"
#include "foundation/sql_connection.h"
#include "platform/rows/result_set.h"

namespace tav {

namespace {

const QString kResult = QStringLiteral("konyv_eredm");

PostingResult resultRow(DataScope &scope)
{
    // Starts as not run; a call that succeeded but left no row is thus told to the caller as
    // failed.
    PostingResult result;
    const std::shared_ptr<ResultSet> rows = scope.set(kResult);
    if (rows && rows->goTop() && !rows->eof()) {
        result.ran = true;
        result.hiba = rows->value(QStringLiteral("hiba")).value_or(Value()).toDecimal();
        result.hibaszov = rows->value(QStringLiteral("hibaszov")).value_or(Value()).toDisplayString().trimmed();
    }
    // Closed with or without a row, so that a later call cannot read this one's result.
    scope.close(kResult);
    return result;
}

}  // namespace

bool ServerPostingService::available() const
{
    const db::Connection *connection = currentConnection();
    // Having no connection counts as not being able to post.
    return connection && connection->dialect().hasPostingProcedures();
}

PostingResult ServerPostingService::call(const SqlCaller &caller, Posting procedure, qint64 id)
{
    DataScope &scope = caller.dataScope();
    if (procedure != Posting::sp_konyvel_kotback) {
        if (!runPosting(caller, procedure, id, kResult))
            return {};
        return resultRow(scope);
    }
    db::Connection *connection = currentConnection();
    if (!connection)
        return {};
    if (!db::executeInto(*connection, postingStatement(procedure, id), db::NoParameters(), scope, kResult))
        return {};
    return resultRow(scope);
}

QString noPostingProceduresMessage()
{
    return QStringLiteral("Ebben az adatbázisban nincsenek meg a könyvelő eljárások (sp_konyvel): "
                          "az egész év újra- és visszakönyvelése nem futtatható!");
}

}  // namespace tav
