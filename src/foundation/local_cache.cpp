#include "foundation/local_cache.h"

#include "db/dialect.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_paths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tav {

namespace {

const QString kRegister = QStringLiteral("tablak");

// Only a plain table name goes into "select * from".
bool checkedTableName(const QString &name)
{
    const db::Status checked = db::checkName(name);
    if (!checked)
        messagebox2(checked.error().text(), msgbox::IconStop);
    return checked.ok();
}

// A stamp as the database hands it: a date-time, or its ISO text from
// drivers that report the column as text.
std::optional<QDateTime> moment(const Value &value)
{
    if (value.type() == Type::DateTime && !value.toDateTime().isEmpty())
        return value.toDateTime().toQDateTime();
    if (value.type() == Type::Date && !value.toDate().isEmpty())
        return QDateTime(value.toDate().toQDate(), QTime(0, 0));
    if (value.isText()) {
        const QDateTime parsed = QDateTime::fromString(value.text().trimmed(), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

// The register row's stamp for `name`: the first visible row whose trimmed
// `tablanev` is `name`, letter case included; null when there is none.
Value registerStamp(const DataScope &scope, const QString &name)
{
    const auto tablak = scope.set(kRegister);
    if (!tablak)
        return {};
    const int nameColumn = tablak->fieldIndex(QStringLiteral("tablanev"));
    const int stampColumn = tablak->fieldIndex(QStringLiteral("valtozott"));
    if (nameColumn < 0 || stampColumn < 0)
        return {};
    const RowStore &rows = *tablak->store();
    for (const int recno : tablak->visibleRecnos())
        if (rows.value(recno - 1, nameColumn).text().trimmed() == name)
            return rows.value(recno - 1, stampColumn);
    return {};
}

// The moment cut to the minute or the second.
QDateTime cut(const QDateTime &moment, bool toTheSecond)
{
    const QTime t = moment.time();
    return QDateTime(moment.date(), QTime(t.hour(), t.minute(), toTheSecond ? t.second() : 0));
}

// The server's clock now; nullopt (the gateway told the user) when the
// statement failed. A driver that hands back no readable time gives this
// computer's time instead, which the rule then compares as it is.
std::optional<QDateTime> serverTime(const SqlCaller &caller)
{
    DataScope own;
    const QString name = QStringLiteral("most");
    const QDateTime local = Clock::now();
    if (!call_sql(SqlCaller{&own, caller.variables}, QStringLiteral("select getdate() as most"), name))
        return std::nullopt;
    const auto set = own.set(name);
    if (const auto now = set && set->fieldCount() > 0 ? moment(set->value(0)) : std::nullopt)
        return now;
    qWarning().noquote() << "A szerver ideje nem olvasható; a gép idejét veszem.";
    return local;
}

bool renameFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    qWarning().noquote() << "Nem tudom átnevezni:" << from << "->" << to << std::strerror(errno);
    return false;
}

// Writes `set` as the cache copy `path` dated `readStart`. The table and its
// memo file are written under a temporary name and renamed in, the memo file
// first: until the table itself is renamed, the old table stays, older than
// the register's stamp, so it is never taken for fresh with the new memo file.
void writeCopy(const ResultSet &set, const QString &path, const QDateTime &readStart)
{
    static std::atomic<int> serial{0};
    const QFileInfo target(path);
    if (!QDir().mkpath(target.path())) {
        qWarning().noquote() << "Nem tudom létrehozni a gyorsítótár mappáját:" << target.path();
        return;
    }
    const QString temporary = target.path() + QStringLiteral("/%1.%2.%3.dbf")
                                                  .arg(target.completeBaseName())
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(++serial);
    const QString temporaryMemo = siblingPath(temporary, QStringLiteral("fpt"));
    const auto discard = [&](const QString &why) {
        qWarning().noquote() << "A gyorsítótár másolata nem frissült:" << path << why;
        QFile::remove(temporary);
        QFile::remove(temporaryMemo);
    };
    const TableError written = LocalTable::writeTable(temporary, set.fields(), set.store().get());
    if (written.number != 0)
        return discard(written.message);
    const IoStatus dated = setFileModified(temporary, readStart);
    if (!dated)
        return discard(dated.error());
    const QString memo = siblingPath(path, QStringLiteral("fpt"));
    const bool hasMemo = QFile::exists(temporaryMemo);
    if (hasMemo && !renameFile(temporaryMemo, memo))
        return discard(QString());
    if (!renameFile(temporary, path))
        return discard(QString());
    if (!hasMemo)
        QFile::remove(memo);  // the old copy's, if it had one
}

}  // namespace

bool olderThanStamp(const QString &filenev, const Value &stamp, bool toTheSecond)
{
    const std::optional<QDateTime> written = fileModified(workingPath(filenev));
    if (!written)
        return true;
    const std::optional<QDateTime> stamped = moment(stamp);
    return stamped && cut(*written, toTheSecond) < cut(*stamped, toTheSecond);
}

bool sql_idonez(const DataScope &scope, const QString &filenev)
{
    const QString name = QFileInfo(nativePath(filenev)).completeBaseName().toUpper().remove(QLatin1Char('_'));
    return olderThanStamp(filenev, registerStamp(scope, name));
}

bool suse(const SqlCaller &caller, const QString &tnev)
{
    const QString name = tnev.trimmed();
    return checkedTableName(name) && call_sql(caller, QStringLiteral("select * from ") + name, name);
}

bool suse(const QString &tnev)
{
    return suse(SqlCaller{}, tnev);
}

bool susex(const SqlCaller &caller, const QString &tnev)
{
    const QString name = tnev.trimmed();
    if (!checkedTableName(name))
        return false;
    DataScope &scope = caller.dataScope();
    const QString copy = publicVariables().tpath + name + QStringLiteral("_.dbf");
    if (!scope.used(kRegister) && !call_sql(caller, QStringLiteral("select * from tablak"), kRegister))
        return false;

    if (sql_idonez(scope, copy)) {
        const std::optional<QDateTime> readStart = serverTime(caller);
        if (!readStart || !suse(caller, name))
            return false;
        // The rows are here; a copy that could not be written is read from
        // the server again next time.
        writeCopy(*scope.set(name), workingPath(copy), *readStart);
        return true;
    }

    const QString reader = QStringLiteral("tmpx");
    scope.close(reader);  // an alias of that name would be taken for the copy
    if (!nuse(scope, copy, false, reader))
        return false;
    scope.open(scope.set(reader)->copy(name), name);
    scope.close(reader);
    scope.select(name);
    return true;
}

bool susex(const QString &tnev)
{
    return susex(SqlCaller{}, tnev);
}

}  // namespace tav
