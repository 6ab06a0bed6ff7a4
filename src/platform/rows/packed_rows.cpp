/*
 * Stores rows of typed values compactly: each cell is a 64-bit payload, a kind byte and an aux
 * byte, held in blocks of a fixed number of rows. encode() keeps short values in the payload and
 * puts longer texts and binaries in an arena of chunks, while decimals beyond 64 bits go to a side
 * list; decode() reverses this. Both append() and set() write through store(). A replaced arena
 * entry is only counted as waste by release(), until compactIfWasteful() copies the live ones into
 * new chunks.
 */
#include "platform/rows/packed_rows.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <limits>

namespace tav {

namespace {

constexpr std::size_t kChunkSize = std::size_t(1) << 20;
// A store's first chunk; each further one doubles up to kChunkSize, so that
// the many one-row sets (an edit buffer, a shown row) stay small.
constexpr std::size_t kFirstChunkSize = std::size_t(4) << 10;
// Entries larger than this get a chunk of their own, so the current chunk's tail is not lost.
constexpr std::size_t kOwnChunk = kChunkSize / 8;
// Compaction once the replaced entries are both many and the larger part of the arena.
constexpr std::size_t kWasteWorthCompacting = std::size_t(8) << 20;

// aux of texts and binaries.
constexpr std::uint8_t kInline = 0x80;     // the bytes are in the payload; low nibble: length
// The stored length still counts bytes, so it is twice the number of code units.
constexpr std::uint8_t kUtf16 = 0x40;      // text in UTF-16 code units, not one byte a character
// encode() sets this only together with kInline.
constexpr std::uint8_t kNullText = 0x20;   // a null QString (told apart from an empty one)
constexpr std::uint8_t kLengthMask = 0x0F;
// aux of numbers: the decimal's scale; units beyond 64 bits are kept aside.
constexpr std::uint8_t kWide = 0x80;

// Tells whether the payload is a place in the arena rather than the value itself. The kind must be
// tested before the aux bit, because numbers use the same bit for kWide. release() and
// compactIfWasteful() rely on the answer: a wrong yes would take inline bytes for a chunk number.
bool inArena(std::uint8_t kind, std::uint8_t aux)
{
    switch (Type(kind)) {
    case Type::Character:
    case Type::Memo:
    case Type::General:
    case Type::Blob: return !(aux & kInline);
    default: return false;
    }
}

// Must agree with putVarint(), since reserveBytes() sizes an entry by it. Each byte carries seven
// bits, so 127 takes one byte and 128 takes two.
std::size_t varintSize(std::size_t n)
{
    std::size_t bytes = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++bytes;
    }
    return bytes;
}

// Writes the low seven bits first, with the top bit set on each byte but the last: 300 becomes
// 0xAC 0x02. Returns the position after the length, where the data goes.
char *putVarint(char *out, std::size_t n)
{
    while (n >= 0x80) {
        *out++ = char(std::uint8_t(n) | 0x80);
        n >>= 7;
    }
    *out++ = char(n);
    return out;
}

// Reads until a byte without the top bit and returns the start of the data, so the difference from
// `in` is the size of the length prefix; release() uses that.
const char *getVarint(const char *in, std::size_t *n)
{
    std::size_t value = 0;
    int shift = 0;
    std::uint8_t byte;
    do {
        byte = std::uint8_t(*in++);
        value |= std::size_t(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    *n = value;
    return in;
}

}  // namespace

// The payloads of a block come first, row after row. The shift picks the block and the mask the
// row inside it, which needs kBlockRows to be 1 << kBlockShift.
std::uint64_t *PackedRows::payloadAt(int row, int column) const
{
    std::uint8_t *block = blocks_[std::size_t(row >> kBlockShift)].get();
    const std::size_t cell = std::size_t(row & (kBlockRows - 1)) * std::size_t(columns_) + std::size_t(column);
    return reinterpret_cast<std::uint64_t *>(block) + cell;
}

// The kind bytes follow all payloads of the block, and the aux bytes follow all kinds.
std::uint8_t *PackedRows::kindAt(int row, int column) const
{
    std::uint8_t *block = blocks_[std::size_t(row >> kBlockShift)].get();
    const std::size_t cells = std::size_t(kBlockRows) * std::size_t(columns_);
    const std::size_t cell = std::size_t(row & (kBlockRows - 1)) * std::size_t(columns_) + std::size_t(column);
    return block + cells * sizeof(std::uint64_t) + cell;  // the aux is `cells` bytes further
}

// An empty entry still takes its length byte, but `data` is not touched then.
std::uint64_t PackedRows::putBytes(const char *data, std::size_t size)
{
    std::uint64_t place;
    char *out = reserveBytes(size, &place);
    if (size)
        std::memcpy(out, data, size);
    return place;
}

// Makes room for a length and `size` bytes, writes the length and returns where the caller must
// write the data. The place holds the chunk number in the high 32 bits and the offset of the
// length in the low 32. An entry in a chunk of its own leaves current_ alone, so small entries go
// on filling the current chunk.
char *PackedRows::reserveBytes(std::size_t size, std::uint64_t *place)
{
    const std::size_t need = varintSize(size) + size;
    std::size_t index;
    if (need > kOwnChunk) {
        index = chunks_.size();
        chunks_.push_back(Chunk{std::make_unique_for_overwrite<char[]>(need), need, 0});
    } else {
        // Chunks grow 4 KiB, 8 KiB and so on up to 1 MiB. An entry may be larger than the next
        // step, say 100,000 bytes in a new store, so the chunk is made at least as large as the
        // need.
        if (chunks_.empty() || chunks_[current_].size - chunks_[current_].used < need) {
            const std::size_t size =
                chunks_.empty() ? kFirstChunkSize : std::min(kChunkSize, chunks_[current_].size * 2);
            current_ = chunks_.size();
            chunks_.push_back(Chunk{std::make_unique_for_overwrite<char[]>(std::max(size, need)), std::max(size, need), 0});
        }
        index = current_;
    }
    Chunk &chunk = chunks_[index];
    const std::size_t offset = chunk.used;
    char *out = putVarint(chunk.data.get() + offset, size);
    chunk.used += need;
    arenaUsed_ += need;
    *place = std::uint64_t(index) << 32 | std::uint64_t(offset);
    return out;
}

// Takes back the latest reserveBytes(); place and size must be those of that call, with nothing
// reserved in between, because the room is returned by lowering `used`. A chunk made just for the
// entry is dropped, unless it is the current one, which current_ must still be able to index.
void PackedRows::unreserveLast(std::uint64_t place, std::size_t size)
{
    const std::size_t need = varintSize(size) + size;
    const std::size_t index = std::size_t(place >> 32);
    arenaUsed_ -= need;
    if (need > kOwnChunk && index + 1 == chunks_.size() && index != current_)
        chunks_.pop_back();
    else
        chunks_[index].used -= need;
}

// The pointer leads into the chunk itself and is good only until the chunks are replaced, as
// compaction and clear() do.
const char *PackedRows::bytesAt(std::uint64_t place, std::size_t *size) const
{
    const Chunk &chunk = chunks_[std::size_t(place >> 32)];
    return getVarint(chunk.data.get() + std::size_t(place & 0xFFFFFFFFu), size);
}

// Has side effects: long values are added to the arena and wide decimals to wide_, so each result
// belongs in exactly one cell. It knows nothing of the cell's former value; the caller releases
// that first.
PackedRows::Cell PackedRows::encode(const Value &value)
{
    Cell cell{0, std::uint8_t(value.type()), 0};
    switch (value.type()) {
    case Type::Null: break;
    case Type::Logical: cell.payload = value.toBool() ? 1 : 0; break;
    case Type::Character:
    case Type::Memo: {
        const QString &s = value.text();
        const std::size_t n = std::size_t(s.size());
        char bytes[8];
        // One character is one byte in this code page, so the text's length is also its byte
        // count. "alma" goes into the payload with aux 0x84. A short text with a character outside
        // the code page falls through to the arena.
        if (n <= sizeof bytes && encodeExactly(s, CodePage::Cp1250, bytes)) {
            std::memcpy(&cell.payload, bytes, n);
            cell.aux = std::uint8_t(kInline | n | (s.isNull() ? kNullText : 0));
            break;
        }
        // Encodes straight into the reserved room, without a temporary buffer. If a character does
        // not fit the code page, the room must be given back before the UTF-16 form is stored, or
        // it would count as used without belonging to a cell.
        if (encodeExactly(s, CodePage::Cp1250, reserveBytes(n, &cell.payload)))
            break;
        unreserveLast(cell.payload, n);
        cell.payload = putBytes(reinterpret_cast<const char *>(s.utf16()), n * sizeof(char16_t));
        cell.aux = kUtf16;
        break;
    }
    case Type::General:
    case Type::Blob: {
        const QByteArray &b = value.bytes();
        const std::size_t n = std::size_t(b.size());
        if (n <= sizeof cell.payload) {
            if (n)
                std::memcpy(&cell.payload, b.constData(), n);
            cell.aux = std::uint8_t(kInline | n);
        } else {
            cell.payload = putBytes(b.constData(), n);
        }
        break;
    }
    case Type::Numeric:
    case Type::Currency: {
        const Decimal d = value.toDecimal();
        cell.aux = std::uint8_t(d.scale());
        const Int128 units = d.units();
        // 12.34 is kept as payload 1234 with aux 2. Units outside the 64-bit range leave only
        // their index in wide_ as the payload, and kWide is added to the scale.
        if (units >= std::numeric_limits<std::int64_t>::min() && units <= std::numeric_limits<std::int64_t>::max()) {
            cell.payload = std::uint64_t(std::int64_t(units));
        } else {
            cell.aux |= kWide;
            cell.payload = wide_.size();
            wide_.push_back(units);
        }
        break;
    }
    case Type::Float: {
        const double d = value.toDouble();
        std::memcpy(&cell.payload, &d, sizeof d);
        break;
    }
    case Type::Integer: cell.payload = std::uint64_t(value.toInt()); break;
    case Type::Date: cell.payload = std::uint64_t(value.toDate().julianDay()); break;
    case Type::DateTime: cell.payload = std::uint64_t(value.toDateTime().msecs()); break;
    }
    return cell;
}

Value PackedRows::decode(std::uint64_t payload, std::uint8_t kind, std::uint8_t aux) const
{
    const Type type = Type(kind);
    switch (type) {
    case Type::Null: return Value();
    case Type::Logical: return Value::logical(payload != 0);
    case Type::Character:
    case Type::Memo: {
        QString s;
        if (aux & kInline) {
            const std::size_t n = aux & kLengthMask;
            // Length zero has two meanings: with kNullText the string stays null, otherwise it
            // becomes empty but not null.
            if (n) {
                char bytes[8];
                std::memcpy(bytes, &payload, sizeof bytes);
                s = fromCodePage(QByteArrayView(bytes, qsizetype(n)), CodePage::Cp1250);
            } else if (!(aux & kNullText)) {
                s = QStringLiteral("");
            }
        } else {
            std::size_t n = 0;
            const char *bytes = bytesAt(payload, &n);
            if (aux & kUtf16) {
                // Copied bytewise because the length prefix can leave the data at an odd address,
                // where it could not be read as 16-bit units.
                s.resize(qsizetype(n / sizeof(char16_t)));
                std::memcpy(s.data(), bytes, n);
            } else {
                s = fromCodePage(QByteArrayView(bytes, qsizetype(n)), CodePage::Cp1250);
            }
        }
        return type == Type::Memo ? Value::memo(std::move(s)) : Value::character(std::move(s));
    }
    case Type::General:
    case Type::Blob: {
        if (aux & kInline) {
            char bytes[8];
            std::memcpy(bytes, &payload, sizeof bytes);
            return Value::binary(QByteArray(bytes, qsizetype(aux & kLengthMask)), type);
        }
        std::size_t n = 0;
        const char *bytes = bytesAt(payload, &n);
        return Value::binary(QByteArray(bytes, qsizetype(n)), type);
    }
    case Type::Numeric:
    case Type::Currency: {
        // The cast to a signed 64-bit value brings back the sign before widening; without it a
        // stored -1 would become 2^64 - 1.
        const Int128 units = (aux & kWide) ? wide_[std::size_t(payload)] : Int128(std::int64_t(payload));
        const Decimal d = Decimal::fromUnits(units, aux & ~kWide);
        return type == Type::Currency ? Value::currency(d) : Value::number(d);
    }
    case Type::Float: {
        double d;
        std::memcpy(&d, &payload, sizeof d);
        return Value::floating(d);
    }
    case Type::Integer: return Value::integer(std::int64_t(payload));
    case Type::Date: return Value::date(Date::fromJulianDay(std::int64_t(payload)));
    case Type::DateTime: return Value::dateTime(DateTime::fromMsecs(std::int64_t(payload)));
    }
    return Value();
}

Value PackedRows::value(int row, int column) const
{
    const std::uint8_t *kind = kindAt(row, column);
    return decode(*payloadAt(row, column), *kind, kind[std::size_t(kBlockRows) * std::size_t(columns_)]);
}

// Readers of many rows (filters, tags, grids) call this once a field a row:
// the value already in `out` is refilled in place when it is of the same
// kind, so a text keeps its buffer and no new Value is built.
void PackedRows::read(int row, int column, Value &out) const
{
    // Repeats the arithmetic of payloadAt() and kindAt() to find the block and cell just once, so
    // a change of the block layout has to be made here as well.
    const std::uint8_t *block = blocks_[std::size_t(row >> kBlockShift)].get();
    const std::size_t cells = std::size_t(kBlockRows) * std::size_t(columns_);
    const std::size_t cell = std::size_t(row & (kBlockRows - 1)) * std::size_t(columns_) + std::size_t(column);
    const std::uint64_t payload = reinterpret_cast<const std::uint64_t *>(block)[cell];
    const std::uint8_t kind = block[cells * sizeof(std::uint64_t) + cell];
    const std::uint8_t aux = block[cells * (sizeof(std::uint64_t) + 1) + cell];
    const Type type = Type(kind);
    switch (type) {
    case Type::Character:
    case Type::Memo:
        // Only code page texts in the arena are refilled in place; inline and UTF-16 ones go
        // through decode() below.
        if (!(aux & (kInline | kUtf16))) {
            std::size_t n = 0;
            const char *bytes = bytesAt(payload, &n);
            fromCodePage(QByteArrayView(bytes, qsizetype(n)), CodePage::Cp1250, out.rewriteText(type, qsizetype(n)));
            return;
        }
        break;
    case Type::Numeric:
    case Type::Currency:
        // Numeric and Currency both hold a Decimal, so the type must be set along with the value.
        // With kWide clear, aux is the bare scale.
        if (Decimal *d = std::get_if<Decimal>(&out.data_); d && !(aux & kWide)) {
            *d = Decimal::fromUnits(Int128(std::int64_t(payload)), aux);
            out.type_ = type;
            return;
        }
        break;
    case Type::Date:
        if (Date *d = std::get_if<Date>(&out.data_)) {
            *d = Date::fromJulianDay(std::int64_t(payload));
            out.type_ = type;
            return;
        }
        break;
    default: break;
    }
    out = decode(payload, kind, aux);
}

// Gives a text's stored bytes without converting or copying them. Returns false, leaving `bytes`
// as it was, for other kinds, UTF-16 texts and null texts; an empty text gives true and an empty
// view.
bool PackedRows::codePageText(int row, int column, QByteArrayView *bytes) const
{
    const std::uint8_t *kind = kindAt(row, column);
    const std::uint8_t aux = kind[std::size_t(kBlockRows) * std::size_t(columns_)];
    if ((Type(kind[0]) != Type::Character && Type(kind[0]) != Type::Memo) || (aux & (kUtf16 | kNullText)))
        return false;
    // The view points at the cell's own payload, so overwriting the cell changes what it shows. A
    // view into the arena ends when the chunks are replaced.
    if (aux & kInline) {
        *bytes = QByteArrayView(reinterpret_cast<const char *>(payloadAt(row, column)), qsizetype(aux & kLengthMask));
        return true;
    }
    std::size_t n = 0;
    const char *data = bytesAt(*payloadAt(row, column), &n);
    *bytes = QByteArrayView(data, qsizetype(n));
    return true;
}

Row PackedRows::row(int row) const
{
    Row out;
    out.reserve(columns_);
    for (int c = 0; c < columns_; ++c)
        out.append(value(row, c));
    return out;
}

// Overwrites the cell without looking at its old contents, so a live arena entry must go through
// release() first or it is never counted as waste.
void PackedRows::store(int row, int column, const Value &value)
{
    const Cell cell = encode(value);
    *payloadAt(row, column) = cell.payload;
    std::uint8_t *kind = kindAt(row, column);
    kind[0] = cell.kind;
    kind[std::size_t(kBlockRows) * std::size_t(columns_)] = cell.aux;
}

// Only counts the entry as waste; the cell and its bytes stay as they are. The length prefix is
// included, to match what reserveBytes() added to arenaUsed_: a 300-byte entry counts 302.
void PackedRows::release(int row, int column)
{
    const std::uint8_t *kind = kindAt(row, column);
    if (!inArena(kind[0], kind[std::size_t(kBlockRows) * std::size_t(columns_)]))
        return;
    std::size_t n = 0;
    const char *start = chunks_[std::size_t(*payloadAt(row, column) >> 32)].data.get()
                        + std::size_t(*payloadAt(row, column) & 0xFFFFFFFFu);
    const char *bytes = bytesAt(*payloadAt(row, column), &n);
    arenaWaste_ += std::size_t(bytes - start) + n;
}

// Needs at least columns_ values. There is no release() here: the new cells hold leftovers or
// uninitialized bytes, which must not be read as places.
void PackedRows::append(const Row &values)
{
    if ((rows_ >> kBlockShift) >= int(blocks_.size())) {
        const std::size_t cells = std::size_t(kBlockRows) * std::size_t(columns_);
        // Not cleared: a row's cells are all written when it is appended.
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(cells * (sizeof(std::uint64_t) + 2)));
    }
    const int row = rows_++;
    for (int c = 0; c < columns_; ++c)
        store(row, c, values[c]);
}

// Each cell is released before it is stored, since storing overwrites the place by which the old
// entry is found. Compaction waits until the whole row is written.
void PackedRows::set(int row, const Row &values)
{
    for (int c = 0; c < columns_; ++c) {
        release(row, c);
        store(row, c, values[c]);
    }
    compactIfWasteful();
}

// Needs at least one row. The count drops first, so that a compaction at the end no longer copies
// this row.
void PackedRows::removeLast()
{
    const int row = --rows_;
    for (int c = 0; c < columns_; ++c)
        release(row, c);
    // The row was the first of its block, so the block is now empty. It can go only after
    // release() has read the cells.
    if ((row & (kBlockRows - 1)) == 0)
        blocks_.pop_back();
    compactIfWasteful();
}

void PackedRows::clear()
{
    *this = PackedRows(columns_);
}

// Makes room for the block pointers only, rounded up to whole blocks; the blocks themselves are
// still allocated by append().
void PackedRows::reserve(int rows)
{
    blocks_.reserve(std::size_t((rows + kBlockRows - 1) >> kBlockShift));
}

// Copies every live entry into a fresh arena; the replaced ones stay behind.
void PackedRows::compactIfWasteful()
{
    // arenaUsed_ includes the waste. With 20 MiB used, 9 MiB of waste is left alone and 10 MiB
    // triggers the copy; below 8 MiB nothing happens, whatever the share.
    if (arenaWaste_ < kWasteWorthCompacting || arenaWaste_ < arenaUsed_ / 2)
        return;
    // Serves only as a new arena and wide list; it gets no rows. The cells stay in their blocks
    // and their payloads are rewritten to places in `fresh`, so they must not be read again until
    // its chunks are moved in below.
    PackedRows fresh(columns_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            std::uint8_t *kind = kindAt(r, c);
            std::uint8_t &aux = kind[std::size_t(kBlockRows) * std::size_t(columns_)];
            std::uint64_t &payload = *payloadAt(r, c);
            if (inArena(kind[0], aux)) {
                std::size_t n = 0;
                const char *bytes = bytesAt(payload, &n);
                payload = fresh.putBytes(bytes, n);
            } else if ((Type(kind[0]) == Type::Numeric || Type(kind[0]) == Type::Currency) && (aux & kWide)) {
                // wide_ is replaced along with the chunks, so units still in use move to the new
                // list and their cells get the new index.
                const Int128 units = wide_[std::size_t(payload)];
                payload = fresh.wide_.size();
                fresh.wide_.push_back(units);
            }
        }
    chunks_ = std::move(fresh.chunks_);
    wide_ = std::move(fresh.wide_);
    // Has to come over with the chunks, because it indexes them; a stale value could point past
    // the end at the next reserveBytes().
    current_ = fresh.current_;
    arenaUsed_ = fresh.arenaUsed_;
    arenaWaste_ = 0;
}

}  // namespace tav
