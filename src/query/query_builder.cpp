/*
 * Keeps the state of a query being built: the columns in `kivmezo`, one row per joined table in
 * `_lek1`, and the path of tables the user has walked. load() must succeed first, since it takes
 * the folder lock and opens the dictionary and work tables the other methods use. stru_le() then
 * enters a table, loading its columns on the first visit, and showLevel() filters the column list
 * to it. Since that filter hides rows, the searches read the store directly through liveRecnos().
 * Before the query is used, rel_write() turns the chosen and sorted lists into letters in the
 * rows.
 */
#include "query/query_builder.h"

#include "foundation/local_cache.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"
#include "query/row_access.h"
#include "query/special_programs.h"
#include "query/work_tables.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace tav {

namespace {

const QString kKivmezo = QStringLiteral("kivmezo");
const QString kLek1 = QStringLiteral("_lek1");
const QString kGener = QStringLiteral("_GENER");
// Keeps the number at two digits, as newComputedField() formats it.
constexpr int kMaxComputedFields = 99;

// The record numbers of `set`'s live rows (deleted ones hidden), filter and order aside.
std::vector<int> liveRecnos(const ResultSet &set)
{
    std::vector<int> recnos;
    for (int row = 0; row < set.recCount(); ++row)
        if (!set.store()->isDeleted(row))
            recnos.push_back(row + 1);
    // Store rows count from 0 and record numbers from 1, so store row 0 is record 1. Callers
    // subtract 1 again when they read the store.
    return recnos;
}

bool isMoney(const QString &type) { return type == QLatin1String("Y") || type == QLatin1String("N"); }

}  // namespace

QueryBuilder::QueryBuilder(std::shared_ptr<DataScope> scope) : scope_(std::move(scope)) {}

std::shared_ptr<ResultSet> QueryBuilder::set(const QString &alias) const { return scope_->set(alias); }

// Returns false after a failed step, with the lock given back if it had been taken, so load() can
// be tried again.
bool QueryBuilder::load()
{
    // Taken before any table is opened or created, because a second query builder in the same
    // folder would use the same work files.
    switch (guard_.take(workingPath(QStringLiteral("leker.lock")))) {
    case FolderGuard::Outcome::Taken:
        break;
    case FolderGuard::Outcome::Held:
        messagebox2(QStringLiteral("Ebben a munkakönyvtárban már fut egy lekérdező! Előbb zárja be azt."),
                    msgbox::IconStop);
        return false;
    case FolderGuard::Outcome::Failed:
        messagebox2(guard_.error(), msgbox::IconStop);
        return false;
    }
    CurrentAreaGuard keep(*scope_);
    // `def_rep` supplies the font for widths and column defaults. Both tests run before the work
    // tables are made, so a failure leaves none behind.
    if (!nuse(*scope_, QStringLiteral("def_rep")) || !loadDictionary()) {
        guard_.release();
        return false;
    }
    // The column list takes its structure from `slt`, so the dictionary has to be loaded before
    // this.
    work_tables::create(*scope_, set(QStringLiteral("slt"))->fields());
    // With an empty level only rows that name no table pass the filter.
    showLevel(QString());
    return true;
}

// Opens the three dictionary tables under their plain names, from the local cache or through SQL,
// and adds the copies `ilt` and `slt` that loadLevel() searches. The first failure ends it with
// false.
bool QueryBuilder::loadDictionary()
{
    const QString cache = publicVariables().tpath;
    const QStringList tables{QStringLiteral("tlt"), QStringLiteral("mlt"), QStringLiteral("ceg")};
    // The one file `tlt_.dbf` decides for all three tables; the sources are not mixed.
    const bool cached = QFile::exists(workingPath(cache + QStringLiteral("tlt_.dbf")));
    for (const QString &table : tables) {
        const bool ok = cached ? nuse(*scope_, cache + table + QStringLiteral("_"), false, table)
                               : susex(SqlCaller{scope_.get()}, table);
        if (!ok)
            return false;
    }
    // A copy has its own record position, so a search in `ilt` does not move `tlt`.
    scope_->open(set(QStringLiteral("tlt"))->copy(QStringLiteral("ilt")), QStringLiteral("ilt"), false);
    scope_->open(set(QStringLiteral("mlt"))->copy(QStringLiteral("slt")), QStringLiteral("slt"), false);
    return true;
}

