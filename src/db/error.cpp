#include "db/error.h"

namespace tav::db {

namespace {

// SQLite's primary result codes for a database held by another connection.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
// SQL Server's "chosen as the deadlock victim".
constexpr int kSqlServerDeadlock = 1205;

bool sqliteBusy(const DiagRecord &r)
{
    // The SQLite driver reports its own code as the native code; older
    // drivers give only the text.
    return r.nativeCode == kSqliteBusy || r.nativeCode == kSqliteLocked
        || r.message.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || r.message.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

bool transientRecord(const DiagRecord &r, Stage stage)
{
    if (r.sqlState == QLatin1String("40001") || r.nativeCode == kSqlServerDeadlock)
        return true;
    if (sqliteBusy(r))
        return true;
    // A lost link is harmless only while the statement had not gone out;
    // once sent, the server may have run part or all of it.
    if (r.sqlState.startsWith(QLatin1String("08")))
        return stage == Stage::Connect || stage == Stage::Prepare;
    return false;
}

}  // namespace

Error::Error(QString summary, QList<DiagRecord> records, Stage stage, QString statement)
    : summary_(std::move(summary)), records_(std::move(records)), stage_(stage), statement_(std::move(statement))
{
}

QString Error::sqlState() const
{
    return records_.isEmpty() ? QString() : records_.first().sqlState;
}

int Error::nativeCode() const
{
    return records_.isEmpty() ? 0 : records_.first().nativeCode;
}

QString Error::text() const
{
    QString out = summary_;
    for (const DiagRecord &r : records_) {
        out += QLatin1Char('\n');
        if (!r.sqlState.isEmpty())
            out += QLatin1Char('[') + r.sqlState + QLatin1String("] ");
        out += QLatin1Char('(') + QString::number(r.nativeCode) + QLatin1String(") ") + r.message;
    }
    return out;
}

bool Error::isTransient() const
{
    return db::isTransient(records_, stage_);
}

bool isTransient(const QList<DiagRecord> &records, Stage stage)
{
    // Every error record must agree (warnings, class 01, say nothing): a
    // batch that failed for two different reasons may have applied something.
    if (stage == Stage::PartlyApplied)
        return false;
    bool any = false;
    for (const DiagRecord &r : records) {
        if (r.sqlState.startsWith(QLatin1String("01")))
            continue;
        if (!transientRecord(r, stage))
            return false;
        any = true;
    }
    return any;
}

}  // namespace tav::db
