/*
 * Turns the bytes of a compound index file into the list of its tags. readCdxTags first has
 * CdxFile walk the directory index at offset 0, which yields pairs of tag name and header offset,
 * and then reads a header at each of those offsets. Positions taken from the file go through
 * holds() before at() makes a pointer of them, because at() itself checks nothing. A damaged file
 * gives a failure with a Hungarian message, not a partial list.
 */
#include "platform/table/cdx_reader.h"

#include "platform/core/byte_order.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tav {
namespace {

constexpr int kPageSize = 512;
constexpr int kHeaderSize = 1024;
constexpr std::uint8_t kOptionUnique = 0x01;
constexpr std::uint8_t kOptionCandidate = 0x04;
constexpr std::uint8_t kOptionFor = 0x08;
constexpr std::uint16_t kAttributeLeaf = 0x02;
constexpr int kLeafEntriesStart = 24;
constexpr int kInteriorEntriesStart = 12;

using bytes::be32;
using bytes::le;

QString corrupt(const QString &what)
{
    return QStringLiteral("hibás indexfájl: %1").arg(what);
}

// One key of the directory: `name` still carries its trailing blanks, and `headerOffset` is the
// record number of the leaf entry.
struct DirectoryEntry {
    QByteArray name;
    std::uint32_t headerOffset = 0;
};

// Keeps a reference to the caller's bytes, so the array has to outlive this object.
class CdxFile {
public:
    explicit CdxFile(const QByteArray &bytes) : bytes_(bytes) {}

    // File offsets arrive as 32-bit numbers and are widened here, so the sum cannot wrap round and
    // let a far offset pass.
    bool holds(std::int64_t offset, std::int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset + length <= bytes_.size();
    }
    const char *at(std::int64_t offset) const { return bytes_.constData() + offset; }

    // Every key of the index whose header is at `headerOffset`, in key order.
    IoResult<QList<DirectoryEntry>> keys(std::uint32_t headerOffset) const;

private:
    // `previous` carries the last full key from entry to entry and from page to page, because a
    // key is stored as its difference from the one before.
    IoStatus readLeaf(const char *page, int keyLength, QByteArray &previous, QList<DirectoryEntry> &out) const;

    const QByteArray &bytes_;
};

IoResult<QList<DirectoryEntry>> CdxFile::keys(std::uint32_t headerOffset) const
{
    using R = IoResult<QList<DirectoryEntry>>;
    if (!holds(headerOffset, kHeaderSize))
        return R::failure(corrupt(QStringLiteral("a fejléc csonka")));
    const char *header = at(headerOffset);
    const int keyLength = int(le(header + 12, 2));
    // The upper limit of 492 leaves room in a page for the 12-byte interior header, one key and
    // its two 4-byte numbers, so the child offset read below stays inside the page.
    if (keyLength < 1 || keyLength > kPageSize - kInteriorEntriesStart - 8)
        return R::failure(corrupt(QStringLiteral("hibás kulcshossz: %1").arg(keyLength)));

    // Down the leftmost edge to the first leaf, then along the leaves.
    const int maxPages = int(bytes_.size() / kPageSize) + 1;
    std::uint32_t page = le(header, 4);
    int visited = 0;
    for (;;) {
        // A descent through more pages than the file can hold has run into a loop; the counter
        // ends it.
        if (!holds(page, kPageSize) || ++visited > maxPages)
            return R::failure(corrupt(QStringLiteral("a(z) %1 lap a fájlon kívül esik").arg(page)));
        const char *p = at(page);
        if (le(p, 2) & kAttributeLeaf)
            break;
        if (le(p + 2, 2) == 0)
            return R::failure(corrupt(QStringLiteral("üres belső lap")));
        // The child offset of the first entry follows the key bytes and the 4-byte record number.
        // Taking the first child at each level leads to the lowest keys.
        page = be32(p + kInteriorEntriesStart + keyLength + 4);
    }
    QList<DirectoryEntry> out;
    QByteArray previous;
    QSet<std::uint32_t> seen;
    // 0xFFFFFFFF is the format's -1 and ends the chain; the set of visited leaves stops a chain
    // that leads back to itself.
    while (page != 0xFFFFFFFFu) {
        if (!holds(page, kPageSize) || seen.contains(page))
            return R::failure(corrupt(QStringLiteral("hibás lapláncolás (%1)").arg(page)));
        seen.insert(page);
        const char *p = at(page);
        if (!(le(p, 2) & kAttributeLeaf))
            return R::failure(corrupt(QStringLiteral("levéllap helyett belső lap (%1)").arg(page)));
        if (auto status = readLeaf(p, keyLength, previous, out); !status)
            return R::failure(status.error());
        page = le(p + 8, 4);
    }
    return out;
}

// Entries are read from byte 24 upwards and key bytes from the page's end downwards, so the two
// areas may touch but must not overlap.
IoStatus CdxFile::readLeaf(const char *page, int keyLength, QByteArray &previous, QList<DirectoryEntry> &out) const
{
    const int count = int(le(page + 2, 2));
    const std::uint32_t recnoMask = le(page + 14, 4);
    const std::uint32_t dupMask = std::uint8_t(page[18]);
    const std::uint32_t trailMask = std::uint8_t(page[19]);
    const int recnoBits = std::uint8_t(page[20]);
    const int dupBits = std::uint8_t(page[21]);
    const int trailBits = std::uint8_t(page[22]);
    const int entryBytes = std::uint8_t(page[23]);
    // An entry is gathered in a 64-bit number, hence the limit of 8 bytes.
    if (entryBytes < 1 || entryBytes > 8 || recnoBits + dupBits + trailBits > entryBytes * 8 || recnoBits > 32)
        return IoStatus::failure(corrupt(QStringLiteral("hibás levéllap-fejléc")));
    if (kLeafEntriesStart + std::int64_t(count) * entryBytes > kPageSize)
        return IoStatus::failure(corrupt(QStringLiteral("túl sok kulcs egy lapon: %1").arg(count)));
    int keyEnd = kPageSize;
    for (int i = 0; i < count; ++i) {
        // The entry is little-endian. With 16, 4 and 4 bits and a key length of 10, the bytes 00
        // 06 72 give 0x720600: record number 0x0600 (1536), duplicate count 2, trailing count 7,
        // so 10 - 2 - 7 = 1 key byte is stored.
        std::uint64_t packed = 0;
        const char *e = page + kLeafEntriesStart + i * entryBytes;
        for (int b = entryBytes - 1; b >= 0; --b)
            packed = packed << 8 | std::uint8_t(e[b]);
        const std::uint32_t recno = std::uint32_t(packed) & recnoMask;
        const int dup = int((packed >> recnoBits) & dupMask);
        const int trail = int((packed >> (recnoBits + dupBits)) & trailMask);
        const int stored = keyLength - dup - trail;
        const int entriesEnd = kLeafEntriesStart + count * entryBytes;
        if (stored < 0 || dup > previous.size() || keyEnd - stored < entriesEnd)
            return IoStatus::failure(corrupt(QStringLiteral("hibás tömörített kulcs")));
        keyEnd -= stored;
        QByteArray key = previous.left(dup);
        key.append(page + keyEnd, stored);
        key.append(QByteArray(trail, ' '));
        // The key is kept with its blanks restored, since the next duplicate count refers to the
        // full key.
        previous = key;
        out.append(DirectoryEntry{key, recno});
    }
    return {};
}

// A NUL-terminated text of at most `limit` bytes.
QByteArray cString(const char *p, int limit)
{
    return QByteArray(p, qsizetype(::strnlen(p, size_t(std::max(limit, 0)))));
}

QString trimmedName(const QByteArray &raw, CodePage page)
{
    // NULs have to go by hand, because trimmed() removes white space and would leave them in the
    // name.
    QByteArray name = raw;
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\0'))
        name.chop(1);
    return fromCodePage(name, page).trimmed();
}

}  // namespace

