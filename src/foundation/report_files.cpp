/*
 * Restores a missing report file from two cache tables into the working folder. riport_down_load()
 * reduces the requested name to an upper-case stem and looks for it first among the built-in rows,
 * which hold a zip archive, then among the users' rows, which hold two separate files. CacheTable
 * carries the open table from the search to the reading of its columns. Success means that the
 * requested file exists afterwards, not just that the writing went through.
 */
#include "foundation/report_files.h"

#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/core/file_paths.h"
#include "platform/state/public_variables.h"
#include "platform/files/safe_zip.h"

#include <QDir>
#include <QFileInfo>

namespace tav {

namespace {

const QString kNotOnServer = QStringLiteral("Nem találom a szükséges riport filet a szerveren!");

// The file name of `report_file` without folder and extension, upper case.
QString stemOf(const QString &report_file)
{
    // Just the last extension goes: 'lekerd.alk' gives 'LEKERD', and 'a.b.frx' gives 'A.B'.
    const QString name = QFileInfo(nativePath(report_file.trimmed())).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toUpper();
}

// The bytes a cached column holds: binary columns as they are, text as code page 1250.
QByteArray bytesOf(const Value &value)
{
    return value.isText() ? toCodePage(value.text(), CodePage::Cp1250) : value.bytes();
}

// A cache table open for the length of the fetch; closed again unless it was
// open before.
class CacheTable {
public:
    CacheTable(DataScope &scope, const QString &table) : scope_(scope), alias_(table)
    {
        // Asked before nuse() opens the table; afterwards the destructor could not tell a table
        // the caller had open from its own.
        wasOpen_ = scope.used(alias_);
        opened_ = nuse(scope, publicVariables().tpath + table);
    }
    ~CacheTable()
    {
        if (opened_ && !wasOpen_)
            scope_.close(alias_);
    }
    CacheTable(const CacheTable &) = delete;
    CacheTable &operator=(const CacheTable &) = delete;

    bool opened() const { return opened_; }
    // Moves to the row whose `column` is `stem`; false when none is.
    bool find(const QString &column, const QString &stem)
    {
        // A missing set or column counts as not found. The rows are walked one by one, and the set
        // stays on the matching row for value() to read.
        const std::shared_ptr<ResultSet> set = scope_.set(alias_);
        const int field = set ? set->fieldIndex(column) : -1;
        if (field < 0)
            return false;
        for (const int recno : set->visibleRecnos()) {
            set->go(recno);
            if (text::rtrim(set->value(field).text()).trimmed().toUpper() == stem)
                return true;
        }
        return false;
    }
    Value value(const QString &column) const
    {
        // The set is not checked here, so the table must be open; an unknown column gives an empty
        // Value.
        return scope_.set(alias_)->value(column).value_or(Value());
    }

private:
    DataScope &scope_;
    QString alias_;
    bool wasOpen_ = false;
    bool opened_ = false;
};

bool existsInWorkingFolder(const QString &report_file)
{
    return QFileInfo(workingPath(report_file.trimmed())).isFile();
}

bool fail(const QString &message, const QString &stem)
{
    messagebox2(message + u'\n' + stem, msgbox::IconStop);
    return false;
}

// A built-in archive: every file of it into the working folder.
bool unpackArchive(const QByteArray &archive, const QString &report_file, const QString &stem)
{
    // The lambda clears the notice before any failure message is shown.
    IoResult<QStringList> written = [&] {
        uiHost().notice(QStringLiteral("Frissítő csomag hígítása ..."), 0, NoticeMode::NoWait);
        IoResult<QStringList> result = extractZip(archive, QDir::currentPath());
        uiHost().clearNotice();
        return result;
    }();
    if (!written)
        return fail(QStringLiteral("Nem tudtam kicsomagolni a szükséges riport filet!"), stem + u'\n' + written.error());
    // An archive can unpack without error and still not hold the requested file.
    if (!existsInWorkingFolder(report_file))
        return fail(QStringLiteral("Nem tudtam kicsomagolni a szükséges riport filet!"), stem);
    return true;
}

// A user's template: its two files under the name the row gives.
bool writeUserReport(CacheTable &uriport, const QString &report_file, const QString &stem)
{
    const QString name = text::rtrim(uriport.value(QStringLiteral("uriportnev")).text()).trimmed();
    const QDir folder = QDir::current();
    // Each column name doubles as the file extension. When 'frt' fails, the 'frx' written before
    // it stays in the folder.
    for (const char *column : {"frx", "frt"}) {
        const QString extension = QString::fromLatin1(column);
        const IoStatus written = writeFileAtomically(folder.filePath(name + u'.' + extension),
                                                     bytesOf(uriport.value(extension)));
        if (!written)
            return fail(kNotOnServer, stem + u'\n' + written.error());
    }
    return existsInWorkingFolder(report_file) || fail(kNotOnServer, stem);
}

}  // namespace

bool riport_down_load(DataScope &scope, const QString &report_file)
{
    // Declared first, so it is destroyed last, after the cache tables have closed.
    CurrentAreaGuard keep(scope);
    const QString stem = stemOf(report_file);
    {
        // The inner block closes the built-in table before the users' one is opened.
        CacheTable ebriport(scope, QStringLiteral("ebriport_"));
        if (!ebriport.opened()) {
            messagebox2(QStringLiteral("Nem találom a szükséges riport filet!"), msgbox::IconStop);
            return false;
        }
        if (ebriport.find(QStringLiteral("riportnev"), stem)) {
            const QByteArray archive = bytesOf(ebriport.value(QStringLiteral("frx")));
            // A matching row with no archive bytes falls through to the users' table.
            if (!archive.isEmpty())
                return unpackArchive(archive, report_file, stem);
        }
    }
    CacheTable uriport(scope, QStringLiteral("uriport_"));
    if (uriport.opened() && uriport.find(QStringLiteral("uriportnev"), stem)
        && !bytesOf(uriport.value(QStringLiteral("frx"))).isEmpty())
        return writeUserReport(uriport, report_file, stem);
    return fail(kNotOnServer, stem);
}

bool riport_down_load(const QString &report_file)
{
    return riport_down_load(*DataScope::global(), report_file);
}

}  // namespace tav
