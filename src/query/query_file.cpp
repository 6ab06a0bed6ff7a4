// Reading, writing and converting saved queries: the query file `<name>.alk`
// and the stored queries of `alt_lek`.
#include "query/query_builder.h"

#include "db/markers.h"
#include "foundation/call_sql.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/core/file_paths.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "platform/table/table_paths.h"
#include "platform/ui/ui_host.h"
#include "query/row_access.h"
#include "query/work_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tav {

namespace {

// Alias under which the query file is open in the shared data scope while load_lek_file works on
// it. The rewrite of an older file closes this alias and opens it again.
const QString kFileAlias = QStringLiteral("_alkfile");
const QString kKivmezo = QStringLiteral("kivmezo");

// Upper-cased so that the comparisons of row kinds below do not depend on how the file spells
// them.
QString kindOf(const ResultSet &file) { return rows::text(file, "rendszer").toUpper(); }

// Record numbers of the live rows of `file` in `pozjel` order (character
// codes; equal letters keep file order).
std::vector<int> inPozjelOrder(const ResultSet &file)
{
    // The numbers returned are 1-based, as `go` takes them, while the store counts rows from 0;
    // hence the `row + 1` here and the `a - 1` in the comparison. Blank letters sort before digits
    // and digits before letters, so rows with `pozjel` blank, "0" and "A" come out in that order.
    // A file without the column keeps its file order.
    std::vector<int> order;
    for (int row = 0; row < file.recCount(); ++row)
        if (!file.store()->isDeleted(row))
            order.push_back(row + 1);
    const int column = file.fieldIndex(QStringLiteral("pozjel"));
    if (column >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return file.store()->value(a - 1, column).text() < file.store()->value(b - 1, column).text();
        });
    return order;
}

// Copies every column of the current row of `from` into the same-named column
// of the current row of `to`; text is cut to the column's width.
void copySameNamed(const ResultSet &from, ResultSet &to)
{
    // Columns that `to` lacks are passed over, and columns that only `to` has keep their value.
    // Both sets must already stand on the right row, because only current rows are read and
    // written. A column such as `rendszer` is overwritten too when both sides have it, so a caller
    // that needs its own value there must set it after the copy.
    for (int column = 0; column < from.fieldCount(); ++column) {
        const Field &field = from.fields()[column];
        const int target = to.fieldIndex(field.name);
        if (target < 0)
            continue;
        Value value = from.value(column);
        const Field &into = to.fields()[target];
        if (into.type == Type::Character && value.isText())
            value = Value::character(value.text().left(into.width));
        to.replace(target, value);
    }
}

// A row store of `fields` holding the rows of `source`, columns matched by name.
std::unique_ptr<RowStore> copyRows(const ResultSet &source, const FieldList &fields)
{
    // Deleted rows are left out, so the copy may have fewer rows and other record numbers than the
    // source. A column the source lacks, or a null in it, keeps the value of the blank row.
    auto store = std::make_unique<RowStore>(fields);
    for (int row = 0; row < source.recCount(); ++row) {
        if (source.store()->isDeleted(row))
            continue;
        Row values = store->blankRow();
        for (int column = 0; column < fields.size(); ++column) {
            const int from = source.fieldIndex(fields[column].name);
            if (from >= 0 && !source.store()->value(row, from).isNull())
                values[column] = source.store()->value(row, from);
        }
        store->append(values);
    }
    return store;
}

// The older layouts without the computed-field columns: a computed field is a
// field row with `generalt` and its expression in `ertek`.
void upgradeComputedFields(RowStore &store)
{
    // Looks only at rows whose kind starts with M, which takes in both the one-letter code of
    // stored queries and the longer word of query files. All five columns must exist in the store,
    // so callers add the newer ones first. `value` counts rows from 0 and `replace` from 1.
    const int kind = store.fieldIndex(QStringLiteral("rendszer"));
    const int generalt = store.fieldIndex(QStringLiteral("generalt"));
    const int ertek = store.fieldIndex(QStringLiteral("ertek"));
    const int genMezo = store.fieldIndex(QStringLiteral("gen_mezo"));
    const int genErtek = store.fieldIndex(QStringLiteral("gen_ertek"));
    for (int row = 0; row < store.rowCount(); ++row) {
        if (!store.value(row, kind).text().trimmed().toUpper().startsWith(QLatin1Char('M'))
            || !store.value(row, generalt).toBool())
            continue;
        store.replace(row + 1, genMezo, Value::logical(true));
        store.replace(row + 1, genErtek, store.value(row, ertek));
    }
}

