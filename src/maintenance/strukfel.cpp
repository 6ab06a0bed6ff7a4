/*
 * Brings a database's structure up to that of an update package, whose tables are described by the
 * package's tlt (tables), mlt (fields) and sqltypes (types). For each real table the step creates
 * it or adds and widens its columns, then makes its trigger and indexes; afterwards it copies the
 * descriptions into the database's own tlt and mlt and registers new names in tablak. The
 * structure changes are sent one by one, and only the copying of the descriptions is held in a
 * transaction, so a stop midway leaves the tables done so far changed. Field rows become column
 * descriptions in the free functions at the end, which the class also uses.
 */
#include "maintenance/strukfel.h"

#include "db/catalogue.h"
#include "db/dialect.h"
#include "db/native_columns.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "maintenance/update_step.h"
#include "platform/core/atomic_file.h"
#include "platform/core/file_paths.h"
#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tav {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Copies the current mlt row into a plain record, so the fields can be sorted and read many times
// without moving the cursor. Names and codes are trimmed here because they are compared later,
// while captions and the like keep their blanks.
mlt_row readField(const ResultSet &m)
{
    mlt_row f;
    f.strunev = rowText(m, QStringLiteral("strunev")).trimmed();
    f.sorrend = int(rowNumber(m, QStringLiteral("sorrend")));
    f.field_name = rowText(m, QStringLiteral("field_name")).trimmed();
    f.field_type = rowText(m, QStringLiteral("field_type"));
    f.field_len = int(rowNumber(m, QStringLiteral("field_len")));
    f.field_dec = int(rowNumber(m, QStringLiteral("field_dec")));
    f.kezelfunk = rowText(m, QStringLiteral("kezelfunk"));
    // Used in two ways: it is the expression of a computed column, and rewriteDictionary also
    // stores it as a list of values.
    f.ertekmezo = rowText(m, QStringLiteral("ertekmezo"));
    f.slt_id = rowNumber(m, QStringLiteral("slt_id"));
    f.fejlec = rowText(m, QStringLiteral("fejlec"));
    f.lekfej = rowText(m, QStringLiteral("lekfej"));
    f.torzskapcs = rowText(m, QStringLiteral("torzskapcs"));
    f.torzskod = rowText(m, QStringLiteral("torzskod"));
    f.torzsnev = rowText(m, QStringLiteral("torzsnev"));
    f.torzsid = rowText(m, QStringLiteral("torzsid")).trimmed();
    f.torzshely = rowText(m, QStringLiteral("torzshely"));
    f.torzsother = rowText(m, QStringLiteral("torzsother")).trimmed();
    f._default = rowText(m, QStringLiteral("_default")).trimmed();
    f.picturepar = rowText(m, QStringLiteral("picturepar")).trimmed();
    // Kept as a Value, not as text, because typeOf seeks with it in the sqltypes index and has to
    // tell a null code apart.
    f.sqltype = m.value(QStringLiteral("sqltype")).value_or(Value());
    f.sqlnull = rowText(m, QStringLiteral("sqlnull"));
    f.sqldefault = rowText(m, QStringLiteral("sqldefault")).trimmed();
    return f;
}

// The value list of a field: the memo's non-empty lines, joined by ','.
QString valueList(const QString &memo)
{
    // A memo of "A", an empty line and " B " gives "A,B". An item that holds a comma itself can no
    // longer be told from two items.
    QStringList items;
    for (const QString &line : memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.trimmed().isEmpty())
            items << line.trimmed();
    return items.join(QLatin1Char(','));
}

// The trigger's name: the third word of its create statement, without its
// schema and brackets ("[dbo].[tr_x]" -> "tr_x").
QString triggerName(const QString &statement)
{
    const QStringList words = statement.simplified().split(QLatin1Char(' '));
    // Fewer than three words cannot hold a name, so the result is empty.
    if (words.size() < 3)
        return {};
    QString name = words[2].section(QLatin1Char('.'), -1);
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    return name;
}

