// Server functions, stored procedures and triggers from the package.

#include "db/dialect.h"
#include "maintenance/update_step.h"
#include "maintenance/update_steps.h"
#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

#include <QRegularExpression>

namespace tav {

namespace {

// Tables whose upper-case name is a piece of this text get no change stamp
// (HISTORY among them, a piece of HISTORYS).
const QString kUnstamped = QStringLiteral("TABLAK,KKONTIR,KTG_FEL,TETELSOR,TETELFEJ,HISTORYS,KOVETEL");

// Drops and makes again every object of a package folder (SQL Server).
void recreateAll(const UpdateStep &step, const QString &folder, db::ObjectKind kind, const QString &skipStem = {})
{
    // The object's name is the file name without its last extension: "a.b.sql" drops and makes
    // "a.b". A package file therefore has to be named after the object it creates, or the drop
    // misses that object.
    for (const QFileInfo &file : step.sqlFiles(folder)) {
        const QString stem = file.completeBaseName();
        // Case is ignored, so a skipStem of iifteli also passes over IIFTELI.sql. The default
        // empty skipStem skips nothing.
        if (!skipStem.isEmpty() && stem.compare(skipStem, Qt::CaseInsensitive) == 0)
            continue;
        if (step.sqlite()) {
            // The system's own procedures and functions are the SQLite dialect's.
            uiHost().screenLine(QStringLiteral("%1\\%2 kimaradt: SQLite adatbázison nincs szerepe").arg(folder, file.fileName()));
            continue;
        }
        QString drop;
        // A drop text that cannot be built passes over the file before anything is run, so the
        // object in the database stays as it was.
        if (const db::Status st = step.ddl().dropObject(kind, stem, drop); !st) {
            uiHost().screenLine(st.error().text());
            continue;
        }
        (void)step.once(drop);
        // Runs whatever became of the drop, because an object new to the database has nothing to
        // drop.
        step.gateway(statementText(step.fileBytes(folder + QLatin1Char('/') + file.fileName())));
    }
}

// A trigger statement without the head SQLite normalises ("CREATE TRIGGER").
QString triggerBody(const QString &statement)
{
    // "create trigger if not exists tr_x on t" and "CREATE TRIGGER tr_x on t" both become "tr_x on
    // t", so two texts that differ in this head alone compare as equal.
    static const QRegularExpression head(QStringLiteral("^\\s*create\\s+trigger\\s+(if\\s+not\\s+exists\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString body = statement;
    body.remove(head);
    return text::rtrim(body);
}

// The stored text of a trigger; nullopt when there is none, or the read failed.
std::optional<QString> storedTrigger(const UpdateStep &step, const QString &name)
{
    const db::MapResolver stem{{QStringLiteral("stem"), Value::character(name)}};
    // Both queries name their column definition, so the read below is the same for either
    // database.
    std::shared_ptr<ResultSet> rows =
        step.sqlite() ? step.gatewayRows(QStringLiteral("select sql as definition from sqlite_master where type = 'trigger' "
                                                        "and name = ?stem collate nocase"),
                                         stem, QStringLiteral("trig_def"))
                      : step.gatewayRows(QStringLiteral("SELECT t.object_id, m.definition FROM sys.triggers AS t INNER JOIN "
                                                        "sys.sql_modules AS m  ON t.object_id = m.object_id WHERE t.type = "
                                                        "'TR' and t.name = ?stem"),
                                         stem, QStringLiteral("trig_def"));
    if (!rows || !rows->goTop() || rows->eof())
        return std::nullopt;
    return rows->value(QStringLiteral("definition")).value_or(Value()).toDisplayString();
}

// Replaces a trigger when its text differs from the stored one, so a repeated update leaves
// unchanged triggers alone. The file name without its extension has to be the trigger's name, as
// it is used both for the lookup and for the drop.
void packageTriggers(const UpdateStep &step)
{
    for (const QFileInfo &file : step.sqlFiles(QStringLiteral("triggers"))) {
        const QString stem = file.completeBaseName();
        const QString statement = step.sqlite() ? step.sqliteText(QStringLiteral("triggers"), stem)
                                                : statementText(step.fileBytes(QStringLiteral("triggers/") + file.fileName()));
        if (statement.isEmpty()) {
            uiHost().screenLine(QStringLiteral("triggers\\%1 kimaradt: nincs SQLite változata").arg(file.fileName()));
            continue;
        }
        const std::optional<QString> stored = storedTrigger(step, stem);
        // Past the head and the trailing blanks the comparison is exact: a change of case or of
        // inner spacing is enough to have the trigger dropped and made again.
        if (stored && triggerBody(*stored) == triggerBody(statement))
            continue;
        if (stored) {
            QString drop;
            // Without a drop text the old trigger is kept and the new one is not sent, as its name
            // is still taken.
            if (const db::Status st = step.ddl().dropObject(db::ObjectKind::Trigger, stem, drop); !st) {
                uiHost().screenLine(st.error().text());
                continue;
            }
            (void)step.once(drop);
        }
        step.gateway(statement);
    }
}

bool triggerExists(const UpdateStep &step, const QString &name)
{
    const db::MapResolver trigger{{QStringLiteral("nev"), Value::character(name)}};
    std::shared_ptr<ResultSet> rows =
        step.sqlite() ? step.gatewayRows(QStringLiteral("select count(*) as k from sqlite_master where type = 'trigger' "
                                                        "and name = ?nev collate nocase"),
                                         trigger, QStringLiteral("trig_k"))
                      : step.gatewayRows(QStringLiteral(" select OBJECT_ID ('dbo.' + ?nev, 'TR') as k"), trigger,
                                         QStringLiteral("trig_k"));
    // An answer that cannot be read counts as present: nothing is made twice.
    if (!rows || !rows->goTop() || rows->eof())
        return true;
    const Value k = rows->value(0);
    // One test serves both answers: SQLite counts the matches, so 0 means absent, while OBJECT_ID
    // gives null for an unknown name and the object's number for a known one.
    return !k.isNull() && k.toInt() >= 1;
}

// Makes the missing change stamp triggers of the real tables, the tlt rows marked T. A trigger
// that is present is not compared with the generated text, so a change to that text does not reach
// databases that have the trigger already.
void changeStamps(const UpdateStep &step, ResultSet &tlt)
{
    for (bool more = tlt.goTop(); more && !tlt.eof(); more = tlt.skip()) {
        const QString table = rowText(tlt, QStringLiteral("strunev")).trimmed();
        if (rowText(tlt, QStringLiteral("tabla_view")).trimmed() != QLatin1String("T") || table.isEmpty()
            || kUnstamped.contains(table.toUpper()))
            continue;
        QStringList names, statements;
        if (const db::Status st = step.ddl().changeStampTriggers(table, names, statements); !st) {
            uiHost().screenLine(st.error().text());
            continue;
        }
        // names and statements run in parallel: statements[i] creates the trigger called names[i].
        for (int i = 0; i < names.size(); ++i) {
            if (triggerExists(step, names[i]))
                continue;
            uiHost().notice(QStringLiteral("time_trig ") + table.toUpper(), 0, NoticeMode::NoWait);
            step.gateway(statements[i]);
        }
    }
    uiHost().clearNotice();
}

}  // namespace

// The stem iifteli is left out, so a function of that name is neither dropped nor made here.
void funkciok(const UpdateStep &step)
{
    uiHost().notice(QStringLiteral("Funkciók ...."), 0, NoticeMode::NoWait);
    recreateAll(step, QStringLiteral("func"), db::ObjectKind::Function, QStringLiteral("iifteli"));
}

void stored_proc(const UpdateStep &step)
{
    uiHost().notice(QStringLiteral("Tárolt eljárások ...."), 0, NoticeMode::NoWait);
    recreateAll(step, QStringLiteral("stored"), db::ObjectKind::Procedure);
}

void triggerek(const UpdateStep &step)
{
    uiHost().notice(QStringLiteral("Triggerek-k ...."), 0, NoticeMode::NoWait);
    std::shared_ptr<ResultSet> tlt = step.openTable(QStringLiteral("tlt"));
    if (!tlt)
        return;
    // Package triggers go first: if one bears the name of a change stamp trigger, changeStamps
    // then finds it present and leaves it.
    packageTriggers(step);
    changeStamps(step, *tlt);
    step.scope().close(QStringLiteral("tlt"));
}

}  // namespace tav
