// The file chooser's list (see file_list.h).

#include "query/file_list.h"

#include "platform/core/file_paths.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/result_set.h"
#include "query/row_access.h"

#include <QDir>
#include <QFileInfo>

namespace tav::file_list {

namespace {

// Every row in record order, the pointer put back afterwards.
template <class Action>
void forEachRow(ResultSet &filek, Action action)
{
    const int saved = filek.recno();
    // `action` works on the current row, so each row is made current first.
    for (const int recno : filek.visibleRecnos()) {
        filek.go(recno);
        action();
    }
    // A saved position outside 1..recCount is no row; the pointer then stays on the last row
    // visited.
    if (saved >= 1 && saved <= filek.recCount())
        filek.go(saved);
}

// The mask's folder part, ending in a separator ('' for none), and its name part.
std::pair<QString, QString> splitMask(const QString &mask)
{
    const QString path = nativePath(mask.trimmed());
    const int cut = int(path.lastIndexOf(QLatin1Char('/'))) + 1;
    return {path.left(cut), path.mid(cut)};
}

// Appends without looking for rows already there, so a file that two masks find gets two rows.
void addFiles(ResultSet &filek, const QString &mask)
{
    const auto [folder, pattern] = splitMask(mask);
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Name filters ignore letter case; "*.*" takes every name, as the
    // system's directory listing did.
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    const QFileInfoList found = dir.entryInfoList({filter}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : found) {
        filek.appendBlank();
        rows::put(filek, "fnev", file.fileName());
        rows::put(filek, "kell", 0);
        rows::put(filek, "meret", sizeText(file.size()));
        rows::put(filek, "utvonal", folder);
    }
}

}  // namespace

QString sizeText(qint64 bytes)
{
    // 1536 bytes make 1.5, padded to seven characters, then "k", then two more blanks in front to
    // reach ten.
    return (QStringLiteral("%1").arg(double(bytes) / 1024.0, 7, 'f', 1) + QLatin1Char('k')).rightJustified(10, QLatin1Char(' '));
}

// "AB?D" takes "abcdef.txt": A, B and D agree, "?" is passed over and the mask ends at the fifth
// position. It refuses "ab", which has no fourth character.
bool maskMatches(const QString &mask, const QString &name)
{
    const QString wanted = mask.trimmed();
    for (int i = 0; i < 8; ++i) {
        if (i >= wanted.size())
            return true;
        const QChar m = wanted[i];
        if (m == QLatin1Char('?') || m == QLatin1Char(' '))
            continue;
        // Names on disk come in either case; the mask is typed in upper case.
        if (i >= name.size() || name[i].toUpper() != m.toUpper())
            return false;
    }
    return true;
}

void fill(ResultSet &filek, const QString &tfile, const QString &datapath)
{
    filek.zap();
    const QStringList masks = tfile.split(QLatin1Char(','));
    for (qsizetype i = masks.size() - 1; i >= 0; --i) {
        const QString mask = masks[i].trimmed();
        if (mask.isEmpty())
            continue;
        // `i` is the position in the list as typed, so when the list starts with a comma no mask
        // is looked for under `datapath`.
        addFiles(filek, i == 0 && !datapath.isEmpty() ? QDir(nativePath(datapath)).filePath(nativePath(mask)) : mask);
    }
    // The rows were appended mask by mask; this index puts them in name order, and goTop() then
    // starts from the first name.
    filek.index(IndexTagDefinition::on(QStringLiteral("fnev"), exprKey(Expression::compile(QStringLiteral("fnev")))));
    filek.goTop();
    if (filek.visibleRecnos().size() == 1)
        rows::put(filek, "kell", 1);
}

void choose(ResultSet &filek, Choice choice)
{
    forEachRow(filek, [&] {
        const int now = rows::number(filek, "kell");
        // `kell` holds 1 or 0, so 1 - now swaps the two.
        rows::put(filek, "kell", choice == Choice::All ? 1 : choice == Choice::None ? 0 : 1 - now);
    });
}

void chooseByMask(ResultSet &filek, const QString &mask)
{
    forEachRow(filek, [&] {
        if (maskMatches(mask, rows::text(filek, "fnev")))
            rows::put(filek, "kell", 1);
    });
}

int chosenCount(ResultSet &filek)
{
    int count = 0;
    forEachRow(filek, [&] { count += rows::number(filek, "kell") == 1; });
    return count;
}

}  // namespace tav::file_list