// Carries one update run. The connection and the scope are held by reference and must outlive the
// object; run is meant to be called once, since openPackage appends to fields_ without clearing
// it.
class StructureStep {
public:
    StructureStep(db::Connection &connection, DataScope &scope, const QString &folder, const StructureReport &report)
        : connection_(connection), scope_(scope), folder_(folder), report_(report), ddl_(db::schemaDdl(connection))
    {
    }

    // Returns 1 when the run reached its end and -1 when it stopped. A table that cannot be
    // created, an index that cannot be made or a failed dictionary copy stops it; a failed column
    // change or trigger is reported and the run goes on.
    int run()
    {
        scope_.closeAll();
        QStringList tables;
        // The list is read once, before any table is made, so the loop below judges a table by
        // what the database held at the start.
        if (!db::listTables(connection_, tables)) {
            messagebox2(QStringLiteral("Nincs adatbázis kapcsolat!"), msgbox::IconStop);
            return -1;
        }
        if (!openPackage())
            return -1;
        ResultSet &tlt = *scope_.set(QStringLiteral("tlt"));
        // The loop moves tlt's cursor, and the methods called inside read the current row, so they
        // must not move it themselves.
        for (bool more = tlt.goTop(); more && !tlt.eof(); more = tlt.skip()) {
            const QString name = rowText(tlt, QStringLiteral("strunev")).trimmed();
            uiHost().notice(QStringLiteral("Struktúra:") + name, 0, NoticeMode::NoWait);
            // Rows not marked T get no table, trigger or index, but they still reach the
            // dictionary and the register further down.
            if (rowText(tlt, QStringLiteral("tabla_view")).trimmed() != QLatin1String("T"))
                continue;
            const auto existing = std::find_if(tables.cbegin(), tables.cend(), [&](const QString &t) {
                return t.trimmed().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (existing == tables.cend()) {
                if (!createTable(tlt, name))
                    return -1;
            } else {
                updateTable(*existing, name);
            }
            // An existing table is named as the catalogue spells it, a new one as the package
            // does.
            makeTrigger(tlt, existing == tables.cend() ? name : *existing);
            if (!makeIndexes(tlt, name))
                return -1;
            uiHost().clearNotice();
        }
        uiHost().clearNotice();
        // Comes after the structure work, so the database's descriptions are not replaced when a
        // table or an index stopped the run.
        if (!rewriteDictionary(tlt))
            return -1;
        addRegisterRows(tlt);
        return 1;
    }

private:
    // Opens the package tables in the scope and loads the fields. It has to succeed before types_
    // and fields_ are used, and the scope must stay open for the whole run, since tlt is walked
    // three times and sqltypes is searched for each column.
    bool openPackage()
    {
        const QString dbf = folder_ + QStringLiteral("/dbf/");
        if (!nuse(scope_, dbf + QStringLiteral("tlt")) || !nuse(scope_, dbf + QStringLiteral("sqltypes"))
            || !nuse(scope_, dbf + QStringLiteral("mlt"), true))
            return false;
        types_ = scope_.set(QStringLiteral("sqltypes"));
        // typeOf seeks by type code, which needs an index; without one the run stops here, before
        // the database is changed.
        if (types_->tagCount() < 1) {
            messagebox2(QStringLiteral("A frissítő csomag sqltypes táblájának nincs indexe a típuskódra."),
                        msgbox::IconStop);
            return false;
        }
        types_->setOrder(1);
        ResultSet &m = *scope_.set(QStringLiteral("mlt"));
        for (bool more = m.goTop(); more && !m.eof(); more = m.skip())
            fields_.append(readField(m));
        // Orders the fields by table, then by sorrend, which becomes the column order of a new
        // table. The sort is stable, so fields with the same sorrend keep the package's order.
        std::stable_sort(fields_.begin(), fields_.end(), [](const mlt_row &a, const mlt_row &b) {
            const int c = a.strunev.compare(b.strunev, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.sorrend < b.sorrend;
        });
        return true;
    }

    // Finds the sqltypes row of a field's type code. The seek moves the shared cursor, so the
    // values are copied out before the next search. A null or unknown code gives nullopt, and the
    // column description is then left without a type.
    std::optional<sqltype_row> typeOf(const mlt_row &row)
    {
        if (row.sqltype.isNull() || !types_->seek(row.sqltype))
            return std::nullopt;
        sqltype_row t;
        t.sname = rowText(*types_, QStringLiteral("sname"));
        t.hossz = int(rowNumber(*types_, QStringLiteral("hossz")));
        t.h_kell = rowLogical(*types_, QStringLiteral("h_kell"));
        t.skod = rowText(*types_, QStringLiteral("skod")).trimmed();
        return t;
    }

    // Keeps the order set in openPackage. The comparison is exact, so mlt must spell the table as
    // tlt does, capitals included.
    QList<mlt_row> fieldsOf(const QString &table) const
    {
        QList<mlt_row> rows;
        for (const mlt_row &f : fields_)
            if (f.strunev.compare(table, Qt::CaseSensitive) == 0)
                rows.append(f);
        return rows;
    }

    // The file holds one statement and is overwritten each time. A failed write is ignored,
    // because the trace must not stop the update.
    void trace(const QString &statement) const
    {
        (void)writeFileAtomically(QDir(folder_).filePath(QStringLiteral("sqlx.sql")), statement.toUtf8());
    }

    // The trace is written before the statement runs, so after a failure sqlx.sql holds the
    // statement that failed, until the next trace.
    db::Status send(const QString &statement) const
    {
        trace(statement);
        return db::execute(connection_, statement, db::NoParameters());
    }

    // Creates the table from its field rows in one statement. False stops the whole run, as the
    // trigger and the indexes need the table.
    bool createTable(const ResultSet &tlt, const QString &name)
    {
        uiHost().notice(name, 0, NoticeMode::NoWait);
        db::TableSpec table;
        table.name = name;
        table.primaryFilegroup = rowText(tlt, QStringLiteral("file")).trimmed() == QLatin1String("P");
        // Computed fields are left out of the create statement. Those with an expression are added
        // by updateTable, on a run that finds the table already there.
        for (const mlt_row &f : fieldsOf(name))
            if (!f.computed())
                table.columns.append(columnSpec(f, typeOf(f)));
        QString sql;
        db::Status st = ddl_.createTable(table, sql);
        if (st) {
            // In step by step mode the statement is shown before it is sent. The answer is not
            // looked at, so the box cannot cancel the step.
            if (report_.lepesenkent)
                messagebox2(sql, msgbox::Ok);
            st = send(sql);
        }
        if (st)
            return true;
        messagebox2(QStringLiteral("Nem jött létre a %1 tábla!").arg(name) + QLatin1Char('\n') + st.error().text(),
                    msgbox::IconStop);
        report_.editBox(name + kCrLf);
        return false;
    }

    // `table` as the catalogue spells it, described as `name`.
    void updateTable(const QString &table, const QString &name)
    {
        QList<db::ColumnInfo> columns;
        // Sizes and names are read once per table and compared with the package. If they cannot be
        // read, the table is left unaltered and the run goes on to its trigger and indexes.
        if (db::Status st = db::listNativeColumns(connection_, table, columns); !st) {
            messagebox2(QStringLiteral("Adat tábla módosítása nem futott le!") + QLatin1Char('\n') + st.error().text(),
                        msgbox::IconStop);
            return;
        }
        // Dialects are told apart by address, which relies on sqliteDialect handing out the same
        // object as the connection does.
        const bool sqlite = &connection_.dialect() == &db::sqliteDialect();
        for (const mlt_row &f : fieldsOf(name)) {
            // A computed field with no expression gives nothing to build a column from.
            if (f.computed() && f.ertekmezo.trimmed().isEmpty())
                continue;
            const db::ColumnSpec wanted = columnSpec(f, typeOf(f));
            const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const db::ColumnInfo &c) {
                return !f.field_name.isEmpty() && c.name.trimmed().compare(f.field_name, Qt::CaseInsensitive) == 0;
            });
            // Columns are added or widened, not dropped, narrowed or changed in type. With
            // field_len 40 a character column of size 30 is widened; with field_len 20 it stays at
            // 30, so stored text is not cut. A longer field_len on a column whose type name lacks
            // CHAR changes nothing.
            if (column == columns.cend())
                addColumn(table, wanted);
            else if (f.field_len > column->size && column->typeName.toUpper().contains(QLatin1String("CHAR")))
                widenColumn(table, wanted, sqlite);
        }
    }

    // Adds one column, either by a plain statement or, where the dialect cannot add such a column
    // in place, by rebuilding the table with one more definition. Failures of either way, and of
    // building the texts, meet in the message at the end.
    void addColumn(const QString &table, const db::ColumnSpec &wanted)
    {
        QString sql;
        db::Status st = ddl_.addColumn(table, wanted, sql);
        if (st && ddl_.addNeedsRebuild(wanted)) {
            // On this path the statement is not run; it is traced, and kept in sql for the message
            // if the rebuild fails.
            trace(sql);
            QString definition;
            st = ddl_.columnDefinition(table, wanted, definition);
            if (st)
                st = db::rebuildSqliteTable(connection_, table, [&](QStringList &definitions) {
                    definitions.append(definition);
                    return db::Status();
                });
        } else if (st) {
            st = send(sql);
        }
        if (st)
            return;
        messagebox2(QStringLiteral("Adat tábla módosítása nem futott le!") + QLatin1Char('\n') + sql + st.error().text(),
                    msgbox::IconStop);
        report_.editBox(sql + kCrLf);
    }

    // SQLite has no statement that changes a column's type, so there the table is rebuilt with the
    // type replaced in its definition; elsewhere the generated statement is sent.
    void widenColumn(const QString &table, const db::ColumnSpec &wanted, bool sqlite)
    {
        QString sql;
        db::Status st = ddl_.widenColumn(table, wanted, sql);
        if (st && sqlite) {
            // From here sql is a label for the error message, such as "t.c: VARCHAR(40)", and not
            // a statement to run.
            sql = QStringLiteral("%1.%2: %3").arg(table, wanted.name, wanted.type);
            st = db::rebuildSqliteTable(connection_, table, [&](QStringList &definitions) {
                // A definition that is not found is handed back as an error, so the rebuild does
                // not pass for a widening that took place.
                if (!db::replaceDefinitionType(definitions, wanted.name, wanted.type))
                    return db::Status(db::Error(QStringLiteral("A(z) %1 oszlop nem található.").arg(wanted.name), {}, db::Stage::Prepare));
                return db::Status();
            });
        } else if (st) {
            st = send(sql);
        }
        if (!st)
            messagebox2(QStringLiteral("Mező módosítás nem futott le:") + QLatin1Char('\n') + sql + QLatin1Char('\n')
                            + st.error().text(),
                        msgbox::IconStop);
    }

    // Makes the trigger held in the tlt row's trig_ins; an empty one means the table has none.
    // Failure is reported but does not stop the run.
    void makeTrigger(const ResultSet &tlt, const QString &table)
    {
        QString statement = rowText(tlt, QStringLiteral("trig_ins")).trimmed();
        if (statement.isEmpty())
            return;
        // Taken from the package text before that text is replaced below: the name is used to find
        // the SQLite file and to drop the old trigger.
        const QString name = triggerName(statement);
        if (&connection_.dialect() == &db::sqliteDialect()) {
            // The package's trigger text is T-SQL; SQLite takes its own form.
            const QString file = resolvePath(folder_, QStringLiteral("sqlite/triggers/%1.sql").arg(name));
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                report_.editBox(QStringLiteral("%1 trigger kimaradt: nincs SQLite változata (sqlite\\triggers\\%2.sql)")
                                    .arg(table.trimmed(), name)
                                + kCrLf);
                return;
            }
            statement = QString::fromUtf8(f.readAll()).trimmed();
        }
        QString drop;
        db::Status st = ddl_.dropObject(db::ObjectKind::Trigger, name, drop);
        // The result of the drop is ignored because the trigger may not exist yet. If an old one
        // does remain, the create fails and is reported.
        if (st) {
            (void)db::execute(connection_, drop, db::NoParameters());
            st = db::execute(connection_, statement, db::NoParameters());
        }
        if (st)
            return;
        messagebox2(table.trimmed() + QStringLiteral(" trigger nem készült el!") + QLatin1Char('\n') + st.error().text(),
                    msgbox::IconStop);
        messagebox2(statement, msgbox::Ok);
    }

