#pragma once
// What the steps of the system update share: the run's connection, the data
// scope that holds the package tables, the unpacked package's folder, and
// the two ways a statement goes out (once, or through the gateway).

#include "db/connection.h"
#include "db/markers.h"
#include "db/schema_ddl.h"
#include "platform/ui/ui_host.h"

#include <QFileInfo>
#include <QList>
#include <QString>

#include <memory>

namespace tav {

class DataScope;
class ResultSet;

// A column of the current row of a package table: text right-trimmed ("" for
// another type), a number (text holding one is read too), a logical.
QString rowText(const ResultSet &set, const QString &name);
qint64 rowNumber(const ResultSet &set, const QString &name);
bool rowLogical(const ResultSet &set, const QString &name);

class UpdateStep {
public:
    UpdateStep(db::Connection &connection, DataScope &scope, const QString &folder);

    db::Connection &connection() const { return connection_; }
    DataScope &scope() const { return scope_; }
    const QString &folder() const { return folder_; }
    bool sqlite() const;
    const db::SchemaDdl &ddl() const { return db::schemaDdl(connection_); }

    // Sent a single time, no retry and no message.
    db::Status once(const QString &sql, const db::ParameterResolver &parameters = db::NoParameters()) const;
    // Rows of a statement sent once; an empty set when it gave none.
    db::Status query(const QString &sql, const db::ParameterResolver &parameters, std::shared_ptr<ResultSet> &rows) const;
    // Through the gateway, which tells the user of a failure and keeps the
    // statement in hiba.sql; true when it ran.
    bool gateway(const QString &sql, const db::ParameterResolver &parameters = db::NoParameters()) const;
    // The same, its rows opened under `into` in the step's scope; nullptr when it failed.
    std::shared_ptr<ResultSet> gatewayRows(const QString &sql, const db::ParameterResolver &parameters,
                                           const QString &into) const;

    // Opens the package table dbf\<name> in the step's scope (the opener
    // reports a failure); the set, or nullptr.
    std::shared_ptr<ResultSet> openTable(const QString &name, bool exclusive = false) const;
    // The .sql files of a package folder ('view', 'sqlite/view'), in name order.
    QList<QFileInfo> sqlFiles(const QString &subfolder) const;
    // The text of the SQLite form of an object: sqlite/<subfolder>/<stem>.sql;
    // "" when the package has none.
    QString sqliteText(const QString &subfolder, const QString &stem) const;
    // A file of the package as bytes; empty when missing.
    QByteArray fileBytes(const QString &relative) const;

private:
    db::Connection &connection_;
    DataScope &scope_;
    QString folder_;
};

// The text of a file of the package: UTF-8, or code page 1250 when it is
// not valid UTF-8; statementText() trims it.
QString fileText(const QByteArray &bytes);
QString statementText(const QByteArray &bytes);

// Replaces every row of `table` by `rows` (each the values of `insert`'s
// markers) in one transaction: any failure keeps the old rows. A table that
// cannot be emptied shows `emptyFailed`.
bool replaceRows(const UpdateStep &step, const QString &table, const QString &insert,
                 const QList<db::MapResolver> &rows, const QString &emptyFailed,
                 int emptyFailedIcon = msgbox::IconExclamation);

}  // namespace tav
