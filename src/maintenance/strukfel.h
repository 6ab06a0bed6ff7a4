#pragma once
// The structure step of the system update: the database's tables brought to
// the level of the package's description tables (dbf\tlt, dbf\mlt,
// dbf\sqltypes under the unpacked package), and the SQL data dictionary
// tlt/mlt rewritten from them in one transaction.

#include "db/connection.h"
#include "db/schema_ddl.h"
#include "platform/value/value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tav {

class DataScope;

// One field row of the package's mlt.
struct mlt_row {
    QString strunev;
    int sorrend = 0;
    QString field_name;
    QString field_type;
    int field_len = 0;
    int field_dec = 0;
    QString kezelfunk;
    QString ertekmezo;
    qint64 slt_id = 0;
    QString fejlec, lekfej, torzskapcs, torzskod, torzsnev, torzsid, torzshely, torzsother;
    QString _default;
    QString picturepar;
    Value sqltype;  // the type code, as dbf\sqltypes' index holds it
    QString sqlnull;
    QString sqldefault;
    bool computed() const { return kezelfunk.contains(QLatin1Char('C')); }
    bool identity() const { return kezelfunk.contains(QLatin1Char('I')); }
};

// The row of dbf\sqltypes for a type code.
struct sqltype_row {
    QString sname;
    int hossz = 0;
    bool h_kell = false;
    QString skod;
};

// The SQL type text of a field row: " As <expr>" style text for a computed
// field with an expression, else the type of its code (length cut to the
// type's `hossz`); empty when the code is unknown.
QString type_konv(const mlt_row &field, const std::optional<sqltype_row> &type, const db::SchemaDdl &ddl);
// The null and default clause of a field row; fails only on a name that DDL
// may not carry.
db::Status null_default(const QString &table, const mlt_row &field, const db::SchemaDdl &ddl, QString &clause);
// The described column of a field row.
db::ColumnSpec columnSpec(const mlt_row &field, const std::optional<sqltype_row> &type);

// What the structure step reports besides its message boxes.
struct StructureReport {
    std::function<void(const QString &)> editBox;  // the form's edit box, line by line
    bool lepesenkent = false;  // each create statement shown before it is sent
};

// Runs the structure step on `connection` with the unpacked package in
// `packageFolder`; `scope` holds its tables while it runs. 1 when it ran
// through, -1 when it stopped (the later steps must not run).
int strukfel(db::Connection &connection, DataScope &scope, const QString &packageFolder, const StructureReport &report);

}  // namespace tav