    // Makes up to five indexes from the numbered columns tag1 to tag5, index1 to index5 and
    // egyedi1 to egyedi5. The first empty tag ends the list, so with tag1 and tag3 filled and tag2
    // empty only the first index is made.
    bool makeIndexes(const ResultSet &tlt, const QString &table)
    {
        for (int i = 1; i <= 5; ++i) {
            db::IndexSpec index;
            index.table = table;
            index.tag = rowText(tlt, QStringLiteral("tag%1").arg(i)).trimmed();
            if (index.tag.isEmpty())
                return true;
            index.columns = rowText(tlt, QStringLiteral("index%1").arg(i)).trimmed();
            index.unique = rowText(tlt, QStringLiteral("egyedi%1").arg(i)).trimmed()
                           == QLatin1String("I");
            // Asked before the drop, because an index that belongs to a constraint cannot be
            // dropped.
            if (keptByConstraint(table, index))
                continue;
            QString drop, create;
            db::Status st = ddl_.dropIndex(index, drop);
            // Indexes are dropped and made again on each run, so a changed column list or
            // uniqueness takes effect without comparing. The drop may fail on a table that does
            // not have the index yet, so its result is ignored.
            if (st) {
                (void)db::execute(connection_, drop, db::NoParameters());
                st = ddl_.createIndex(index, create);
            }
            if (st)
                st = db::execute(connection_, create, db::NoParameters());
            if (!st) {
                messagebox2(table + QStringLiteral(" index nem készült el!") + QLatin1Char('\n') + st.error().text(),
                            msgbox::IconStop);
                // create is empty here if the failure came before its text was built.
                messagebox2(create, msgbox::Ok);
                trace(create);
                return false;
            }
        }
        return true;
    }

