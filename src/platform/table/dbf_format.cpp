/*
 * Translates between the bytes of table and memo files and the layouts and values in memory;
 * reading and writing the files themselves is left to the callers. A TableLayout comes either from
 * layoutFor, for a new table, or from decodeHeader, for an existing one, and encodeHeader turns it
 * back into bytes. Its `fields` and `places` run in parallel, and RecordCodec relies on them to
 * find each field in a record. Memo-like fields hold a block number in the record, and their
 * content passes through a MemoSource or MemoSink. Problems come back as failures with a Hungarian
 * message.
 */
#include "platform/table/dbf_format.h"

#include "platform/core/byte_order.h"

#include <QSet>
#include <cmath>
#include <cstring>
#include <limits>

namespace tav::dbf {
namespace {

using bytes::be32;
using bytes::le16;
using bytes::le32;
using bytes::le64;

void putLe16(char *p, std::uint16_t v) { bytes::putLe(p, v, 2); }
void putLe32(char *p, std::uint32_t v) { bytes::putLe(p, v, 4); }
void putLe64(char *p, std::uint64_t v) { bytes::putLe(p, v, 8); }
void putBe32(char *p, std::uint32_t v) { bytes::putBe(p, v, 4); }

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kDescriptorEnd = 0x0D;
constexpr std::uint8_t kFlagSystem = 0x01;
constexpr std::uint8_t kFlagNullable = 0x02;
constexpr std::uint8_t kFlagBinary = 0x04;
// Contains the bit of kFlagBinary, so a test for it has to compare both bits; a plain non-zero
// test would take a binary field for a counter.
constexpr std::uint8_t kFlagAutoIncrement = 0x0C;
constexpr std::uint8_t kTableHasMemo = 0x02;
constexpr int kMaxFields = 255;
// The name area of a descriptor has 11 bytes, and the last one stays NUL.
constexpr int kMaxNameBytes = 10;
constexpr int kMaxNumericWidth = 20;
const char kNullFlagsName[] = "_NullFlags";

bool isVisualVersion(std::uint8_t v) { return v >= 0x30 && v <= 0x32; }

// decodeHeader turns a file away on this byte before it uses the other header fields.
bool isKnownVersion(std::uint8_t v)
{
    return isVisualVersion(v) || v == 0x03 || v == 0x83 || v == 0x8B || v == 0xF5;
}

// Fields of these types hold a 4-byte block number in the record, with the content in the memo
// file.
bool isMemoType(Type t) { return t == Type::Memo || t == Type::General || t == Type::Blob; }

// The width a field of a fixed-size type has in the file, 0 for the types
// whose width the field chooses.
int fixedWidth(Type t)
{
    switch (t) {
    case Type::Integer: return 4;
    case Type::Currency:
    case Type::Date:
    case Type::DateTime: return 8;
    case Type::Logical: return 1;
    case Type::Memo:
    case Type::General:
    case Type::Blob: return 4;
    default: return 0;
    }
}

// The letter B is absent because decodeHeader accepts it separately and maps it to a floating
// field; a layout made by layoutFor has no binary doubles.
bool isStorableType(char letter)
{
    switch (letter) {
    case 'C': case 'N': case 'F': case 'I': case 'Y': case 'D': case 'T': case 'L': case 'M': case 'G': case 'W':
        return true;
    default:
        return false;
    }
}

// Checks type, width and decimals of a field; empty when it is sound.
QString checkWidth(const Field &f)
{
    // A fixed-size type has one legal width. A different width would shift the offsets of the
    // fields behind it, so it is an error and is not corrected here.
    const int fixed = fixedWidth(f.type);
    if (fixed != 0)
        return f.width == fixed ? QString() : QStringLiteral("a(z) %1 mező szélessége %2 bájt, %3 helyett").arg(f.name).arg(f.width).arg(fixed);
    if (f.type == Type::Character) {
        if (f.width < 1 || f.width > 254)
            return QStringLiteral("a(z) %1 karakteres mező szélessége hibás: %2").arg(f.name).arg(f.width);
        return {};
    }
    // N, F
    if (f.width < 1 || f.width > kMaxNumericWidth || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
        return QStringLiteral("a(z) %1 numerikus mező mérete hibás: %2,%3").arg(f.name).arg(f.width).arg(f.decimals);
    return {};
}

// The code page test comes before the length test, because the limit counts encoded bytes.
// Accented letters pass as long as the code page has them.
bool isValidName(const QString &name, CodePage page)
{
    if (name.isEmpty() || name[0].isDigit() || !fitsCodePage(name, page))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return toCodePage(name, page).size() <= kMaxNameBytes;
}

QString recordError(std::uint32_t recno, const Field &f, const QString &what)
{
    return QStringLiteral("a(z) %1. rekord %2 mezőjében %3").arg(recno).arg(f.name, what);
}

// Reads the text of a numeric field ([blanks][sign]digits[.digits][blanks],
// ',' also taken for the point) without going through QString; false for
// anything else.
bool parseNumberText(const char *p, int n, Int128 &units, int &scale)
{
    // Digits are gathered into one whole number while `scale` counts those after the point; -1
    // means that no point has been seen. The text ' -12.50' gives units -1250 and scale 2. A
    // second point, an inner blank or a lone sign makes the parse fail.
    int i = 0;
    while (i < n && p[i] == ' ')
        ++i;
    while (n > i && p[n - 1] == ' ')
        --n;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    units = 0;
    scale = -1;
    int digits = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            // 36 digits fit into 128 bits with room to spare, so the multiplication cannot
            // overflow. Leading zeros count too.
            if (++digits > 36)
                return false;
            units = units * 10 + (c - '0');
            if (scale >= 0)
                ++scale;
        } else if ((c == '.' || c == ',') && scale < 0) {
            scale = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || scale > Decimal::kMaxScale)
        return false;
    // A text without a point still has -1 here and becomes a whole number.
    scale = std::max(scale, 0);
    if (negative)
        units = -units;
    return true;
}

__extension__ typedef unsigned __int128 UInt128;

// Writes `units` at `decimals` decimals right-aligned into `n` bytes at `out`
// ('-' sign, '.' point, a 0 before the point); false when it needs more room.
bool writeNumberText(Int128 units, int decimals, char *out, int n)
{
    char buffer[64];
    int pos = sizeof buffer;
    const bool negative = units < 0;
    // Adding 1 before the negation and again after it keeps the most negative value representable,
    // which a plain negation would overflow.
    UInt128 magnitude = negative ? UInt128(-(units + 1)) + 1 : UInt128(units);
    // Digits are produced from the right, and the loop runs on past the last significant digit
    // until one digit stands before the point. For units -5 at 2 decimals it writes 5, 0, the
    // point and 0, and the sign then makes '-0.05'. With 0 decimals the count does not match and
    // no point is written.
    int written = 0;
    do {
        buffer[--pos] = char('0' + int(magnitude % 10));
        magnitude /= 10;
        if (++written == decimals)
            buffer[--pos] = '.';
    } while (magnitude != 0 || written <= decimals);
    if (negative)
        buffer[--pos] = '-';
    const int length = int(sizeof buffer) - pos;
    // The test comes before the first write to `out`, so a number that is too wide leaves the
    // field's bytes as they were.
    if (length > n)
        return false;
    std::memset(out, ' ', size_t(n - length));
    std::memcpy(out + n - length, buffer + pos, size_t(length));
    return true;
}

}  // namespace

bool TableLayout::hasMemo() const
{
    for (const Field &f : fields)
        if (isMemoType(f.type))
            return true;
    return false;
}

CodePage TableLayout::codePage() const
{
    // Tables without a mark were written in the code page of the machine,
    // which for this system is 1250.
    return codePageMark == kMarkCp852 ? CodePage::Cp852 : CodePage::Cp1250;
}

// Checks the fields in order and gives each one its place in the record. The caller's list stays
// unchanged: the corrected copies, with upper-case names and fixed widths, go into the layout. A
// nullable C(10) followed by N(5,2) lands at offsets 1 and 11, the null flags take the byte at 16,
// and the record is 17 bytes long.
IoResult<TableLayout> layoutFor(const FieldList &fields, const QStringList &autoIncrement)
{
    // Checked against the whole list first, so that a misspelt name fails instead of being
    // silently passed over in the field loop.
    for (const QString &name : autoIncrement) {
        const int i = fieldIndex(fields, name);
        if (i < 0 || fields[i].type != Type::Integer)
            return IoResult<TableLayout>::failure(
                QStringLiteral("önszámozó csak egész (I) mező lehet: %1").arg(name));
    }
    if (fields.isEmpty())
        return IoResult<TableLayout>::failure(QStringLiteral("a táblának nincs mezője"));
    if (fields.size() > kMaxFields)
        return IoResult<TableLayout>::failure(QStringLiteral("a táblának túl sok mezője van: %1").arg(fields.size()));
    TableLayout layout;
    QSet<QString> names;
    // Byte 0 of a record is the deletion mark, so the first field starts at 1. This also lets a
    // null-flags offset of 0 mean that there are none.
    int offset = 1;
    int nullBits = 0;
    for (Field f : fields) {
        if (!isValidName(f.name, layout.codePage()))
            return IoResult<TableLayout>::failure(QStringLiteral("hibás mezőnév: '%1'").arg(f.name));
        f.name = f.name.toUpper();
        if (names.contains(f.name))
            return IoResult<TableLayout>::failure(QStringLiteral("kétszer szereplő mezőnév: %1").arg(f.name));
        names.insert(f.name);
        if (!isStorableType(char(f.type)))
            return IoResult<TableLayout>::failure(
                QStringLiteral("a(z) %1 mező típusa nem tárolható táblában: %2").arg(f.name, QChar(char(f.type))));
        // The caller's width is overwritten for fixed-size types, so it need not be set there.
        if (const int fixed = fixedWidth(f.type))
            f.width = fixed;
        if (f.type != Type::Numeric && f.type != Type::Float)
            f.decimals = 0;
        if (f.type != Type::Character && f.type != Type::Memo)
            f.binary = false;
        // For N and F the decimals may take up at most width - 2 bytes, which leaves one for the
        // point and one for a digit before it: N(5,3) passes and N(5,4) does not.
        if (const QString problem = checkWidth(f); !problem.isEmpty())
            return IoResult<TableLayout>::failure(problem);
        // Null bits are numbered over the nullable fields alone, in field order; a field that
        // takes no nulls gets -1. The descriptor position counts from the start of the file.
        FieldSlot slot{offset, f.width, f.nullable ? nullBits++ : -1,
                       kHeaderSize + kDescriptorSize * int(layout.fields.size()), 0, 0, false};
        if (autoIncrement.contains(f.name, Qt::CaseInsensitive)) {
            slot.autoIncrementStep = 1;
            slot.autoIncrementNext = 1;
        }
        offset += f.width;
        layout.fields.append(f);
        layout.places.append(slot);
    }
    // The null flags follow the last field and take one bit per nullable field, rounded up to
    // whole bytes: 8 nullable fields need 1 byte, 9 need 2.
    if (nullBits > 0) {
        layout.nullFlagsOffset = offset;
        layout.nullFlagsLength = (nullBits + 7) / 8;
        offset += layout.nullFlagsLength;
    }
    // The header stores the record length in 16 bits, so a longer record could not be described.
    if (offset > std::numeric_limits<std::uint16_t>::max())
        return IoResult<TableLayout>::failure(QStringLiteral("a rekord túl hosszú: %1 bájt").arg(offset));
    const int descriptors = int(fields.size()) + (nullBits > 0 ? 1 : 0);
    layout.recordLength = offset;
    // The header ends with the terminator byte and the backlink area, which encodeHeader leaves
    // zero.
    layout.headerLength = kHeaderSize + kDescriptorSize * descriptors + 1 + kBacklinkSize;
    layout.tableFlags = layout.hasMemo() ? kTableHasMemo : 0;
    layout.lastUpdate = QDate::currentDate();
    return layout;
}

// Bends fields of any origin, such as columns of a query, towards what layoutFor accepts: names,
// types and sizes are adjusted where layoutFor would refuse them. The order and number of the
// fields stay the same, so values can still be matched by position.
FieldList storableFields(const FieldList &fields)
{
    const CodePage page = CodePage::Cp1250;
    FieldList out;
    QSet<QString> taken;
    for (Field f : fields) {
        QString name;
        for (QChar c : f.name)
            name += (c.isLetterOrNumber() || c == u'_') && fitsCodePage(QString(c), page) ? c : QChar(u'_');
        // Comes before the cut to ten characters, so the added underscore counts towards the
        // limit.
        if (name.isEmpty() || name[0].isDigit())
            name.prepend(u'_');
        name = name.left(kMaxNameBytes).toUpper();
        // A taken name gets a number at its end, cut so that the limit still holds. A second
        // MEGNEVEZES becomes MEGNEVEZE1 and a third one MEGNEVEZE2.
        for (int n = 1; taken.contains(name); ++n) {
            const QString suffix = QString::number(n);
            name = name.left(kMaxNameBytes - int(suffix.size())) + suffix;
        }
        taken.insert(name);
        f.name = name;
        // A type with no place in a table becomes a one-character field that accepts null.
        if (!isStorableType(char(f.type))) {
            f.type = Type::Character;
            f.width = 1;
            f.nullable = true;
        }
        // Longer text moves to a memo. The width left here does not matter, because layoutFor sets
        // the fixed one.
        if (f.type == Type::Character && f.width > 254)
            f.type = Type::Memo;
        // The width has to be limited before the decimals, because their limit is taken from the
        // final width.
        if ((f.type == Type::Numeric || f.type == Type::Float) && f.width > kMaxNumericWidth)
            f.width = kMaxNumericWidth;
        if ((f.type == Type::Numeric || f.type == Type::Float) && f.decimals > 0)
            f.decimals = std::min({f.decimals, f.width - 2, int(Decimal::kMaxScale)});
        out.append(f);
    }
    return out;
}

// Gives the seven bytes that stand at offset 1 of the header: year, month, day and the record
// count. encodeHeader uses the same function, so the two cannot drift apart.
QByteArray encodeCountAndDate(std::uint32_t recordCount, const QDate &date)
{
    QByteArray out(7, '\0');
    const QDate d = date.isValid() ? date : QDate::currentDate();
    // The year is one byte counted from 1900: 2024 is stored as 124. Years outside 1900 to 2155
    // are moved to the nearer end.
    out[0] = char(std::clamp(d.year() - 1900, 0, 255));
    out[1] = char(d.month());
    out[2] = char(d.day());
    putLe32(out.data() + 3, recordCount);
    return out;
}

QByteArray encodeHeader(const TableLayout &layout)
{
    // The zero fill matters: reserved bytes, the rest of short names and the area behind the
    // terminator are not written again below.
    QByteArray out(layout.headerLength, '\0');
    char *p = out.data();
    p[0] = char(layout.version);
    const QByteArray countAndDate = encodeCountAndDate(layout.recordCount, layout.lastUpdate);
    std::memcpy(p + 1, countAndDate.constData(), size_t(countAndDate.size()));
    putLe16(p + 8, std::uint16_t(layout.headerLength));
    putLe16(p + 10, std::uint16_t(layout.recordLength));
    p[28] = char(layout.tableFlags);
    p[29] = char(layout.codePageMark);

    char *d = p + kHeaderSize;
    // Writes one descriptor at `d` and moves `d` on to the next, so the calls have to follow the
    // order of the fields in the record.
    auto descriptor = [&](const QByteArray &name, char type, int offset, int length, int decimals, std::uint8_t flags) {
        std::memcpy(d, name.constData(), size_t(std::min<qsizetype>(name.size(), kMaxNameBytes)));
        d[11] = type;
        putLe32(d + 12, std::uint32_t(offset));
        d[16] = char(length);
        d[17] = char(decimals);
        d[18] = char(flags);
        d += kDescriptorSize;
    };
    for (int i = 0; i < layout.fields.size(); ++i) {
        const Field &f = layout.fields[i];
        const FieldSlot &slot = layout.places[i];
        const std::uint8_t flags = (f.nullable ? kFlagNullable : 0) | (f.binary ? kFlagBinary : 0) |
                                   (slot.autoIncrementStep ? kFlagAutoIncrement : 0);
        // A double read from a file is a floating field in memory; the slot's mark restores its
        // letter B, without which its eight bytes would later be read as text.
        descriptor(toCodePage(f.name, layout.codePage()), slot.binaryDouble ? 'B' : char(f.type), slot.offset, slot.length,
                   f.decimals, flags);
        if (slot.autoIncrementStep) {
            // `d` already points behind the descriptor just written, hence the step back.
            putLe32(d - kDescriptorSize + kAutoIncrementNextOffset, slot.autoIncrementNext);
            d[-kDescriptorSize + kAutoIncrementNextOffset + 4] = char(slot.autoIncrementStep);
        }
    }
    // Written last, because layoutFor puts the null flags behind the fields and decodeHeader
    // derives offsets from the order of descriptors.
    if (layout.nullFlagsOffset > 0)
        descriptor(QByteArray(kNullFlagsName), '0', layout.nullFlagsOffset, layout.nullFlagsLength, 0,
                   kFlagSystem | kFlagBinary);
    *d = kDescriptorEnd;
    return out;
}

// `bytes` has to hold at least the whole header, while `fileSize` is the length of the complete
// file and serves to check the record count. The offsets are summed from the field lengths; the
// offset stored in a descriptor is not read.
IoResult<TableLayout> decodeHeader(const QByteArray &bytes, std::int64_t fileSize)
{
    using R = IoResult<TableLayout>;
    // Two length checks are needed: this one covers the fixed part, which contains the header
    // length, and the later one uses that length.
    if (bytes.size() < kHeaderSize || fileSize < kHeaderSize)
        return R::failure(QStringLiteral("a fejléc csonka"));
    const char *p = bytes.constData();
    TableLayout layout;
    layout.version = std::uint8_t(p[0]);
    if (!isKnownVersion(layout.version))
        return R::failure(QStringLiteral("nem tábla fájl (verziójelzés: 0x%1)").arg(layout.version, 2, 16, QChar(u'0')));
    layout.lastUpdate = QDate(1900 + std::uint8_t(p[1]), std::uint8_t(p[2]), std::uint8_t(p[3]));
    layout.recordCount = le32(p + 4);
    layout.headerLength = le16(p + 8);
    layout.recordLength = le16(p + 10);
    layout.tableFlags = std::uint8_t(p[28]);
    // Has to be set before the descriptors are read, because codePage() depends on it when the
    // names are decoded.
    layout.codePageMark = std::uint8_t(p[29]);
    if (layout.headerLength < kHeaderSize + 1 || layout.recordLength < 1)
        return R::failure(QStringLiteral("hibás fejléc (fejléchossz %1, rekordhossz %2)")
                              .arg(layout.headerLength)
                              .arg(layout.recordLength));
    if (bytes.size() < layout.headerLength || fileSize < layout.headerLength)
        return R::failure(QStringLiteral("a fejléc csonka"));

    QSet<QString> names;
    int offset = 1;
    int nullBits = 0;
    int pos = kHeaderSize;
    while (pos < layout.headerLength && p[pos] != kDescriptorEnd) {
        if (pos + kDescriptorSize > layout.headerLength)
            return R::failure(QStringLiteral("hibás fejléc: a mezőleírások vége hiányzik"));
        const char *d = p + pos;
        const int number = (pos - kHeaderSize) / kDescriptorSize + 1;
        pos += kDescriptorSize;
        const char letter = d[11];
        const int length = std::uint8_t(d[16]);
        const std::uint8_t flags = std::uint8_t(d[18]);
        if (length == 0)
            return R::failure(QStringLiteral("a(z) %1. mező hossza 0").arg(number));
        // Takes up room in the record but is not added to `fields`, so callers do not see it and
        // `places` stays parallel to `fields`.
        if (letter == '0') {  // _NullFlags
            if (layout.nullFlagsOffset > 0)
                return R::failure(QStringLiteral("hibás fejléc: két _NullFlags mező"));
            layout.nullFlagsOffset = offset;
            layout.nullFlagsLength = length;
            offset += length;
            continue;
        }
        Field f;
        const QByteArray rawName(d, qsizetype(::strnlen(d, 11)));
        f.name = fromCodePage(rawName, layout.codePage()).trimmed();
        if (f.name.isEmpty())
            return R::failure(QStringLiteral("a(z) %1. mező neve üres").arg(number));
        if (!isStorableType(letter) && letter != 'B')
            return R::failure(QStringLiteral("a(z) %1 mező típusa ismeretlen: '%2' (0x%3)")
                                  .arg(f.name, QChar::fromLatin1(letter))
                                  .arg(std::uint8_t(letter), 2, 16, QChar(u'0')));
        // A double is a floating field in memory; its slot remembers the storage.
        const bool binaryDouble = letter == 'B';
        f.type = binaryDouble ? Type::Float : Type(letter);
        f.width = length;
        if (binaryDouble && length != 8)
            return R::failure(QStringLiteral("a(z) %1 mező szélessége %2 bájt, 8 helyett").arg(f.name).arg(length));
        f.decimals = (f.type == Type::Numeric || f.type == Type::Float) ? std::uint8_t(d[17]) : 0;
        f.nullable = (flags & kFlagNullable) != 0;
        f.binary = (flags & kFlagBinary) != 0 && (f.type == Type::Character || f.type == Type::Memo);
        // Milder than layoutFor: an existing N(5,4) can be opened although a new one cannot be
        // made. Decimals equal to the width or above it are refused.
        if (f.type == Type::Numeric || f.type == Type::Float) {
            if (f.decimals >= f.width && f.decimals > 0)
                return R::failure(checkWidth(f));
        } else if (f.type != Type::Character) {
            if (const QString problem = checkWidth(f); !problem.isEmpty())
                return R::failure(problem);
        }
        // Duplicates are found without regard to case, while the field keeps the spelling of the
        // file.
        const QString key = f.name.toUpper();
        if (names.contains(key))
            return R::failure(QStringLiteral("kétszer szereplő mezőnév: %1").arg(f.name));
        names.insert(key);
        if (layout.fields.size() >= kMaxFields)
            return R::failure(QStringLiteral("a táblának túl sok mezője van"));
        FieldSlot slot{offset, length, f.nullable ? nullBits++ : -1, int(d - p), 0, 0, binaryDouble};
        // A stored step of 0 is raised to 1, both because the counter would stand still and
        // because a step of 0 in the slot means no counter.
        if (f.type == Type::Integer && (flags & kFlagAutoIncrement) == kFlagAutoIncrement) {
            slot.autoIncrementNext = le32(d + kAutoIncrementNextOffset);
            slot.autoIncrementStep = std::max<std::uint8_t>(1, std::uint8_t(d[kAutoIncrementNextOffset + 4]));
        }
        layout.places.append(slot);
        layout.fields.append(f);
        offset += length;
    }
    if (layout.fields.isEmpty())
        return R::failure(QStringLiteral("a táblának nincs mezője"));
    // A record may be longer than its fields need; the surplus bytes are tolerated.
    if (offset > layout.recordLength)
        return R::failure(QStringLiteral("hibás fejléc: a mezők (%1 bájt) nem férnek el a %2 bájtos rekordban")
                              .arg(offset)
                              .arg(layout.recordLength));
    // Covers a missing column as well, since its length is then 0. RecordCodec depends on this
    // check when it looks up null bits without testing the range.
    if (nullBits > layout.nullFlagsLength * 8)
        return R::failure(QStringLiteral("hibás fejléc: a _NullFlags mező hiányzik vagy túl rövid"));
    // Calculated in 64 bits, because count times length can exceed 32. With a header of 296 bytes
    // and 100 records of 17 bytes, 1996 bytes are needed; a longer file is accepted.
    const std::int64_t needed = layout.headerLength + std::int64_t(layout.recordCount) * layout.recordLength;
    if (needed > fileSize)
        return R::failure(QStringLiteral("a fájl csonka: a fejléc szerint %1 rekord van benne, de csak %2 fér el")
                              .arg(layout.recordCount)
                              .arg((fileSize - layout.headerLength) / layout.recordLength));
    return layout;
}

// --- Memo files -------------------------------------------------------------

QByteArray encodeMemoHeader(const MemoHeader &header)
{
    // Unlike the table header, the memo header is big-endian; bytes 4 and 5 stay zero.
    QByteArray out(kMemoHeaderSize, '\0');
    putBe32(out.data(), header.nextFree);
    out[6] = char(header.blockSize >> 8);
    out[7] = char(header.blockSize & 0xFF);
    return out;
}

IoResult<MemoHeader> decodeMemoHeader(const QByteArray &bytes)
{
    if (bytes.size() < kMemoHeaderSize)
        return IoResult<MemoHeader>::failure(QStringLiteral("a memófájl fejléce csonka"));
    MemoHeader h;
    h.nextFree = be32(bytes.constData());
    h.blockSize = std::uint16_t(std::uint8_t(bytes[6]) << 8 | std::uint8_t(bytes[7]));
    // A block size of 0 would put each block at offset 0 and make memoBlocksFor divide by zero.
    if (h.blockSize == 0)
        return IoResult<MemoHeader>::failure(QStringLiteral("a memófájl blokkmérete 0"));
    return h;
}

// Rounds up to whole blocks, with the block header counted in. With blocks of 64 bytes and the
// format's 8-byte header, 56 bytes of data take one block and 57 take two. The block size must not
// be 0.
std::uint32_t memoBlocksFor(std::int64_t length, std::uint16_t blockSize)
{
    return std::uint32_t((kMemoBlockHeaderSize + length + blockSize - 1) / blockSize);
}

// The result fills whole blocks, with zeros behind the data, so that what is written next starts
// on a block boundary.
QByteArray encodeMemoBlock(std::uint32_t type, const QByteArray &data, std::uint16_t blockSize)
{
    QByteArray out(qsizetype(memoBlocksFor(data.size(), blockSize)) * blockSize, '\0');
    putBe32(out.data(), type);
    putBe32(out.data() + 4, std::uint32_t(data.size()));
    std::memcpy(out.data() + kMemoBlockHeaderSize, data.constData(), size_t(data.size()));
    return out;
}

// A whole memo file held in memory. The header is checked here once, so read() can rely on a block
// size other than 0.
IoResult<MemoImage> MemoImage::fromBytes(const QByteArray &bytes)
{
    auto header = decodeMemoHeader(bytes);
    if (!header)
        return IoResult<MemoImage>::failure(header.error());
    MemoImage image;
    image.bytes_ = bytes;
    image.header_ = header.value();
    return image;
}

// Success means that the complete block header lies inside the file, which has to be known before
// memoDataLength reads it. Block 0 fails, since it would fall into the file header.
IoResult<std::int64_t> memoBlockOffset(std::uint32_t block, std::uint16_t blockSize, std::int64_t fileSize)
{
    const std::int64_t start = std::int64_t(block) * blockSize;
    if (start < kMemoHeaderSize || start + kMemoBlockHeaderSize > fileSize)
        return IoResult<std::int64_t>::failure(QStringLiteral("a memófájlon kívülre mutat (%1. blokk)").arg(block));
    return start;
}

IoResult<std::int64_t> memoDataLength(const char *blockHeader, std::uint32_t block, std::int64_t offset,
                                      std::int64_t fileSize)
{
    const std::int64_t length = be32(blockHeader + 4);
    // The stored length is an unsigned 32-bit number and is compared in 64 bits, so a huge value
    // is caught and does not turn negative.
    if (length > fileSize - offset - kMemoBlockHeaderSize)
        return IoResult<std::int64_t>::failure(
            QStringLiteral("a %1. blokkon kezdődő memó túlnyúlik a memófájl végén").arg(block));
    return length;
}

// The order is fixed: first the position of the block, then the length from its header, then the
// data. Each step relies on the check made by the one before.
IoResult<QByteArray> MemoImage::read(std::uint32_t block) const
{
    const auto start = memoBlockOffset(block, header_.blockSize, bytes_.size());
    if (!start)
        return IoResult<QByteArray>::failure(start.error());
    const auto length = memoDataLength(bytes_.constData() + start.value(), block, start.value(), bytes_.size());
    if (!length)
        return IoResult<QByteArray>::failure(length.error());
    return bytes_.mid(start.value() + kMemoBlockHeaderSize, length.value());
}

// --- Records ----------------------------------------------------------------

RecordCodec::RecordCodec(const TableLayout &layout) : layout_(layout), codePage_(layout.codePage()) {}

// The raw number from the record; 0 stands for an empty memo. It has meaning just for the
// memo-like types, and neither the type nor the null bit is checked.
std::uint32_t RecordCodec::memoBlock(const char *record, int field) const
{
    return le32(record + layout_.places[field].offset);
}

// Fills `values` in field order and stops at the first field that cannot be read. `values` then
// holds the fields before it, and `failedField`, when given, receives its index. The deletion mark
// is set even then.
IoStatus RecordCodec::decode(const char *record, const MemoSource *memo, std::uint32_t recno, QList<Value> &values,
                             bool &deleted, int *failedField) const
{
    deleted = record[0] == kDeleted;
    values.clear();
    values.reserve(layout_.fields.size());
    for (int i = 0; i < layout_.fields.size(); ++i) {
        const FieldSlot &slot = layout_.places[i];
        // The null bit is tested before the field's bytes are looked at, so whatever lies under a
        // null cannot cause an error. Null bit 9 is bit 1 of the second flag byte.
        if (slot.nullBit >= 0) {
            const std::uint8_t flags = std::uint8_t(record[layout_.nullFlagsOffset + slot.nullBit / 8]);
            if (flags & (1u << (slot.nullBit % 8))) {
                values.append(Value::null());
                continue;
            }
        }
        auto value = decodeField(i, record + slot.offset, memo, recno);
        if (!value) {
            if (failedField)
                *failedField = i;
            return IoStatus::failure(value.error());
        }
        values.append(std::move(value).value());
    }
    return {};
}

IoResult<Value> RecordCodec::decodeField(int field, const char *data, const MemoSource *memo, std::uint32_t recno) const
{
    using R = IoResult<Value>;
    const Field &f = layout_.fields[field];
    const int n = layout_.places[field].length;
    switch (f.type) {
    case Type::Character:
        // Binary characters skip the code page, which could change their bytes. Text is passed on
        // at full width with its trailing blanks.
        if (f.binary)
            return Value::binary(QByteArray(data, n), Type::Blob);
        return Value::character(fromCodePage(QByteArrayView(data, n), codePage_));
    case Type::Numeric:
    case Type::Float: {
        if (layout_.places[field].binaryDouble) {
            double d;
            // The bits go through an integer, so the stored byte order is respected and the data
            // need not be aligned.
            const std::uint64_t bits = le64(data);
            std::memcpy(&d, &bits, sizeof d);
            return Value::floating(d);
        }
        Int128 units = 0;
        int scale = 0;
        if (parseNumberText(data, n, units, scale)) {
            if (f.type == Type::Float)
                return Value::floating(Decimal::fromUnits(units, scale).toDouble());
            const Decimal d = Decimal::fromUnits(units, scale);
            // Missing decimals are filled up but surplus ones are kept: in a field with 2 decimals
            // '12.5' becomes 12.50, while '12.345' keeps its three.
            return Value::number(scale <= f.decimals ? d.withScale(f.decimals) : d);
        }
        const QByteArray digits = QByteArray(data, n).trimmed();
        // Blanks are zero; stars are what the runtime wrote for a number
        // that did not fit, and it read them back as zero too.
        if (digits.isEmpty() || digits.count('*') == digits.size())
            return f.type == Type::Float ? Value::floating(0.0) : Value::number(Decimal::fromUnits(0, f.decimals));
        if (f.type == Type::Float) {
            bool ok = false;
            const double d = digits.toDouble(&ok);  // exponent notation
            if (ok)
                return Value::floating(d);
        }
        return R::failure(recordError(recno, f, QStringLiteral("hibás szám: '%1'").arg(QString::fromLatin1(digits))));
    }
    case Type::Integer:
        return Value::integer(std::int32_t(le32(data)));
    case Type::Currency:
        // Currency is a whole number of ten-thousandths: a stored 125000 is 12.5.
        return Value::currency(Decimal::fromUnits(std::int64_t(le64(data)), 4));
    case Type::Date: {
        const QByteArray text(data, n);
        // Both blanks and zeros stand for the empty date, which is a value and not a null.
        if (text.trimmed().isEmpty() || text == "00000000")
            return Value::date(Date());
        // Tested digit by digit, because toInt would also accept a sign, such as '+1' for a month.
        bool ok = true;
        for (char c : text)
            ok = ok && c >= '0' && c <= '9';
        const QDate d = ok ? QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt()) : QDate();
        if (!d.isValid())
            return R::failure(recordError(recno, f, QStringLiteral("hibás dátum: '%1'").arg(QString::fromLatin1(text))));
        return Value::date(Date(d));
    }
    case Type::DateTime: {
        const std::int32_t day = std::int32_t(le32(data));
        const std::int32_t ms = std::int32_t(le32(data + 4));
        // Zero bytes, which encodeField writes, and eight blanks both mean an empty time. The
        // blanks have to be caught here, since as numbers they would be a positive day and an
        // impossible time of day.
        if (day == 0 || QByteArrayView(data, n) == QByteArrayView("        "))
            return Value::dateTime(DateTime());
        // The second number counts milliseconds since midnight and has to stay below 86400000.
        if (day < 0 || ms < 0 || ms >= 24 * 3600 * 1000)
            return R::failure(recordError(recno, f, QStringLiteral("hibás időpont (%1. nap, %2 ms)").arg(day).arg(ms)));
        return Value::dateTime(DateTime::fromParts(Date::fromJulianDay(day), ms));
    }
    case Type::Logical:
        switch (*data) {
        case 'T': case 't': case 'Y': case 'y': return Value::logical(true);
        case 'F': case 'f': case 'N': case 'n': case '?': case ' ': case '\0': return Value::logical(false);
        default:
            return R::failure(recordError(recno, f, QStringLiteral("hibás logikai érték: 0x%1").arg(std::uint8_t(*data), 2, 16, QChar(u'0'))));
        }
    case Type::Memo:
    case Type::General:
    case Type::Blob: {
        const std::uint32_t block = le32(data);
        QByteArray bytes;
        // Block 0 or four blanks mean an empty memo, which is readable even without a memo file.
        if (block != 0 && QByteArrayView(data, n) != QByteArrayView("    ")) {
            if (!memo)
                return R::failure(recordError(recno, f, QStringLiteral("memó van, de a memófájl hiányzik")));
            auto read = memo->read(block);
            if (!read)
                return R::failure(recordError(recno, f, read.error()));
            bytes = std::move(read).value();
        }
        if (f.type == Type::Memo && !f.binary)
            return Value::memo(fromCodePage(bytes, codePage_));
        return Value::binary(bytes, f.type == Type::General ? Type::General : Type::Blob);
    }
    default:
        break;
    }
    return R::failure(recordError(recno, f, QStringLiteral("ismeretlen mezőtípus")));
}

