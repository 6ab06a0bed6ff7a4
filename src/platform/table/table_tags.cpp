/*
 * Keeps index tag definitions as text beside a table and turns them into live tags on a RowStore.
 * On the way in, readTableTags() picks the compound index or the side file, and buildTags()
 * compiles the expressions it delivers. On the way out, storedTagsOf() collects the definitions of
 * a store and writeTagFile() encodes and saves them. encodeTagFile() and decodeTagFile() must stay
 * exact opposites, with the escaping keeping tabs and line breaks inside a text apart from those
 * that divide cells and lines.
 */
#include "platform/table/table_tags.h"

#include "platform/core/atomic_file.h"
#include "platform/table/cdx_reader.h"
#include "platform/rows/key_expression.h"
#include "platform/rows/row_store.h"
#include "platform/table/table_paths.h"

#include <QFile>
#include <QFileInfo>

namespace tav {
namespace {

const QByteArray kMagic = QByteArrayLiteral("tavidx 1");

// The backslash is escaped as well. Otherwise a text that holds a backslash followed by t would
// come back from unescaped() as a tab.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Gives no value for a backslash at the end of the text or before a letter that escaped() does not
// write, so that a damaged line is refused and not half read.
std::optional<QString> unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // Steps on to the character after the backslash, and the loop's own step then passes over
        // it. The text a\tb, four characters in the file, becomes a, tab, b.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

IoResult<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<QByteArray>::failure(
            QStringLiteral("A(z) %1 fájl nem olvasható: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return file.readAll();
}

}  // namespace

QString cdxPathFor(const QString &tablePath)
{
    return siblingPath(tablePath, QStringLiteral("cdx"));
}

QString tagFilePathFor(const QString &tablePath)
{
    return siblingPath(tablePath, QStringLiteral("tavidx"));
}

// A descending unique tag NAME with the key UPPER(NAME) and no condition gives the cells NAME, DU,
// UPPER(NAME) and an empty fourth one. The tab before the empty cell is still written, because
// decodeTagFile() wants four cells.
QByteArray encodeTagFile(const StoredTags &tags)
{
    QString text = QString::fromLatin1(kMagic) + u'\n';
    for (const StoredTag &t : tags) {
        QString flags;
        if (t.descending)
            flags += u'D';
        if (t.unique)
            flags += u'U';
        if (t.candidate)
            flags += u'C';
        text += escaped(t.name) + u'\t' + flags + u'\t' + escaped(t.key) + u'\t' + escaped(t.forCondition) + u'\n';
    }
    return text.toUtf8();
}

IoResult<StoredTags> decodeTagFile(const QByteArray &bytes)
{
    using R = IoResult<StoredTags>;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.isEmpty() || lines.first().trimmed() != QString::fromLatin1(kMagic))
        return R::failure(QStringLiteral("a címkefájl nem ismert formátumú"));
    StoredTags tags;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        // escaped() writes a carriage return inside a text as \r, so a real one at the end can be
        // dropped as part of a CRLF line end. The first line gets the same through trimmed().
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The encoder ends the last tag with a line break, so the split yields an empty piece
        // after it. Empty lines elsewhere are passed over too.
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u'\t');
        // A wrong number of cells leaves all three texts without a value, and the one check below
        // refuses the line. The flags cell holds plain letters and is not unescaped.
        const auto name = cells.size() == 4 ? unescaped(cells[0]) : std::nullopt;
        const auto key = cells.size() == 4 ? unescaped(cells[2]) : std::nullopt;
        const auto condition = cells.size() == 4 ? unescaped(cells[3]) : std::nullopt;
        if (!name || !key || !condition || name->isEmpty() || key->isEmpty())
            return R::failure(QStringLiteral("a címkefájl %1. sora hibás").arg(i + 1));
        StoredTag t;
        t.name = *name;
        t.key = *key;
        t.forCondition = *condition;
        // The order of the letters does not matter, and unknown letters are ignored.
        t.descending = cells[1].contains(u'D');
        t.unique = cells[1].contains(u'U');
        t.candidate = cells[1].contains(u'C');
        tags.append(t);
    }
    return tags;
}

