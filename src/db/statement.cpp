/*
 * Runs SQL text on a connection and collects what it returns. The connection's statement cache
 * turns the text into one or more statements; the values of all of them are resolved first, then
 * each is bound, run and read in turn. Selects may reuse a prepared handle from the same cache,
 * provided the schema is unchanged; the rest are sent directly. Results of all statements gather
 * in one StatementResults, and the stage in an error tells whether earlier work may already have
 * taken effect.
 */
#include "db/statement.h"

#include "db/dialect.h"
#include "db/parameter_binder.h"
#include "db/result_reader.h"
#include "db/statement_cache.h"
#include "db/statement_handle.h"

namespace tav::db {

namespace {

// A statement with its marker values resolved, ready for binding; nothing has been prepared with
// the driver yet.
struct Prepared {
    SentStatement statement;
    QList<Value> values;
};

QString resultName(const QString &name, int index)
{
    return index == 0 ? name : name + QString::number(index);
}

// What follows runs in one read transaction when none is open: the schema's
// version read first is then the one the select sees, and the database is
// locked once for both.
class OneRead {
public:
    explicit OneRead(Connection &connection) : cache_(connection.statementCache())
    {
        // Starts as off, so a read transaction is begun only when the driver positively reports
        // autocommit. With autocommit off the driver manages a transaction itself.
        SQLUINTEGER autocommit = SQL_AUTOCOMMIT_OFF;
        if (SQL_SUCCEEDED(SQLGetConnectAttrW(static_cast<SQLHDBC>(connection.nativeHandle()), SQL_ATTR_AUTOCOMMIT,
                                             &autocommit, 0, nullptr))
            && autocommit == SQL_AUTOCOMMIT_ON)
            opened_ = cache_.beginRead();
    }
    ~OneRead()
    {
        // Ends only a transaction begun here; one that the caller began stays open.
        if (opened_)
            cache_.endRead();
    }
    // A copy would end the same transaction twice.
    OneRead(const OneRead &) = delete;
    OneRead &operator=(const OneRead &) = delete;

private:
    StatementCache &cache_;
    bool opened_ = false;
};

// A kept statement is kept for the columns read as bytes too: they shape
// its result.
QString keptKey(const QString &text, const ReadOptions &options)
{
    // Text "select a from t" with bytes columns Kep and Doc gives that text, a line break, then
    // "kep,doc". Lower case makes spellings that differ only in case share one entry.
    return options.bytesColumns.isEmpty() ? text : text + u'\n' + options.bytesColumns.join(u',').toLower();
}

Status runOne(Connection &connection, const Prepared &p, Stage failStage, StatementResults &results,
              const QString &name, const ReadOptions &options)
{
    StatementCache &cache = connection.statementCache();
    // Must come before the run: a statement that may change the schema first makes the cache free
    // its prepared handles and forget the version.
    cache.sending(p.statement);
    const QString &text = p.statement.marked.text;
    // A select is run from a prepared statement kept for its text, prepared
    // now when none is kept, while the schema stays as it was.
    std::optional<OneRead> oneRead;
    bool keepable = false;
    if (p.statement.select) {
        // Declared ahead of the handle and so destroyed after it: the statement is finished with
        // before the read transaction ends.
        oneRead.emplace(connection);
        // Only a transient error comes back as a failure. After other errors keepable stays false
        // and the select is run directly.
        if (Status st = cache.checkSchema(failStage, keepable); !st)
            return st;
    }
    const QString key = keepable ? keptKey(text, options) : QString();
    // Taking removes the entry from the cache, so no other run can use the handle meanwhile. On an
    // early return it is not put back, and the next run prepares the text anew.
    std::optional<PreparedStatement> kept = keepable ? cache.take(key) : std::nullopt;
    StatementHandle h = kept ? StatementHandle(connection, kept->handle) : StatementHandle(connection);
    if (!h.ok())
        return h.error();
    ParameterBinder binder(connection.dialect().typesFromCatalogue());
    if (Status st = binder.bind(h.get(), p.values); !st)
        return st;
    SQLRETURN rc = SQL_SUCCESS;
    if (!keepable)
        rc = SQLExecDirectW(h.get(), odbc::wide(text), SQLINTEGER(text.size()));
    else {
        if (!kept)
            rc = SQLPrepareW(h.get(), odbc::wide(text), SQLINTEGER(text.size()));
        if (SQL_SUCCEEDED(rc))
            rc = SQLExecute(h.get());
    }
    // ODBC reports an update or delete that touched no row this way. It counts as success, and
    // rowsAffected keeps the value it had.
    if (rc == SQL_NO_DATA)
        return {};
    if (!SQL_SUCCEEDED(rc))
        return odbc::errorFrom(SQL_HANDLE_STMT, h.get(), QStringLiteral("Az SQL utasítás végrehajtása nem sikerült."),
                               failStage);
    ResultShape shape;
    if (kept) {
        shape.fields = kept->fields;
        shape.fromDeclaredTypes = true;
    }
    int withColumns = 0;
    for (;;) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(h.get(), &columns);
        if (columns > 0) {
            std::shared_ptr<ResultSet> set;
            // The index counts sets from earlier statements of the same call too. When an insert
            // is followed by a select, the insert adds no set, so the select's result gets the
            // plain name.
            const QString setName = resultName(name, int(results.sets.size()));
            // The known shape describes the first result only; a further one starts from an empty
            // shape.
            if (++withColumns > 1)
                shape = {};
            if (Status st = readResult(connection, h.get(), setName, options.bytesColumns,
                                       keepable ? &cache.declaredColumns() : nullptr, shape, set);
                !st) {
                // A read error carries its own stage; once earlier statements have run it must say
                // partly applied instead.
                if (failStage == Stage::PartlyApplied)
                    st.error() = Error(st.error().summary(), st.error().records(), failStage);
                return st;
            }
            results.sets.append(set);
        } else {
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(h.get(), &count)))
                results.rowsAffected = count;
        }
        rc = SQLMoreResults(h.get());
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            // A later statement of the server's batch failed; earlier ones ran.
            return odbc::errorFrom(SQL_HANDLE_STMT, h.get(),
                                   QStringLiteral("Az SQL utasítás végrehajtása nem sikerült."), Stage::PartlyApplied);
    }
    // Kept only when its one result's fields do not hang on what the driver
    // guessed from the rows of this run.
    if (keepable && withColumns == 1 && shape.fromDeclaredTypes) {
        // The cursor is closed and the parameters unbound because the bound addresses belong to
        // this run and would dangle in the next. The release passes ownership of the handle to the
        // cache, so it is not freed here.
        SQLFreeStmt(h.get(), SQL_CLOSE);
        SQLFreeStmt(h.get(), SQL_RESET_PARAMS);
        cache.keep(key, PreparedStatement{h.release(), shape.fields});
    }
    return {};
}

}  // namespace