    // SQLite: a UNIQUE or PRIMARY KEY constraint that keeps the same columns
    // unique already does what a unique tag asks; its index cannot be
    // dropped, and a second one would only slow the writes.
    bool keptByConstraint(const QString &table, const db::IndexSpec &index)
    {
        if (!index.unique || &connection_.dialect() != &db::sqliteDialect())
            return false;
        // Brings the package's list to the form the query gives: "Strunev ASC, Sorrend" becomes
        // "strunev,sorrend". The lists are compared as text, so "a,b" does not match "b,a".
        QString wanted = index.columns.toLower();
        wanted.remove(QRegularExpression(QStringLiteral("\\s+(asc|desc)\\b|\\s")));
        db::StatementResults found;
        const db::MapResolver names{{QStringLiteral("t"), Value::character(table)}};
        // Origin 'c' marks indexes made by CREATE INDEX, which can be dropped and are therefore
        // left out. A failed query returns false, and the index is then made the usual way.
        if (!db::execute(connection_,
                         QStringLiteral("select group_concat(lower(i.name), ',') as cols from pragma_index_list(?t) l, "
                                        "pragma_index_info(l.name) i where l.origin <> 'c' and l.\"unique\" = 1 "
                                        "group by l.name"),
                         names, found)
            || found.sets.isEmpty())
            return false;
        ResultSet &constraints = *found.sets.first();
        for (bool more = constraints.goTop(); more && !constraints.eof(); more = constraints.skip())
            if (rowText(constraints, QStringLiteral("cols")) == wanted)
                return true;
        return false;
    }