IoStatus RecordCodec::encode(const QList<Value> &values, bool deleted, const char *old, MemoSink *memo,
                             char *record) const
{
    return encode(values, nullptr, deleted, old, memo, record);
}

// `pageText`, when given, has one entry per field with text already in the table's code page.
// `old` is the record being replaced, or null for a new one, and is needed for its memo block
// numbers. Bytes of the record outside the fields, the mark and the null flags are not touched. A
// failure returns at once with the record half filled, so its content counts after success alone.
IoStatus RecordCodec::encode(const QList<Value> &values, const QByteArrayView *pageText, bool deleted, const char *old,
                             MemoSink *memo, char *record) const
{
    if (values.size() != layout_.fields.size())
        return IoStatus::failure(QStringLiteral("a rekord %1 értéket kapott %2 mező helyett")
                                     .arg(values.size())
                                     .arg(layout_.fields.size()));
    record[0] = deleted ? kDeleted : kLive;
    // The bits are only set further down, so those left in the buffer from an earlier record have
    // to be cleared first.
    if (layout_.nullFlagsOffset > 0)
        std::memset(record + layout_.nullFlagsOffset, 0, size_t(layout_.nullFlagsLength));
    for (int i = 0; i < layout_.fields.size(); ++i) {
        const FieldSlot &slot = layout_.places[i];
        // Ready-made text wins over the value at the same index, even over a null. A null view
        // means that there is none; an empty one gives a blank field.
        if (pageText && !pageText[i].isNull() && layout_.fields[i].type == Type::Character) {
            const qsizetype used = std::min<qsizetype>(pageText[i].size(), slot.length);
            std::memcpy(record + slot.offset, pageText[i].data(), size_t(used));
            std::memset(record + slot.offset + used, ' ', size_t(slot.length - used));
            continue;
        }
        const Value &v = values[i];
        if (v.isNull()) {
            const Field &f = layout_.fields[i];
            if (slot.nullBit < 0)
                return IoStatus::failure(QStringLiteral("a(z) %1 mező nem fogad el .NULL. értéket").arg(f.name));
            record[layout_.nullFlagsOffset + slot.nullBit / 8] |= char(1u << (slot.nullBit % 8));
            // Text-like fields are blanked and binary ones zeroed, so the bytes look empty to a
            // reader that ignores the null flags. A memo field gets block 0 this way.
            const bool textual = f.type == Type::Character || f.type == Type::Numeric || f.type == Type::Float ||
                                 f.type == Type::Date || f.type == Type::Logical;
            std::memset(record + slot.offset, textual ? ' ' : 0, size_t(slot.length));
            continue;
        }
        if (auto status = encodeField(i, v, old, memo, record + slot.offset); !status)
            return status;
    }
    return {};
}

