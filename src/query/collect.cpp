// "Legyűjt": the query as its result `q1`. Each level is fetched from the
// server with its chosen and link columns and its own conditions; the local
// SQL engine then joins, filters, groups and sorts the level results.
#include "query/query_builder.h"

#include "db/markers.h"
#include "db/sql_lexer.h"
#include "foundation/call_sql.h"
#include "foundation/nuse.h"
#include "foundation/routine_registry.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/table/local_table.h"
#include "platform/ui/ui_host.h"
#include "query/felt_gen.h"
#include "query/graf.h"
#include "query/last_filt.h"
#include "query/row_access.h"
#include "query/server_expression.h"
#include "query/special_programs.h"
#include "query/tablazat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace tav {

namespace {

const QString kKivmezo = QStringLiteral("kivmezo");
// Two digits exactly, in either case; gener_csere() looks the name up in upper case.
const QRegularExpression kGenerReference(QStringLiteral("_GENER\\d\\d"), QRegularExpression::CaseInsensitiveOption);

// Expects the letter in upper case, so callers convert it first.
bool isNumeric(const QString &type)
{
    return type == QLatin1String("Y") || type == QLatin1String("N") || type == QLatin1String("I");
}

// The decimals a fetched column's numbers have (a float shown with two).
int fetchedDecimals(const Field &field)
{
    switch (field.type) {
    case Type::Numeric: return field.decimals;
    // Four, as Value::currency() stores them.
    case Type::Currency: return 4;
    case Type::Float: return 2;
    default: return 0;
    }
}

// A table or column name as the server statement takes it: a plain name
// (a view of another database may be qualified with dots).
bool plainName(const QString &name)
{
    // These names go into statements unquoted, so a blank, a quote, a semicolon or an empty name
    // has to fail here. 'dbo.forgalom' passes, 'forg alom' does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return pattern.match(name).hasMatch();
}

// Empties the prompted values on every way out of the collection.
struct PromptedValues {
    // A plain pointer: the result set must outlive this object. In legyujt() the shared `sel` is
    // declared earlier and so is destroyed later.
    ResultSet *sel = nullptr;
    QList<int> recnos;
    ~PromptedValues()
    {
        for (int recno : recnos)
            if (sel->go(recno))
                rows::put(*sel, "ertek", QString());
    }
};

// One read-only SELECT (or WITH ... SELECT), judged on code only.
bool readOnlySelect(const QString &sql)
{
    QString code = db::codeMask(sql).trimmed();
    // Closing semicolons are harmless and dropped; one still left inside the text would part two
    // statements and is refused below.
    while (code.endsWith(QLatin1Char(';')))
        code.chop(1);
    static const QRegularExpression start(QStringLiteral("^(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
    // Whole words, so a column `create_date` passes while `create` does not. `into` is listed
    // because SELECT ... INTO makes a table.
    static const QRegularExpression forbidden(
        QStringLiteral("(;|\\b(into|exec|execute|insert|update|delete|merge|drop|create|alter|truncate|grant|revoke|"
                       "deny|backup|restore|dbcc|shutdown|openrowset|opendatasource|openquery|xp_\\w*|sp_\\w*)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return start.match(code).hasMatch() && !forbidden.match(code).hasMatch();
}

}  // namespace

QString QueryBuilder::fg() const
{
    static const QString aggregates[] = {QStringLiteral("count"), QStringLiteral("sum"),   QStringLiteral("avg"),
                                         QStringLiteral("min"),   QStringLiteral("max"),   QStringLiteral("stdev"),
                                         QStringLiteral("var")};
    // Reads the current kivmezo row, so the caller must stand on the field. Code 1 gives count and
    // 4 gives min; 0 or a code above 7 falls back to sum.
    const int kind = rows::number(*set(kKivmezo), "totaltype2");
    return kind >= 1 && kind <= 7 ? aggregates[kind - 1] : QStringLiteral("sum");
}

bool QueryBuilder::aggregated() const
{
    const ResultSet &kivmezo = *set(kKivmezo);
    const QString flags = rows::text(kivmezo, "kezelfunk").toUpper();
    return (isNumeric(rows::text(kivmezo, "field_type").toUpper()) && !flags.contains(QLatin1Char('X'))
            && !flags.contains(QLatin1Char('I')) && rows::text(kivmezo, "torzskapcs").isEmpty())
           || flags.contains(QLatin1Char('C')) || rows::number(kivmezo, "totaltype2") == 1;
}

// Turns the current row's computed field into "expression as name" for the server's column list.
// It gathers the fields of the same table, puts referenced computed fields in place of their
// names, then has serverExpression() translate the result. An empty return means refused, with the
// user already told.
QString QueryBuilder::gener_csere()
{
    const auto kivmezo = set(kKivmezo);
    const QString name = rows::text(*kivmezo, "field_name");
    const QString table = rows::text(*kivmezo, "strunev");
    const QString own = rows::text(*kivmezo, "gen_ertek");
    const auto refuse = [&](const QString &reason) {
        messagebox2(QStringLiteral("Hibás mező generálás:") + own + QLatin1Char('\n') + reason, msgbox::IconStop);
        return QString();
    };
    // The level's computed fields and plain columns.
    QHash<QString, QString> computed;
    QStringList columns;
    const int current = kivmezo->recno();
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno) {
        // The store counts rows from 0, record numbers from 1.
        if (kivmezo->store()->isDeleted(recno - 1))
            continue;
        kivmezo->go(recno);
        if (!rows::same(rows::text(*kivmezo, "strunev"), table))
            continue;
        const QString field = rows::text(*kivmezo, "field_name");
        if (rows::flag(*kivmezo, "gen_mezo") || field.startsWith(QLatin1String("_GENER"), Qt::CaseInsensitive))
            computed.insert(field.toUpper(), rows::text(*kivmezo, "gen_ertek"));
        else
            columns << field;
    }
    // fetchLevel() is walking the same table and reads on from this row, so the pointer goes back.
    kivmezo->go(current);
    QString expression = own;
    if (!table.isEmpty()) {
        // Each reference becomes its field's expression in brackets; a
        // reference met again on the way down is a cycle.
        std::function<std::optional<QString>(const QString &, QSet<QString> &)> expand =
            [&](const QString &text, QSet<QString> &path) -> std::optional<QString> {
            QString out;
            qsizetype from = 0;
            for (const QRegularExpressionMatch &m : kGenerReference.globalMatch(text)) {
                // Copies the text between references unchanged; `from` marks where the last one
                // ended.
                out += text.mid(from, m.capturedStart() - from);
                from = m.capturedEnd();
                const QString reference = m.captured().toUpper();
                // Names a field this table lacks, or one that belongs to another table: both stop
                // the expansion.
                if (!computed.contains(reference)) {
                    refuse(m.captured() + QStringLiteral(" nincs meg!"));
                    return std::nullopt;
                }
                if (path.contains(reference)) {
                    refuse(m.captured() + QStringLiteral(" önmagára hivatkozik!"));
                    return std::nullopt;
                }
                path.insert(reference);
                const std::optional<QString> inner = expand(computed.value(reference), path);
                // The path holds just the references now being expanded. Taking this one off again
                // lets '_GENER01+_GENER01' pass, while a loop through _GENER02 back to _GENER01 is
                // caught.
                path.remove(reference);
                if (!inner)
                    return std::nullopt;
                // The brackets keep precedence: with _GENER01 as 'a+b', '_GENER01*2' becomes
                // '(a+b)*2' and not 'a+b*2'.
                out += QLatin1Char('(') + *inner + QLatin1Char(')');
            }
            return out + text.mid(from);
        };
        // Starts with the field's own name, so a direct reference to itself is found at the first
        // step.
        QSet<QString> path{name.toUpper()};
        const std::optional<QString> expanded = expand(own, path);
        if (!expanded)
            return {};
        QString refused;
        // Has to follow the expansion: `columns` lists plain columns, and a _GENER name is not
        // among them.
        const std::optional<QString> server = serverExpression(*expanded, columns, &refused);
        if (!server)
            return refuse(refused + QStringLiteral(" nem használható!"));
        expression = *server;
    }
    return expression + QStringLiteral(" as ") + name;
}

bool QueryBuilder::runSpecial(const QString &text)
{
    QString program = text.trimmed();
    // An asterisk stands for the program named like the query file: 'havi.lista.dbf' gives
    // 'havi.lista'. With no file name there is nothing to run, which counts as success.
    if (program == QLatin1String("*")) {
        if (fileName.trimmed().isEmpty())
            return true;
        program = QFileInfo(fileName.trimmed()).completeBaseName();
    }
    const int blank = program.indexOf(QLatin1Char(' '));
    QString parameter;
    if (blank >= 0) {
        // The text after the first blank is the parameter, cut to ten characters.
        parameter = program.mid(blank + 1, 10);
        program = program.left(blank);
    }
    // Written before the start, so that the program finds the source file in _lek.
    rows::put(*set(QStringLiteral("_lek")), "tfile", tfile);
    return SpecialPrograms::instance().run(program, *scope_, parameter);
}

// Runs the whole collection: marks the fields, checks them, completes the conditions, makes q1 in
// one of three ways, then adds the cross table, the chart and the after-program. A failed check or
// fetch returns false before q1_exist is set, so true means that q1 is ready.
bool QueryBuilder::legyujt()
{
    const auto kivmezo = set(kKivmezo);
    kivmezo->clearFilter();
    // 2: letters and the gap after a number column.
    QString previousType;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        kivmezo->go(chosen[i]);
        // The first field gets 'A' (65), the third 'C'. fetchLevel() takes a non-blank mark to
        // mean chosen, so this must precede collect().
        rows::put(*kivmezo, "pozjel", QString(QChar(char16_t(65 + i))));
        const QString type = rows::text(*kivmezo, "field_type").toUpper();
        const bool number = type == QLatin1String("N") || type == QLatin1String("Y");
        const bool afterNumber = previousType == QLatin1String("N") || previousType == QLatin1String("Y");
        // A gap of 100 or more is taken as set on purpose and left alone.
        if (!number && afterNumber && rows::number(*kivmezo, "interval") < 100)
            rows::put(*kivmezo, "interval", 1000);
        previousType = type;
    }
    // 3: the cross table's checks.
    if (listStructure == CrossTable) {
        if (chosen.size() != 3) {
            messagebox2(QStringLiteral("3 mező kell a táblázathoz!"));
            return false;
        }
        kivmezo->go(chosen.last());
        // The last field fills the cells. A text is accepted too if it has a total, since a count
        // of it is a number.
        if (!isNumeric(rows::text(*kivmezo, "field_type").toUpper()) && rows::number(*kivmezo, "totaltype2") == 0) {
            messagebox2(QStringLiteral("Az utolsó mező legyen numerikus a táblázathoz!"));
            return false;
        }
    }
    // 4: the tables of the chosen fields; the main table must be among them.
    rel_write();
    // One row a table. fetchLevel() and finalStatement() take more than one row as the sign that
    // joins are needed.
    const auto tablak = scope_->create(QStringLiteral("_tablak"), {Field{QStringLiteral("strunev"), Type::Character, 8}});
    QStringList tables;
    for (int recno : chosen) {
        kivmezo->go(recno);
        const QString table = rows::text(*kivmezo, "strunev").toUpper();
        // A computed field of the joined result has no table and adds none.
        if (!table.isEmpty() && !tables.contains(table)) {
            tables << table;
            tablak->appendBlank();
            rows::put(*tablak, "strunev", table);
        }
    }
    const auto lek1 = set(QStringLiteral("_lek1"));
    // The main table is read off the first field record, whichever fields are chosen.
    kivmezo->go(1);
    const QString main = rows::text(*kivmezo, "strunev").toUpper();
    lek1->goTop();
    if (!tables.contains(main)) {
        messagebox2(QStringLiteral("A főtábláról (") + rows::text(*lek1, "fejlec") + QStringLiteral(")  legalább egy mező kell!"),
                    msgbox::IconStop, QString());
        return false;
    }
    // 5: the parameter list fills the empty values from the top.
    const auto sel = set(QStringLiteral("_sel"));
    // An empty piece still uses up its condition: '2024,,5' fills the first and third empty values
    // and leaves the second to be asked for below.
    const QStringList pieces = par_list.isEmpty() ? QStringList() : par_list.split(QLatin1Char(','));
    qsizetype piece = 0;
    for (int recno = 1; recno <= sel->recCount() && piece < pieces.size(); ++recno) {
        sel->go(recno);
        if (!sel->isDeleted() && rows::text(*sel, "ertek").isEmpty())
            rows::put(*sel, "ertek", pieces[piece++]);
    }
    // 6: the conditions still without a value are asked for.
    const auto ures = scope_->create(QStringLiteral("_sel_ures"),
                                     {Field{QStringLiteral("strunev"), Type::Character, 8},
                                      Field{QStringLiteral("field_name"), Type::Character, 10},
                                      Field{QStringLiteral("rel"), Type::Character, 1},
                                      Field{QStringLiteral("recx"), Type::Numeric, 5}});
    // Set up ahead of the prompt, so that each return from here on passes its destructor. Values
    // taken from par_list are not listed in it and stay.
    PromptedValues prompted{sel.get(), {}};
    for (int recno = 1; recno <= sel->recCount(); ++recno) {
        sel->go(recno);
        const QString value = rows::text(*sel, "ertek");
        const QString relation = rows::text(*sel, "rel");
        // Skips deleted rows, rows with no relation and the relations '*' and '-'. A value of '-0'
        // counts as not given.
        if (sel->isDeleted() || relation.isEmpty() || relation == QLatin1String("*") || relation == QLatin1String("-")
            || !(value.isEmpty() || value == QLatin1String("-0")))
            continue;
        ures->appendBlank();
        rows::put(*ures, "strunev", rows::text(*sel, "strunev"));
        rows::put(*ures, "field_name", rows::text(*sel, "field_name"));
        rows::put(*ures, "rel", relation);
        // The record number in _sel, which ties the prompt's row to its condition.
        rows::put(*ures, "recx", recno);
    }
    if (ures->recCount() > 0) {
        // Zero means cancelled. It is set beforehand, so closing the prompt without an answer
        // stops the collection.
        publicVariables().rec_ker = Value::number(0);
        if (promptEmptyConditions) {
            promptEmptyConditions(*this);
        } else {
            last_filt dialog(*scope_, par_list);
            dialog.exec();
        }
        if (publicVariables().rec_ker.toInt() == 0)
            return false;
        // Noted after the answer is accepted, so that a cancelled prompt leaves nothing to empty.
        for (int recno = 1; recno <= ures->recCount(); ++recno) {
            ures->go(recno);
            prompted.recnos << rows::number(*ures, "recx");
        }
    }
    // 7: the way of the collection.
    statements.clear();
    const ResultSet &lek = *set(QStringLiteral("_lek"));
    const QString sqlcode = rows::raw(lek, "sqlcode").trimmed();
    const QString special = rows::text(lek, "specquery");
    // The prefix sets the moment: a 'pre' program runs before collect(), an 'aft_' one after the
    // result, and another name replaces collect(). With an SQL code present a 'pre' program does
    // not run, but an 'aft_' one still does.
    const bool before = special.startsWith(QLatin1String("pre"), Qt::CaseInsensitive);
    const bool after = special.startsWith(QLatin1String("aft_"), Qt::CaseInsensitive);
    if (!sqlcode.isEmpty()) {
        // readOnlySelect() is asked unless sqlcodeTrusted is set. A refusal comes before the
        // statement is listed or sent.
        if (!sqlcodeTrusted && !readOnlySelect(sqlcode)) {
            messagebox2(QStringLiteral("Az SQL kód csak egyetlen lekérdezés (SELECT) lehet!"), msgbox::IconStop);
            return false;
        }
        statements << sqlcode;
        if (!call_sql(SqlCaller{scope_.get()}, sqlcode, QStringLiteral("q1")))
            return false;
    } else if (!special.isEmpty() && !before && !after) {
        // The return value is not used: what counts is whether q1 exists afterwards.
        runSpecial(special);
    } else {
        if (before && !runSpecial(special))
            return false;
        if (!collect())
            return false;
    }
    // 9: a result must exist (a replacing program may have made none); one with
    // rows becomes the cross table, then the chart, on request.
    const auto q1 = set(QStringLiteral("q1"));
    if (!q1)
        return false;
    if (q1->recCount() > 0) {
        // q1 is written to disk again after tablazat(), so that the file holds the cross table and
        // not the list it came from.
        if (listStructure == CrossTable && !(tablazat(*scope_, chosen) && writeResultTable()))
            return false;
        // Drawn after the cross table, whose form it is told about; it needs both a place to draw
        // and graf_kell set to 1.
        if (chartArea && rows::number(*set(QStringLiteral("_lek")), "graf_kell") == 1)
            graf(*scope_, chosen, listStructure == CrossTable, *chartArea, chartType);
    }
    // 10: the after-program.
    if (after) {
        // Outside the test for rows, so the after-program runs on an empty result too.
        publicVariables().declare(QStringLiteral("melyseg"));
        publicVariables().set(QStringLiteral("melyseg"), Value::number(8));
        run(special);
    }
    // 12: the result is ready.
    q1_exist = true;
    if (levelTables_.contains(main))
        stru_le(main, false);
    // Called last, when q1_exist is set and the main level is back, so the listener sees the
    // finished state.
    if (kesz)
        kesz(*this);
    return true;
}

bool QueryBuilder::collect()
{
    const auto lek1 = set(QStringLiteral("_lek1"));
    // Emptied for each run: finalStatement() passes the rowid of every table named here to its row
    // functions.
    fetched_.clear();
    QStringList chain;
    for (int recno = 1; recno <= lek1->recCount(); ++recno) {
        if (lek1->store()->isDeleted(recno - 1))
            continue;
        // fetchLevel() takes its level number from this position, so the pointer must stand on the
        // level when it is called.
        lek1->go(recno);
        const QString table = rows::text(*lek1, "strunev").toUpper();
        const QString caption = rows::text(*lek1, "fejlec");
        if (!fetchLevel(table, caption, chain))
            return false;
    }
    return finalStatement(chain);
}

// Fetches one level and adds its joins to `chain`. `columns` holds the select texts, `names` the
// lower-case result names that keep a column from coming twice, and `linkColumns` those the joins
// use, passed on to the local engine. False means that the user has been told.
bool QueryBuilder::fetchLevel(const QString &table, const QString &caption, QStringList &chain)
{
    const auto kivmezo = set(kKivmezo);
    const auto lek1 = set(QStringLiteral("_lek1"));
    // Kept because the search for links below moves the pointer.
    const int level = lek1->recno();
    const bool severalTables = set(QStringLiteral("_tablak"))->recCount() > 1;
    QStringList columns, names, linkColumns;
    // The level's chosen fields in field-list order.
    for (int recno = 1; recno <= kivmezo->recCount(); ++recno) {
        if (kivmezo->store()->isDeleted(recno - 1))
            continue;
        kivmezo->go(recno);
        // rel_write() and the marks set in legyujt() come before this, so a blank mark means not
        // chosen.
        if (rows::text(*kivmezo, "pozjel").isEmpty() || !rows::same(rows::text(*kivmezo, "strunev"), table))
            continue;
        const QString field = rows::text(*kivmezo, "field_name");
        if (rows::flag(*kivmezo, "gen_mezo")) {
            const QString text = gener_csere();
            if (text.isEmpty())
                return false;
            columns << text;
        } else {
            if (!plainName(field)) {
                messagebox2(QStringLiteral("Érvénytelen mezőnév: ") + field, msgbox::IconStop);
                return false;
            }
            columns << field;
        }
        names << field.toLower();
    }
    // A link column that is also chosen is fetched once but still noted as a link.
    const auto addColumn = [&](const QString &field) {
        if (!names.contains(field.toLower()) && plainName(field)) {
            columns << field;
            names << field.toLower();
        }
        linkColumns << field.toLower();
    };
    // The first level opens the chain; later ones only append their joins.
    if (chain.isEmpty())
        chain << QStringLiteral("_") + table;
    if (severalTables) {
        // The links that leave this level, then the link that reached it.
        for (int recno = 1; recno <= lek1->recCount(); ++recno) {
            lek1->go(recno);
            const QString upField = rows::text(*lek1, "up_field");
            // Looks for the levels entered from this table, which name it in up_torzs and the
            // linking field in up_field.
            if (lek1->isDeleted() || !rows::same(rows::text(*lek1, "up_torzs"), table) || upField.isEmpty())
                continue;
            const QString jnx = rows::text(*lek1, "jnx").toUpper();
            const int field = findField(table, upField);
            // An unknown link field is reported and its join left out; the collection goes on.
            if (field == 0) {
                uiHost().notice(QStringLiteral("hiba ") + table + QLatin1Char(' ') + upField, 0, NoticeMode::Wait);
                continue;
            }
            addColumn(upField);
            // The field's own row names the master table and key it points to. With no master the
            // column is fetched but nothing is joined.
            kivmezo->go(field);
            const QString master = rows::text(*kivmezo, "torzskapcs").toUpper();
            const QString key = rows::text(*kivmezo, "torzsid");
            if (master.isEmpty())
                continue;
            if (!plainName(master) || !plainName(key)) {
                messagebox2(QStringLiteral("Érvénytelen kapcsolat: ") + master + QLatin1Char('.') + key, msgbox::IconStop);
                return false;
            }
            const QString word = jnx == QLatin1String("R")   ? QStringLiteral(" right join ")
                                 : jnx == QLatin1String("I") ? QStringLiteral(" inner join ")
                                                             : QStringLiteral(" left join ");
            // Field `partner` of FORG pointing to `id` of PARTNER adds ' left join _PARTNER on
            // _FORG.partner=_PARTNER.id'.
            chain << word + QStringLiteral("_") + master + QStringLiteral(" on _") + table + QLatin1Char('.')
                         + upField.toLower() + QStringLiteral("=_") + master + QLatin1Char('.') + key.toLower();
        }
        // Back on the level's own row: its join_field is the column by which the level above
        // reaches it, and the join needs it fetched.
        lek1->go(level);
        const QString joinField = rows::text(*lek1, "join_field");
        if (!joinField.isEmpty()) {
            if (findField(table, joinField) == 0)
                uiHost().notice(QStringLiteral("hiba 2") + table + QLatin1Char(' ') + joinField, 0, NoticeMode::Wait);
            else
                addColumn(joinField);
        }
    }
    lek1->go(level);
    // A level with neither chosen nor link columns is skipped, which is not an error.
    if (columns.isEmpty())
        return true;

    // An asterisk or a comma in tfile means several files. This concerns the first level alone;
    // the others come from the server.
    const bool multiFile = tobbfile || tfile.contains(QLatin1Char('*')) || tfile.contains(QLatin1Char(','));
    if (multiFile && level == 1)
        return fetchFiles(table, names, linkColumns);
    // The last argument asks for the server's form, whose values travel in felt_par; fetchFiles()
    // asks for the local form.
    const FilterTexts filter = felt_gen(*set(QStringLiteral("_sel")), *kivmezo, table, true);
    if (!filter.error.isEmpty()) {
        messagebox2(filter.error, msgbox::IconStop);
        return false;
    }
    // A condition that is true for each row keeps the statement in one shape when there is no
    // filter.
    const QString where = filter.felt.isEmpty() ? QStringLiteral("1=1") : filter.felt;
    // Another source may stand in for the main table. The result is still named after `table`, so
    // joins and column names do not change.
    const QString source = rows::same(table, sfile) && !tfile.trimmed().isEmpty() && !rows::same(tfile, sfile)
                               ? tfile.trimmed()
                               : table;
    if (!plainName(source)) {
        messagebox2(QStringLiteral("Érvénytelen forrás: ") + source, msgbox::IconStop);
        return false;
    }
    uiHost().notice(QStringLiteral("A(z) ") + caption + QStringLiteral(" válogatása folyik! (") + source + QLatin1Char(')'), 0,
                    NoticeMode::NoWait);
    const QString columnList = columns.join(QLatin1Char(','));
    if (publicVariables()._debug)
        uiHost().notice(columnList + QLatin1Char('\n') + QStringLiteral(" feltétel: ") + where, 0, NoticeMode::Wait);
    db::MapResolver markers;
    // The markers count from 1: the first value is felt_par1. The values are handed over apart
    // from the statement text.
    for (qsizetype i = 0; i < filter.felt_par.size(); ++i)
        markers.set(QStringLiteral("felt_par%1").arg(i + 1), filter.felt_par[i]);
    const QString statement = QStringLiteral("select ") + columnList + QStringLiteral(" from ") + source
                              + QStringLiteral(" where ") + where;
    const QString result = QStringLiteral("_") + table;
    // Listed before it is sent, so a failing statement can be seen in the list as well.
    statements << statement;
    if (!call_sql(SqlCaller{scope_.get(), &markers}, statement, result)) {
        messagebox2(QStringLiteral("Hiba a leválogatáskor! (1)"), msgbox::IconStop);
        return false;
    }
    // The server's rows are loaded under the same name, '_' and the table, that the join chain and
    // finalStatement() write.
    if (!local_.loadTable(result, *set(result), linkColumns)) {
        messagebox2(local_.lastError(), msgbox::IconStop);
        return false;
    }
    fetched_ << result;
    return true;
}

// Stands in for the server fetch when the main table is spread over several files. Rows that pass
// the conditions are gathered from the ticked files into one result set, which is written to disk,
// opened and loaded like a fetched level.
bool QueryBuilder::fetchFiles(const QString &table, const QStringList &fields, const QStringList &linkColumns)
{
    // The level's conditions in the local form, tried on each file's rows.
    const FilterTexts texts = felt_gen(*set(QStringLiteral("_sel")), *set(kKivmezo), table, false);
    QString error;
    const auto filter = localFilter(texts.felt, &error);
    // No filter is right when there is no condition. A condition that did not compile must stop
    // here, or rows would pass unfiltered.
    if (!texts.felt.isEmpty() && !filter) {
        messagebox2(QStringLiteral("Hibás feltétel: ") + texts.felt + QLatin1Char('\n') + error, msgbox::IconStop);
        return false;
    }
    const auto filek = set(QStringLiteral("filek"));
    const QString alias = QStringLiteral("_tobbfile");
    std::shared_ptr<ResultSet> result;
    // Tells the two failures apart: no file ticked, or ticked files without a matching row.
    bool anyChosen = false;
    for (int recno = 1; recno <= filek->recCount(); ++recno) {
        filek->go(recno);
        if (filek->isDeleted() || rows::number(*filek, "kell") != 1)
            continue;
        anyChosen = true;
        QString folder = rows::text(*filek, "utvonal");
        // 'adat' becomes 'adat/'; an empty folder stays empty, so that the name does not turn into
        // a path from the root.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        const QString name = rows::text(*filek, "fnev");
        if (!nuse(*scope_, folder + name, false, alias))
            continue;  // the opener has told the user
        const auto file = set(alias);
        uiHost().notice(QStringLiteral("A(z) ") + rows::text(*set(QStringLiteral("_lek1")), "fejlec")
                            + QStringLiteral(" válogatása folyik! (") + name + QLatin1Char(')'),
                        0, NoticeMode::NoWait);
        QList<int> columns;
        FieldList layout;
        for (const QString &field : fields) {
            // Found by name in each file, as the files may order their columns differently; -1
            // marks one the file lacks.
            const int index = file->fieldIndex(field);
            columns << index;
            layout << (index >= 0 ? file->fields()[index] : Field{field, Type::Character, 1});
        }
        // The first file that opens fixes the layout. Later files add rows to it and do not change
        // types or widths.
        if (!result)
            result = std::make_shared<ResultSet>(QStringLiteral("_") + table, layout);
        for (int row : file->visibleRecnos()) {
            const RowView view(file->store().get(), row - 1, scope_.get());
            if (filter && !filter->test(view))
                continue;
            // Starts blank, so that a column the file lacks reads as blank instead of shifting the
            // others.
            Row values = result->store()->blankRow();
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i] >= 0)
                    values[i] = view.value(columns[i]);
            result->append(values);
        }
        // The alias is used again for the next file, so it is freed here.
        scope_->close(alias);
    }
    if (!anyChosen) {
        messagebox2(QStringLiteral("Nincs kiválasztott állomány!"), msgbox::IconStop);
        return false;
    }
    if (!result || result->recCount() == 0) {
        messagebox2(QStringLiteral("Nincs megfelelő tétel!"), msgbox::IconStop);
        return false;
    }
    const TableError written =
        LocalTable::writeTable(workingPath(QStringLiteral("_") + table + QStringLiteral(".dbf")), result->fields(), result->store().get());
    if (written.number != 0) {
        messagebox2(written.message, msgbox::IconStop);
        return false;
    }
    // Opened under its own name because finalStatement() looks up each fetched level through
    // set().
    scope_->open(result, result->name(), false);
    if (!local_.loadTable(result->name(), *result, linkColumns)) {
        messagebox2(local_.lastError(), msgbox::IconStop);
        return false;
    }
    fetched_ << result->name();
    return true;
}

