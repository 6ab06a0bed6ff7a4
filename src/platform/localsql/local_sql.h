#pragma once
// Local SQL over result sets: an in-memory SQLite database into which result
// sets are loaded as tables, so that joins, grouping, aggregates and sorting
// of rows already fetched run on a proven engine.
//
// How values are stored: text without its trailing blanks (padded values
// join and group as equal), numbers of N and Y fields as integers scaled
// by 10^decimals (Y: 4), so sums stay exact, F as reals, integers as they are, dates as
// 'yyyy-mm-dd', date-times as 'yyyy-mm-dd hh:mm:ss', logicals 1/0, the empty
// date and null as NULL. The rowid of a loaded row is its record number.
//
// Registered on every database: the collation HU (Hungarian order, trailing
// blanks ignored), the aggregates stdev and var (sample standard deviation
// and variance, as SQL Server's STDEV and VAR), tav_first (a group's first
// value, for plain columns beside aggregates), and the row functions that
// addRowFunction() makes from compiled expressions.

#include "platform/expr/expr_expression.h"
#include "platform/rows/result_set.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace tav {

class LocalSql {
public:
    // A result column: the field it becomes and by how many powers of ten its
    // stored number must be divided (the field's stored scale, twice that for
    // a variance, 0 for a count).
    struct Column {
        Field field;
        int scaleExponent = 0;
    };
    // A table a row function reads: its name in statements and its rows.
    struct RowTable {
        QString alias;
        std::shared_ptr<const RowStore> rows;
    };

    LocalSql();
    ~LocalSql();
    LocalSql(const LocalSql &) = delete;
    LocalSql &operator=(const LocalSql &) = delete;

    // The power of ten a field's numbers are stored in (0 for non-numbers).
    static int storedScale(const Field &field);
    // `name` quoted for a statement; '' when it is not a plain name (letters,
    // digits, underscore, not starting with a digit).
    static QString quoted(const QString &name);

    // Loads the live rows of `set` (deleted ones left out, filter and order
    // aside) as table `name`, replacing one of that name, with an index on
    // each of `indexed`. False with lastError().
    bool loadTable(const QString &name, const ResultSet &set, const QStringList &indexed = {});
    // A scalar function `name` whose arguments are the rowids of `tables`, in
    // order: it evaluates `expression` with each table's row known under its
    // alias (a NULL rowid, from an outer join, gives that table's blank row).
    // A failed evaluation fails the statement with the expression's error.
    bool addRowFunction(const QString &name, const Expression &expression, const QList<RowTable> &tables);
    // Runs the SELECT `sql`, its '?' bound to `parameters` in order, into a
    // new result set `name` of `columns` (by position; rows in the order the
    // statement gives). nullptr with lastError().
    std::shared_ptr<ResultSet> select(const QString &sql, const QList<Value> &parameters, const QList<Column> &columns,
                                      const QString &name);
    // Runs a statement that gives no rows (CREATE TABLE ... AS, DROP ...).
    bool execute(const QString &sql, const QList<Value> &parameters = {});

    const QString &lastError() const { return lastError_; }

private:
    struct RowFunction;
    bool fail(const QString &message);
    bool failSqlite(const QString &what);

    sqlite3 *db_ = nullptr;
    std::vector<std::unique_ptr<RowFunction>> functions_;
    QString lastError_;
};

}  // namespace tav
