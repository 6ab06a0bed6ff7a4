#include "platform/os/process_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <optional>

namespace tav {

namespace {

// The XDG base folders, from the environment or their defaults.
QString baseHome(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QDir::homePath() + fallback : value;
}

QStringList baseDirs(const char *variable, const QString &fallback)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Data folders in order of precedence: the user's first.
QStringList dataDirs()
{
    return QStringList{baseHome("XDG_DATA_HOME", QStringLiteral("/.local/share"))}
        + baseDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The mimeapps.list files in order of precedence.
QStringList mimeAppsLists()
{
    QStringList files{baseHome("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list")};
    for (const QString &dir : baseDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << dir + QStringLiteral("/mimeapps.list");
    for (const QString &dir : dataDirs())
        files << dir + QStringLiteral("/applications/mimeapps.list");
    return files;
}

// The keys of one group of a desktop-entry style file ("key=value" lines
// under "[group]"); localised keys are left out.
QHash<QString, QString> readGroup(const QString &path, const QString &group)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.contains(QLatin1Char('[')) && !keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

QStringList splitList(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The desktop file of a desktop id ("org.x.Viewer.desktop", or
// "kde-viewer.desktop" for applications/kde/viewer.desktop).
QString desktopFile(const QString &id)
{
    QStringList candidates{id};
    QString nested = id;
    while (nested.contains(QLatin1Char('-'))) {
        nested.replace(nested.indexOf(QLatin1Char('-')), 1, QLatin1Char('/'));
        candidates << nested;
    }
    for (const QString &dir : dataDirs())
        for (const QString &name : candidates) {
            const QString path = dir + QStringLiteral("/applications/") + name;
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}

// A string value of a desktop entry with its escapes (\s \n \t \r \\) resolved.
QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += QLatin1Char('\\'); out += next; break;
        }
    }
    return out;
}

// Splits an Exec line into arguments: blanks separate them, double quotes
// group them, and inside quotes a backslash keeps the next character.
QStringList splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (any)
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args << current;
    return args;
}

// The Exec arguments with the field codes filled in for `file`; the file is
// added at the end when the line names no place for it.
QStringList expandFieldCodes(const QStringList &args, const QString &file)
{
    QStringList out;
    bool placed = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("%f") || arg == QLatin1String("%F")) {
            out << file;
            placed = true;
        } else if (arg == QLatin1String("%u") || arg == QLatin1String("%U")) {
            out << QUrl::fromLocalFile(file).toString();
            placed = true;
        } else if (arg.size() == 2 && arg[0] == QLatin1Char('%') && arg[1] != QLatin1Char('%')) {
            continue;  // %i, %c, %k and the deprecated codes stand for nothing here
        } else {
            out << QString(arg).replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    if (!placed)
        out << file;
    return out;
}

struct Command {
    QString program;
    QStringList arguments;
};

// The command of an installed, visible desktop entry; nothing when the entry
// is missing, hidden, runs in a terminal (no viewer for a desktop user: it
// would start with nowhere to show the file) or its program is not there.
std::optional<Command> commandOf(const QString &desktopId, const QString &file)
{
    const QString path = desktopFile(desktopId);
    if (path.isEmpty())
        return std::nullopt;
    const QHash<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")
        || entry.value(QStringLiteral("Terminal")) == QLatin1String("true"))
        return std::nullopt;
    const QStringList args = splitExec(unescapeValue(entry.value(QStringLiteral("Exec"))));
    if (args.isEmpty())
        return std::nullopt;
    const QString program = QStandardPaths::findExecutable(args.first());
    if (program.isEmpty())
        return std::nullopt;
    return Command{program, expandFieldCodes(args.mid(1), file)};
}

// The file's type and the types it derives from, most specific first.
QStringList mimeTypesOf(const QString &file)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    QStringList names{type.name()};
    for (const QString &parent : type.allAncestors())
        if (parent != QLatin1String("application/octet-stream"))  // every type derives from it
            names << parent;
    return names;
}

// Desktop ids of the applications that declare `mimeType` in their entries.
QStringList declaringApplications(const QString &mimeType)
{
    QStringList ids;
    for (const QString &dir : dataDirs()) {
        const QDir apps(dir + QStringLiteral("/applications"));
        for (const QString &name : apps.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            const auto entry = readGroup(apps.filePath(name), QStringLiteral("Desktop Entry"));
            if (splitList(entry.value(QStringLiteral("MimeType"))).contains(mimeType) && !ids.contains(name))
                ids << name;
        }
    }
    return ids;
}

Command associatedCommand(const QString &file)
{
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QStringList lists = mimeAppsLists();
    for (const QString &mimeType : mimeTypesOf(absolute)) {
        QStringList ids;
        for (const char *group : {"Default Applications", "Added Associations"})
            for (const QString &list : lists)
                ids << splitList(readGroup(list, QLatin1String(group)).value(mimeType));
        ids << declaringApplications(mimeType);
        for (const QString &id : ids)
            if (auto command = commandOf(id, absolute))
                return *command;
    }
    return {};
}

}  // namespace

IoStatus startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir())
        return IoStatus::failure(QStringLiteral("Nem sikerült elindítani: %1 (nincs ilyen mappa: %2)")
                                     .arg(program, QDir::toNativeSeparators(workingFolder)));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return IoStatus::failure(
            QStringLiteral("Nem sikerült elindítani: %1 (%2)").arg(QDir::toNativeSeparators(program), process.errorString()));
    return IoStatus::success();
}

QString associatedProgram(const QString &file)
{
    return associatedCommand(file).program;
}

IoStatus openWithAssociatedProgram(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return IoStatus::failure(QStringLiteral("Nem találom a fájlt: %1").arg(QDir::toNativeSeparators(file)));
    const Command command = associatedCommand(file);
    if (command.program.isEmpty())
        return IoStatus::failure(
            QStringLiteral("Nincs program társítva ehhez a fájlhoz: %1").arg(QDir::toNativeSeparators(file)));
    return startDetached(command.program, command.arguments);
}

}  // namespace tav