QString QueryBuilder::joinedResultFilter()
{
    return felt_gen(*set(QStringLiteral("_sel")), *set(kKivmezo), kJoinedResult, false).felt;
}

// Builds one SELECT over the fetched levels, runs it in the local engine as q1 and writes q1 to
// disk. It goes over the chosen fields for columns and grouping, then over the sort list, and puts
// the statement together last.
bool QueryBuilder::finalStatement(const QStringList &chain)
{
    const auto kivmezo = set(kKivmezo);
    auto lek = set(QStringLiteral("_lek"));
    rows::put(*lek, "szuro", Value::memo(felt_gen(*set(QStringLiteral("_sel")), *kivmezo, QString(), false).felt_hu));

    // Expressions of the joined result run as row functions over every fetched level.
    QList<LocalSql::RowTable> tablesOfRows;
    QStringList rowids;
    // Tables and rowids are collected in one loop because a row function gets its arguments in the
    // order of its tables.
    for (const QString &name : fetched_) {
        tablesOfRows << LocalSql::RowTable{name, set(name)->store()};
        rowids << name + QStringLiteral(".rowid");
    }
    // The joined result's conditions and computed fields are the user's text.
    const auto rowFunction = [&](const QString &text, QString &call) {
        const Expression expression = Expression::compile(text, userExpressionRegistry());
        // The counter lives in the builder, so a later run does not meet a name already
        // registered.
        const QString name = QStringLiteral("xf%1").arg(functions_++);
        if (!expression.isValid() || !local_.addRowFunction(name, expression, tablesOfRows)) {
            messagebox2(QStringLiteral("Hibás kifejezés: ") + text + QLatin1Char('\n')
                            + (expression.isValid() ? local_.lastError() : expression.error().message()),
                        msgbox::IconStop);
            return false;
        }
        // With two levels fetched this gives 'xf0(_FORG.rowid,_PARTNER.rowid)', from which the
        // function finds the row of each level.
        call = name + QLatin1Char('(') + rowids.join(QLatin1Char(',')) + QLatin1Char(')');
        return true;
    };
    QString where = QStringLiteral("1=1");
    if (const QString free = joinedResultFilter(); !free.isEmpty() && !rowFunction(free, where))
        return false;

    const bool summary = listKind == SummaryList;
    const bool severalTables = set(QStringLiteral("_tablak"))->recCount() > 1;
    QStringList columns, grouping, aliases;
    QList<LocalSql::Column> resultColumns;
    // Turns true at the first aggregate and stays so; which fields form the groups depends on it,
    // and so on the order of the choice.
    bool aggregateSeen = false;
    for (int recno : chosen) {
        kivmezo->go(recno);
        const QString table = rows::text(*kivmezo, "strunev").toUpper();
        const QString field = rows::text(*kivmezo, "field_name").toLower();
        QString source;
        // A field of no table is computed over the joined row by its own row function.
        if (table.isEmpty()) {
            if (!rowFunction(rows::text(*kivmezo, "gen_ertek"), source))
                return false;
        } else {
            source = QStringLiteral("_") + table + QLatin1Char('.') + field;
        }
        const QString letter = rows::text(*kivmezo, "field_type").toUpper();
        // A missing type letter counts as Character, and the width is at least 1.
        const Field dictionary{rows::text(*kivmezo, "field_name"), letter.isEmpty() ? Type::Character : Type(letter[0].toLatin1()),
                               std::max(1, rows::number(*kivmezo, "field_len")), rows::number(*kivmezo, "field_dec")};
        Field out = dictionary;
        // Numbers are stored in the scale of the fetched column.
        int exponent = 0;
        std::optional<Field> fetched;
        if (const auto level = set(QStringLiteral("_") + table); level && !table.isEmpty()) {
            const int index = level->fieldIndex(field);
            if (index >= 0)
                fetched = level->fields()[index];
            exponent = fetched ? LocalSql::storedScale(*fetched) : 0;
        }
        // A computed field has no dictionary width of its own. A number keeps
        // the decimals the server gave it, so that a month or a count stays a
        // whole number (and a cross table's keys and headings with it).
        if (rows::flag(*kivmezo, "gen_mezo") && rows::number(*kivmezo, "field_len") == 0) {
            // A number without a width gets 16 with the fetched decimals, or two if the column was
            // not fetched; other types get 50 characters.
            out.width = out.type == Type::Numeric ? 16 : 50;
            out.decimals = out.type != Type::Numeric ? 0 : fetched ? fetchedDecimals(*fetched) : 2;
        }
        QString column = source;
        // aggregated() and fg() read the current kivmezo row, which must still be this field's.
        const bool isAggregate = summary && aggregated();
        if (isAggregate) {
            const QString aggregate = fg();
            column = aggregate + QLatin1Char('(') + source + QLatin1Char(')');
            aggregateSeen = true;
            if (aggregate == QLatin1String("count")) {
                // A count is a whole number whatever it counts, so neither the field's type nor
                // its scale carries over.
                out = Field{out.name, Type::Numeric, 10, 0};
                exponent = 0;
            } else if (aggregate == QLatin1String("var")) {
                // A variance is in squared units: 1.50 stored as 150 has scale 2, and the variance
                // of such numbers has scale 4.
                exponent *= 2;
            }
            // Sums and averages outgrow their field, while min and max are values of the column
            // and fit it. A 6-wide whole number gets width 12; its sum keeps 0 decimals and its
            // average gets 4.
            if (aggregate != QLatin1String("count") && (out.type == Type::Numeric || out.type == Type::Integer)
                && aggregate != QLatin1String("min") && aggregate != QLatin1String("max")) {
                out.type = Type::Numeric;
                out.width = std::max(out.width + 4, 12);
                out.decimals = std::max(out.decimals, aggregate == QLatin1String("sum") ? out.decimals : 4);
            }
        } else if (summary && aggregateSeen) {
            // A plain field after the first aggregate does not split the groups but shows one
            // value of the group. With town, sum of amount and name chosen, the grouping is by
            // town alone.
            column = QStringLiteral("tav_first(") + source + QLatin1Char(')');
        } else if (summary) {
            grouping << source;
        }
        // A second column of one name gets a suffix.
        QString alias = field;
        // A second `nev` becomes `nev_2`, a third `nev_3`.
        for (int n = 2; aliases.contains(alias); ++n)
            alias = field + QStringLiteral("_%1").arg(n);
        aliases << alias;
        out.name = alias;
        columns << column + QStringLiteral(" as ") + LocalSql::quoted(alias);
        // Must stay parallel to `columns`: the engine gets this list as the description of the
        // result's columns.
        resultColumns << LocalSql::Column{out, exponent};
    }

    // The sort lists, memo fields left out.
    QStringList expressionSort, plainSort;
    // Two forms of the sort are built: expressionSort names source columns, plainSort the result's
    // own columns.
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        kivmezo->go(sorted[i]);
        const QString type = rows::text(*kivmezo, "field_type").toUpper();
        if (type == QLatin1String("M"))
            continue;
        const QString table = rows::text(*kivmezo, "strunev").toUpper();
        const QString field = rows::text(*kivmezo, "field_name").toLower();
        const QString desc = rows::number(*kivmezo, "asc_desc") != 0 ? QStringLiteral(" desc") : QString();
        const QString collate = type == QLatin1String("C") ? QStringLiteral(" collate HU") : QString();
        const QString qualified = table.isEmpty() ? field : QStringLiteral("_") + table + QLatin1Char('.') + field;
        if (summary && isNumeric(type)) {
            // In a summary a number can lead the sort by its total. Further down the list it is
            // left out of this form.
            if (i == 0)
                expressionSort << fg() + QLatin1Char('(') + (severalTables ? qualified : QStringLiteral("_") + table + QLatin1Char('.') + field) + QLatin1Char(')') + desc;
        } else {
            expressionSort << qualified + collate + desc;
        }
        // Each chosen field added one alias, so its place in `chosen` is also its place in
        // `aliases`. A field sorted by but not chosen has no result column.
        const qsizetype at = chosen.indexOf(sorted[i]);
        if (at >= 0)
            plainSort << LocalSql::quoted(aliases[at]) + collate + desc;
    }

    uiHost().notice(QStringLiteral("Táblák összefésülése folyik.."), 0, NoticeMode::NoWait);
    // With one table there is nothing to join, and the single row of _tablak names it.
    const QString from = severalTables ? chain.join(QString()) : QStringLiteral("_") + set(QStringLiteral("_tablak"))->value(0).text().trimmed();
    if (publicVariables()._debug) {
        for (const QString &text : {QStringLiteral("Sorrend:") + expressionSort.join(QLatin1Char(',')),
                                    QStringLiteral("Mezők") + columns.join(QLatin1Char(',')),
                                    QStringLiteral("Group mezők:") + grouping.join(QLatin1Char(',')),
                                    QStringLiteral("Join ") + chain.mid(1).join(QString()),
                                    QStringLiteral("Táblák: ") + fetched_.join(QLatin1Char(',')),
                                    QStringLiteral("Tablak2 ") + from, QStringLiteral("Szűrő") + where})
            uiHost().notice(text, 0, NoticeMode::Wait);
    }
    QString statement = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from
                        + QStringLiteral(" where ") + where;
    // If an aggregate comes first there is nothing to group by, and the statement gives one row
    // for the whole result.
    const bool grouped = summary && !grouping.isEmpty();
    if (grouped)
        statement += QStringLiteral(" group by ") + grouping.join(QLatin1Char(','));
    // The grouped join is wrapped and sorted from outside, where just the result's column names
    // can be seen; hence plainSort. Other statements sort directly by the source columns.
    if (grouped && severalTables) {
        if (!plainSort.isEmpty())
            statement = QStringLiteral("select * from (") + statement + QStringLiteral(") order by ") + plainSort.join(QLatin1Char(','));
    } else if (!expressionSort.isEmpty()) {
        statement += QStringLiteral(" order by ") + expressionSort.join(QLatin1Char(','));
    }
    statements << statement;
    const auto q1 = local_.select(statement, {}, resultColumns, QStringLiteral("q1"));
    if (!q1) {
        messagebox2(QStringLiteral("Hiba az eredmény összeállításakor!\n") + local_.lastError(), msgbox::IconStop);
        return false;
    }
    // Opened as q1 before writing, since writeResultTable() and the later steps of legyujt() find
    // the result by that name.
    scope_->open(q1, QStringLiteral("q1"), false);
    return writeResultTable();
}

// Writes whatever q1 is now, so it serves for the list and again once the cross table has replaced
// it.
bool QueryBuilder::writeResultTable() const
{
    const auto q1 = set(QStringLiteral("q1"));
    const TableError written = LocalTable::writeTable(workingPath(QStringLiteral("q1.dbf")), q1->fields(), q1->store().get());
    if (written.number != 0)
        messagebox2(written.message, msgbox::IconStop);
    return written.number == 0;
}

}  // namespace tav
