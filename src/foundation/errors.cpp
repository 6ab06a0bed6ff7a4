/*
 * Reports a failed table opening to the user and records it in a log table. Errors is the entry
 * point: it shows the messages if the opening allows them, marks the opening failed, then has
 * writeLogRow append the entry. Trouble with the log itself ends in dropEntry, which only writes a
 * debug warning, so logging never leads back into Errors.
 */
#include "foundation/errors.h"

#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"
#include "platform/table/table_lock.h"

#include <QDebug>
#include <QFile>

#include <cerrno>

namespace tav {

namespace {

constexpr int kNameWidth = 20;

Field logField(const char *name, Type type, int width = 0)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    return f;
}

// The order of these fields is also the order of the values in writeLogRow; a field added or moved
// here has to be matched there.
const FieldList &logFields()
{
    static const FieldList fields = {
        logField("e_time", Type::DateTime),        logField("userid", Type::Integer),
        logField("e_proc", Type::Character, kNameWidth), logField("e_number", Type::Integer),
        logField("e_line", Type::Integer),          logField("e_message", Type::Memo),
        logField("e_prog", Type::Character, kNameWidth),
    };
    return fields;
}

QString errorText(int number, const QString &fileName)
{
    switch (number) {
    case table_error::kFileMissing: return QStringLiteral("Nem találom a(z) ") + fileName + QStringLiteral(" adattáblát!");
    case table_error::kAccessDenied: return QStringLiteral("Foglalt a(z) ") + fileName + QStringLiteral(" adattábla!");
    case table_error::kFileInUse:
        return QStringLiteral("Egy másik ablakban foglalt a(z) ") + fileName + QStringLiteral(" adattábla!");
    default:
        return QStringLiteral("Programhiba:") + fileName + QStringLiteral("\nHibaszám:") + QString::number(number);
    }
}

void dropEntry(const QString &why)
{
    qWarning().noquote() << "A hibanapló bejegyzése elmaradt:" << why;
}

// Appends one row to the log. The log is opened in a data scope of its own,
// so the caller's work areas stay as they were.
void writeLogRow(int number, const QString &routine, int line, const QString &message, const QString &program)
{
    const QString path = localTablePath(QString::fromLatin1(kErrorLogName));
    // The log is created only when the file is absent, so existing entries are kept.
    if (!QFile::exists(path)) {
        const TableOpenResult made = LocalTable::create(path, logFields());
        if (!made.ok())
            return dropEntry(made.error.message);
    }
    const TableOpenResult opened = LocalTable::open(path);
    if (!opened.ok())
        return dropEntry(opened.error.message);
    // The row goes in filled, in one step: a lock that fails after a blank
    // append would leave an empty row, and the lock's own message would
    // break the silence the opening asked for.
    ResultSet log(QStringLiteral("errors"), opened.store);
    // Values are matched to logFields by position. Both names are cut to the 20 characters of
    // their columns, while the message goes whole into the memo field.
    const Row values = {
        Value::dateTime(Clock::nowValue()),
        Value::integer(publicVariables().useridm),
        Value::character(routine.left(kNameWidth)),
        Value::integer(number),
        Value::integer(line),
        Value::memo(message),
        Value::character(program.left(kNameWidth)),
    };
    if (!log.append(values))
        dropEntry(log.lastError());
}

}  // namespace

QString routineName(const std::source_location &where)
{
    QString name = QString::fromUtf8(where.function_name());
    // The parameter list has to go first, because it may contain blanks and '::' of its own. 'bool
    // tav::susex(const QString&)' shrinks to 'bool tav::susex', then 'tav::susex', then 'susex'.
    if (const qsizetype paren = name.indexOf(QLatin1Char('(')); paren >= 0)
        name.truncate(paren);
    // Without a blank lastIndexOf gives -1, so the name is taken from 0, whole.
    name = name.mid(name.lastIndexOf(QLatin1Char(' ')) + 1);
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

QString programFileName()
{
    // A glibc variable declared through <cerrno>; it holds the program name without its folder.
    return QString::fromLocal8Bit(program_invocation_short_name);
}

void Errors(TableOpening &opening, int HIBASZAM, const QString &proc_name, int line_name, const QString &cmessage,
            const QString &cprog)
{
    if (opening.messages) {
        messagebox2(errorText(HIBASZAM, opening.fileName));
        messagebox2(QStringLiteral("Program:") + proc_name + QStringLiteral("\nSor:") + QString::number(line_name));
    }
    // Set outside the test on `messages`, as the log call is: a silent opening still fails and is
    // still logged.
    opening.result = false;
    writeLogRow(HIBASZAM, proc_name, line_name, cmessage, cprog);
}

}  // namespace tav
