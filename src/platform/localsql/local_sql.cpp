/*
 * Runs SQL over in-memory rows by copying them into a private SQLite database and turning the
 * answer back into typed rows. loadTable() writes values through bindValue(), which scales
 * decimals to integers; select() reads them through columnValue(), which divides by the exponent
 * the caller gives for the column. Parameters and row function results are not scaled, so a
 * statement that mixes them with loaded decimals has to allow for it. A row function receives
 * rowids and looks the rows up in its own stores, so their record numbers must match the loaded
 * tables.
 */
#include "platform/localsql/local_sql.h"

#include "platform/expr/expr_result_set.h"

#include <sqlite3.h>

#include <QByteArray>
#include <cmath>

namespace tav {

namespace {

QByteArray utf8(const QString &text) { return text.toUtf8(); }

// SQLite passes lengths in bytes and promises no terminating zero, so both strings are built from
// pointer and length.
int huCollate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return text::collate(QString::fromUtf8(static_cast<const char *>(a), lengthA),
                         QString::fromUtf8(static_cast<const char *>(b), lengthB));
}

// Sample standard deviation and variance from running sums (Welford's method).
struct Spread {
    // SQLite hands this out as zeroed memory and runs no constructor, so all-zero bytes must stay
    // a valid starting state for any field added here.
    std::int64_t count = 0;
    double mean = 0;
    double squares = 0;
};

// Takes one value into the running sums. For 2, 4, 6 the mean goes 2, 3, 4 and squares goes 0, 2,
// 8.
void spreadStep(sqlite3_context *context, int, sqlite3_value **values)
{
    // NULLs are skipped before the state is allocated, so they count neither in the sum nor in the
    // divisor.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    auto *spread = static_cast<Spread *>(sqlite3_aggregate_context(context, sizeof(Spread)));
    if (!spread)
        return;
    const double x = sqlite3_value_double(values[0]);
    ++spread->count;
    // delta is taken from the old mean, while the product below uses the new one; the method
    // depends on this order.
    const double delta = x - spread->mean;
    spread->mean += delta / double(spread->count);
    spread->squares += delta * (x - spread->mean);
}

void spreadFinal(sqlite3_context *context, bool deviation)
{
    // Size 0 asks for the existing state without allocating, so a group that had no value to add
    // gives a null pointer here.
    auto *spread = static_cast<Spread *>(sqlite3_aggregate_context(context, 0));
    if (!spread || spread->count < 2) {
        sqlite3_result_null(context);
        return;
    }
    // Dividing by count - 1 leaves one value without a result, hence the NULL above. For 2, 4, 6
    // this is 8 / 2 = 4, and the deviation is 2.
    const double variance = spread->squares / double(spread->count - 1);
    sqlite3_result_double(context, deviation ? std::sqrt(variance) : variance);
}

void stdevFinal(sqlite3_context *context) { spreadFinal(context, true); }

// tav_first(x): the first value of the group, in the order the rows come.
void firstStep(sqlite3_context *context, int, sqlite3_value **values)
{
    // The state is a single pointer, null until the first row. A NULL value is duplicated too, as
    // an object of its own, so a NULL in the first row stays the group's first value. The copy is
    // needed because SQLite's argument values last only for the call.
    auto **first = static_cast<sqlite3_value **>(sqlite3_aggregate_context(context, sizeof(sqlite3_value *)));
    if (first && !*first)
        *first = sqlite3_value_dup(values[0]);
}

void firstFinal(sqlite3_context *context)
{
    auto **first = static_cast<sqlite3_value **>(sqlite3_aggregate_context(context, 0));
    if (!first || !*first) {
        sqlite3_result_null(context);
        return;
    }
    // SQLite copies the result, so the duplicate can be freed right after. It releases the state
    // block itself but knows nothing of what the pointer in it owns.
    sqlite3_result_value(context, *first);
    sqlite3_value_free(*first);
}
void varFinal(sqlite3_context *context) { spreadFinal(context, false); }

std::int64_t scaledUnits(const Decimal &number, int scale)
{
    // Brings the number to the stored scale first, so its units are the integer to store: 12.5 at
    // scale 2 becomes 1250.
    return std::int64_t(number.withScale(scale).units());
}

// Binds a value as it is stored (`scale`: the power of ten of a number).
int bindValue(sqlite3_stmt *statement, int index, const Value &value, int scale)
{
    switch (value.type()) {
    case Type::Null:
        return sqlite3_bind_null(statement, index);
    case Type::Character:
    case Type::Memo: {
        // The bytes live in a local that ends with this block, so SQLITE_TRANSIENT makes SQLite
        // take its own copy before the return.
        const QByteArray text = utf8(text::rtrim(value.text()));
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case Type::Numeric:
    case Type::Currency:
        return sqlite3_bind_int64(statement, index, scaledUnits(value.toDecimal(), scale));
    case Type::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case Type::Integer:
        return sqlite3_bind_int64(statement, index, value.toInt());
    case Type::Logical:
        return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
    case Type::Date: {
        if (value.toDate().isEmpty())
            return sqlite3_bind_null(statement, index);
        // Year first with fixed widths, so comparing the text also compares the dates.
        const QByteArray text = utf8(value.toDate().toQDate().toString(QStringLiteral("yyyy-MM-dd")));
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case Type::DateTime: {
        if (value.toDateTime().isEmpty())
            return sqlite3_bind_null(statement, index);
        const QByteArray text = utf8(value.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case Type::General:
    case Type::Blob:
        return sqlite3_bind_blob(statement, index, value.bytes().constData(), int(value.bytes().size()), SQLITE_TRANSIENT);
    }
    return sqlite3_bind_null(statement, index);
}

// A parameter as its own value: numbers unscaled.
int bindParameter(sqlite3_stmt *statement, int index, const Value &value)
{
    // A parameter belongs to no column, so there is no scale to apply: 12.5 is bound as 12.5,
    // while a loaded field with two decimals holds 1250. Integers go on to bindValue() and stay
    // exact.
    if (value.isNumeric() && value.type() != Type::Integer)
        return sqlite3_bind_double(statement, index, value.toDouble());
    return bindValue(statement, index, value, 0);
}

QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

Decimal columnNumber(sqlite3_stmt *statement, int column, int exponent, int decimals)
{
    // An integer result is still exact units: 12345 with exponent 2 is 123.45. An average or a
    // deviation comes back as a real, so it is divided as a double: 12345.5 / 100 = 123.455, then
    // brought to the wanted decimals.
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
        return Decimal::fromUnits(sqlite3_column_int64(statement, column), exponent).withScale(decimals);
    return Decimal::fromDouble(sqlite3_column_double(statement, column) / std::pow(10.0, exponent), decimals)
        .withScale(decimals);
}

Value columnValue(sqlite3_stmt *statement, int column, const LocalSql::Column &described)
{
    const Field &field = described.field;
    // NULL becomes the field type's blank value, which is how an empty date stored as NULL comes
    // back as a blank one.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return Value::blank(field.type, field.width);
    switch (field.type) {
    case Type::Numeric: return Value::number(columnNumber(statement, column, described.scaleExponent, field.decimals));
    case Type::Currency: return Value::currency(columnNumber(statement, column, described.scaleExponent, 4));
    case Type::Float: return Value::floating(columnNumber(statement, column, described.scaleExponent, field.decimals).toDouble());
    case Type::Integer: return Value::integer(columnNumber(statement, column, described.scaleExponent, 0).toInt64());
    case Type::Logical: return Value::logical(sqlite3_column_int64(statement, column) != 0);
    case Type::Date: return Value::date(Date::parse(columnText(statement, column)));
    case Type::DateTime: return Value::dateTime(DateTime::parse(columnText(statement, column)));
    case Type::Memo: return Value::memo(columnText(statement, column));
    case Type::General:
    case Type::Blob:
        return Value::binary(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                        sqlite3_column_bytes(statement, column)),
                             field.type);
    // Loading cut the trailing blanks, so the text is padded to the field's width again; longer
    // text, such as a joined expression, is cut to it.
    default: return Value::character(columnText(statement, column).leftJustified(field.width, QLatin1Char(' '), true));
    }
}

// A prepared statement finalized on every way out.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    // Finalizing a null handle does nothing, so a failed prepare needs no case of its own.
    ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

// The state behind one registered SQL function. SQLite keeps a bare pointer to it, so it must stay
// at the same address until the connection closes. The shared stores in tables keep the rows alive
// for as long.
struct LocalSql::RowFunction {
    Expression expression;
    QList<RowTable> tables;
    std::vector<RowViewRow> rows;

    // Called by SQLite for each evaluation: points every table's row at the given rowid, builds a
    // scope over them, evaluates the expression and converts the result.
    static void call(sqlite3_context *context, int count, sqlite3_value **values)
    {
        auto *self = static_cast<RowFunction *>(sqlite3_user_data(context));
        ExprScope scope;
        for (int i = 0; i < count && i < self->tables.size(); ++i) {
            const RowStore &store = *self->tables[i].rows;
            int row = -1;
            if (sqlite3_value_type(values[i]) != SQLITE_NULL) {
                const std::int64_t recno = sqlite3_value_int64(values[i]);
                // Undoes the row + 1 of loadTable(): rowid 5 is row 4. NULL and numbers outside
                // the store leave row at -1, the blank row.
                row = recno >= 1 && recno <= store.rowCount() ? int(recno - 1) : -1;
            }
            // The scope keeps a pointer to this element, which is why rows gets its full size at
            // registration and does not grow here.
            self->rows[std::size_t(i)].setRow(RowView(&store, row));
            scope.setAlias(self->tables[i].alias, &self->rows[std::size_t(i)]);
        }
        // The first table is also the current one, apart from its alias. A function without tables
        // has no current row.
        if (!self->rows.empty())
            scope.setCurrent(&self->rows.front());
        const EvalResult result = self->expression.evaluate(scope);
        if (!result.ok()) {
            const QByteArray error = utf8(self->expression.text() + QStringLiteral(": ") + result.error);
            sqlite3_result_error(context, error.constData(), int(error.size()));
            return;
        }
        const Value &value = result.value;
        switch (value.type()) {
        case Type::Null: sqlite3_result_null(context); break;
        case Type::Logical: sqlite3_result_int(context, value.toBool() ? 1 : 0); break;
        case Type::Integer: sqlite3_result_int64(context, value.toInt()); break;
        // Numbers leave unscaled, so a result column taken straight from a row function needs
        // scaleExponent 0.
        case Type::Numeric:
        case Type::Currency:
        case Type::Float: sqlite3_result_double(context, value.toDouble()); break;
        case Type::Date:
        case Type::DateTime: {
            // Dates use the same text form as loaded ones, and text below loses its trailing
            // blanks likewise, so results compare equal to loaded columns.
            const QByteArray text = utf8(value.type() == Type::Date
                                             ? value.toDate().toQDate().toString(QStringLiteral("yyyy-MM-dd"))
                                             : value.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = utf8(text::rtrim(value.toDisplayString()));
            sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
};

LocalSql::LocalSql()
{
    // Each ":memory:" connection has a database of its own, so instances share no tables. A
    // constructor returns nothing, so a failure shows only in lastError().
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
        failSqlite(QStringLiteral("A helyi adatbázis nem nyitható meg"));
        return;
    }
    sqlite3_create_collation(db_, "HU", SQLITE_UTF8, nullptr, huCollate);
    sqlite3_create_function(db_, "stdev", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, stdevFinal);
    sqlite3_create_function(db_, "var", 1, SQLITE_UTF8, nullptr, nullptr, spreadStep, varFinal);
    sqlite3_create_function(db_, "tav_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, firstFinal);
}

// The connection closes here, before the members are destroyed, so the row functions outlive every
// use SQLite can make of them.
LocalSql::~LocalSql() { sqlite3_close(db_); }

int LocalSql::storedScale(const Field &field)
{
    switch (field.type) {
    case Type::Numeric: return field.decimals;
    case Type::Currency: return 4;
    default: return 0;
    }
}

QString LocalSql::quoted(const QString &name)
{
    // An empty result means refusal, and callers test for it. Names cannot be bound as parameters,
    // so this check guards what goes into the SQL text.
    if (name.isEmpty() || name[0].isDigit())
        return {};
    // isLetterOrNumber() accepts accented letters as well, hence the separate limit to ASCII. No
    // quote character gets through, so none needs escaping.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return {};
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool LocalSql::fail(const QString &message)
{
    lastError_ = message;
    return false;
}

bool LocalSql::failSqlite(const QString &what)
{
    // sqlite3_errmsg() describes the connection's latest call, so this must run before any other
    // SQLite call.
    return fail(what + QStringLiteral(": ") + QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "nincs adatbázis"));
}

bool LocalSql::execute(const QString &sql, const QList<Value> &parameters)
{
    Statement statement;
    // SQLite compiles only the first statement of the text; anything after its semicolon is not
    // run.
    if (sqlite3_prepare_v2(db_, utf8(sql).constData(), -1, &statement.handle, nullptr) != SQLITE_OK)
        return failSqlite(sql);
    // SQLite counts parameters from 1. Those left unbound read as NULL.
    for (int i = 0; i < parameters.size(); ++i)
        bindParameter(statement.handle, i + 1, parameters[i]);
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE || failSqlite(sql);
}

bool LocalSql::loadTable(const QString &name, const ResultSet &set, const QStringList &indexed)
{
    const QString table = quoted(name);
    if (table.isEmpty())
        return fail(QStringLiteral("Érvénytelen táblanév: ") + name);
    QStringList names, columns, markers;
    QList<int> scales;
    for (const Field &field : set.fields()) {
        // Every name is checked before the drop below, so a bad one leaves an existing table
        // untouched. Columns are named in lower case.
        const QString column = quoted(field.name.toLower());
        if (column.isEmpty())
            return fail(QStringLiteral("Érvénytelen mezőnév: ") + field.name);
        const bool number = field.type == Type::Numeric || field.type == Type::Currency || field.type == Type::Integer
                            || field.type == Type::Logical;
        names << column;
        // Scaled decimals are integers to SQLite too. The text type keeps digits in character
        // fields as written, such as the zeros of "007", and stores blobs unchanged.
        columns << column + (field.type == Type::Float ? QStringLiteral(" real")
                             : number                  ? QStringLiteral(" integer")
                                                       : QStringLiteral(" text"));
        markers << QStringLiteral("?");
        scales << storedScale(field);
    }
    if (!execute(QStringLiteral("drop table if exists ") + table)
        || !execute(QStringLiteral("create table %1 (%2)").arg(table, columns.join(QStringLiteral(", ")))))
        return false;
    const QString insert = QStringLiteral("insert into %1 (rowid, %2) values (?, %3)")
                               .arg(table, names.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));
    Statement statement;
    // Compiling the insert needs the table, so this comes after the create.
    if (sqlite3_prepare_v2(db_, utf8(insert).constData(), -1, &statement.handle, nullptr) != SQLITE_OK)
        return failSqlite(insert);
    // One transaction for all rows spares SQLite a commit per insert.
    execute(QStringLiteral("begin"));
    const RowStore &store = *set.store();
    for (int row = 0; row < store.rowCount(); ++row) {
        if (store.isDeleted(row))
            continue;
        // The rowid is the record number, not a running count: with row 1 deleted, rows 0 and 2
        // get rowids 1 and 3. Row functions rely on this.
        sqlite3_bind_int64(statement.handle, 1, row + 1);
        // Parameter 1 is the rowid, so column 0 goes to parameter 2.
        for (int column = 0; column < store.fieldCount(); ++column)
            bindValue(statement.handle, column + 2, store.value(row, column), scales[column]);
        if (sqlite3_step(statement.handle) != SQLITE_DONE) {
            failSqlite(insert);
            execute(QStringLiteral("rollback"));
            return false;
        }
        // A statement must be reset before it can be bound and run again.
        sqlite3_reset(statement.handle);
    }
    if (!execute(QStringLiteral("commit")))
        return false;
    // Indexes are built once over the finished rows instead of being updated at each insert.
    // Dropping the old table dropped its indexes, and "if not exists" lets a column be listed
    // twice.
    for (const QString &column : indexed) {
        const QString quotedColumn = quoted(column.trimmed().toLower());
        if (quotedColumn.isEmpty())
            return fail(QStringLiteral("Érvénytelen mezőnév: ") + column);
        const QString index = quoted(name + QStringLiteral("_") + column.trimmed().toLower());
        if (!execute(QStringLiteral("create index if not exists %1 on %2 (%3)").arg(index, table, quotedColumn)))
            return false;
    }
    return true;
}

bool LocalSql::addRowFunction(const QString &name, const Expression &expression, const QList<RowTable> &tables)
{
    if (quoted(name).isEmpty())
        return fail(QStringLiteral("Érvénytelen függvénynév: ") + name);
    auto function = std::make_unique<RowFunction>();
    function->expression = expression;
    function->tables = tables;
    // Sized once, before SQLite learns the pointer, since call() hands out addresses of these
    // elements.
    function->rows.resize(std::size_t(tables.size()));
    // The number of tables is the argument count, so a call with another number of rowids fails
    // when the statement is prepared. No destructor is passed: ownership stays with functions_, or
    // ends here on failure.
    if (sqlite3_create_function(db_, utf8(name).constData(), int(tables.size()), SQLITE_UTF8, function.get(),
                                RowFunction::call, nullptr, nullptr)
        != SQLITE_OK)
        return failSqlite(name);
    functions_.push_back(std::move(function));
    return true;
}

std::shared_ptr<ResultSet> LocalSql::select(const QString &sql, const QList<Value> &parameters,
                                            const QList<Column> &columns, const QString &name)
{
    Statement statement;
    if (sqlite3_prepare_v2(db_, utf8(sql).constData(), -1, &statement.handle, nullptr) != SQLITE_OK) {
        failSqlite(sql);
        return nullptr;
    }
    for (int i = 0; i < parameters.size(); ++i)
        bindParameter(statement.handle, i + 1, parameters[i]);
    FieldList fields;
    for (const Column &column : columns)
        fields << column.field;
    auto result = std::make_shared<ResultSet>(name, fields);
    // The shorter side decides: surplus statement columns are ignored, and fields without a column
    // keep their blank value.
    const int count = std::min(int(columns.size()), sqlite3_column_count(statement.handle));
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        Row row = result->store()->blankRow();
        for (int column = 0; column < count; ++column)
            row[column] = columnValue(statement.handle, column, columns[column]);
        result->store()->appendLoaded(std::move(row));
    }
    // Errors met while running, such as a failed row function, end the loop too; the rows read so
    // far are then dropped rather than returned as a full result.
    if (rc != SQLITE_DONE) {
        failSqlite(sql);
        return nullptr;
    }
    result->goTop();
    return result;
}

}  // namespace tav