// The fields of `fields` with the computed-field and statement columns added where missing.
FieldList withCurrentColumns(FieldList fields)
{
    // Missing columns go to the end, so the existing ones keep their order. A column already
    // present keeps its own type and width.
    const FieldList current{Field{QStringLiteral("gen_mezo"), Type::Logical, 1},
                            Field{QStringLiteral("gen_ertek"), Type::Character, 50},
                            Field{QStringLiteral("sqlcode"), Type::Memo, 10}};
    for (const Field &field : current)
        if (fieldIndex(fields, field.name) < 0)
            fields.append(field);
    return fields;
}

// The file name of a query as saved: the name part lower-cased with its
// blanks as underscores; the folders keep their spelling.
QString queryFilePath(const QString &chosen)
{
    // Lower-casing comes before the test of the ending, so "Havi Lista.ALK" gives "havi_lista.alk"
    // without a second ending. Any other ending is kept as part of the name: "lista.tmp" becomes
    // "lista.tmp.alk".
    const QFileInfo info(chosen);
    QString name = info.fileName().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!name.endsWith(QLatin1String(".alk")))
        name += QStringLiteral(".alk");
    return QDir(info.path()).filePath(name);
}

// The title cleaned for a proposed file name: no separators or control characters.
QString proposedName(const QString &title)
{
    // The title is cut to 20 characters before the unwanted ones are dropped, so the proposal can
    // be shorter than 20. "2024/Havi: lista" gives "2024Havi lista".
    QString name;
    for (const QChar ch : title.left(20))
        if (ch.isPrint() && ch != QLatin1Char('/') && ch != QLatin1Char('\\') && ch != QLatin1Char(':'))
            name += ch;
    return name.trimmed();
}

// A table file in the folder of `alkPath` whose memo file is the query's
// `.fpt`; '' when there is none.
QString memoOwner(const QString &alkPath)
{
    // The query file has a memo column, whose contents go into an `.fpt` with the same stem. A
    // table with that stem would share the memo file, and saving the query would overwrite the
    // table's memos. The existence of the table file is enough to report it; whether it has memos
    // is not looked at.
    const QFileInfo info(alkPath);
    const QString stem = info.completeBaseName();
    for (const char *extension : {"dbf", "tmp"}) {
        const QString candidate = resolvePath(info.path(), stem + QLatin1Char('.') + QLatin1String(extension));
        if (QFile::exists(candidate))
            return QFileInfo(candidate).fileName();
    }
    return {};
}

}  // namespace

// Opens the file, brings an older layout up to date on disk, then hands the open set to
// readQueryRows, which does the actual loading. Each failure before that point returns with the
// builder's lists and work tables as they were.
void QueryBuilder::load_lek_file(const QString &lekfile)
{
    CurrentAreaGuard keep(*scope_);
    const QString path = workingPath(lekfile);
    if (!nuse(*scope_, path, false, kFileAlias))
        return;
    auto file = set(kFileAlias);
    // The two missing columns are told apart: without `gen_mezo` the computed fields must also be
    // converted and the user gets a notice, while a file lacking just `sqlcode` silently gains the
    // empty column.
    const bool older = !rows::has(*file, "gen_mezo");
    if (older || !rows::has(*file, "sqlcode")) {
        if (older)
            uiHost().notice(QStringLiteral("Régi verzió"), 0, NoticeMode::NoWait);
        const FieldList fields = withCurrentColumns(file->fields());
        // The rows must be in memory before the alias is closed, since the same file is about to
        // be overwritten.
        const std::unique_ptr<RowStore> rows = copyRows(*file, fields);
        if (older)
            upgradeComputedFields(*rows);
        scope_->close(kFileAlias);
        // Drops this function's own hold on the closed set, so that the old layout is not used by
        // mistake; `file` is filled again only after the rewritten file has been opened.
        file.reset();
        const TableError written = LocalTable::writeTable(path, fields, rows.get());
        if (written.number != 0) {
            messagebox2(written.message, msgbox::IconStop);
            return;
        }
        if (!nuse(*scope_, path, false, kFileAlias))
            return;
        file = set(kFileAlias);
    }
    // The name changes only when the query was accepted, so a refused file leaves the previous
    // name standing.
    if (readQueryRows(*file))
        fileName = path;
    scope_->close(kFileAlias);
}

