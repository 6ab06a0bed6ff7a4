/*
 * Loads and stores one row of settings per form in a shared table. Reading and writing take the
 * same path: open the file under a fixed alias, find the row by the shortened form name, work on
 * that current row, and close the alias on return. Writing also creates a missing file or row, and
 * it sets the options only after rlc() has locked the row.
 */
#include "entry/form_options.h"

#include "foundation/nuse.h"
#include "foundation/record_lock.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QFileInfo>
#include <algorithm>

namespace tav {

namespace {

constexpr int kNameWidth = 15;
const QString kAlias = QStringLiteral("formok");

QString storedName(const QString &formName)
{
    // The second trim removes a blank that the cut may leave at the end: 'customer order list' is
    // cut to 'customer order ' and stored as 'customer order'. findRow() compares trimmed names,
    // so both sides must be shortened in this way.
    return formName.trimmed().left(kNameWidth).trimmed();
}

// Moves `set` to the row of `formName`; false when there is none.
bool findRow(ResultSet &set, const QString &formName)
{
    const QString wanted = storedName(formName);
    return set.locate(predicate([wanted](const RowView &row) {
        const std::optional<Value> name = row.value(QStringLiteral("_formname"));
        return name && name->text().trimmed() == wanted;
    }));
}

int number(const ResultSet &set, const char *field)
{
    return int(set.value(QString::fromLatin1(field)).value_or(Value()).toInt());
}

// Closes the file when the caller is done with it.
struct OpenOptions {
    DataScope &scope;
    ~OpenOptions() { scope.close(kAlias); }
};

}  // namespace

QString formOptionsFile()
{
    return QStringLiteral("formok.stp");
}

FieldList formOptionsFields()
{
    return {
        {QStringLiteral("_formname"), Type::Character, kNameWidth},
        {QStringLiteral("_top"), Type::Numeric, 3, 0},
        {QStringLiteral("_left"), Type::Numeric, 3, 0},
        {QStringLiteral("_lastrec"), Type::Currency, 8},
        {QStringLiteral("_save"), Type::Numeric, 1, 0},
        {QStringLiteral("_del"), Type::Numeric, 1, 0},
        {QStringLiteral("_again"), Type::Numeric, 1, 0},
        {QStringLiteral("_order"), Type::Character, 10},
    };
}

std::optional<FormOptions> readFormOptions(DataScope &scope, const QString &formName)
{
    if (!QFileInfo::exists(localTablePath(formOptionsFile())))
        return std::nullopt;
    if (!nuse(scope, formOptionsFile(), false, kAlias))
        return std::nullopt;
    // Declared after nuse() has succeeded, so a failed open closes nothing, while each later
    // return closes the alias.
    const OpenOptions open{scope};
    ResultSet &set = *scope.set(kAlias);
    if (!findRow(set, formName))
        return std::nullopt;
    FormOptions options;
    options.top = number(set, "_top");
    options.left = number(set, "_left");
    options.lastrec = number(set, "_lastrec");
    options.save = number(set, "_save");
    options.del = number(set, "_del");
    options.again = number(set, "_again");
    options.order = set.value(QStringLiteral("_order")).value_or(Value()).text().trimmed();
    return options;
}

bool writeFormOptions(DataScope &scope, const QString &formName, const FormOptions &options)
{
    const QString path = localTablePath(formOptionsFile());
    // The result of the creation is not looked at: nuse() below decides whether there is a table
    // to work with, whoever made it.
    if (!QFileInfo::exists(path))
        LocalTable::create(path, formOptionsFields(), TableOpenMode::Shared);  // another program may win the race
    if (!nuse(scope, formOptionsFile(), false, kAlias))
        return false;
    const OpenOptions open{scope};
    ResultSet &set = *scope.set(kAlias);
    if (!findRow(set, formName)) {
        // A new row gets its name and then gives up its lock, so that new and existing rows both
        // take the lock through rlc() below.
        if (!Add(scope))
            return false;
        set.replace(QStringLiteral("_formname"), Value::character(storedName(formName)));
        set.unlockRecord();
    }
    if (!rlc(scope))
        return false;
    // The three-digit fields hold -99 to 999.
    const auto place = [](int v) { return Value::number(std::clamp(v, -99, 999)); };
    // A place of 1200 is stored as 999 and one of -150 as -99. The chain stops at the first field
    // that refuses its value: the fields after it are not written and the result is false.
    const bool written = set.replace(QStringLiteral("_top"), place(options.top))
                         && set.replace(QStringLiteral("_left"), place(options.left))
                         && set.replace(QStringLiteral("_lastrec"), Value::currency(Decimal::fromInt(options.lastrec)))
                         && set.replace(QStringLiteral("_order"), Value::character(options.order))
                         && set.replace(QStringLiteral("_save"), Value::number(options.save))
                         && set.replace(QStringLiteral("_del"), Value::number(options.del))
                         && set.replace(QStringLiteral("_again"), Value::number(options.again));
    // The row is shared, so its lock is released whether or not every field was written.
    set.unlockRecord();
    return written;
}

}  // namespace tav