QString QueryBuilder::title() const { return rows::text(*set(QStringLiteral("_lek")), "fejlec"); }

void QueryBuilder::showLevel(const QString &table)
{
    const QString level = table.trimmed();
    const auto kivmezo = set(kKivmezo);
    const int column = kivmezo->fieldIndex(QStringLiteral("strunev"));
    // The filter stays in use after this method returns, so it must hold its own copies of level
    // and column and not references to them.
    kivmezo->setFilter(predicate([level, column](const RowView &row) {
        const QString own = row.value(column).text().trimmed();
        // A row without a table name shows at every level.
        return own.isEmpty() || own.compare(level, Qt::CaseInsensitive) == 0;
    }));
}

bool QueryBuilder::hasFieldsOf(const QString &table) const
{
    const auto kivmezo = set(kKivmezo);
    const int column = kivmezo->fieldIndex(QStringLiteral("strunev"));
    // Goes past the filter on purpose: stru_le() asks about tables that are not the one being
    // shown.
    for (int recno : liveRecnos(*kivmezo))
        if (rows::same(kivmezo->store()->value(recno - 1, column).text(), table))
            return true;
    return false;
}

// Returns the record number, or 0 when there is no such column; 0 is never a valid record number.
// The record pointer does not move.
int QueryBuilder::findField(const QString &table, const QString &field) const
{
    const auto kivmezo = set(kKivmezo);
    const int tableColumn = kivmezo->fieldIndex(QStringLiteral("strunev"));
    const int fieldColumn = kivmezo->fieldIndex(QStringLiteral("field_name"));
    for (int recno : liveRecnos(*kivmezo)) {
        const RowStore &store = *kivmezo->store();
        if (rows::same(store.value(recno - 1, tableColumn).text(), table)
            && rows::same(store.value(recno - 1, fieldColumn).text(), field))
            return recno;
    }
    return 0;
}

int QueryBuilder::lek1Row(const QString &table) const
{
    const auto lek1 = set(kLek1);
    const int column = lek1->fieldIndex(QStringLiteral("strunev"));
    for (int recno : liveRecnos(*lek1))
        if (rows::same(lek1->store()->value(recno - 1, column).text(), table))
            return recno;
    return 0;
}

// Estimates a column's print width from its longest content and its heading. For type N, length
// 10, a 10-character picture and a short heading, the extra is 10 + 1 - 10 = 1; at an average
// character of 8 pixels that gives 11 * 8 * 135 = 11880.
int QueryBuilder::fieldWidth(const QString &type, int length, const QString &picture, const QString &heading) const
{
    int extra = 0;
    // The picture can be longer than the number because of separators; the added 1 leaves a place
    // beside it. A shorter picture never narrows the column.
    if (isMoney(type))
        extra = std::max(0, int(picture.trimmed().size()) + 1 - length);
    else if (type == QLatin1String("D"))
        extra = 2;
    else if (type == QLatin1String("T"))
        extra = 6;
    else if (type == QLatin1String("M"))
        extra = 10;
    // The FIELD font measured at a fixed 96 dpi, so a width is the same on every screen.
    const auto defRep = set(QStringLiteral("def_rep"));
    QString fontName;
    // Stays 0, and the name empty, when there is no FIELD row; the font then falls back to Courier
    // New at 10 points.
    int fontSize = 0;
    if (defRep && defRep->locate(predicate([](const RowView &row) {
            return row.value(QStringLiteral("field_name")).value_or(Value()).text().trimmed().toUpper()
                   == QLatin1String("FIELD");
        }))) {
        fontName = rows::text(*defRep, "fontname");
        fontSize = rows::number(*defRep, "fontsize");
    }
    // Nothing is drawn on this image; it only lends its resolution to the font metrics. 3780 dots
    // per metre is 96 dpi.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont font(fontName.isEmpty() ? QStringLiteral("Courier New") : fontName, fontSize > 0 ? fontSize : 10);
    const double average = QFontMetricsF(font, &device).averageCharWidth();
    const int characters = std::max(length + extra, int(heading.trimmed().size()));
    // The limits keep a one-character column readable and stop a long text column from taking over
    // the page.
    return std::clamp(int(characters * average * 135), 2000, 25000);
}