// Writes the slot's full width on success. Numbers and dates that do not fit are refused, while
// text is cut to the width. Nulls are dealt with by encode() and do not arrive here.
IoStatus RecordCodec::encodeField(int field, const Value &v, const char *old, MemoSink *memo, char *data) const
{
    const Field &f = layout_.fields[field];
    const int n = layout_.places[field].length;
    auto tooWide = [&](const QString &shown) {
        return IoStatus::failure(QStringLiteral("a(z) %1 mező értéke nem fér el: %2").arg(f.name, shown));
    };
    // Text and binary values both end up as bytes of a character or memo field.
    auto bytesOf = [&](const Value &value) {
        // Other values, such as a number assigned to a text field, are stored in the form in which
        // they are displayed.
        if (value.isBinary())
            return value.bytes();
        return toCodePage(value.isText() ? value.text() : value.toDisplayString(), codePage_);
    };
    switch (f.type) {
    case Type::Character: {
        // Most text fits and has a byte for every character: straight into the record.
        if (v.isText() && v.text().size() <= n && encodeExactly(v.text(), codePage_, data)) {
            std::memset(data + v.text().size(), ' ', size_t(n - v.text().size()));
            return {};
        }
        // Reached by long text, text with characters outside the code page and values that are not
        // text. It fills the whole width again, so anything the attempt above may have left is
        // overwritten.
        const QByteArray bytes = bytesOf(v);
        const int used = int(std::min<qsizetype>(bytes.size(), n));
        std::memcpy(data, bytes.constData(), size_t(used));
        std::memset(data + used, ' ', size_t(n - used));
        return {};
    }
    case Type::Numeric:
    case Type::Float: {
        if (layout_.places[field].binaryDouble) {
            const double d = v.toDouble();
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            putLe64(data, bits);
            return {};
        }
        if (f.type == Type::Float && !(std::fabs(v.toDouble()) < 1e20))  // wider than any field; NaN too
            return tooWide(QString::number(v.toDouble()));
        // A floating value becomes a decimal first, so both types share one way of writing digits
        // and neither produces an exponent.
        const Decimal d = f.type == Type::Float ? Decimal::fromDouble(v.toDouble(), f.decimals) : v.toDecimal();
        const Decimal fixed = d.withScale(f.decimals);
        // Sign and point count towards the width: in a field of 5,2 the value 12.34 fits, while
        // -12.34 and 123.45 do not.
        if (!writeNumberText(fixed.units(), f.decimals, data, n))
            return tooWide(fixed.toString());
        return {};
    }
    case Type::Integer: {
        const std::int64_t i = v.toInt();
        // Tested in 64 bits before the cast, which would otherwise cut the number to a different
        // value.
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return tooWide(QString::number(i));
        putLe32(data, std::uint32_t(std::int32_t(i)));
        return {};
    }
    case Type::Currency: {
        // Brought to 4 decimals before the range test, because the limit applies to the stored
        // units: 12.5 is 125000.
        const Int128 units = v.toDecimal().withScale(4).units();
        if (units < std::numeric_limits<std::int64_t>::min() || units > std::numeric_limits<std::int64_t>::max())
            return tooWide(v.toDecimal().toString());
        putLe64(data, std::uint64_t(std::int64_t(units)));
        return {};
    }
    case Type::Date: {
        const QDate d = v.toDate().toQDate();
        // An empty date is stored as blanks, which decodeField reads back as empty.
        if (!d.isValid()) {
            std::memset(data, ' ', 8);
            return {};
        }
        if (d.year() < 1 || d.year() > 9999)
            return tooWide(QString::number(d.year()));
        // Year, month and day are joined into one number: 5 March 2024 gives 20240305. The padding
        // matters for years below 1000, where 987 has to become 0987.
        const QByteArray text = QByteArray::number(d.year() * 10000 + d.month() * 100 + d.day()).rightJustified(8, '0');
        std::memcpy(data, text.constData(), 8);
        return {};
    }
    case Type::DateTime: {
        const DateTime t = v.toDateTime();
        if (t.isEmpty()) {
            std::memset(data, 0, 8);
            return {};
        }
        const std::int64_t day = t.date().julianDay();
        // Day 0 would be read back as an empty time and a negative day would be refused by
        // decodeField, so neither may be written.
        if (day <= 0 || day > std::numeric_limits<std::int32_t>::max())
            return tooWide(t.toString());
        putLe32(data, std::uint32_t(day));
        putLe32(data + 4, std::uint32_t(t.msecsOfDay()));
        return {};
    }
    case Type::Logical:
        *data = v.toBool() ? 'T' : 'F';
        return {};
    case Type::Memo:
    case Type::General:
    case Type::Blob: {
        const QByteArray bytes = bytesOf(v);
        // The previous block number goes to the sink with the new content; 0 tells it that there
        // was none.
        const std::uint32_t oldBlock = old ? memoBlock(old, field) : 0;
        std::uint32_t block = 0;
        // Empty content is stored as block 0 without calling the sink, so it needs no memo file.
        if (!bytes.isEmpty()) {
            if (!memo)
                return IoStatus::failure(QStringLiteral("a(z) %1 memó mezőhöz nincs memófájl").arg(f.name));
            auto written = memo->write(oldBlock, f.type == Type::Memo ? kMemoTypeText : kMemoTypeBinary, bytes);
            if (!written)
                return IoStatus::failure(written.error());
            // The sink decides where the content goes, so the record must take the number it
            // returns and not the old one.
            block = written.value();
        }
        putLe32(data, block);
        return {};
    }
    default:
        break;
    }
    return IoStatus::failure(QStringLiteral("a(z) %1 mező típusa nem tárolható táblában").arg(f.name));
}

}  // namespace tav::dbf
