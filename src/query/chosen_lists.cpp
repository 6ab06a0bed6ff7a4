// The chosen and sort lists of page "Tartalom" and a new query: what the
// list buttons and "Új" do to the builder's work tables.
#include "query/query_builder.h"

#include "platform/rows/data_scope.h"
#include "query/row_access.h"

namespace tav {

namespace {

const QString kKivmezo = QStringLiteral("kivmezo");

// Works on the current row, so the caller moves there first. `rel` is cleared for removeAll()
// alone; removeFields() leaves it.
void clearMarks(ResultSet &kivmezo, bool withSort)
{
    rows::put(kivmezo, "pozjel", QStringLiteral(" "));
    rows::put(kivmezo, "_group", QStringLiteral(" "));
    if (withSort)
        rows::put(kivmezo, "rel", QStringLiteral(" "));
}

}  // namespace

bool QueryBuilder::addField(int recno)
{
    const auto kivmezo = set(kKivmezo);
    // The result counts as outdated even if the field turns out not to be added.
    q1_exist = false;
    // Tests membership first, so a field already chosen moves no row pointer and enters neither
    // list twice.
    const bool added = !chosen.contains(recno) && kivmezo->go(recno) && !kivmezo->isDeleted();
    if (added) {
        chosen.append(recno);
        sorted.append(recno);
        rows::put(*kivmezo, "pozjel", QStringLiteral("X"));
    }
    showLevel(akt_stru);
    // Puts the pointer back on the asked row, wherever showLevel() left it.
    if (recno > 0)
        kivmezo->go(recno);
    return added;
}

void QueryBuilder::addAllShown()
{
    const auto kivmezo = set(kKivmezo);
    // Goes by the rows the present filter shows, so fields of other levels are not taken.
    for (int recno : kivmezo->visibleRecnos())
        if (!chosen.contains(recno)) {
            kivmezo->go(recno);
            chosen.append(recno);
            sorted.append(recno);
            rows::put(*kivmezo, "pozjel", QStringLiteral("X"));
        }
    q1_exist = false;
    showLevel(akt_stru);
}

QString QueryBuilder::removeFields(const QList<int> &recnos)
{
    const auto kivmezo = set(kKivmezo);
    QString expression;
    // Marks are cleared while walking `chosen`; the lists shrink in a second loop, since removing
    // here would upset this one. With several generated fields the last one's `ertek` is returned.
    for (int recno : chosen) {
        if (!recnos.contains(recno) || !kivmezo->go(recno))
            continue;
        clearMarks(*kivmezo, false);
        if (rows::flag(*kivmezo, "generalt"))
            expression = rows::text(*kivmezo, "ertek");
    }
    for (int recno : recnos) {
        chosen.removeAll(recno);
        sorted.removeAll(recno);
    }
    q1_exist = false;
    showLevel(akt_stru);
    return expression;
}

void QueryBuilder::removeAll()
{
    const auto kivmezo = set(kKivmezo);
    // Chosen fields may belong to several levels, so the filter goes before the walk over the
    // records.
    kivmezo->clearFilter();
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno)
        if (kivmezo->go(recno))
            clearMarks(*kivmezo, true);
    chosen.clear();
    sorted.clear();
    q1_exist = false;
    showLevel(akt_stru);
}

void QueryBuilder::newQuery()
{
    // Comes first because it still redraws the old level; akt_stru changes only afterwards.
    removeAll();
    const auto sel = set(QStringLiteral("_sel"));
    sel->zap();
    sel->appendBlank();
    akt_stru = sfile;
    // Only the main table's own fields stay; computed fields of no table go too.
    const auto kivmezo = set(kKivmezo);
    kivmezo->clearFilter();
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno)
        if (kivmezo->go(recno) && !kivmezo->isDeleted() && !rows::same(rows::text(*kivmezo, "strunev"), sfile))
            kivmezo->deleteRecord();
    const auto lek1 = set(QStringLiteral("_lek1"));
    // Starts at 2: record 1 is the first level, which levelList and levelTables_ keep below as
    // well.
    for (int recno = 2; recno <= lek1->recCount(); ++recno)
        if (lek1->go(recno) && !lek1->isDeleted())
            lek1->deleteRecord();
    levelList = levelList.mid(0, 1);
    levelTables_ = levelTables_.mid(0, 1);
    levelPosition = int(levelList.size());
    previousVisible = false;
    showLevel(sfile);
    kivmezo->goTop();
}

}  // namespace tav
