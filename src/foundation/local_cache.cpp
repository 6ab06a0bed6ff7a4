#include "foundation/local_cache.h"

#include "db/dialect.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_paths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace

bool renewCopy(const SqlCaller &caller, const QString &tnev, const QString &filenev, const QString &alias)
{
    const QString name = tnev.trimmed();
    if (!checkedTableName(name))
        return false;
    const std::optional<QDateTime> readStart = serverTime(caller);
    if (!readStart || !call_sql(caller, QStringLiteral("select * from ") + name, alias))
        return false;
    // The rows are here; a copy that could not be written is read from the
    // server again next time.
    const QString path = workingPath(filenev);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qWarning().noquote() << "Nem tudom létrehozni a gyorsítótár mappáját:" << QFileInfo(path).path();
        return true;
    }
    const std::shared_ptr<ResultSet> set = caller.dataScope().set(alias);
    const TableError written = LocalTable::writeCopy(path, set->fields(), set->store().get(), *readStart);
    if (written.number != 0)
        qWarning().noquote() << "A gyorsítótár másolata nem frissült:" << path << written.message;
    return true;
}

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

    if (sql_idonez(scope, copy))
        return renewCopy(caller, name, copy, name);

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
