#include "entry/a_kgrid_layout.h"

#include "platform/rows/result_set.h"
#include "platform/table/local_table.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tav {

namespace {

const QString kLayoutFile = QStringLiteral("ugridf.stp");
const QString kColumnFile = QStringLiteral("ugridsor.stp");

Field field(const char *name, Type type, int width, int decimals = 0)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

FieldList layoutFields()
{
    return {field("ugridfid", Type::Integer, 4), field("userid", Type::Integer, 4),
            field("s_alias", Type::Character, 10), field("formname", Type::Character, 20),
            field("contname", Type::Character, 20), field("lastindexc", Type::Character, 50),
            field("lastfixc", Type::Numeric, 2)};
}

FieldList columnFields()
{
    return {field("ugridfid", Type::Integer, 4), field("columnid", Type::Integer, 4),
            field("colorder", Type::Integer, 4), field("colwidth", Type::Integer, 4),
            field("alt_name", Type::Character, 30)};
}

// A view that hides deleted rows whatever the program's setting.
std::shared_ptr<ResultSet> viewOf(const QString &name, std::shared_ptr<RowStore> store)
{
    auto set = std::make_shared<ResultSet>(name, std::move(store));
    auto env = std::make_shared<Environment>(set->environment());
    env->deleted = true;
    set->setEnvironment(env);
    set->goTop();
    return set;
}

bool sameName(const Value &stored, const QString &name, int width)
{
    return stored.text().trimmed().compare(name.trimmed().left(width), Qt::CaseInsensitive) == 0;
}

// Goes to the layout row of `key`; false when there is none.
bool findLayout(ResultSet &layouts, const grid_layout_key &key)
{
    return layouts.locate(predicate([key](const RowView &r) {
        return r.value(QStringLiteral("userid"))->toInt() == key.userid &&
               sameName(*r.value(QStringLiteral("formname")), key.formname, 20) &&
               sameName(*r.value(QStringLiteral("s_alias")), key.s_alias, 10);
    }));
}

std::shared_ptr<const RowPredicate> ofLayout(std::int64_t id)
{
    return predicate([id](const RowView &r) { return r.value(QStringLiteral("ugridfid"))->toInt() == id; });
}

// What the user is told when a table would not open for the save.
QString openFailure(const TableError &error)
{
    if (error.number == table_error::kFileInUse || error.number == table_error::kAccessDenied)
        return QStringLiteral("A rács beállítása most nem menthető: a beállítás táblát más használja.");
    return error.message;
}

TableOpenResult openOrCreate(const QString &path, const FieldList &fields, const QStringList &autoIncrement)
{
    if (QFileInfo::exists(path))
        return LocalTable::open(path, {TableOpenMode::Exclusive});
    return LocalTable::create(path, fields, TableOpenMode::Exclusive, autoIncrement);
}

}  // namespace

std::optional<grid_layout> loadGridLayout(const QString &folder, const grid_layout_key &key)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(kLayoutFile)))
        return std::nullopt;
    const TableOpenResult opened = LocalTable::open(dir.filePath(kLayoutFile));
    if (!opened.ok())
        return std::nullopt;
    auto layouts = viewOf(QStringLiteral("ugridf"), opened.store);
    if (!findLayout(*layouts, key))
        return std::nullopt;
    grid_layout layout;
    layout.lastindexc = layouts->value(QStringLiteral("lastindexc"))->text().trimmed();
    layout.lastfixc = int(layouts->value(QStringLiteral("lastfixc"))->toInt());
    const std::int64_t id = layouts->value(QStringLiteral("ugridfid"))->toInt();
    const TableOpenResult columnsOpened = LocalTable::open(dir.filePath(kColumnFile));
    if (!columnsOpened.ok())
        return layout;
    auto columns = viewOf(QStringLiteral("ugridsor"), columnsOpened.store);
    for (bool on = columns->locate(ofLayout(id)); on; on = columns->continueLocate())
        layout.columns.push_back({int(columns->value(QStringLiteral("columnid"))->toInt()),
                                  int(columns->value(QStringLiteral("colorder"))->toInt()),
                                  int(columns->value(QStringLiteral("colwidth"))->toInt())});
    return layout;
}

std::optional<QString> saveGridLayout(const QString &folder, const grid_layout_key &key, const grid_layout &layout)
{
    const QDir dir(folder);
    const TableOpenResult columnsOpened = openOrCreate(dir.filePath(kColumnFile), columnFields(), {});
    if (!columnsOpened.ok())
        return openFailure(columnsOpened.error);
    const TableOpenResult layoutsOpened =
        openOrCreate(dir.filePath(kLayoutFile), layoutFields(), {QStringLiteral("ugridfid")});
    if (!layoutsOpened.ok())
        return openFailure(layoutsOpened.error);

    auto layouts = viewOf(QStringLiteral("ugridf"), layoutsOpened.store);
    const Value index = Value::character(layout.lastindexc.left(50));
    const Value fixed = Value::number(std::int64_t(layout.lastfixc));
    if (!findLayout(*layouts, key)) {
        Row row = layouts->store()->blankRow();
        row[1] = Value::integer(key.userid);
        row[2] = Value::character(key.s_alias.trimmed().left(10));
        row[3] = Value::character(key.formname.trimmed().left(20));
        row[5] = index;
        row[6] = fixed;
        if (!layouts->append(row))
            return layouts->lastError();
    } else if (!layouts->replace(QStringLiteral("lastindexc"), index) ||
               !layouts->replace(QStringLiteral("lastfixc"), fixed)) {
        return layouts->lastError();
    }
    const std::int64_t id = layouts->value(QStringLiteral("ugridfid"))->toInt();

    // The old column rows go for good: the tables are ours alone while open.
    auto columns = viewOf(QStringLiteral("ugridsor"), columnsOpened.store);
    for (bool on = columns->locate(ofLayout(id)); on; on = columns->continueLocate())
        if (!columns->deleteRecord())
            return columns->lastError();
    if (!columns->pack())
        return columns->lastError();
    for (const grid_layout_column &c : layout.columns)
        if (!columns->append({Value::integer(id), Value::integer(c.columnid), Value::integer(c.colorder),
                              Value::integer(c.colwidth), Value::character(QString())}))
            return columns->lastError();
    return std::nullopt;
}

}  // namespace tav
