/*
 * Turns package tables and files into values, texts and statements that the update's steps can
 * use, and sends those statements on the run's connection. The row readers take the current row of
 * a set, so the caller positions it first. Statements leave either through db::execute, which
 * hands back a status, or through call_sql, which gives a bool or opens the rows under an alias in
 * the shared scope. replaceRows uses both: the delete goes out once, the inserts go through the
 * gateway, and one transaction spans them.
 */
#include "maintenance/update_step.h"

#include "db/dialect.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "foundation/call_sql.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/core/codepage.h"
#include "platform/core/file_paths.h"
#include "platform/rows/data_scope.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace tav {

QString rowText(const ResultSet &set, const QString &name)
{
    // A missing column and a value of another type both give "", so a caller cannot tell them
    // apart from blank text.
    const std::optional<Value> v = set.value(name);
    return v && v->isText() ? text::rtrim(v->text()) : QString();
}

qint64 rowNumber(const ResultSet &set, const QString &name)
{
    const std::optional<Value> v = set.value(name);
    if (!v || v->isNull())
        return 0;
    // Text is trimmed before conversion, so " 12 " gives 12, while text that is no whole number
    // gives 0, the same as NULL or a missing column.
    return v->isText() ? v->text().trimmed().toLongLong() : v->toInt();
}

bool rowLogical(const ResultSet &set, const QString &name)
{
    const std::optional<Value> v = set.value(name);
    return v && v->type() == Type::Logical && v->toBool();
}

UpdateStep::UpdateStep(db::Connection &connection, DataScope &scope, const QString &folder)
    : connection_(connection), scope_(scope), folder_(folder)
{
}

bool UpdateStep::sqlite() const
{
    // Compares addresses, not contents, which relies on the connection handing out the very object
    // that sqliteDialect() returns.
    return &connection_.dialect() == &db::sqliteDialect();
}

db::Status UpdateStep::once(const QString &sql, const db::ParameterResolver &parameters) const
{
    return db::execute(connection_, sql, parameters);
}

db::Status UpdateStep::query(const QString &sql, const db::ParameterResolver &parameters,
                             std::shared_ptr<ResultSet> &rows) const
{
    db::StatementResults results;
    if (db::Status st = db::execute(connection_, sql, parameters, results); !st)
        return st;
    // When a statement gives several sets the first is taken and the rest are dropped. On the
    // failure path above, `rows` keeps what the caller had in it.
    rows = results.sets.isEmpty() ? ResultSet::create(QStringLiteral("rows"), {}) : results.sets.first();
    return {};
}

bool UpdateStep::gateway(const QString &sql, const db::ParameterResolver &parameters) const
{
    return call_sql(SqlCaller{&scope_, &parameters}, sql);
}

std::shared_ptr<ResultSet> UpdateStep::gatewayRows(const QString &sql, const db::ParameterResolver &parameters,
                                                   const QString &into) const
{
    if (!call_sql(SqlCaller{&scope_, &parameters}, sql, into))
        return nullptr;
    return scope_.set(into);
}

std::shared_ptr<ResultSet> UpdateStep::openTable(const QString &name, bool exclusive) const
{
    if (!nuse(scope_, folder_ + QStringLiteral("/dbf/") + name, exclusive))
        return nullptr;
    // The set is looked up under the alias derived from the bare table name, not from the path
    // given to nuse.
    return scope_.set(defaultAlias(name));
}

QList<QFileInfo> UpdateStep::sqlFiles(const QString &subfolder) const
{
    const QDir dir(resolvePath(folder_, subfolder));
    QList<QFileInfo> files;
    // The suffix is compared without regard to case, so a .SQL file counts too. A folder that does
    // not exist gives an empty list.
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (f.suffix().compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0)
            files << f;
    return files;
}

QString UpdateStep::sqliteText(const QString &subfolder, const QString &stem) const
{
    return statementText(fileBytes(QStringLiteral("sqlite/%1/%2.sql").arg(subfolder, stem)));
}

QByteArray UpdateStep::fileBytes(const QString &relative) const
{
    QFile f(resolvePath(folder_, relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fileText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Storing into a QString forces the decoding, which hasError() needs to have happened. The
    // byte E1 followed by a plain letter is invalid UTF-8, for example, so the whole file is then
    // read as code page 1250.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromCodePage(bytes, CodePage::Cp1250) : text;
}

QString statementText(const QByteArray &bytes)
{
    return fileText(bytes).trimmed();
}

bool replaceRows(const UpdateStep &step, const QString &table, const QString &insert,
                 const QList<db::MapResolver> &rows, const QString &emptyFailed, int emptyFailedIcon)
{
    QString quoted;
    if (const db::Status st = db::quotedName(step.connection().dialect(), table, quoted); !st) {
        messagebox2(st.error().text(), msgbox::IconStop);
        return false;
    }
    db::Transaction transaction(step.connection());
    // The delete goes through once() because its failure is told here with the caller's own text
    // and icon. The inserts below are told by the gateway, so their failure returns without a
    // second message.
    if (!transaction.begun() || !step.once(QStringLiteral("delete from ") + quoted)) {
        messagebox2(emptyFailed, emptyFailedIcon);
        return false;
    }
    for (const db::MapResolver &row : rows)
        if (!step.gateway(insert, row))
            return false;
    if (const db::Status st = transaction.commit(); !st) {
        messagebox2(st.error().text(), msgbox::IconStop);
        return false;
    }
    return true;
}

}  // namespace tav
