#pragma once
// The byte layout of local table files: the table `<name>.dbf` and its memo
// file `<name>.fpt`, as the classic desktop runtime wrote them. Pure
// encoding and decoding of bytes in memory; reading and writing the files
// lives in LocalTable. Every decoder checks its input and reports what is
// wrong instead of reading past the end, so any bytes are safe to hand in.
//
// Table header (all numbers little-endian):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       1     version: 0x30 (ours, with the 263-byte backlink area); also
//                 read: 0x31, 0x32, 0x03, 0x83, 0x8B, 0xF5
//   1       3     date of last update: year - 1900, month, day
//   4       4     number of records
//   8       2     header length: 32 + 32 * fields + 1 (+ 263 for 0x3x)
//   10      2     record length, the deleted mark included
//   12      16    reserved (zero)
//   28      1     table flags: 0x01 compound index, 0x02 memo file
//   29      1     code-page mark: 0xC8 Windows-1250, 0x64 CP852
//   30      2     reserved (zero)
//   32      32*n  field descriptors (below), the system field _NullFlags last
//   32+32n  1     0x0D, end of the descriptors
//   ...     263   backlink area (zero) for 0x3x versions
//
// Field descriptor:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       11    name, NUL-padded (at most 10 bytes in the table's code page)
//   11      1     type letter: C N F I Y D T L M G W, '0' for _NullFlags;
//                 also read: B (double, kept as such when rewritten)
//   12      4     offset of the field in the record
//   16      1     length in bytes
//   17      1     decimals (N, F)
//   18      1     flags: 0x01 system, 0x02 nullable, 0x04 binary (no code-page
//                 translation), 0x0C auto-increment (I fields)
//   19      4     auto-increment: the next value
//   23      1     auto-increment: the step
//   24      8     reserved (zero)
//
// Record: one byte ' ' (live) or '*' (deleted), then the fields in order:
//
//   TYPE  SIZE  CONTENT
//   C     n     text, blank-padded, in the code page unless binary
//   N, F  n     number as text, right-aligned; blanks = 0
//   B     8     IEEE double (a field of type F in memory)
//   I     4     int32
//   Y     8     int64, the amount times 10000
//   D     8     'yyyymmdd', blanks = the empty date
//   T     8     int32 Julian day + int32 milliseconds of the day; 0 = empty
//   L     1     'T' or 'F' (also read: t Y y / f N n ? blank)
//   M G W 4     int32 number of the first memo block, 0 = empty
//   0     n     _NullFlags: bit k (byte k/8, bit k%8 from the low end) set
//                when the k-th nullable field holds .NULL.
//
// After the last record comes the end-of-file mark 0x1A.
//
// Memo file header (numbers big-endian):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       4     next free block
//   4       2     reserved
//   6       2     block size in bytes
//   8       504   reserved (zero)
//
// Memo block, at block number * block size, padded to whole blocks:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       4     type: 0 picture/binary, 1 text
//   4       4     length of the data
//   8       n     data

#include "platform/core/codepage.h"
#include "platform/value/field.h"
#include "platform/core/io_result.h"
#include "platform/value/value.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>
#include <cstdint>

namespace tav::dbf {

constexpr std::uint8_t kVersion = 0x30;
constexpr std::uint8_t kMarkCp1250 = 0xC8;
constexpr std::uint8_t kMarkCp852 = 0x64;
constexpr int kBacklinkSize = 263;
constexpr char kLive = ' ';
constexpr char kDeleted = '*';
constexpr char kEndOfFile = 0x1A;

constexpr int kMemoHeaderSize = 512;
constexpr int kMemoBlockHeaderSize = 8;
constexpr std::uint16_t kDefaultBlockSize = 64;
constexpr std::uint32_t kMemoTypeBinary = 0;
constexpr std::uint32_t kMemoTypeText = 1;

// Where a visible field sits in a record.
struct FieldSlot {
    int offset = 0;    //!< from the record's first byte (the deleted mark)
    int length = 0;    //!< bytes in the record
    int nullBit = -1;  //!< bit in _NullFlags, -1 when the field is not nullable
    int descriptor = 0;  //!< byte offset of the field's descriptor in the header
    std::uint8_t autoIncrementStep = 0;  //!< 0 unless an auto-increment integer
    std::uint32_t autoIncrementNext = 0;  //!< as the header was read or made
    bool binaryDouble = false;  //!< stored as 'B', an 8-byte double
};

// Where the next value of an auto-increment field sits in its descriptor.
constexpr int kAutoIncrementNextOffset = 19;

// Everything the header says about a table.
struct TableLayout {
    std::uint8_t version = kVersion;
    std::uint8_t codePageMark = kMarkCp1250;
    std::uint8_t tableFlags = 0;
    std::uint32_t recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    QDate lastUpdate;
    FieldList fields;          //!< visible fields in file order, widths as stored
    QList<FieldSlot> places;    //!< one per visible field
    int nullFlagsOffset = -1;  //!< -1 when the table has no _NullFlags
    int nullFlagsLength = 0;