// Shared by load_lek_file and sql_alk. Fields, conditions and the title are read in a first pass,
// the sort list is then built from the letters copied, and a second pass sets the levels and their
// links. False means only that the query belongs to another table; a field that cannot be found is
// reported and skipped, and the result is still true.
bool QueryBuilder::readQueryRows(ResultSet &file)
{
    // A query made for another table is refused before anything changes.
    if (file.locate(predicate([](const RowView &row) {
            // Finds the first level row, whose table must be the builder's own. The set stays on
            // that row, which is where the message takes its caption from. A file without such a
            // row is not refused.
            return row.value(QStringLiteral("rendszer")).value_or(Value()).text().trimmed().toUpper().startsWith(
                QLatin1String("STRUK"));
        }))
        && !rows::same(rows::text(file, "strunev"), sfile)) {
        messagebox2(QStringLiteral("Ez a lekérdezés a ") + rows::text(file, "fejlec")
                        + QStringLiteral(" lekérdezésnél futtatható!"),
                    msgbox::IconStop);
        return false;
    }

    const auto kivmezo = set(kKivmezo);
    const auto sel = set(QStringLiteral("_sel"));
    const auto lek = set(QStringLiteral("_lek"));
    sel->zap();
    // The query replaces whatever was chosen before.
    chosen.clear();
    sorted.clear();
    // Letters must go from the rows of every table, not just the level shown. A `rel` left over
    // from the earlier query would otherwise enter the sort list built further down.
    kivmezo->clearFilter();
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno) {
        kivmezo->go(recno);
        rows::put(*kivmezo, "pozjel", QStringLiteral(" "));
        rows::put(*kivmezo, "rel", QStringLiteral(" "));
    }

    const std::vector<int> order = inPozjelOrder(file);
    // Going through the rows in letter order is what puts `chosen` in the saved column order,
    // because each field is appended as it is met.
    for (int recno : order) {
        file.go(recno);
        const QString kind = kindOf(file);
        if (kind.startsWith(QLatin1Char('M'))) {
            const QString table = rows::text(file, "strunev");
            const QString field = rows::text(file, "field_name");
            int row = findField(table, field);
            // The level is loaded only when none of its fields are there yet. If the table is
            // loaded and the field is still missing, loading it again would not help.
            if (row == 0 && !table.isEmpty() && !hasFieldsOf(table)) {
                stru_le(table, true);
                row = findField(table, field);
            }
            // A computed field has no dictionary row to find, so it gets a new blank row, which
            // the copy below fills from the file.
            if (row == 0 && rows::flag(file, "gen_mezo")) {
                kivmezo->appendBlank();
                row = kivmezo->recno();
            }
            if (row == 0) {
                messagebox2(QStringLiteral("Hiba! Nincs ilyen mező:") + field, msgbox::IconInformation);
                continue;
            }
            kivmezo->go(row);
            // The saved settings replace those of the field row, including `pozjel` and `rel`. If
            // the file names a field twice, the later row's settings win and the field is still
            // listed once.
            copySameNamed(file, *kivmezo);
            if (!chosen.contains(row))
                chosen.append(row);
        } else if (kind == QLatin1String("SZURO") || kind == QLatin1String("F")) {
            sel->appendBlank();
            copySameNamed(file, *sel);
            // The connector is kept in the file as the `pagebreak` flag: true is "Vagy" (or),
            // false is "És" (and). writeQueryFile does the reverse.
            rows::put(*sel, "kapcs", rows::flag(file, "pagebreak") ? QStringLiteral("Vagy") : QStringLiteral("És"));
        } else if (kind.startsWith(QLatin1Char('T')) && rows::text(file, "field_name").toUpper() == QLatin1String("TITLE")) {
            // The heading is stored in two halves, and the first is padded back to 20 characters
            // in case its closing blank was lost. In "Eszközök listája 2. félév" the 20th
            // character is a blank; without the padding the halves would join as "2.félév".
            const QString head = rows::raw(file, "fejlec").left(20).leftJustified(20);
            rows::put(*lek, "fejlec", (head + rows::raw(file, "lekfej")).trimmed().left(40));
            rows::put(*lek, "specquery", rows::text(file, "picturepar"));
            const int kindNumber = rows::number(file, "totaltype");
            // The title row uses its columns for the layout options. Any `totaltype` other than 2
            // is read as a simple list, and a `totaltype2` or `asc_desc` of 0 becomes 1.
            listKind = kindNumber == SummaryList ? SummaryList : SimpleList;
            listStructure = std::max(1, rows::number(file, "totaltype2"));
            rows::put(*lek, "lap_irany", std::max(1, rows::number(file, "asc_desc")));
            rows::put(*lek, "specialis", rows::text(file, "ertek"));
            // In the title row `pozjel` holds a number written as text, not a column letter.
            rows::put(*lek, "graf_kell", int(leadingNumber(rows::text(file, "pozjel")).toInt64()));
            rows::put(*lek, "sqlcode", Value::memo(rows::raw(file, "sqlcode")));
        }
    }

    // The sort list from `rel`, in letter order.
    std::vector<int> byRel;
    // Built from the field rows rather than the file, so it has to wait until every row has been
    // copied. Equal letters keep record order.
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno) {
        kivmezo->go(recno);
        if (!kivmezo->isDeleted() && !rows::text(*kivmezo, "rel").isEmpty())
            byRel.push_back(recno);
    }
    const int relColumn = kivmezo->fieldIndex(QStringLiteral("rel"));
    std::stable_sort(byRel.begin(), byRel.end(), [&](int a, int b) {
        return kivmezo->store()->value(a - 1, relColumn).text() < kivmezo->store()->value(b - 1, relColumn).text();
    });
    sorted = QList<int>(byRel.begin(), byRel.end());
    // Leaves one empty condition after the loaded ones. It does not reach a saved file, because
    // writeQueryFile skips conditions that have neither a caption nor the `generalt` flag.
    sel->appendBlank();
    sel->goTop();

    const auto lek1 = set(QStringLiteral("_lek1"));
    kivmezo->clearFilter();
    for (int recno : order) {
        file.go(recno);
        const QString kind = kindOf(file);
        if (kind != QLatin1String("STRUK") && kind != QLatin1String("S"))
            continue;
        const QString table = rows::text(file, "strunev");
        // A level may have no chosen field of its own, in which case the first pass did not load
        // it and it is loaded here. If there is still no level row afterwards, the file's row is
        // passed over.
        if (lek1Row(table) == 0 && !hasFieldsOf(table))
            stru_le(table, true);
        const int level = lek1Row(table);
        if (level == 0)
            continue;
        lek1->go(level);
        // Level rows reuse the field columns for other things: `field_name` is the join field,
        // `ertek` the parent table, `field_type` the join type, `lekfej` the upper field and
        // `width` the level number. The end of writeQueryFile must keep to the same pairing.
        const QString joinField = rows::text(file, "field_name");
        const QString parent = rows::text(file, "ertek");
        const QString joinType = rows::text(file, "field_type");
        rows::put(*lek1, "join_field", joinField);
        rows::put(*lek1, "up_field", rows::text(file, "lekfej"));
        rows::put(*lek1, "up_torzs", parent);
        rows::put(*lek1, "jnx", joinType);
        rows::put(*lek1, "szint", rows::number(file, "width"));
        // Without a join field there is no link to a parent, so no field row has to be marked.
        if (joinField.isEmpty())
            continue;
        // The join type is kept in two places, the level row and the parent's field row that leads
        // to this table. That field row must match on all three: its own table, the table it links
        // to and the linking field.
        if (kivmezo->locate(predicate([&](const RowView &row) {
                const auto get = [&](const char *name) {
                    return row.value(QString::fromLatin1(name)).value_or(Value()).text();
                };
                return rows::same(get("strunev"), parent) && rows::same(get("torzskapcs"), table)
                       && rows::same(get("torzsid"), joinField);
            })))
            rows::put(*kivmezo, "join_mode", joinType);
    }
    // Orders the levels by their number, once the loop has finished writing `szint`.
    lek1->index(IndexTagDefinition::on(QStringLiteral("szint"), fieldKey(QStringLiteral("szint"))));

    kivmezo->goTop();
    const QString main = rows::text(*kivmezo, "strunev");
    // `levelTables_` is searched with the upper-cased name. A table found there is made current
    // through stru_le; otherwise the current level is set by hand, and the cursor is moved to the
    // first row shown.
    if (levelTables_.contains(main.toUpper()))
        stru_le(main, false);
    else {
        akt_stru = main.toUpper();
        showLevel(akt_stru);
        kivmezo->goTop();
    }
    return true;
}

