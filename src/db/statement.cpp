#include "db/statement.h"

#include "db/dialect.h"
#include "db/parameter_binder.h"
#include "db/result_reader.h"
#include "db/statement_handle.h"

namespace tav::db {

namespace {

struct Prepared {
    MarkedStatement statement;
    QList<Value> values;
};

QString resultName(const QString &name, int index)
{
    return index == 0 ? name : name + QString::number(index);
}

Status runOne(Connection &connection, const Prepared &p, Stage failStage, StatementResults &results,
              const QString &name, const ReadOptions &options)
{
    StatementHandle h(connection);
    if (!h.ok())
        return h.error();
    ParameterBinder binder(connection.dialect().typesFromCatalogue());
    if (Status st = binder.bind(h.get(), p.values); !st)
        return st;
    const QString &text = p.statement.text;
    SQLRETURN rc = SQLExecDirectW(h.get(), odbc::wide(text), SQLINTEGER(text.size()));
    if (rc == SQL_NO_DATA)
        return {};
    if (!SQL_SUCCEEDED(rc))
        return odbc::errorFrom(SQL_HANDLE_STMT, h.get(), QStringLiteral("Az SQL utasítás végrehajtása nem sikerült."),
                               failStage);
    for (;;) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(h.get(), &columns);
        if (columns > 0) {
            std::shared_ptr<ResultSet> set;
            const QString setName = resultName(name, int(results.sets.size()));
            if (Status st = readResult(connection, h.get(), setName, options.bytesColumns, set); !st) {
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
            return {};
        if (!SQL_SUCCEEDED(rc))
            // A later statement of the server's batch failed; earlier ones ran.
            return odbc::errorFrom(SQL_HANDLE_STMT, h.get(),
                                   QStringLiteral("Az SQL utasítás végrehajtása nem sikerült."), Stage::PartlyApplied);
    }
}

}  // namespace

Status execute(Connection &connection, const QString &sql, const ParameterResolver &parameters,
               StatementResults &results, const QString &name, const ReadOptions &options)
{
    results = {};
    Status st = [&]() -> Status {
        if (!connection.isOpen())
            return Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), {}, Stage::Prepare);
        // Every marker of every statement is resolved before any of them runs.
        QList<Prepared> prepared;
        for (const QString &text : connection.dialect().rewrite(sql)) {
            Prepared p;
            if (Status s = parseMarkers(text, p.statement); !s)
                return s;
            if (Status s = resolveMarkers(p.statement, parameters, p.values); !s)
                return s;
            prepared.append(std::move(p));
        }
        if (connection.linkLost())
            return Error(QStringLiteral("Megszakadt a kapcsolat az adatbázissal."),
                         {{QStringLiteral("08S01"), 0, QStringLiteral("connection dead before the statement was sent")}},
                         Stage::Prepare);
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
    for (const std::shared_ptr<ResultSet> &set : results.sets)
        if (scope.open(set, set->name(), false) == 0)
            // The statement ran: this is no failure to send it again for.
            return Error(QStringLiteral("Érvénytelen eredménynév: %1").arg(set->name()), {}, Stage::PartlyApplied, sql);
    if (!results.sets.isEmpty())
        scope.select(results.sets.first()->name());
    return {};
}

}  // namespace tav::db