// Adds a table to the query: one `_lek1` row with its link to the table above, and one `kivmezo`
// row per dictionary field. `table` must be trimmed and in capitals, since the field filter
// compares it exactly.
void QueryBuilder::loadLevel(const QString &table, const QString &upField, const QString &upTable,
                             const QString &joinField)
{
    const auto ilt = set(QStringLiteral("ilt"));
    if (!ilt->locate(predicate([&](const RowView &row) {
            return rows::same(row.value(QStringLiteral("strunev")).value_or(Value()).text(), table);
        }))) {
        set(kKivmezo)->clearFilter();
        set(kKivmezo)->goTop();
        // No row has been added to `_lek1` here, and that is how stru_le() notices that the table
        // is unknown.
        return;
    }
    const auto lek1 = set(kLek1);
    lek1->appendBlank();
    rows::put(*lek1, "fejlec", rows::text(*ilt, "fejlec"));
    rows::put(*lek1, "strunev", table);
    // stru_le() raises levelPosition only after this call, hence the 1.
    rows::put(*lek1, "szint", levelPosition + 1);
    rows::put(*lek1, "up_field", upField);
    rows::put(*lek1, "up_torzs", upTable);
    rows::put(*lek1, "join_field", joinField);
    rows::put(*lek1, "jnx", QStringLiteral("I"));

    const auto slt = set(QStringLiteral("slt"));
    auto dictionary = slt->copy(QStringLiteral("_fields"), predicate([&](const RowView &row) {
        return row.value(QStringLiteral("strunev")).value_or(Value()).text().trimmed().toUpper() == table;
    }));
    // Sorts record numbers and leaves the rows in place. Without a `sorrend` column the dictionary
    // order stands, and rows with equal values keep their order too.
    std::vector<int> order = liveRecnos(*dictionary);
    const int sorrend = dictionary->fieldIndex(QStringLiteral("sorrend"));
    if (sorrend >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return dictionary->store()->value(a - 1, sorrend).toDecimal() < dictionary->store()->value(b - 1, sorrend).toDecimal();
        });
    const auto kivmezo = set(kKivmezo);
    for (int recno : order) {
        dictionary->go(recno);
        kivmezo->appendBlank();
        // Comes before the single puts below, which replace some of the copied values.
        kivmezo->gatherFrom(*dictionary);
        const QString type = rows::text(*dictionary, "field_type").toUpper();
        QString heading = rows::raw(*dictionary, "lekfej");
        if (isMoney(type)) {
            rows::put(*kivmezo, "alighment", 2);
            const QString trimmed = heading.trimmed();
            // Numbers are aligned right, so a short heading is padded on the left to stand over
            // them: "Netto" gets 15 blanks. The width below is measured on the trimmed heading, so
            // the padding does not widen the column.
            if (trimmed.size() < 20)
                rows::put(*kivmezo, "lekfej", trimmed.rightJustified(20));
        }
        rows::put(*kivmezo, "width",
                  fieldWidth(type, rows::number(*dictionary, "field_len"), rows::text(*dictionary, "picturepar"),
                             heading));
    }
    fillFieldDefaults();
}

// Gives columns without a font the FIELD row's font settings, and number columns among them a
// total. A filled `fontname` marks a row as done, so settings the user changed are not
// overwritten. It moves the record pointer of `kivmezo`.
void QueryBuilder::fillFieldDefaults()
{
    const auto defRep = set(QStringLiteral("def_rep"));
    const bool haveField = defRep->locate(predicate([](const RowView &row) {
        return row.value(QStringLiteral("field_name")).value_or(Value()).text().trimmed().toUpper() == QLatin1String("FIELD");
    }));
    const auto kivmezo = set(kKivmezo);
    for (int recno : liveRecnos(*kivmezo)) {
        kivmezo->go(recno);
        if (!rows::text(*kivmezo, "fontname").isEmpty())
            continue;
        if (haveField) {
            rows::put(*kivmezo, "fontname", rows::text(*defRep, "fontname"));
            rows::put(*kivmezo, "fontsize", rows::number(*defRep, "fontsize"));
            rows::put(*kivmezo, "fontwidth", rows::number(*defRep, "fontwidth"));
        }
        // An X or an S in `kezelfunk` keeps a number column from getting a total.
        const QString flags = rows::text(*kivmezo, "kezelfunk").toUpper();
        if (isMoney(rows::text(*kivmezo, "field_type").toUpper()) && !flags.contains(QLatin1Char('X'))
            && !flags.contains(QLatin1Char('S')))
            rows::put(*kivmezo, "totaltype2", 2);
    }
}