// An empty path from the dialog means the user cancelled. Everything else, including the final
// spelling of the name and the check for a clashing table, is left to writeQueryFile.
bool QueryBuilder::save()
{
    FileDialogRequest request;
    request.extension = QStringLiteral("alk");
    request.prompt = QStringLiteral("Lekérdezésnév:");
    request.proposedName = proposedName(title());
    const QString chosenPath = uiHost().saveFileName(request);
    if (chosenPath.isEmpty())
        return false;
    return writeQueryFile(chosenPath);
}

// Builds the whole file in memory in the order fields, conditions, report elements, levels, and
// writes it in one step at the end. A refused name therefore leaves the disk untouched.
bool QueryBuilder::writeQueryFile(const QString &path)
{
    const QString target = queryFilePath(workingPath(path));
    if (const QString owner = memoOwner(target); !owner.isEmpty()) {
        messagebox2(QStringLiteral("Ezen a néven nem menthető: a ") + QFileInfo(target).completeBaseName()
                        + QStringLiteral(".fpt a(z) ") + owner + QStringLiteral(" tábla része!\nAdjon meg más nevet."),
                    msgbox::IconStop);
        return false;
    }
    // Must come first: the loop below recognises chosen fields by their `pozjel` letter, so
    // letters that lag behind the lists would save the wrong fields or the wrong order.
    rel_write();
    const auto kivmezo = set(kKivmezo);
    const FieldList fields = work_tables::alkFields(kivmezo->fields());
    ResultSet out(QStringLiteral("alk"), fields);
    // Appends a row and leaves it current; the `put` calls that follow each `add` rely on that.
    const auto add = [&](const QString &kind) {
        out.appendBlank();
        rows::put(out, "rendszer", kind);
    };

    for (int recno = 1; recno <= kivmezo->recCount(); ++recno) {
        if (kivmezo->store()->isDeleted(recno - 1))
            continue;
        kivmezo->go(recno);
        if (rows::text(*kivmezo, "pozjel").isEmpty())
            continue;
        add(alk_kind::fields);
        copySameNamed(*kivmezo, out);
        // Set again because the copy may have brought over the source row's own `rendszer`.
        rows::put(out, "rendszer", alk_kind::fields);
        // The hand-written statement is saved with the title row, so field rows carry an empty
        // one.
        rows::put(out, "sqlcode", Value::memo(QString()));
    }
    const auto sel = set(QStringLiteral("_sel"));
    for (int recno = 1; recno <= sel->recCount(); ++recno) {
        if (sel->store()->isDeleted(recno - 1))
            continue;
        sel->go(recno);
        // Empty conditions are left out, but a row flagged `generalt` is kept even without a
        // caption.
        if (rows::text(*sel, "fejlec").isEmpty() && !rows::flag(*sel, "generalt"))
            continue;
        add(alk_kind::conditions);
        for (const char *column : {"fejlec", "rel", "ertek", "strunev", "field_name", "field_type"})
            rows::put(out, column, rows::raw(*sel, column));
        rows::putFlag(out, "generalt", rows::flag(*sel, "generalt"));
        // Only the first letter counts: "Vagy" sets the flag, and anything else, a blank included,
        // is saved as "És".
        rows::putFlag(out, "pagebreak", rows::text(*sel, "kapcs").toUpper().startsWith(QLatin1Char('V')));
    }
    const auto defRep = set(QStringLiteral("def_rep"));
    const auto lek = set(QStringLiteral("_lek"));
    for (int recno = 1; recno <= defRep->recCount(); ++recno) {
        if (defRep->store()->isDeleted(recno - 1))
            continue;
        defRep->go(recno);
        add(alk_kind::elements);
        copySameNamed(*defRep, out);
        rows::put(out, "rendszer", alk_kind::elements);
        // Each report element is saved as it stands; only the title row goes on to receive the
        // builder's heading and layout options.
        if (rows::text(*defRep, "field_name").toUpper() != QLatin1String("TITLE"))
            continue;
        // A heading of 25 characters is saved as 20 in `fejlec` and 5 in `lekfej`; readQueryRows
        // joins them again.
        const QString heading = rows::raw(*lek, "fejlec");
        rows::put(out, "fejlec", heading.left(20));
        rows::put(out, "lekfej", heading.size() > 20 ? heading.mid(20) : QString());
        rows::put(out, "picturepar", rows::text(*lek, "specquery"));
        rows::put(out, "totaltype", listKind);
        rows::put(out, "totaltype2", listStructure);
        rows::put(out, "asc_desc", rows::number(*lek, "lap_irany"));
        rows::put(out, "ertek", rows::text(*lek, "specialis"));
        rows::put(out, "pozjel", QString::number(rows::number(*lek, "graf_kell")));
        rows::put(out, "sqlcode", Value::memo(rows::raw(*lek, "sqlcode")));
    }
    const auto lek1 = set(QStringLiteral("_lek1"));
    for (int recno = 1; recno <= lek1->recCount(); ++recno) {
        if (lek1->store()->isDeleted(recno - 1))
            continue;
        lek1->go(recno);
        add(alk_kind::levels);
        rows::put(out, "strunev", rows::text(*lek1, "strunev"));
        rows::put(out, "field_type", rows::text(*lek1, "jnx"));
        rows::put(out, "field_name", rows::text(*lek1, "join_field"));
        // Loading does not put this caption back into the level. It is read again only for the
        // message that refuses a query made for another table.
        rows::put(out, "fejlec", rows::text(*lek1, "fejlec").left(fields[fieldIndex(fields, QStringLiteral("fejlec"))].width));
        rows::put(out, "lekfej", rows::text(*lek1, "up_field"));
        rows::put(out, "ertek", rows::text(*lek1, "up_torzs"));
        rows::put(out, "width", rows::number(*lek1, "szint"));
    }

    const TableError written = LocalTable::writeTable(target, fields, out.store().get());
    if (written.number != 0) {
        messagebox2(written.message, msgbox::IconStop);
        return false;
    }
    // Reached only after a successful write, so a failed one keeps the earlier name.
    fileName = target;
    uiHost().notice(QStringLiteral("Mentés O.K.!"), 0, NoticeMode::NoWait);
    return true;
}