    // The columns kept in the SQL mlt, maintained outside the update.
    struct KeptColumns {
        Value validpar, inicpar, inic, sorrend, comment;
    };

    // Case and outer blanks are taken out, so " Tlt" with "strunev" gives "TLT|STRUNEV" and
    // matches however the database spells it.
    static QString key(const QString &table, const QString &field)
    {
        return table.trimmed().toUpper() + QLatin1Char('|') + field.trimmed().toUpper();
    }

    // Has to run before mlt is emptied, as these values exist nowhere in the package. Values are
    // read by position, so the column order of the select must match the members of KeptColumns.
    bool readKept(QHash<QString, KeptColumns> &kept)
    {
        db::StatementResults old;
        const db::Status st = db::execute(
            connection_, QStringLiteral("select strunev, field_name, validpar, inicpar, inic, sorrend, comment from mlt"),
            db::NoParameters(), old);
        if (!st || old.sets.isEmpty()) {
            messagebox2(QStringLiteral("Nem tudtam üríteni a MezőLeíróTáblát!") + QLatin1Char('\n')
                            + (st ? QString() : st.error().text()),
                        msgbox::IconExclamation);
            return false;
        }
        ResultSet &rows = *old.sets.first();
        for (bool more = rows.goTop(); more && !rows.eof(); more = rows.skip())
            kept.insert(key(rows.value(0).text(), rows.value(1).text()),
                        {rows.value(2), rows.value(3), rows.value(4), rows.value(5), rows.value(6)});
        return true;
    }