// Makes a table the current level. With `_le` true it goes down from the current column and
// extends the path; with false it returns to a table on the path and cuts off what follows.
void QueryBuilder::stru_le(const QString &x, bool _le)
{
    // `x` may refer to an entry of levelTables_, which is replaced further down, so it is copied
    // here and not used again.
    const QString table = x.trimmed().toUpper();
    const auto kivmezo = set(kKivmezo);
    // The link is read now because loadLevel() appends rows and so leaves the column the user
    // started from.
    const QString linkField = rows::text(*kivmezo, "field_name");
    const QString linkTable = rows::text(*kivmezo, "strunev");
    const QString linkKey = rows::text(*kivmezo, "torzsid");
    // 0 means the list stands on no row, and then there is no join type to set.
    const int current = kivmezo->eof() || kivmezo->bof() ? 0 : kivmezo->recno();
    kivmezo->clearFilter();
    // Only a field that points to a master table has a join type to show.
    if (current > 0 && !rows::text(*kivmezo, "torzskapcs").isEmpty() && rows::text(*kivmezo, "join_mode").isEmpty())
        rows::put(*kivmezo, "join_mode", QStringLiteral("I"));

    // Loaded on the first visit only; coming back finds the columns with the user's changes.
    if (!hasFieldsOf(table)) {
        const int levelsBefore = set(kLek1)->recCount();
        loadLevel(table, linkField, linkTable, linkKey);
        if (set(kLek1)->recCount() == levelsBefore)
            return;  // not in the dictionary: the list shows every table
    }
    const int level = lek1Row(table);
    if (level == 0)
        return;
    const auto lek1 = set(kLek1);
    lek1->go(level);
    const QString caption = rows::text(*lek1, "fejlec");
    if (_le) {
        const QString cameFrom = rows::text(*lek1, "up_torzs");
        // Asked only when the table already hangs on another one and the user now comes from a
        // different table. With a No the old link stays, but the level is entered all the same.
        if (!cameFrom.isEmpty() && !rows::same(cameFrom, linkTable) && !linkTable.isEmpty()
            && messagebox2(QStringLiteral("Eddig az ") + cameFrom + QStringLiteral("-höz kapcsolta ezt a táblát!\n")
                               + QStringLiteral("Inkább ehhez a táblához kapcsolja?"),
                           msgbox::Question)
                   == msgbox::AnswerYes) {
            rows::put(*lek1, "up_field", linkField);
            rows::put(*lek1, "up_torzs", linkTable);
            rows::put(*lek1, "join_field", linkKey);
        }
        // Read before the append: the first level has nothing to go back to.
        previousVisible = !levelList.isEmpty();
        levelList.append(caption);
        levelTables_.append(table);
        ++levelPosition;
    } else {
        // Keeps the path up to and including the table. Going back to the first of three levels
        // gives index 0, so one entry remains, the position is 1 and the back button goes away.
        const int at = levelTables_.indexOf(table);
        if (at >= 0) {
            levelList = levelList.mid(0, at + 1);
            levelTables_ = levelTables_.mid(0, at + 1);
            levelPosition = at + 1;
        }
        previousVisible = at > 0;
    }
    akt_stru = table;
    showLevel(table);
    kivmezo->goTop();
}

// The position counts from 1 and the list from 0, so from position 3 it goes to index 1, the
// second level. At the first level it does nothing.
void QueryBuilder::previousLevel()
{
    if (levelPosition < 2)
        return;
    stru_le(levelTables_.value(levelPosition - 2), false);
}

void QueryBuilder::goToLevel(int index)
{
    if (index >= 0 && index < levelTables_.size())
        stru_le(levelTables_.at(index), false);
}

