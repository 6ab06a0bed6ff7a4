#include "demo/demo_package.h"

#include "demo/demo_folder.h"
#include "platform/core/atomic_file.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/key_expression.h"
#include "platform/rows/row_store.h"
#include "platform/table/local_table.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace tav::demo {

namespace {

// Governs the columns of tltFields() and the loop in tltRow(), which have to agree;
// describeTable() refuses a table with more indexes.
constexpr int kIndexSlots = 5;  // tag1..5, index1..5, egyedi1..5 of dbf\tlt

Field field(const char *name, Type type, int width = 0, int decimals = 0)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    // Width 0 asks for the default: 1 for a logical field, 10 for the other types. So
    // field("TRIG_INS", Type::Memo) is 10 wide.
    f.width = width ? width : (type == Type::Logical ? 1 : 10);
    f.decimals = decimals;
    return f;
}

Value text(const QString &s)
{
    return Value::character(s);
}

Value number(qint64 n)
{
    return Value::number(std::int64_t(n));
}

// The rows of one query on the demo database, each column as text (null as "").
using TextRow = QHash<QString, QString>;

// Rows are keyed by lower-case column name, so callers do not depend on column order, even with
// "select *". Null and an empty text cannot be told apart afterwards. The SQL text is sent as it
// is, with no bound parameters, so names have to be put into it by the caller.
IoResult<QList<TextRow>> query(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return IoResult<QList<TextRow>>::failure(QString::fromUtf8(sqlite3_errmsg(db)));
    QList<TextRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        TextRow row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQLite turns numbers into text here, which is why callers compare flags with "1".
            // The pointer holds only until the next step, so the text is copied at once.
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            row.insert(QString::fromUtf8(sqlite3_column_name(statement, i)).toLower(),
                       value ? QString::fromUtf8(value) : QString());
        }
        rows << row;
    }
    // Taken right after the failing step, before the statement is finalized.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    // The loop stops at whatever is not a row; only SQLITE_DONE means that the result is complete,
    // so rows read before an error are thrown away.
    if (rc != SQLITE_DONE)
        return IoResult<QList<TextRow>>::failure(error);
    return rows;
}

// One type code of demo/package/sqltypes.csv.
struct TypeCode {
    // The first six columns of a line, kept as text in the order of the file. The seventh, the
    // SQLite type names, goes into TypeCodes::bySqliteName instead.
    QString kod, sname, hossz, h_kell, skod, tipus;
};

struct TypeCodes {
    QList<TypeCode> codes;
    QHash<QString, int> bySqliteName;  // base type name of the demo schema -> index in codes
};