IoStatus writeTagFile(const QString &tablePath, const StoredTags &tags)
{
    const QString path = tagFilePathFor(tablePath);
    // No side file means no tags to readTableTags(), so an empty list is stored by removing the
    // file. A file that was not there is a success.
    if (tags.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return IoStatus::failure(QStringLiteral("A(z) %1 fájl nem törölhető").arg(QFileInfo(path).fileName()));
        return {};
    }
    return writeFileAtomically(path, encodeTagFile(tags));
}

IoResult<StoredTags> readTableTags(const QString &tablePath, bool hasCompoundIndex)
{
    using R = IoResult<StoredTags>;
    const QString cdx = cdxPathFor(tablePath);
    // Both conditions must hold: a .cdx that the header does not claim is ignored, and a claimed
    // one that is gone leads on to the side file. Once the .cdx is chosen, an error in it is
    // returned and the side file is not tried.
    if (hasCompoundIndex && QFileInfo::exists(cdx)) {
        auto bytes = readWhole(cdx);
        if (!bytes)
            return R::failure(bytes.error());
        auto tags = readCdxTags(bytes.value());
        if (!tags)
            return R::failure(QStringLiteral("%1: %2").arg(QFileInfo(cdx).fileName(), tags.error()));
        return tags;
    }
    const QString side = tagFilePathFor(tablePath);
    if (!QFileInfo::exists(side))
        return StoredTags();
    auto bytes = readWhole(side);
    if (!bytes)
        return R::failure(bytes.error());
    auto tags = decodeTagFile(bytes.value());
    if (!tags)
        return R::failure(QStringLiteral("%1: %2").arg(QFileInfo(side).fileName(), tags.error()));
    return tags;
}

IoStatus removeIndexFiles(const QString &tablePath)
{
    // Both names are resolved before either file is deleted. The first failure ends the loop, so
    // the side file stays when the .cdx cannot be removed.
    for (const QString &path : {cdxPathFor(tablePath), tagFilePathFor(tablePath)}) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return IoStatus::failure(QStringLiteral("A(z) %1 fájl nem törölhető").arg(QFileInfo(path).fileName()));
    }
    return {};
}

StoredTags storedTagsOf(const RowStore &store)
{
    StoredTags out;
    // The store numbers its tags from 1, and the order is kept in the list.
    for (int n = 1; n <= store.tagCount(); ++n) {
        const IndexTagDefinition &d = store.tag(n)->definition();
        StoredTag t;
        t.name = d.name;
        t.key = d.key ? d.key->expression() : QString();
        t.forCondition = d.forCondition ? d.forCondition->expression() : QString();
        t.descending = d.descending;
        t.unique = d.unique;
        t.candidate = d.candidate;
        out.append(t);
    }
    return out;
}

// A tag that fails adds a message and the loop goes on, so one bad expression does not cost the
// table its other tags. An empty result means that every tag was built.
QStringList buildTags(RowStore &store, const StoredTags &tags)
{
    QStringList problems;
    for (const StoredTag &t : tags) {
        auto key = makeKeyFunction(t.key, store.fields());
        if (!key) {
            problems << QStringLiteral("%1: %2").arg(t.name, key.error());
            continue;
        }
        IndexTagDefinition d;
        d.name = t.name;
        d.key = key.value();
        d.descending = t.descending;
        d.unique = t.unique;
        d.candidate = t.candidate;
        if (!t.forCondition.isEmpty()) {
            auto condition = makeTagCondition(t.forCondition, store.fields());
            if (!condition) {
                problems << QStringLiteral("%1: %2").arg(t.name, condition.error());
                // The tag is left out entirely. Built without its condition, it would take in rows
                // that the definition excludes.
                continue;
            }
            d.forCondition = condition.value();
        }
        if (!store.addTag(d))
            problems << QStringLiteral("%1: %2").arg(t.name, store.lastError());
    }
    return problems;
}

}  // namespace tav