// Turns the stored rows into the same shape as a query file and passes them to readQueryRows. The
// rows of 'DEFAULT' are fetched along with those of the named query. `fileName` is not changed,
// since no file is involved.
void QueryBuilder::sql_alk(const QString &lekfilem)
{
    const QString alias = QStringLiteral("alk");
    db::MapResolver variables{{QStringLiteral("lekfileM"), Value::character(lekfilem.trimmed())}};
    if (!call_sql(SqlCaller{scope_.get(), &variables},
                  QStringLiteral("select * from alt_lek where fileazon='DEFAULT' or fileazon=?lekfileM"), alias)) {
        messagebox2(QStringLiteral("Hiba a letöltéskor"), msgbox::IconStop);
        return;
    }
    const auto stored = set(alias);
    // The server gives no order; the row sequence decides the conditions' connectors.
    std::vector<int> order;
    for (int recno = 1; recno <= stored->recCount(); ++recno)
        order.push_back(recno);
    // Without a `sorszam` column the rows stay in the order they arrived.
    if (const int sequence = stored->fieldIndex(QStringLiteral("sorszam")); sequence >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return stored->store()->value(a - 1, sequence).toDecimal() < stored->store()->value(b - 1, sequence).toDecimal();
        });

    FieldList fields = work_tables::alkFields(set(kKivmezo)->fields());
    fields[0].width = 10;
    ResultSet file(alias, fields);
    // Asked of the stored rows, because the set built here takes its columns from the builder's
    // layout and says nothing about the age of the query.
    const bool withoutFlag = !rows::has(*stored, "gen_mezo");
    for (int recno : order) {
        stored->go(recno);
        file.appendBlank();
        for (int column = 0; column < stored->fieldCount(); ++column) {
            const int target = file.fieldIndex(stored->fields()[column].name);
            if (target >= 0 && !stored->value(column).isNull())
                file.replace(target, stored->value(column));
        }
    }
    if (withoutFlag)
        upgradeComputedFields(*file.store());

    // The header stands on the first level row.
    const bool haveHeader = file.locate(predicate([](const RowView &row) {
        return row.value(QStringLiteral("rendszer")).value_or(Value()).text().trimmed().toUpper() == QLatin1String("S")
               && row.value(QStringLiteral("width")).value_or(Value()).toInt() == 1;
    }));
    // The copy is taken before `ertek` is cleared, because the title row still needs the original
    // value.
    const Row header = file.scatter();
    // The main level's `ertek` carries the template stem there, not a parent table.
    if (haveHeader)
        rows::put(file, "ertek", QString());
    // Moves to the title row and gives it the header's heading and options, in the columns where
    // readQueryRows looks for them. The heading is cut to 40 characters and split 20 and 20.
    // Without a title row nothing is transferred.
    if (haveHeader && file.locate(predicate([](const RowView &row) {
            return row.value(QStringLiteral("rendszer")).value_or(Value()).text().trimmed().toUpper() == QLatin1String("T")
                   && row.value(QStringLiteral("field_name")).value_or(Value()).text().trimmed().toUpper()
                          == QLatin1String("TITLE");
        }))) {
        const QString heading = header[file.fieldIndex(QStringLiteral("gen_ertek"))].text().trimmed().left(40);
        rows::put(file, "fejlec", heading.left(20));
        rows::put(file, "lekfej", heading.mid(20));
        for (const char *column : {"totaltype", "totaltype2", "asc_desc", "ertek", "pozjel", "picturepar"})
            file.replace(QString::fromLatin1(column), header[file.fieldIndex(QString::fromLatin1(column))]);
    }
    // The longer words are needed by readQueryRows: its check of the table looks for a kind
    // starting with STRUK, which a bare S would not match. Kinds outside this map keep their text.
    const QHash<QString, QString> kinds{{QStringLiteral("S"), alk_kind::levels},
                                        {QStringLiteral("F"), alk_kind::conditions},
                                        {QStringLiteral("M"), QStringLiteral("MEZO")},
                                        {QStringLiteral("T"), alk_kind::elements}};
    for (int recno = 1; recno <= file.recCount(); ++recno) {
        file.go(recno);
        const QString kind = kinds.value(kindOf(file));
        if (!kind.isEmpty())
            rows::put(file, "rendszer", kind);
    }
    // Closes the downloaded set in the scope. `file` bears the same alias but is a separate local
    // set with its own rows, so it can still be read.
    scope_->close(alias);
    readQueryRows(file);
}

}  // namespace tav