    bool hasMemo() const;
    CodePage codePage() const;
    //! Byte offset of record `recno` (1-based) in the table file.
    std::int64_t recordOffset(std::uint32_t recno) const
    {
        return headerLength + std::int64_t(recno - 1) * recordLength;
    }
};

// The layout of a new table with `fields`: checks names (1 to 10 bytes,
// letters, digits and '_', not starting with a digit, unique), types and
// widths, sets the fixed widths of I Y D T L M G W, and places the fields.
// The integer fields named in `autoIncrement` number new records from 1 by 1.
IoResult<TableLayout> layoutFor(const FieldList &fields, const QStringList &autoIncrement = {});

// The fields a cursor becomes in a table file, as COPY TO makes them: names
// cut to 10 bytes (a repeat made unique by a number at the end; characters a
// name cannot hold become '_'), character fields wider than 254 as memo,
// numbers wider than 20 narrowed to 20, fields of no storable type as C(1).
FieldList storableFields(const FieldList &fields);

// The complete header of `layout` (descriptors, terminator, backlink area).
QByteArray encodeHeader(const TableLayout &layout);

// Reads and checks a header. `bytes` holds at least the whole header
// (everything when in doubt); `fileSize` is the size of the table file, so
// a record count that reaches past the end is reported as truncation.
IoResult<TableLayout> decodeHeader(const QByteArray &bytes, std::int64_t fileSize);

// Bytes 1..7 of the header: the update date and the record count.
QByteArray encodeCountAndDate(std::uint32_t recordCount, const QDate &date);

// --- Memo files -------------------------------------------------------------

struct MemoHeader {
    std::uint32_t nextFree = kMemoHeaderSize / kDefaultBlockSize;
    std::uint16_t blockSize = kDefaultBlockSize;
};

QByteArray encodeMemoHeader(const MemoHeader &header);
IoResult<MemoHeader> decodeMemoHeader(const QByteArray &bytes);
// Blocks a datum of `length` bytes occupies, block header included.
std::uint32_t memoBlocksFor(std::int64_t length, std::uint16_t blockSize);
// One datum as it goes into the file: block header, data, zero padding to
// whole blocks.
QByteArray encodeMemoBlock(std::uint32_t type, const QByteArray &data, std::uint16_t blockSize);

// The byte offset of the datum at `block` in a memo file of `fileSize`
// bytes; an error when the block lies in the header or past the end.
IoResult<std::int64_t> memoBlockOffset(std::uint32_t block, std::uint16_t blockSize, std::int64_t fileSize);
// The data length a block header (8 bytes at `offset`) gives, checked so that
// the datum ends within the file.
IoResult<std::int64_t> memoDataLength(const char *blockHeader, std::uint32_t block, std::int64_t offset,
                                      std::int64_t fileSize);

// Where decoding finds memo data.
class MemoSource {
public:
    virtual ~MemoSource() = default;
    // The data of the datum starting at `block`; an error when the block lies
    // in the header or the datum reaches past the end of the file.
    virtual IoResult<QByteArray> read(std::uint32_t block) const = 0;
};

// A memo file held in memory, for reading.
class MemoImage final : public MemoSource {
public:
    MemoImage() = default;
    // Checks the header; the image keeps a shallow copy of `bytes`.
    static IoResult<MemoImage> fromBytes(const QByteArray &bytes);
    IoResult<QByteArray> read(std::uint32_t block) const override;
    const MemoHeader &header() const { return header_; }

private:
    QByteArray bytes_;
    MemoHeader header_;
};

// Where encodeRecord puts memo data. `oldBlock` is the block the field
// pointed to before (0: none), so that a datum that still fits can be
// written in its old place. Returns the block the datum now starts at.
class MemoSink {
public:
    virtual ~MemoSink() = default;
    virtual IoResult<std::uint32_t> write(std::uint32_t oldBlock, std::uint32_t type, const QByteArray &data) = 0;
};

// --- Records ----------------------------------------------------------------

// Turns records into values and back for one layout.
class RecordCodec {
public:
    explicit RecordCodec(const TableLayout &layout);

    const TableLayout &layout() const { return layout_; }

    // Decodes the record at `record` (layout().recordLength bytes) into
    // `values` (one per visible field) and `deleted`. `memo` may be null only
    // when the table has no memo fields or every memo pointer is 0.
    // `recno` only goes into error texts. On failure `failedField` (when
    // given) is the field that could not be read.
    IoStatus decode(const char *record, const MemoSource *memo, std::uint32_t recno, QList<Value> &values,
                    bool &deleted, int *failedField = nullptr) const;

    // Encodes `values` into `record` (layout().recordLength bytes). `old` is
    // the previous content of the record when it is rewritten (memo blocks
    // are reused), or null for a new record. Memo data goes to `memo`, which
    // may be null when the table has no memo fields. Fails when a value does
    // not fit its field (a number too wide, .NULL. in a field that does not
    // accept it); `record` is then undefined.
    IoStatus encode(const QList<Value> &values, bool deleted, const char *old, MemoSink *memo, char *record) const;
    // The same, but a character field whose entry of `pageText` (one a field)
    // is not null takes those bytes, already in the table's code page, in
    // place of its value, which is then not read.
    IoStatus encode(const QList<Value> &values, const QByteArrayView *pageText, bool deleted, const char *old,
                    MemoSink *memo, char *record) const;
    CodePage codePage() const { return codePage_; }

    // The memo block a memo field of a record points to (0: none).
    std::uint32_t memoBlock(const char *record, int field) const;

private:
    IoResult<Value> decodeField(int field, const char *data, const MemoSource *memo, std::uint32_t recno) const;
    IoStatus encodeField(int field, const Value &value, const char *old, MemoSink *memo, char *data) const;

    TableLayout layout_;
    CodePage codePage_;
};

}  // namespace tav::dbf
