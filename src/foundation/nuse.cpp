/*
 * Opens a local table file and registers it in a data scope as the current set, under an alias
 * that is given or derived from the file name. The alias is tried first, then the file is opened,
 * and a failure at either later step goes through one error path.
 */
#include "foundation/nuse.h"

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/table/local_table.h"

namespace tav {

namespace {

// The part after the last separator of either kind.
QString lastPart(const QString &path)
{
    // A missing separator gives -1, so a bare name starts at 0 and comes back whole; 'dbf\tlt'
    // starts at 4.
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
}

}  // namespace

QString localTablePath(const QString &dbfnev)
{
    QString name = dbfnev.trimmed();
    // Only the last part is tested, so a point in a folder name does not suppress the extension.
    if (!lastPart(name).contains(QLatin1Char('.')))
        name += QStringLiteral(".dbf");
    return workingPath(name);
}

QString defaultAlias(const QString &dbfnev)
{
    const QString name = lastPart(dbfnev.trimmed());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

bool nuse(DataScope &scope, const QString &dbfnev, bool megmod, const QString &aliasnev, bool agen, bool uzenj,
          std::source_location where)
{
    const QString given = aliasnev.trimmed();
    const QString alias = given.isEmpty() ? defaultAlias(dbfnev) : given;
    // For an alias already open, megmod and agen have no effect.
    if (scope.select(alias))
        return true;

    TableOpening opening{dbfnev, uzenj};
    const auto fail = [&](int number, const QString &message) {
        Errors(opening, number, routineName(where), int(where.line()), message);
        // The handler may change opening.result, and that becomes nuse's answer.
        return opening.result;
    };
    TableOpenOptions open;
    open.mode = megmod ? TableOpenMode::Exclusive : TableOpenMode::Shared;
    open.again = agen;
    TableOpenResult opened = LocalTable::open(localTablePath(dbfnev), open);
    if (!opened.ok())
        return fail(opened.error.number, opened.error.message);
    auto set = std::make_shared<ResultSet>(alias, std::move(opened.store));
    if (!scope.open(set, alias))
        return fail(0, QStringLiteral("Érvénytelen aliasnév: ") + alias);
    // The order is set before goTop, so the pointer lands on the first row of that order.
    if (set->tagCount() > 0)
        set->setOrder(1);
    set->goTop();
    return true;
}

bool nuse(const QString &dbfnev, bool megmod, const QString &aliasnev, bool agen, bool uzenj,
          std::source_location where)
{
    return nuse(*DataScope::global(), dbfnev, megmod, aliasnev, agen, uzenj, where);
}

}  // namespace tav