    // Replaces the contents of tlt and mlt with the package's rows and puts the kept columns back.
    // The deletes and inserts share one transaction, and each failure returns before the commit,
    // so a half-filled dictionary is not committed.
    bool rewriteDictionary(ResultSet &tlt)
    {
        QHash<QString, KeptColumns> kept;
        if (!readKept(kept))
            return false;
        db::Transaction transaction(connection_);
        if (!transaction.begun()) {
            messagebox2(transaction.status().error().text(), msgbox::IconStop);
            return false;
        }
        if (!db::execute(connection_, QStringLiteral("delete from tlt"), db::NoParameters())) {
            messagebox2(QStringLiteral("Nem tudtam üríteni a TáblaLeíróTáblát!"), msgbox::IconExclamation);
            return false;
        }
        uiHost().notice(QStringLiteral("TLT másolása"), 0, NoticeMode::NoWait);
        // Rows that are not real tables are copied too, with realtabla false. evfuggo is true
        // unless torzshely is T.
        for (bool more = tlt.goTop(); more && !tlt.eof(); more = tlt.skip()) {
            const db::MapResolver row{
                {QStringLiteral("tltid"), Value::integer(rowNumber(tlt, QStringLiteral("tabla_id")))},
                {QStringLiteral("strunev"), Value::character(rowText(tlt, QStringLiteral("strunev")).trimmed())},
                {QStringLiteral("fejlec"), Value::character(rowText(tlt, QStringLiteral("fejlec")))},
                {QStringLiteral("evfuggo"), Value::logical(rowText(tlt, QStringLiteral("torzshely")).trimmed() != QLatin1String("T"))},
                {QStringLiteral("realtabla"), Value::logical(rowText(tlt, QStringLiteral("tabla_view")).trimmed() == QLatin1String("T"))},
            };
            if (const db::Status st = db::execute(connection_,
                                                  QStringLiteral("insert into tlt (tltid, strunev, fejlec, evfuggo, realtabla) "
                                                                 "values (?tltid, ?strunev, ?fejlec, ?evfuggo, ?realtabla)"),
                                                  row);
                !st) {
                messagebox2(QStringLiteral("TLT tábla másolása nem futott le:") + QLatin1Char('\n')
                                + QString::number(rowNumber(tlt, QStringLiteral("tabla_id"))).rightJustified(10) + rowText(tlt, QStringLiteral("fejlec"))
                                + QLatin1Char('\n') + st.error().text(),
                            msgbox::IconStop);
                return false;
            }
        }
        if (!db::execute(connection_, QStringLiteral("delete from mlt"), db::NoParameters())) {
            messagebox2(QStringLiteral("Nem tudtam üríteni a MezőLeíróTáblát!"), msgbox::IconExclamation);
            return false;
        }
        uiHost().notice(QStringLiteral("MLT másolása"), 0, NoticeMode::NoWait);
        for (const mlt_row &f : fields_) {
            // A field new to the database has no entry, so its kept columns come from default
            // Values. This covers sorrend too: the package's own sorrend orders the columns of a
            // new table but is not written to mlt.
            const KeptColumns k = kept.value(key(f.strunev, f.field_name));
            const db::MapResolver row{
                {QStringLiteral("strunev"), Value::character(f.strunev)},
                {QStringLiteral("field_name"), Value::character(f.field_name)},
                {QStringLiteral("field_type"), Value::character(f.field_type)},
                {QStringLiteral("field_len"), Value::integer(f.field_len)},
                {QStringLiteral("field_dec"), Value::integer(f.field_dec)},
                {QStringLiteral("sltid"), Value::integer(f.slt_id)},
                {QStringLiteral("fejlec"), Value::character(f.fejlec)},
                {QStringLiteral("lekfej"), Value::character(f.lekfej)},
                {QStringLiteral("torzskapcs"), Value::character(f.torzskapcs)},
                {QStringLiteral("torzskod"), Value::character(f.torzskod)},
                {QStringLiteral("torzsnev"), Value::character(f.torzsnev)},
                {QStringLiteral("kezelfunk"), Value::character(f.kezelfunk)},
                {QStringLiteral("defaultpar"), Value::character(f._default)},
                {QStringLiteral("picturepar"), Value::character(f.picturepar)},
                {QStringLiteral("ertekmezo"), Value::character(valueList(f.ertekmezo))},
                {QStringLiteral("torzsid"), Value::character(f.torzsid)},
                {QStringLiteral("torzshely"), Value::character(f.torzshely)},
                {QStringLiteral("torzsother"), Value::character(f.torzsother)},
                {QStringLiteral("validpar"), k.validpar},
                {QStringLiteral("inicpar"), k.inicpar},
                {QStringLiteral("inic"), k.inic},
                {QStringLiteral("sorrend"), k.sorrend},
                {QStringLiteral("comment"), k.comment},
            };
            if (const db::Status st = db::execute(
                    connection_,
                    QStringLiteral("insert into mlt (strunev, field_name, field_type, field_len, field_dec, sltid, fejlec, "
                                   "lekfej, torzskapcs, torzskod, torzsnev, kezelfunk, defaultpar, picturepar, ertekmezo, "
                                   "torzsid, torzshely, torzsother, validpar, inicpar, inic, sorrend, comment) values "
                                   "(?strunev, ?field_name, ?field_type, ?field_len, ?field_dec, ?sltid, ?fejlec, ?lekfej, "
                                   "?torzskapcs, ?torzskod, ?torzsnev, ?kezelfunk, ?defaultpar, ?picturepar, ?ertekmezo, "
                                   "?torzsid, ?torzshely, ?torzsother, ?validpar, ?inicpar, ?inic, ?sorrend, ?comment)"),
                    row);
                !st) {
                messagebox2(QStringLiteral("MLT tábla másolása nem futott le:") + QLatin1Char('\n')
                                + QString::number(f.slt_id).rightJustified(10) + f.fejlec + QLatin1Char('\n')
                                + st.error().text(),
                            msgbox::IconStop);
                report_.editBox(QString::number(f.slt_id).rightJustified(10) + f.fejlec + kCrLf);
                return false;
            }
        }
        uiHost().clearNotice();
        // The new dictionary counts as written once the commit succeeds; a failed commit ends the
        // run with -1.
        if (const db::Status st = transaction.commit(); !st) {
            messagebox2(st.error().text(), msgbox::IconStop);
            return false;
        }
        return true;
    }