IoResult<StoredTags> readCdxTags(const QByteArray &bytes, CodePage page)
{
    using R = IoResult<StoredTags>;
    CdxFile file(bytes);
    auto directory = file.keys(0);
    if (!directory)
        return R::failure(directory.error());
    QList<DirectoryEntry> entries = directory.value();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.headerOffset < b.headerOffset; });
    StoredTags tags;
    QSet<QString> names;
    for (const DirectoryEntry &entry : entries) {
        // Offset 0 is the header of the directory itself and cannot belong to a tag.
        if (entry.headerOffset == 0 || !file.holds(entry.headerOffset, kHeaderSize))
            return R::failure(corrupt(QStringLiteral("a(z) %1 címke fejléce a fájlon kívül esik")
                                          .arg(QString::fromLatin1(entry.name.trimmed()))));
        const char *h = file.at(entry.headerOffset);
        StoredTag tag;
        tag.name = trimmedName(entry.name, page);
        const std::uint8_t options = std::uint8_t(h[14]);
        tag.unique = options & kOptionUnique;
        tag.candidate = options & kOptionCandidate;
        tag.descending = le(h + 502, 2) != 0;
        const int poolSize = kHeaderSize - kPageSize;
        const QByteArray key = cString(h + kPageSize, poolSize);
        tag.key = fromCodePage(key, page).trimmed();
        if (options & kOptionFor) {
            // Counted from the untrimmed key bytes plus their NUL: a key expression of 10 bytes
            // puts the FOR expression at 11. A key that fills the pool leaves the condition empty.
            const int forStart = int(key.size()) + 1;
            if (forStart < poolSize)
                tag.forCondition = fromCodePage(cString(h + kPageSize + forStart, poolSize - forStart), page).trimmed();
        }
        if (tag.name.isEmpty() || tag.key.isEmpty())
            return R::failure(corrupt(QStringLiteral("névtelen címke vagy üres kulcskifejezés")));
        // Compared in upper case, so two spellings of one name count as a duplicate.
        if (names.contains(tag.name.toUpper()))
            return R::failure(corrupt(QStringLiteral("kétszer szereplő címke: %1").arg(tag.name)));
        names.insert(tag.name.toUpper());
        tags.append(tag);
    }
    return tags;
}

}  // namespace tav