Status execute(Connection &connection, const QString &sql, const ParameterResolver &parameters,
               StatementResults &results, const QString &name, const ReadOptions &options)
{
    // Cleared first, so after a failure it holds only what this call had read so far.
    results = {};
    // The lambda gathers all failing returns in one place, where the SQL text as the caller wrote
    // it is attached to the error.
    Status st = [&]() -> Status {
        if (!connection.isOpen())
            return Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), {}, Stage::Prepare);
        // Every marker of every statement is resolved before any of them runs.
        QList<SentStatement> statements;
        if (Status s = connection.statementCache().statementsFor(sql, statements); !s)
            return s;
        QList<Prepared> prepared;
        // Moving from the list is harmless to the cache: the non-const loop detaches this call's
        // QList from the shared copy.
        for (SentStatement &statement : statements) {
            Prepared p{std::move(statement), {}};
            if (Status s = resolveMarkers(p.statement.marked, parameters, p.values); !s)
                return s;
            prepared.append(std::move(p));
        }
        // Checked before anything is sent, so the error can carry the Prepare stage; 08S01 is the
        // SQLSTATE of a failed communication link.
        if (connection.linkLost())
            return Error(QStringLiteral("Megszakadt a kapcsolat az adatbázissal."),
                         {{QStringLiteral("08S01"), 0, QStringLiteral("connection dead before the statement was sent")}},
                         Stage::Prepare);
        // Failure of the first statement is an Execute error; from the second on, earlier ones
        // have already run.
        for (qsizetype i = 0; i < prepared.size(); ++i)
            if (Status s = runOne(connection, prepared[i], i == 0 ? Stage::Execute : Stage::PartlyApplied, results,
                                  name, options);
                !s)
                return s;
        return {};
    }();
    if (!st)
        st.error().setStatement(sql);
    return st;
}

Status execute(Connection &connection, const QString &sql, const ParameterResolver &parameters)
{
    StatementResults ignored;
    return execute(connection, sql, parameters, ignored);
}

Status executeInto(Connection &connection, const QString &sql, const ParameterResolver &parameters,
                   DataScope &scope, const QString &name, const ReadOptions &options)
{
    StatementResults results;
    if (Status st = execute(connection, sql, parameters, results, name, options); !st)
        return st;
    // Sets opened before a refused name stay open in the scope.
    for (const std::shared_ptr<ResultSet> &set : results.sets)
        if (scope.open(set, set->name(), false) == 0)
            // The statement ran: this is no failure to send it again for.
            return Error(QStringLiteral("Érvénytelen eredménynév: %1").arg(set->name()), {}, Stage::PartlyApplied, sql);
    // Without any set, the scope's current one is left alone.
    if (!results.sets.isEmpty())
        scope.select(results.sets.first()->name());
    return {};
}

}  // namespace tav::db