// Sets the join type of the link from the current column to table `x`: 1 is L, 2 is I, 3 is R.
// Nothing is written when the link is not found or the number is out of range.
void QueryBuilder::stru_lex(const QString &x, int jnxm)
{
    const auto kivmezo = set(kKivmezo);
    const QString field = rows::text(*kivmezo, "field_name");
    const QString key = rows::text(*kivmezo, "torzsid");
    const QString table = rows::text(*kivmezo, "strunev");
    const auto lek1 = set(kLek1);
    // All four parts must match, because another column may point to the same table while `_lek1`
    // holds a different link for it.
    const bool found = lek1->locate(predicate([&](const RowView &row) {
        const auto get = [&](const char *name) {
            return row.value(QString::fromLatin1(name)).value_or(Value()).text();
        };
        return rows::same(get("up_field"), field) && rows::same(get("join_field"), key)
               && rows::same(get("up_torzs"), table) && rows::same(get("strunev"), x);
    }));
    static const QString types[] = {QStringLiteral("L"), QStringLiteral("I"), QStringLiteral("R")};
    if (!found || jnxm < 1 || jnxm > 3)
        return;
    // Stored twice, in the table's row and in the column's row, and the two must stay equal.
    rows::put(*lek1, "jnx", types[jnxm - 1]);
    rows::put(*kivmezo, "join_mode", types[jnxm - 1]);
}

// Appends an empty computed column to the current table and returns its record number, or 0 when
// the limit is reached. The caller ends the edit with finishComputedField().
int QueryBuilder::newComputedField()
{
    const auto kivmezo = set(kKivmezo);
    const int column = kivmezo->fieldIndex(QStringLiteral("field_name"));
    int highest = 0;
    for (int recno : liveRecnos(*kivmezo)) {
        const QString name = kivmezo->store()->value(recno - 1, column).text().trimmed();
        // Uses the highest number and not the count, so gaps cause no duplicate: with _GENER01 and
        // _GENER03 present the next is _GENER04. A name without a number after the prefix counts
        // as 0.
        if (name.startsWith(kGener, Qt::CaseInsensitive))
            highest = std::max(highest, name.mid(kGener.size()).toInt());
    }
    if (highest >= kMaxComputedFields) {
        messagebox2(QStringLiteral("Egy lekérdezésben legfeljebb 99 képzett mező lehet!"), msgbox::IconStop);
        return 0;
    }
    kivmezo->appendBlank();
    rows::put(*kivmezo, "strunev", akt_stru);
    rows::putFlag(*kivmezo, "gen_mezo", true);
    rows::put(*kivmezo, "field_name", kGener + QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0')));
    fillFieldDefaults();
    // fillFieldDefaults() has moved the pointer, so it is put back on the appended row, the last
    // one.
    kivmezo->go(kivmezo->recCount());
    // Set after the defaults, so that a computed column starts without a total whatever they gave
    // it.
    rows::put(*kivmezo, "totaltype2", 0);
    rows::put(*kivmezo, "width", 8500);
    return kivmezo->recno();
}

// A column still without a heading counts as abandoned and is deleted. The filter is set again
// either way, so the list shows the current level.
void QueryBuilder::finishComputedField(int recno)
{
    const auto kivmezo = set(kKivmezo);
    if (kivmezo->go(recno) && rows::text(*kivmezo, "fejlec").isEmpty())
        kivmezo->deleteRecord();
    showLevel(akt_stru);
}

// Writes the two orders into the rows: `rel` from `sorted` and `pozjel` from `chosen`, both lists
// of record numbers. A column in neither gets blanks, which clears letters left from an earlier
// choice.
void QueryBuilder::rel_write()
{
    const auto kivmezo = set(kKivmezo);
    // Index 0 gives character 65, "A", and index 2 gives "C".
    const auto letter = [](qsizetype position) { return QString(QChar(char16_t(64 + position + 1))); };
    for (int recno : liveRecnos(*kivmezo)) {
        kivmezo->go(recno);
        const qsizetype sortedAt = sorted.indexOf(recno);
        const qsizetype chosenAt = chosen.indexOf(recno);
        rows::put(*kivmezo, "rel", sortedAt < 0 ? QStringLiteral(" ") : letter(sortedAt));
        rows::put(*kivmezo, "pozjel", chosenAt < 0 ? QStringLiteral(" ") : letter(chosenAt));
    }
}

bool QueryBuilder::run(const QString &text)
{
    // The namespace is needed: inside the class the plain name would find this method and not the
    // free function.
    return tav::run(*scope_, text, tfile);
}

}  // namespace tav
