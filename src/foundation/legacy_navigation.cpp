/*
 * Seeks, steps and copies rows between tables that are named by file. Each public routine that
 * takes a table name turns it into an alias with legacyAlias() and finds the source in the
 * DataScope or opens it there, where it stays open with its order and record pointer as the
 * routine left them. xseek(), xskip() and xseek_select() put their rows into a result set emptied
 * beforehand, while seek_fill() updates rows already there and dbf_todbf() appends converted ones.
 * A false return covers a refused call, a failed open and a row not found alike.
 */
#include "foundation/legacy_navigation.h"

#include "foundation/common_routines.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/expr/expr_result_set.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"

#include <QDir>

namespace tav {

namespace {

// The set `fileName` names, opened shared when it is not open yet.
std::shared_ptr<ResultSet> tableOf(DataScope &scope, const QString &fileName)
{
    const QString alias = legacyAlias(fileName);
    if (!scope.used(alias)) {
        CurrentAreaGuard keep(scope);
        if (!nuse(scope, fileName.trimmed(), false, alias))
            return nullptr;
    }
    return scope.set(alias);
}

// A work file's name stays inside the working folder.
bool insideWorkingFolder(const QString &fileName)
{
    const QString native = nativePath(fileName.trimmed());
    // The colon test catches drive names where the platform does not count them as absolute. A
    // ".." part is refused even in "a/../b", which would stay inside.
    if (native.isEmpty() || QDir::isAbsolutePath(native) || native.contains(u':'))
        return false;
    const QStringList parts = native.split(u'/', Qt::SkipEmptyParts);
    return !parts.contains(QStringLiteral(".."));
}

// The result file emptied when it is open, else created with `structure` and
// opened exclusive (not made current).
std::shared_ptr<ResultSet> emptyResult(DataScope &scope, const QString &result_file, const FieldList &structure)
{
    const QString alias = legacyAlias(result_file);
    // An open set keeps its own structure; `structure` serves a new file. If the set cannot be
    // emptied the call fails.
    if (std::shared_ptr<ResultSet> open = scope.set(alias))
        return open->zap() ? open : nullptr;
    if (!insideWorkingFolder(result_file)) {
        messagebox2(QStringLiteral("A munkaállomány csak a munkakönyvtárban lehet: ") + result_file, msgbox::IconStop);
        return nullptr;
    }
    TableOpenResult created = LocalTable::create(localTablePath(result_file), structure, TableOpenMode::Exclusive);
    if (!created.ok()) {
        messagebox2(created.error.message, msgbox::IconStop);
        return nullptr;
    }
    auto set = std::make_shared<ResultSet>(alias, std::move(created.store));
    return scope.open(set, alias, false) ? set : nullptr;
}

// The current row of `source` appended to `result`, fields matched by name.
bool copyCurrent(const ResultSet &source, ResultSet &result)
{
    return result.appendBlank() && result.gatherFrom(source);
}

// The current row of `source` as the only row of `result_file`.
bool onlyRow(DataScope &scope, const ResultSet &source, const QString &result_file)
{
    const std::shared_ptr<ResultSet> result = emptyResult(scope, result_file, source.fields());
    return result && (source.eof() || copyCurrent(source, *result));
}

// An expression evaluated on the current record of `set`.
EvalResult evaluateOn(const Expression &expression, ResultSet &set, const DataScope &scope)
{
    // Field names resolve against the set's current record, so the caller has to position the set
    // first.
    ResultSetRow row(&set);
    ExprScope names;
    names.setCurrent(&row);
    names.setDataScope(&scope);
    return expression.evaluate(names);
}

void endMessage(bool need_message, const char *text)
{
    if (need_message)
        messagebox2(QString::fromUtf8(text), msgbox::IconStop);
}

}  // namespace

QString legacyAlias(const QString &fileName)
{
    const QString native = nativePath(fileName.trimmed());
    const QString name = native.mid(native.lastIndexOf(u'/') + 1);
    // Cuts at the first point, and left(-1) returns the whole name when there is none:
    // "adat/cikk.dbf" and "cikk" both give "cikk".
    return name.left(name.indexOf(u'.'));
}

bool softseek(DataScope &scope, const Value &_mit)
{
    ResultSet *set = scope.current();
    return set && set->seek(_mit, SeekMatch::Prefix, true);
}

bool xseek(DataScope &scope, const QString &dbf_name, const QString &order_name, const Value &find_string,
           const QString &result_file, int remote_connection)
{
    if (remote_connection != 0)
        return false;
    const std::shared_ptr<ResultSet> source = tableOf(scope, dbf_name);
    if (!source || !source->setOrder(order_name.trimmed()))
        return false;
    const bool found = source->seek(find_string);
    // A missing key still fills the result file, with the last row of the order.
    if (!found)
        source->goBottom();
    return onlyRow(scope, *source, result_file) && found;
}

bool xskip(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &find_order,
           const Value &find_string, int skip_rate, const QString &result_file, bool need_message,
           int remote_connection)
{
    if (remote_connection != 0)
        return false;
    const std::shared_ptr<ResultSet> source = tableOf(scope, dbf_name);
    if (!source || !source->setOrder(find_order.trimmed()))
        return false;
    // The starting row is looked up in find_order and the step taken in order_name, so the order
    // changes between the two while the record pointer stays on the row.
    source->seek(find_string);
    if (source->eof()) {
        source->goBottom();
        endMessage(need_message, "Állomány vége!");
        return false;
    }
    if (!source->setOrder(order_name.trimmed()))
        return false;
    // A negative rate moves that many rows back; 0 and every positive rate move one row forward.
    // Past either end the pointer is put on the first or last row and the result file is left
    // untouched.
    if (!source->skip(skip_rate < 0 ? skip_rate : 1)) {
        if (skip_rate < 0) {
            source->goTop();
            endMessage(need_message, "Állomány eleje!");
        } else {
            source->goBottom();
            endMessage(need_message, "Állomány vége!");
        }
        return false;
    }
    return result_file.trimmed().isEmpty() || onlyRow(scope, *source, result_file);
}

bool xseek_select(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &find_string,
                  const QString &result_file, const QString &macro_for, int remote_connection)
{
    if (remote_connection != 0)
        return false;
    const std::shared_ptr<ResultSet> source = tableOf(scope, dbf_name);
    // Order 0 has no tag, and the loop below needs one to compare keys.
    if (!source || !source->setOrder(order_name.trimmed()) || source->orderNumber() == 0)
        return false;
    // Compiled before the result is emptied, so a faulty condition leaves earlier results in
    // place.
    const Expression condition = Expression::compile(macro_for.trimmed().isEmpty() ? QStringLiteral("1=1") : macro_for);
    if (!condition.isValid())
        return false;
    const std::shared_ptr<ResultSet> result = emptyResult(scope, result_file, source->fields());
    if (!result)
        return false;

    const Value key = Value::character(find_string.trimmed());
    const IndexTag *tag = source->store()->tag(source->orderNumber());
    const TagKey sought = TagKey::from(key);
    bool copied = false;
    // The order keeps equal prefixes together, so the scan starts at the first match and stops at
    // the first row that differs: for "AB" it takes AB1 and AB2 and ends at AC. The tag counts
    // records from 0, hence recno() - 1.
    for (bool on = source->seek(key, SeekMatch::Prefix, false); on && !source->eof(); on = source->skip()) {
        if (!tag->matches(source->recno() - 1, sought, false))
            break;
        const EvalResult holds = evaluateOn(condition, *source, scope);
        // copyCurrent() is on the left of || so that rows after the first are copied too.
        if (holds.ok() && holds.value.toBool())
            copied = copyCurrent(*source, *result) || copied;
    }
    return copied;
}

bool seek_fill(DataScope &scope, const QString &dbf_name, const QString &order_name, const QString &give_field,
               const QString &result_file, const QString &find_string, const QString &result_field)
{
    const std::shared_ptr<ResultSet> source = tableOf(scope, dbf_name);
    // The result has to be open already; unlike the source it is not opened here.
    const std::shared_ptr<ResultSet> result = scope.set(legacyAlias(result_file));
    if (!source || !result || !source->setOrder(order_name.trimmed()))
        return false;
    const int target = result->fieldIndex(result_field.trimmed());
    const Expression key = Expression::compile(find_string);
    const Expression give = Expression::compile(give_field);
    if (target < 0 || !key.isValid() || !give.isValid())
        return false;

    bool any = false;
    for (bool on = result->goTop(); on; on = result->skip()) {
        const EvalResult sought = evaluateOn(key, *result, scope);
        // Rows whose key fails, is empty or is missing from the source keep their old value.
        if (!sought.ok() || isempty(sought.value) || !source->seek(sought.value))
            continue;
        any = true;
        const EvalResult value = evaluateOn(give, *source, scope);
        if (value.ok())
            result->replace(target, value.value);
    }
    return any;
}

bool dbf_todbf(DataScope &scope, const QString &search_table, const QString &result_table, bool re_create,
               const QString &convert_table)
{
    const std::shared_ptr<ResultSet> source = tableOf(scope, search_table);
    const std::shared_ptr<ResultSet> map = source ? tableOf(scope, convert_table) : nullptr;
    if (!map)
        return false;
    const QString alias = legacyAlias(result_table);
    // With re_create set, the result has to be open already and gets rows appended to what it
    // holds; otherwise it is opened exclusively if needed and emptied below.
    if (!re_create) {
        CurrentAreaGuard keep(scope);
        if (!scope.used(alias) && !nuse(scope, result_table.trimmed(), true, alias))
            return false;
    }
    const std::shared_ptr<ResultSet> result = scope.set(alias);
    if (!result)
        return false;

    struct Assignment {
        Expression mit;
        int column;
    };
    QList<Assignment> assignments;
    const int mit = map->fieldIndex(QStringLiteral("mit"));
    const int hova = map->fieldIndex(QStringLiteral("hova"));
    if (mit < 0 || hova < 0)
        return false;
    // Each map row gives an expression in mit and a target field in hova; blank targets are
    // skipped. The whole map is checked before zap(), so a bad row costs no data.
    for (bool on = map->goTop(); on; on = map->skip()) {
        const QString target = map->value(hova).text().trimmed();
        if (target.isEmpty())
            continue;
        Assignment a{Expression::compile(map->value(mit).text()), result->fieldIndex(target)};
        if (!a.mit.isValid() || a.column < 0)
            return false;
        assignments.append(a);
    }
    if (!re_create && !result->zap())
        return false;

    for (bool on = source->goTop(); on; on = source->skip()) {
        if (!result->appendBlank())
            return false;
        for (const Assignment &a : assignments) {
            const EvalResult value = evaluateOn(a.mit, *source, scope);
            // Empty or failed values leave the field as appendBlank() made it.
            if (value.ok() && !isempty(value.value))
                result->replace(a.column, value.value);
        }
    }
    return true;
}

}  // namespace tav