// Reads lines of exactly seven columns separated by semicolons; another number of columns fails
// the whole read. Blank lines and those starting with # are passed over.
IoResult<TypeCodes> readTypeCodes()
{
    QFile file(QStringLiteral(":/demo/package/sqltypes.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<TypeCodes>::failure(QStringLiteral("Hiányzik a csomag típuskód-táblája (sqltypes.csv)."));
    TypeCodes types;
    bool header = true;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // True just once: the first line that is neither blank nor a remark is the heading and is
        // skipped.
        if (std::exchange(header, false))
            continue;
        const QStringList c = line.split(u';');
        if (c.size() != 7)
            return IoResult<TypeCodes>::failure(QStringLiteral("Hibás sor a típuskód-táblában: %1").arg(line));
        // Uses the list's size before the code is appended, which is the index it is about to get,
        // so this loop must stay ahead of the append. Several names can lead to one code; a name
        // listed again goes to the later line.
        for (const QString &name : c[6].split(u' ', Qt::SkipEmptyParts))
            types.bySqliteName.insert(name.toLower(), int(types.codes.size()));
        types.codes << TypeCode{c[0], c[1], c[2], c[3], c[4], c[5].trimmed()};
    }
    return types;
}

// A column as the package describes it.
struct Column {
    QString name;
    // TypeCode::kod, which ends up in SQLTYPE.
    QString typeCode;
    // TypeCode::tipus, the FIELD_TYPE of a column that has no dictionary row.
    QString tipus;
    int length = 0;
    int decimals = 0;
    bool identity = false;
    bool notNull = false;
    // Empty when the schema declares no default.
    QString defaultExpr;
};

// Declared type "varchar(40)", "decimal(12,2)": base name, length, decimals.
bool splitType(const QString &declared, QString &base, int &length, int &decimals)
{
    // Accepts one word with up to two numbers: "varchar(40)" gives varchar, 40 and 0,
    // "decimal(12,2)" gives decimal, 12 and 2. For "integer" both numbers are 0, since an empty
    // capture converts to 0. A type of two words, or no type at all, does not match.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(declared);
    if (!m.hasMatch())
        return false;
    base = m.captured(1).toLower();
    length = m.captured(2).toInt();
    decimals = m.captured(3).toInt();
    return true;
}

// A default of the schema as T-SQL, which the update's dialect turns back.
QString serverDefault(const QString &sqliteDefault)
{
    // Other defaults pass through exactly as the schema spells them, quotes included.
    return sqliteDefault.compare(QLatin1String("current_timestamp"), Qt::CaseInsensitive) == 0 ? QStringLiteral("getdate()")
                                                                                               : sqliteDefault;
}

struct Index {
    QString tag;
    QString columns;
    bool unique = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<Index> indexes;
};

IoResult<Table> describeTable(sqlite3 *db, const QString &name, const TypeCodes &types)
{
    Table table;
    table.name = name;
    const auto columns = query(db, QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_xinfo('%1')")
                                       .arg(name));
    if (!columns)
        return IoResult<Table>::failure(columns.error());
    int keys = 0;
    // pk is a column's place within the primary key, counted from 1, and 0 outside it. Counting
    // the positive ones gives the number of key columns.
    for (const TextRow &r : columns.value())
        keys += r.value(QStringLiteral("pk")).toInt() > 0;
    for (const TextRow &r : columns.value()) {
        Column c;
        c.name = r.value(QStringLiteral("name"));
        QString base;
        // Fails as well when the type is well formed but no line of sqltypes.csv lists its base
        // name: a new type in the schema needs an entry there.
        if (!splitType(r.value(QStringLiteral("type")), base, c.length, c.decimals) || !types.bySqliteName.contains(base))
            return IoResult<Table>::failure(QStringLiteral("A(z) %1.%2 oszlop típusa nem írható le a csomagban: %3")
                                                .arg(name, c.name, r.value(QStringLiteral("type"))));
        const TypeCode &code = types.codes.at(types.bySqliteName.value(base));
        c.typeCode = code.kod;
        c.tipus = code.tipus;
        // Follows SQLite's rule for a column that numbers itself: the only key column, declared as
        // exactly "integer". A key of two columns gives keys == 2 and no identity, and neither
        // does a key declared "int".
        c.identity = keys == 1 && r.value(QStringLiteral("pk")) == u"1" && base == u"integer";
        // A plain "integer" carries no length, so splitType() left 0; it is described as 10 wide.
        // A declared length is kept.
        if (c.tipus == u"I" && c.length == 0)
            c.length = 10;
        c.notNull = r.value(QStringLiteral("notnull")) == u"1";
        c.defaultExpr = serverDefault(r.value(QStringLiteral("dflt_value")));
        table.columns << c;
    }
    // Every index but the identity's own: explicit ones under their tag,
    // those of UNIQUE and PRIMARY KEY constraints under their columns.
    const auto indexes = query(db, QStringLiteral("select name, \"unique\", origin from pragma_index_list('%1') order by seq desc").arg(name));
    if (!indexes)
        return IoResult<Table>::failure(indexes.error());
    for (const TextRow &r : indexes.value()) {
        const auto parts = query(db, QStringLiteral("select name from pragma_index_info('%1') order by seqno")
                                         .arg(r.value(QStringLiteral("name"))));
        if (!parts)
            return IoResult<Table>::failure(parts.error());
        QStringList names;
        for (const TextRow &p : parts.value())
            names << p.value(QStringLiteral("name"));
        Index index;
        index.columns = names.join(QStringLiteral(", "));
        index.unique = r.value(QStringLiteral("unique")) == u"1";
        const QString own = r.value(QStringLiteral("name"));
        const QString prefix = name + u'_';
        // Origin "c" marks an index made by CREATE INDEX. Its tag loses the table's name:
        // partner_nev on table partner becomes "nev", while a name without that prefix is kept
        // whole. A constraint over columns a and b has no name of its own worth keeping and gets
        // the tag "a_b".
        index.tag = r.value(QStringLiteral("origin")) == u"c"
                        ? (own.startsWith(prefix, Qt::CaseInsensitive) ? own.mid(prefix.size()) : own)
                        : names.join(u'_');
        table.indexes << index;
    }
    if (table.indexes.size() > kIndexSlots)
        return IoResult<Table>::failure(QStringLiteral("A(z) %1 táblának ötnél több indexe van.").arg(name));
    return table;
}

// The order must match tltRow(), which gives values by position: 7 fixed fields, then 3 for each
// of the 5 index slots, 22 in all.
FieldList tltFields()
{
    FieldList f{field("TABLA_ID", Type::Numeric, 6), field("STRUNEV", Type::Character, 30),
                field("FEJLEC", Type::Character, 60), field("TABLA_VIEW", Type::Character, 1),
                field("TORZSHELY", Type::Character, 1), field("FILE", Type::Character, 1),
                field("TRIG_INS", Type::Memo)};
    for (int i = 1; i <= kIndexSlots; ++i) {
        f << field(QStringLiteral("TAG%1").arg(i).toLatin1().constData(), Type::Character, 30);
        f << field(QStringLiteral("INDEX%1").arg(i).toLatin1().constData(), Type::Character, 120);
        f << field(QStringLiteral("EGYEDI%1").arg(i).toLatin1().constData(), Type::Character, 1);
    }
    return f;
}

// These 22 fields are filled by position in mltRow(), so a field added or moved here has to be
// added or moved there too.
FieldList mltFields()
{
    return {field("STRUNEV", Type::Character, 30),    field("SORREND", Type::Numeric, 4),
            field("FIELD_NAME", Type::Character, 30), field("FIELD_TYPE", Type::Character, 1),
            field("FIELD_LEN", Type::Numeric, 5),     field("FIELD_DEC", Type::Numeric, 3),
            field("KEZELFUNK", Type::Character, 20),  field("ERTEKMEZO", Type::Memo),
            field("SLT_ID", Type::Numeric, 10),       field("FEJLEC", Type::Character, 60),
            field("LEKFEJ", Type::Character, 60),     field("TORZSKAPCS", Type::Character, 30),
            field("TORZSKOD", Type::Character, 30),   field("TORZSNEV", Type::Character, 30),
            field("TORZSID", Type::Character, 30),    field("TORZSHELY", Type::Character, 1),
            field("TORZSOTHER", Type::Character, 254), field("_DEFAULT", Type::Character, 254),
            field("PICTUREPAR", Type::Character, 60), field("SQLTYPE", Type::Character, 2),
            field("SQLNULL", Type::Character, 1),     field("SQLDEFAULT", Type::Character, 254)};
}

FieldList sqltypesFields()
{
    return {field("KOD", Type::Character, 2), field("SNAME", Type::Character, 20), field("HOSSZ", Type::Numeric, 5),
            field("H_KELL", Type::Logical), field("SKOD", Type::Character, 1)};
}

// The demo's own dictionary rows by table (upper case) and, for fields, "TABLE.field" (lower case).
struct Dictionary {
    QHash<QString, TextRow> tables;
    QHash<QString, TextRow> fields;
    // The highest ids met so far; tltRow() and mltRow() count on from them for tables and columns
    // without a dictionary row.
    qint64 lastTableId = 0;
    qint64 lastFieldId = 0;
};

QString fieldKey(const QString &table, const QString &column)
{
    // Used both for storing and for looking up, so differences in case do not matter: "partner"
    // and "VarosID" give "PARTNER.varosid".
    return table.toUpper() + u'.' + column.toLower();
}

IoResult<Dictionary> readDictionary(sqlite3 *db)
{
    Dictionary d;
    const auto tlt = query(db, QStringLiteral("select * from tlt"));
    const auto mlt = query(db, QStringLiteral("select * from mlt"));
    if (!tlt || !mlt)
        return IoResult<Dictionary>::failure(tlt ? mlt.error() : tlt.error());
    for (const TextRow &r : tlt.value()) {
        d.tables.insert(r.value(QStringLiteral("strunev")).trimmed().toUpper(), r);
        // Starts from 0, so an empty dictionary makes the first new id 1.
        d.lastTableId = std::max(d.lastTableId, r.value(QStringLiteral("tltid")).toLongLong());
    }
    for (const TextRow &r : mlt.value()) {
        d.fields.insert(fieldKey(r.value(QStringLiteral("strunev")).trimmed(), r.value(QStringLiteral("field_name")).trimmed()), r);
        d.lastFieldId = std::max(d.lastFieldId, r.value(QStringLiteral("sltid")).toLongLong());
    }
    return d;
}

// Builds the row for one table, with caption and id from the dictionary where it has them. The
// dictionary is changed: if the highest id is 40, the first table without a row gets 41 and the
// next 42. It should therefore run once for each table.
Row tltRow(const Table &table, Dictionary &dictionary)
{
    const QString strunev = table.name.toUpper();
    const TextRow own = dictionary.tables.value(strunev);
    const qint64 id = own.isEmpty() ? ++dictionary.lastTableId : own.value(QStringLiteral("tltid")).toLongLong();
    // A table marked evfuggo gets an empty TORZSHELY; the others, including those without a
    // dictionary row, get "T".
    const bool perYear = own.value(QStringLiteral("evfuggo")) == u"1";
    Row row{number(id), text(strunev), text(own.isEmpty() ? strunev : own.value(QStringLiteral("fejlec"))),
            text(QStringLiteral("T")), text(perYear ? QString() : QStringLiteral("T")), text(QStringLiteral("P")),
            Value::memo(QString())};
    // Unused slots are filled with empty texts, so that each row has as many values as tltFields()
    // has fields.
    for (int i = 0; i < kIndexSlots; ++i) {
        const bool used = i < table.indexes.size();
        row << text(used ? table.indexes[i].tag : QString()) << text(used ? table.indexes[i].columns : QString())
            << text(used && table.indexes[i].unique ? QStringLiteral("I") : QString());
    }
    return row;
}

// Joins two sources for one column. What the dictionary says comes first, and the schema fills in
// only where the column has no dictionary row. The last three values, type code, null rule and
// default, come from the schema in either case. position counts from 0, the stored SORREND from 1.
Row mltRow(const Table &table, int position, Dictionary &dictionary)
{
    const Column &c = table.columns.at(position);
    const QString strunev = table.name.toUpper();
    const TextRow own = dictionary.fields.value(fieldKey(strunev, c.name));
    const auto ownText = [&](const char *column, const QString &otherwise = {}) {
        // The fallback applies only when the whole row is missing: an empty value in an existing
        // row stays empty. Thus an identity column gets "I" in KEZELFUNK only if the dictionary
        // does not know it.
        return own.isEmpty() ? otherwise : own.value(QLatin1String(column));
    };
    const auto ownNumber = [&](const char *column, int otherwise) {
        return own.isEmpty() ? otherwise : own.value(QLatin1String(column)).toInt();
    };
    const qint64 id = own.isEmpty() ? ++dictionary.lastFieldId : own.value(QStringLiteral("sltid")).toLongLong();
    return Row{text(strunev),
               number(position + 1),
               text(c.name),
               text(ownText("field_type", c.tipus)),
               number(ownNumber("field_len", c.length)),
               number(ownNumber("field_dec", c.decimals)),
               text(ownText("kezelfunk", c.identity ? QStringLiteral("I") : QString())),
               Value::memo(ownText("ertekmezo")),
               number(id),
               text(ownText("fejlec")),
               text(ownText("lekfej")),
               text(ownText("torzskapcs")),
               text(ownText("torzskod")),
               text(ownText("torzsnev")),
               text(ownText("torzsid")),
               text(ownText("torzshely")),
               text(ownText("torzsother")),
               text(ownText("defaultpar")),
               text(ownText("picturepar")),
               text(c.typeCode),
               text(c.notNull ? QStringLiteral("N") : QString()),
               text(c.defaultExpr)};
}

IoStatus writeTable(const QString &path, const FieldList &fields, const QList<Row> &rows, const QString &tagField = {})
{
    // The dbf folder does not exist when the first table is written.
    QDir().mkpath(QFileInfo(path).path());
    TableOpenResult made = LocalTable::create(path, fields);
    if (!made.ok())
        return IoStatus::failure(made.error.message);
    for (const Row &row : rows)
        if (made.store->append(row) <= 0)
            return IoStatus::failure(made.store->lastError());
    if (tagField.isEmpty())
        return IoStatus::success();
    // The tag is added once the rows are in, from a key function made for the expression and these
    // fields, and is then saved by a call of its own. Tables written without tagField have
    // returned by now.
    const auto key = makeKeyFunction(tagField, fields);
    if (!key)
        return IoStatus::failure(key.error());
    if (!made.store->addTag(IndexTagDefinition::on(tagField, key.value())))
        return IoStatus::failure(made.store->lastError());
    return LocalTable::of(*made.store)->saveTags(*made.store);
}

// The description tables of the demo schema into `staging`/dbf.
IoStatus writeDescriptionTables(sqlite3 *db, const QString &staging)
{
    // Read before the tables are described, since describeTable() needs the codes to translate
    // each column's type.
    const IoResult<TypeCodes> types = readTypeCodes();
    if (!types)
        return IoStatus::failure(types.error());
    IoResult<Dictionary> dictionary = readDictionary(db);
    if (!dictionary)
        return IoStatus::failure(dictionary.error());
    // SQLite's own tables, such as sqlite_sequence, are left out. The fixed order matters for the
    // new ids, which are handed out in the order the tables come.
    const auto tables = query(db, QStringLiteral("select name from sqlite_master where type = 'table' "
                                                 "and name not like 'sqlite_%' order by rowid"));
    if (!tables)
        return IoStatus::failure(tables.error());
    QList<Row> tlt, mlt;
    for (const TextRow &t : tables.value()) {
        const IoResult<Table> table = describeTable(db, t.value(QStringLiteral("name")), types.value());
        if (!table)
            return IoStatus::failure(table.error());
        // The same dictionary object goes through the whole loop, so ids given to earlier tables
        // are not given again.
        tlt << tltRow(table.value(), dictionary.value());
        for (int i = 0; i < table.value().columns.size(); ++i)
            mlt << mltRow(table.value(), i, dictionary.value());
    }
    QList<Row> sqltypes;
    // A length that is not a number becomes 0, and only "I" in h_kell counts as true. The tipus
    // column is not written; it serves describeTable() alone.
    for (const TypeCode &c : types.value().codes)
        sqltypes << Row{text(c.kod), text(c.sname), number(c.hossz.toLongLong()), Value::logical(c.h_kell == u"I"),
                        text(c.skod)};
    const QString dbf = QDir(staging).filePath(QStringLiteral("dbf"));
    if (IoStatus st = writeTable(dbf + QStringLiteral("/tlt.dbf"), tltFields(), tlt); !st)
        return st;
    if (IoStatus st = writeTable(dbf + QStringLiteral("/mlt.dbf"), mltFields(), mlt); !st)
        return st;
    return writeTable(dbf + QStringLiteral("/sqltypes.dbf"), sqltypesFields(), sqltypes, QStringLiteral("KOD"));
}

// A demo database of the compiled-in schema and rows, in memory.
IoStatus openDemoDatabase(sqlite3 *&db)
{
    // db is set even when opening fails, and it is not closed here on either path: that is left to
    // the caller.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        return IoStatus::failure(QString::fromUtf8(sqlite3_errmsg(db)));
    char *error = nullptr;
    const QByteArray sql = (demoSchemaSql() + QLatin1Char('\n') + demoDataSql()).toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before its buffer is freed.
        const QString detail = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        return IoStatus::failure(detail);
    }
    return IoStatus::success();
}

}  // namespace

