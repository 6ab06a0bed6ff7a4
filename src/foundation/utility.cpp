/*
 * Helpers used throughout the program: messages to the user, paths, reading numbers from text,
 * menu rights, printer codes and the activity log. Messages go through messagebox2 to the UI host.
 * Settings such as the rights string and the data folder come from the public variables, which
 * printvezbe also fills in part. The functions can be called separately, but the log and rights
 * functions depend on those variables being set first.
 */
#include "foundation/utility.h"

#include "foundation/nuse.h"
#include "foundation/record_lock.h"

#include "platform/core/file_paths.h"
#include "platform/state/clock.h"
#include "platform/files/ini_file.h"
#include "platform/files/mem_file.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"
#include "platform/rows/data_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <array>

namespace tav {

QString messageTitle()
{
    return QStringLiteral("Tavirka üzenő");
}

int messagebox2(const QString &szov1m, int szov2m, const QString &szov3m)
{
    return uiHost().messageBox(szov1m, szov2m, szov3m);
}

QString workingPath(const QString &windowsPath)
{
    const QString native = nativePath(windowsPath);
    // resolvePath takes a folder and a path below it, so an absolute path is split at its leading
    // slash: '/data/x' is resolved as 'data/x' under '/'.
    if (QDir::isAbsolutePath(native))
        return resolvePath(QStringLiteral("/"), native.mid(1));
    return resolvePath(QDir::currentPath(), native);
}

Decimal leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsFrom = i;
    // isDigit also accepts the digits of other scripts; the bound of 128 keeps to 0 to 9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    qsizetype wholeDigits = i - digitsFrom;
    if (i < n && text[i] == u'.') {
        const qsizetype point = i++;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        if (i == point + 1)
            i = point;  // a point with no digits after it ends the number
        else
            wholeDigits += i - point - 1;
    }
    // The count includes the digits after the point, so '.5' goes on to be parsed while a lone
    // sign or point ends here as 0.
    if (wholeDigits == 0)
        return {};
    return Decimal::parse(text.mid(start, i - start)).value_or(Decimal());
}

bool jogos(const QString &menukod)
{
    // The menu code is a position, counted from 1, in the rights string: with '0110', code '2' is
    // allowed and '4' refused. A code that is not a number gives 0 and is refused, as is one past
    // the end.
    const std::int64_t position = leadingNumber(menukod).toInt64();
    const QString &rights = publicVariables().fkodjog;
    if (position >= 1 && position <= rights.size() && rights[qsizetype(position - 1)] == u'1')
        return true;
    messagebox2(QStringLiteral("Sajnálom, a művelet végrehajtására nincs joga"), msgbox::IconStop);
    return false;
}

QString txt_sor_be(const QString &mit, const QString &honnan)
{
    return text::rtrim(readProfileString(honnan, QStringLiteral("Defaults"), mit));
}

bool printvezbe()
{
    return printvezbe(QDir::currentPath(), QCoreApplication::applicationDirPath());
}

bool printvezbe(const QString &workingFolder, const QString &programFolder)
{
    const QString name = QStringLiteral("printers.mem");
    // The working folder's copy takes precedence; the program's folder is the fallback.
    QString path = resolvePath(workingFolder, name);
    if (!QFileInfo::exists(path))
        path = resolvePath(programFolder, name);
    if (!QFileInfo::exists(path)) {
        messagebox2(QStringLiteral("Nem találom a printervezérlő filet!"));
        return false;
    }
    const QString condensed = QStringLiteral("tc_condensed");
    const QString noncondensed = QStringLiteral("tc_noncondensed");
    const IoResult<MemVariables> read = readMemFile(path, {condensed, noncondensed});
    if (!read) {
        messagebox2(read.error());
        return false;
    }
    PublicVariables &pv = publicVariables();
    for (const MemVariable &v : read.value()) {
        const QString text = v.value.text();
        // Just two names were asked for, so whatever is not the first is the second. A variable
        // that the file lacks leaves its public value as it was.
        if (v.name.compare(condensed, Qt::CaseInsensitive) == 0)
            pv.tc_condensed = text;
        else
            pv.tc_noncondensed = text;
    }
    return true;
}

void ASleep(int limsecs)
{
    // A negative number cast to unsigned would become an enormous wait, so zero and below return
    // at once.
    if (limsecs > 0)
        QThread::msleep(static_cast<unsigned long>(limsecs));
}

QString AssocExe(const QString &pcfile)
{
    return associatedProgram(pcfile);
}

void wri_log(const QString &frkod, const QString &muvkod, const QString &egyebm)
{
    const PublicVariables &pv = publicVariables();
    if (!pv.datapath)
        return;
    // A scope of its own, so opening the log does not touch the caller's work areas or its current
    // table. This also makes the log the current set that Add and the lines after it work on.
    DataScope scope;
    if (!nuse(scope, *pv.datapath + QStringLiteral("log"), false, QStringLiteral("log")))
        return;
    if (!Add(scope))
        return;  // the blank row stays; the user has been told
    ResultSet &activity = *scope.current();
    if (pv.fkodm)
        activity.replace(QStringLiteral("user"), *pv.fkodm);
    activity.replace(QStringLiteral("mikor"), Value::dateTime(Clock::nowValue()));
    activity.replace(QStringLiteral("formkod"), Value::character(frkod));
    activity.replace(QStringLiteral("tev"), Value::character(muvkod));
    if (!egyebm.isEmpty())
        activity.replace(QStringLiteral("egyeb"), Value::character(egyebm));
    // Comes after the last replace, so the row is not released half filled.
    activity.unlockRecord();
}

QString month_name(int i)
{
    static const std::array<const char *, 12> names = {
        "Január", "Február", "Március", "Április", "Május", "Június",
        "Július", "Augusztus", "Szeptember", "Október", "November", "December",
    };
    // Tested before the cast below, where 0 would turn into a huge index.
    if (i < 1 || i > 12)
        return {};
    return QString::fromUtf8(names[std::size_t(i - 1)]);
}

}  // namespace tav