    // A change-register row for every described structure that has none.
    void addRegisterRows(ResultSet &tlt)
    {
        db::StatementResults register_;
        if (!db::execute(connection_, QStringLiteral("select tablanev from tablak"), db::NoParameters(), register_)
            || register_.sets.isEmpty())
            return;
        QStringList present;
        ResultSet &rows = *register_.sets.first();
        for (bool more = rows.goTop(); more && !rows.eof(); more = rows.skip())
            present << rows.value(0).text().trimmed();
        for (bool more = tlt.goTop(); more && !tlt.eof(); more = tlt.skip()) {
            const QString name = rowText(tlt, QStringLiteral("strunev")).trimmed();
            if (name.isEmpty() || present.contains(name))
                continue;
            // Noted at once, so a name that stands twice in tlt gets one row. The comparison is
            // exact, capitals included.
            present << name;
            (void)db::execute(connection_, QStringLiteral("insert into tablak (tablanev) values (?tablanev)"),
                              db::MapResolver{{QStringLiteral("tablanev"), Value::character(name)}});
        }
    }

    db::Connection &connection_;
    DataScope &scope_;
    QString folder_;
    StructureReport report_;
    const db::SchemaDdl &ddl_;
    std::shared_ptr<ResultSet> types_;
    QList<mlt_row> fields_;
};