// Runs in three stages: describe the demo schema in a temporary folder, collect the files found
// there, write the archive. The target is not touched before the archive is complete in memory, so
// a failure up to then leaves an earlier package as it was.
IoStatus demo_package(const QString &folder)
{
    const QString target = QDir(folder).filePath(QLatin1String(kDemoPackageFile));
    const auto failed = [&](const QString &why) {
        return IoStatus::failure(QStringLiteral("A bemutató frissítő csomag nem készült el: %1\n%2").arg(target, why));
    };
    // Deleted with its contents when the function returns, on failures too.
    QTemporaryDir staging;
    if (!staging.isValid())
        return failed(staging.errorString());
    sqlite3 *db = nullptr;
    IoStatus st = openDemoDatabase(db);
    if (st)
        st = writeDescriptionTables(db, staging.path());
    // Reached whether or not the steps above succeeded, so the connection is closed once on either
    // way; st is looked at only afterwards.
    sqlite3_close(db);
    if (!st)
        return failed(st.error());

    QList<ZipInput> entries;
    // The folder is walked rather than the three tables named, so files written beside them are
    // packed as well.
    QDirIterator it(staging.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Entries are named relative to the temporary folder, as "dbf/tlt.dbf", so its random name
        // does not get into the package.
        IoResult<ZipInput> entry = zipInputFromFile(path, QDir(staging.path()).relativeFilePath(path));
        if (!entry)
            return failed(entry.error());
        entries << entry.value();
    }
    // A directory walk has no promised order; sorting puts dbf/mlt.dbf before dbf/sqltypes.dbf and
    // dbf/tlt.dbf each time.
    std::sort(entries.begin(), entries.end(), [](const ZipInput &a, const ZipInput &b) { return a.name < b.name; });
    const IoResult<QByteArray> archive = createZip(entries);
    if (!archive)
        return failed(archive.error());
    if (IoStatus written = writeFileAtomically(target, archive.value()); !written)
        return failed(written.error());
    return IoStatus::success();
}

}  // namespace tav::demo
