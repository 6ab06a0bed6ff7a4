/*
 * Runs a statement on the current connection, with retries, and reports the outcome as one bool.
 * Markers in the statement are answered by CallerResolver from the caller's variables, the public
 * variables and the open result sets. With a result name the rows open in the caller's scope, and
 * a requested local copy is made only after the statement has succeeded.
 */
#include "foundation/call_sql.h"

#include "db/statement.h"
#include "foundation/cursor_to_dbf.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/state/public_variables.h"

#include <QDebug>
#include <QDir>

namespace tav {

namespace {

// The notice in the retry loop is tied to the second attempt, so a change here calls for a look
// there too.
constexpr int kAttempts = 3;

// A trace that cannot be written is only logged, so it does not alter the result of the statement.
// The file name is fixed, so the trace is for the latest statement.
void writeTrace(const QString &fileName, const QString &statement)
{
    const QString path = QDir::current().filePath(fileName);
    const IoStatus written = writeFileAtomically(path, toCodePage(statement, CodePage::Cp1250));
    if (!written)
        qWarning().noquote() << written.error();
}

// Always returns false, so that call_sql can report and fail in one return.
bool reportFailure(const QString &mit)
{
    messagebox2(QStringLiteral("Hiba a \n") + mit + QStringLiteral(" végrehajtásakor!"), msgbox::IconStop);
    writeTrace(QStringLiteral("hiba.sql"), mit);
    return false;
}

db::Status runOnce(db::Connection &connection, const SqlCaller &caller, const QString &mit, const QString &hova,
                   const db::ReadOptions &reading)
{
    const CallerResolver resolver(caller);
    if (hova.isEmpty())
        return db::execute(connection, mit, resolver);
    return db::executeInto(connection, mit, resolver, caller.dataScope(), hova, reading);
}

}  // namespace

std::optional<Value> CallerResolver::lookup(const db::MarkerRef &marker) const
{
    if (caller_.variables) {
        if (auto v = caller_.variables->lookup(marker))
            return v;
    }
    const DataScope &scope = caller_.dataScope();
    // A marker with an alias is settled here: if the set is not open the answer is nullopt, and a
    // public variable of the same name is not tried.
    if (!marker.qualifier.isEmpty() && !marker.isExplicitVariable()) {
        const auto set = scope.set(marker.qualifier);
        return set ? set->value(marker.name) : std::nullopt;
    }
    const PublicVariables &pv = publicVariables();
    if (pv.has(marker.name))
        return pv.get(marker.name);
    // ?m.name carries a qualifier and so never falls through to a field of the current row.
    if (marker.qualifier.isEmpty()) {
        if (const ResultSet *current = scope.current())
            return current->value(marker.name);
    }
    return std::nullopt;
}

bool call_sql(const SqlCaller &caller, const QString &mit, const QString &hova, LocalCopy curs_dbf,
              const db::ReadOptions &reading)
{
    DataScope &scope = caller.dataScope();
    const bool copy = curs_dbf == LocalCopy::Yes && !hova.isEmpty();
    // The old set is closed before the statement runs, because its table file is about to be made
    // anew. Markers can therefore not read from a set of this name when a copy is asked for, and
    // it stays closed if the statement fails.
    if (copy)
        scope.close(hova);

    // This comes before the connection check, so the statement is shown and kept even when there
    // is no connection to run it on.
    if (publicVariables()._debug) {
        messagebox2(mit + QLatin1Char('\n') + hova, msgbox::IconExclamation);
        writeTrace(QStringLiteral("command.sql"), mit);
    }

    db::Connection *connection = currentConnection();
    if (!connection) {
        qWarning().noquote() << "Nincs adatbázis-kapcsolat:" << mit;
        return reportFailure(mit);
    }

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const db::Status status = runOnce(*connection, caller, mit, hova, reading);
        // The copy lies outside the retries: if it fails, the statement is not run a second time.
        if (status)
            return copy ? cursor_to_dbf(scope, hova) : true;
        qWarning().noquote() << status.error().text();
        // Only a transient failure may be repeated; after any other, part of the work might be
        // done twice.
        if (!status.error().isTransient() || attempt == kAttempts)
            break;
        // The first failure is retried silently, the second shows the notice with "(2)", and the
        // third has already left the loop above.
        if (attempt == 2) {
            uiHost().notice(QStringLiteral("Hiba történt az SQL kommunikációban! Megpróbálom újra. (")
                                + QString::number(attempt) + QLatin1Char(')'),
                            2.0, NoticeMode::Wait);
        }
    }
    return reportFailure(mit);
}

bool call_sql(const QString &mit, const QString &hova, LocalCopy curs_dbf)
{
    return call_sql(SqlCaller{}, mit, hova, curs_dbf);
}

}  // namespace tav