// Builds the type text of a stored column, or an empty text when the type is unknown.
QString storedTypeText(const mlt_row &field, const std::optional<sqltype_row> &type)
{
    if (!type)
        return {};
    // The field's length is capped by that of the type: hossz 8 with field_len 10 gives 8, and
    // hossz 8000 with field_len 40 gives 40.
    const int length = type->hossz < field.field_len ? type->hossz : field.field_len;
    const bool decimals = type->skod == QLatin1String("5") || type->skod == QLatin1String("C");
    return db::SchemaDdl::typeText(type->sname, type->h_kell, decimals, length, field.field_dec);
}

}  // namespace

// Gives the type part of a column as text: the computed clause when the field is computed and has
// an expression, otherwise the stored type. columnSpec makes the same choice, so a change to the
// condition belongs in both.
QString type_konv(const mlt_row &field, const std::optional<sqltype_row> &type, const db::SchemaDdl &ddl)
{
    if (field.computed() && !field.ertekmezo.trimmed().isEmpty())
        return ddl.computedClause(field.ertekmezo.trimmed());
    return storedTypeText(field, type);
}

// Turns a field row into the description the schema statements are built from. Either computed or
// type is filled in, not both; with neither an expression nor a known type, both keep their
// defaults.
db::ColumnSpec columnSpec(const mlt_row &field, const std::optional<sqltype_row> &type)
{
    db::ColumnSpec c;
    c.name = field.field_name;
    c.identity = field.identity();
    if (field.computed() && !field.ertekmezo.trimmed().isEmpty())
        c.computed = field.ertekmezo.trimmed();
    else if (type)
        c.type = storedTypeText(field, type);
    // Only N makes the column NOT NULL; an empty or other sqlnull leaves it nullable.
    c.notNull = field.sqlnull.trimmed() == QLatin1String("N");
    c.defaultExpr = field.sqldefault;
    return c;
}

// Passes no type, so the description given to nullDefault carries the name, the null rule, the
// default, the identity mark and a computed expression if there is one, but no type text.
db::Status null_default(const QString &table, const mlt_row &field, const db::SchemaDdl &ddl, QString &clause)
{
    return ddl.nullDefault(table, columnSpec(field, std::nullopt), clause);
}

// Entry point of the structure update: 1 on completion, -1 if it stopped. It closes whatever is
// open in scope first, so the caller must not rely on result sets it had opened there.
int strukfel(db::Connection &connection, DataScope &scope, const QString &packageFolder, const StructureReport &report)
{
    return StructureStep(connection, scope, packageFolder, report).run();
}

}  // namespace tav
