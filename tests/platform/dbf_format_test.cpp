// The byte layout of table, memo and index files: every column type there and
// back, the layout fixed by the format, and damaged input refused with a
// reason instead of read past its end.

#include "platform/table/cdx_reader.h"
#include "platform/table/dbf_format.h"
#include "platform/table/table_tags.h"

#include "cdx_builder.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>

using namespace tav;

namespace {

// Memo data kept in memory, laid out as a memo file.
class MemoBytes final : public dbf::MemoSink {
public:
    // The header fills 512 bytes, so with blocks of 64 the first memo gets block number 8.
    MemoBytes() : bytes_(dbf::encodeMemoHeader({})) {}
    // Appends and never rewrites, so a block number handed out stays valid. The number is the
    // current length divided by the block size, which is right only because every encoded block is
    // padded to a multiple of that size.
    IoResult<std::uint32_t> write(std::uint32_t, std::uint32_t type, const QByteArray &data) override
    {
        const std::uint32_t block = std::uint32_t(bytes_.size() / dbf::kDefaultBlockSize);
        bytes_ += dbf::encodeMemoBlock(type, data, dbf::kDefaultBlockSize);
        return block;
    }
    // The next free block is known only once all memos are written, so the first 8 bytes, that
    // number and the block size, are replaced here. This is done on a copy, and more memos may be
    // written afterwards.
    QByteArray file() const
    {
        QByteArray out = bytes_;
        const QByteArray header =
            dbf::encodeMemoHeader({std::uint32_t(bytes_.size() / dbf::kDefaultBlockSize), dbf::kDefaultBlockSize});
        std::memcpy(out.data(), header.constData(), 8);
        return out;
    }

private:
    QByteArray bytes_;
};

// The memo part is filled even for tables without memo fields; decodeTable then ignores it.
struct Files {
    QByteArray table;
    QByteArray memo;
};

// Low byte first, as in table and index files. Memo files keep their numbers high byte first, so
// this must not be used on them.
void put16le(QByteArray &b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Builds a whole table file in memory: header, one record per row, then the end mark. Failures are
// reported with EXPECT because the fatal ASSERT macros can be used only in functions returning
// void. A failed layout therefore does not stop the function at that check.
Files encodeTable(const FieldList &fields, const QList<QList<Value>> &rows)
{
    auto layout = dbf::layoutFor(fields);
    EXPECT_TRUE(layout.ok()) << layout.error().toStdString();
    dbf::TableLayout l = layout.value();
    // layoutFor knows nothing of the rows, and encodeHeader writes the count, so it must be set
    // before the header is made.
    l.recordCount = std::uint32_t(rows.size());
    const dbf::RecordCodec codec(l);
    MemoBytes memo;
    Files out{dbf::encodeHeader(l), {}};
    for (const auto &row : rows) {
        // The codec writes through a bare pointer, so the buffer must already have the full record
        // length.
        QByteArray record(l.recordLength, '\0');
        const auto status = codec.encode(row, false, nullptr, &memo, record.data());
        EXPECT_TRUE(status.ok()) << status.error().toStdString();
        out.table += record;
    }
    out.table += dbf::kEndOfFile;
    out.memo = memo.file();
    return out;
}

struct Decoded {
    QString error;
    FieldList fields;
    QList<QList<Value>> rows;
};

// The way back from encodeTable. It stops at the first failure and hands its reason on in error;
// rows read before that stay in the result. Callers check error before they touch rows or fields.
Decoded decodeTable(const Files &files)
{
    Decoded out;
    // The size goes in with the bytes because this is the place to notice a table cut short:
    // codec.decode later gets only a pointer and cannot tell where the file ends.
    auto layout = dbf::decodeHeader(files.table, files.table.size());
    if (!layout) {
        out.error = layout.error();
        return out;
    }
    out.fields = layout.value().fields;
    auto memo = dbf::MemoImage::fromBytes(files.memo);
    // A bad memo image counts only when the table has memo fields. Otherwise the codec gets a null
    // memo below.
    if (layout.value().hasMemo() && !memo) {
        out.error = memo.error();
        return out;
    }
    const dbf::RecordCodec codec(layout.value());
    // Record numbers start at 1, not 0, and recordOffset expects them so.
    for (std::uint32_t recno = 1; recno <= layout.value().recordCount; ++recno) {
        QList<Value> values;
        bool deleted = false;
        const auto status = codec.decode(files.table.constData() + layout.value().recordOffset(recno),
                                         memo ? &memo.value() : nullptr, recno, values, deleted);
        if (!status) {
            out.error = status.error();
            return out;
        }
        out.rows.append(values);
    }
    return out;
}

using tav::testing::field;

Field binaryField(const char *name, Type type)
{
    Field f = field(name, type, 4);
    f.binary = true;
    return f;
}

// Every type, plus binary character and memo fields and a nullable number.
const FieldList &allTypes()
{
    // The value lists in the round-trip test follow this order by position, so a field added here
    // needs a value in both of them. The list is static because a reference to it is returned.
    static const FieldList fields = tav::testing::everyTypeFields() + FieldList{
        binaryField("KOD", Type::Character),
        binaryField("NYERS", Type::Memo),
        field("ERTEK", Type::Numeric, 5, 0, true),
    };
    return fields;
}

// Holds each byte value once, so a zero byte that ends the data early or a byte changed by a code
// page shows up.
QByteArray binaryBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b;
}

}  // namespace

TEST(DbfFormat, EveryColumnTypeSurvivesARoundTrip)
{
    // Values near the limits: the currency amount is the largest 64-bit integer with four
    // decimals, 86399999 is the last millisecond of a day, and February 29 exists only in leap
    // years. The 256 binary bytes and their 8-byte block header take 264 bytes, so they run over
    // five blocks of 64.
    const QList<Value> full = {
        Value::character(QStringLiteral("Árvíztűrő  ")),
        Value::number(*Decimal::parse(QStringLiteral("-12345.67"))),
        Value::floating(3.25),
        Value::integer(-2000000000),
        Value::currency(*Decimal::parse(QStringLiteral("922337203685477.5807"))),
        Value::date(Date::fromYmd(2024, 2, 29)),
        Value::dateTime(DateTime::fromParts(Date::fromYmd(1999, 12, 31), 86399999)),
        Value::logical(true),
        Value::memo(QStringLiteral("első sor\r\nmásodik: őŐűŰ")),
        Value::binary(binaryBytes(), Type::General),
        Value::binary(QByteArray("\x00\x01zip\xff", 6), Type::Blob),
        Value::null(),
        Value::binary(QByteArray("\x81\x00\xfe ", 4), Type::Blob),
        Value::binary(binaryBytes().mid(100, 80), Type::Blob),
        Value::null(),
    };
    // The empty counterpart of each value, with zeros, empty dates and empty memos. The binary
    // character field has a fixed width of 4 and no way to be empty, so four blanks come back as
    // four bytes.
    const QList<Value> blank = {
        Value::character(QString(20, u' ')),
        Value::number(Decimal::fromUnits(0, 2)),
        Value::floating(0),
        Value::integer(0),
        Value::currency(Decimal()),
        Value::date(Date()),
        Value::dateTime(DateTime()),
        Value::logical(false),
        Value::memo(QString()),
        Value::binary(QByteArray(), Type::General),
        Value::binary(QByteArray(), Type::Blob),
        Value::character(QStringLiteral("ab")),
        Value::binary(QByteArray("    "), Type::Blob),
        Value::binary(QByteArray(), Type::Blob),
        Value::number(Decimal::fromInt(-42)),
    };
    // Both rows go into one file, so the second row's memos must not disturb the first's.
    const Files files = encodeTable(allTypes(), {full, blank});
    const Decoded back = decodeTable(files);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.rows.size(), 2);
    for (int row = 0; row < 2; ++row) {
        const QList<Value> &expected = row == 0 ? full : blank;
        for (int c = 0; c < expected.size(); ++c) {
            SCOPED_TRACE(back.fields[c].name.toStdString() + " row " + std::to_string(row));
            const Value &got = back.rows[row][c];
            // A character column comes back padded to its full width, so a shorter expected text
            // such as "ab" is padded before the comparison. Other values must be equal as they
            // are.
            if (expected[c].type() == Type::Character && back.fields[c].width > expected[c].text().size())
                EXPECT_EQ(got.text(), expected[c].text().leftJustified(back.fields[c].width));
            else
                EXPECT_TRUE(got == expected[c]) << got.toDisplayString().toStdString();
        }
    }
    for (int c = 0; c < allTypes().size(); ++c) {
        EXPECT_EQ(back.fields[c].type, allTypes()[c].type);
        EXPECT_EQ(back.fields[c].nullable, allTypes()[c].nullable);
        EXPECT_EQ(back.fields[c].binary, allTypes()[c].binary);
    }
}

TEST(DbfFormat, HeaderAndRecordBytesFollowTheFormat)
{
    // SZAM is nullable, and that alone brings in the fourth, hidden column _NullFlags, which adds
    // a descriptor to the header and one byte to each record.
    const FieldList fields = {field("NEV", Type::Character, 5), field("SZAM", Type::Integer, 0, 0, true),
                              field("MEMO", Type::Memo)};
    const Files files = encodeTable(fields, {{Value::character(QStringLiteral("őz")), Value::integer(258),
                                              Value::memo(QStringLiteral("ab"))}});
    const QByteArray &t = files.table;
    EXPECT_EQ(std::uint8_t(t[0]), 0x30);
    EXPECT_EQ(std::uint8_t(t[4]), 1);                          // one record
    // Two bytes, low byte first. The sum below is 424: the file header, four descriptors of 32
    // bytes, one end mark and 263 more bytes before the first record.
    const int headerLength = std::uint8_t(t[8]) | std::uint8_t(t[9]) << 8;
    EXPECT_EQ(headerLength, 32 + 4 * 32 + 1 + 263);            // three fields and _NullFlags
    EXPECT_EQ(std::uint8_t(t[10]), 1 + 5 + 4 + 4 + 1);         // record length
    EXPECT_EQ(std::uint8_t(t[28]), 0x02);                      // has a memo file
    EXPECT_EQ(std::uint8_t(t[29]), 0xC8);                      // Windows-1250
    EXPECT_EQ(t.mid(32 + 3 * 32, 10), QByteArray("_NullFlags"));
    // Within a descriptor the type letter is at byte 11 and the flags at byte 18, so these offsets
    // count from the fourth descriptor at 128.
    EXPECT_EQ(t[32 + 3 * 32 + 11], '0');
    EXPECT_EQ(std::uint8_t(t[32 + 3 * 32 + 18]), 0x05);        // system, binary
    EXPECT_EQ(std::uint8_t(t[32 + 32 + 18]), 0x02);            // SZAM nullable
    EXPECT_EQ(t[32 + 4 * 32], '\x0D');
    const QByteArray record = t.mid(headerLength, 15);
    EXPECT_EQ(record.left(6), QByteArray(" \xF5z   "));         // 'ő' is 0xF5 in 1250
    // 258 is 0x0102, stored low byte first. The value was chosen so that a wrong byte order cannot
    // pass.
    EXPECT_EQ(record.mid(6, 4), QByteArray("\x02\x01\x00\x00", 4));
    EXPECT_EQ(record.mid(10, 4), QByteArray("\x08\x00\x00\x00", 4));  // first block after the 512-byte header
    EXPECT_EQ(t.back(), '\x1A');

    const QByteArray &m = files.memo;
    // Here the high byte comes first. One block was written at number 8, so 9 is the next free
    // one.
    EXPECT_EQ(m.left(8), QByteArray("\x00\x00\x00\x09\x00\x00\x00\x40", 8));  // next free 9, blocks of 64
    // The block starts with its type, 1 for text, and the data length 2, four bytes each. These 8
    // bytes and the 2 of data are then padded to a full block of 64.
    EXPECT_EQ(m.mid(512, 10), QByteArray("\x00\x00\x00\x01\x00\x00\x00\x02" "ab", 10));
    EXPECT_EQ(m.size(), 512 + 64);

    // An auto-increment integer keeps its counter in its descriptor.
    auto counted = dbf::layoutFor({field("ID", Type::Integer)}, {QStringLiteral("id")});
    // The counter was asked for as "id" while the field is ID, so the names must match without
    // regard to case.
    ASSERT_TRUE(counted.ok());
    const QByteArray header = dbf::encodeHeader(counted.value());
    EXPECT_EQ(std::uint8_t(header[32 + 18]), 0x0C);
    // The next value takes four bytes, low byte first, and the step one byte after them. Decoding
    // must give back both, along with the descriptor's own offset of 32.
    EXPECT_EQ(header.mid(32 + 19, 5), QByteArray("\x01\x00\x00\x00\x01", 5));
    const auto decoded = dbf::decodeHeader(header, header.size());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().places[0].autoIncrementStep, 1);
    EXPECT_EQ(decoded.value().places[0].autoIncrementNext, 1u);
    EXPECT_EQ(decoded.value().places[0].descriptor, 32);
}

TEST(DbfFormat, NumbersAreWrittenRightAlignedAndReadExactly)
{
    // Sign and decimal point count towards the width: -123.46 fills all seven characters. Decimals
    // beyond the field's are rounded, so 123.456 is stored as 123.46. Twenty nines exceed a 64-bit
    // integer and the precision of a double, so they survive only if the digits are kept as a
    // decimal.
    struct Case {
        const char *value;
        int width;
        int decimals;
        const char *bytes;
    } cases[] = {
        {"0.05", 5, 2, " 0.05"},
        {"-1234.5", 8, 1, " -1234.5"},
        {"7", 3, 0, "  7"},
        {"-0.5", 5, 2, "-0.50"},
        {"123.456", 6, 2, "123.46"},
        {"-123.455", 7, 2, "-123.46"},
        {"99999999999999999999", 20, 0, "99999999999999999999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const auto layout = dbf::layoutFor({field("N", Type::Numeric, c.width, c.decimals)});
        ASSERT_TRUE(layout.ok());
        const dbf::RecordCodec codec(layout.value());
        QByteArray record(layout.value().recordLength, '\0');
        ASSERT_TRUE(codec.encode({Value::number(*Decimal::parse(QString::fromLatin1(c.value)))}, false, nullptr, nullptr,
                                 record.data())
                        .ok());
        // The first byte of a record is the deletion mark, so the field starts at 1.
        EXPECT_EQ(record.mid(1), QByteArray(c.bytes));
        QList<Value> back;
        // Starts out true so that decode has to write the false expected below.
        bool deleted = true;
        ASSERT_TRUE(codec.decode(record.constData(), nullptr, 1, back, deleted).ok());
        EXPECT_FALSE(deleted);
        EXPECT_EQ(back[0].toDecimal(), Decimal::parse(QString::fromLatin1(c.value))->rounded(c.decimals));
    }
    // Other writers' spellings.
    const auto layout = dbf::layoutFor({field("N", Type::Numeric, 5, 1)});
    const dbf::RecordCodec codec(layout.value());
    // A plus sign, a decimal comma, a left-out zero and left alignment are all read. Each text is
    // exactly five characters, the field's width, because the codec reads that many bytes.
    for (const auto &[text, expected] : {std::pair{" +1,5", "1.5"}, std::pair{"  -.5", "-0.5"}, std::pair{"2    ", "2"}}) {
        const QByteArray record = QByteArray(" ") + text;
        QList<Value> back;
        bool deleted = false;
        ASSERT_TRUE(codec.decode(record.constData(), nullptr, 1, back, deleted).ok()) << text;
        EXPECT_EQ(back[0].toDecimal(), *Decimal::parse(QString::fromLatin1(expected))) << text;
    }
}

TEST(DbfFormat, DoublesOfOtherWritersAreReadAndKept)
{
    // The encoder writes floats as text, so the file of another writer is made by hand: the type
    // letter becomes B and the eight characters of the value are overwritten with a raw double.
    Files files = encodeTable({field("D", Type::Float, 8, 2)}, {{Value::floating(0)}});
    files.table[32 + 11] = 'B';
    // The record starts at 328 and the value one byte later, behind the deletion mark.
    const int record = 32 + 32 + 1 + 263;
    const double value = -1234.5678;
    std::memcpy(files.table.data() + record + 1, &value, 8);
    const Decoded back = decodeTable(files);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.fields[0].type, Type::Float);
    EXPECT_DOUBLE_EQ(back.rows[0][0].toDouble(), value);

    auto layout = dbf::decodeHeader(files.table, files.table.size());
    ASSERT_TRUE(layout.ok());
    // Writing the header again must keep the letter B. If it fell back to the text type, the eight
    // raw bytes in existing records would be read as digits.
    EXPECT_EQ(dbf::encodeHeader(layout.value()).left(32 + 32 + 1), files.table.left(32 + 32 + 1));
    QByteArray again(layout.value().recordLength, '\0');
    ASSERT_TRUE(dbf::RecordCodec(layout.value()).encode({Value::floating(value)}, false, nullptr, nullptr, again.data()).ok());
    // Nine bytes are the deletion mark and the double.
    EXPECT_EQ(again, files.table.mid(record, 9));
}

TEST(DbfFormat, LayoutRefusesFieldsTheFormatCannotHold)
{
    // Most cases lie just past a limit: 255 characters, 21 digits, a name of more than ten
    // letters. N(4,3) fails because 0.000 already needs five characters. The names A and a count
    // as the same.
    struct Case {
        const char *what;
        FieldList fields;
        const char *message;
    } cases[] = {
        {"no fields", {}, "nincs mezője"},
        {"name too long", {field("TIZENEGYBETU", Type::Character, 5)}, "hibás mezőnév"},
        {"name with blank", {field("A B", Type::Character, 5)}, "hibás mezőnév"},
        {"name starts with digit", {field("1A", Type::Character, 5)}, "hibás mezőnév"},
        {"same name twice", {field("A", Type::Character, 5), field("a", Type::Integer)}, "kétszer"},
        {"character too wide", {field("A", Type::Character, 255)}, "szélessége"},
        {"numeric too wide", {field("A", Type::Numeric, 21)}, "mérete"},
        {"decimals without room", {field("A", Type::Numeric, 4, 3)}, "mérete"},
        {"type without storage", {field("A", Type::Null)}, "nem tárolható"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = dbf::layoutFor(c.fields);
        ASSERT_FALSE(layout.ok());
        EXPECT_TRUE(layout.error().contains(QString::fromUtf8(c.message))) << layout.error().toStdString();
    }
    EXPECT_TRUE(dbf::layoutFor({field("LEÍRÁS", Type::Character, 100)}).ok());
}

TEST(DbfFormat, CursorFieldsBecomeStorableFields)
{
    // The first three names are equal in their first ten characters. The first keeps them, and the
    // later ones are cut to nine and take a number, giving HOSSZU_ME1 and HOSSZU_ME2. A leading
    // digit gets an underscore before it and a blank becomes one.
    const FieldList cursor = {
        field("hosszu_mezo_nev", Type::Character, 5), field("hosszu_mezo_masik", Type::Character, 5),
        field("hosszu_mez", Type::Character, 5),      field("2nd col", Type::Integer),
        field("név", Type::Character, 300),           field("osszeg", Type::Numeric, 38, 10),
        field("arany", Type::Numeric, 25, 19),        field("semmi", Type::Null),
    };
    // Text of 300 characters becomes a memo, as a character field cannot hold it. A number too
    // wide is cut to 20, with at most 18 decimals to leave room for a zero and the point. A column
    // without a type becomes a nullable character.
    struct Expected {
        const char *name;
        Type type;
        int width;
        int decimals;
    } expected[] = {
        {"HOSSZU_MEZ", Type::Character, 5, 0}, {"HOSSZU_ME1", Type::Character, 5, 0}, {"HOSSZU_ME2", Type::Character, 5, 0},
        {"_2ND_COL", Type::Integer, 10, 0},    {"NÉV", Type::Memo, 300, 0},           {"OSSZEG", Type::Numeric, 20, 10},
        {"ARANY", Type::Numeric, 20, 18},      {"SEMMI", Type::Character, 1, 0},
    };
    const FieldList stored = dbf::storableFields(cursor);
    ASSERT_EQ(stored.size(), cursor.size());
    for (int i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(stored[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(stored[i].type, expected[i].type);
        EXPECT_EQ(stored[i].width, expected[i].width);
        EXPECT_EQ(stored[i].decimals, expected[i].decimals);
    }
    EXPECT_TRUE(stored.last().nullable);
    // Whatever storableFields returns must be accepted by layoutFor.
    EXPECT_TRUE(dbf::layoutFor(stored).ok());
}

TEST(DbfFormat, ValuesThatDoNotFitAreRefused)
{
    // 1000 needs seven characters with its two decimals, and the field has five. It is refused
    // instead of being stored with fewer decimals.
    struct Case {
        const char *what;
        Field field;
        Value value;
    } cases[] = {
        {"number wider than the field", field("A", Type::Numeric, 5, 2), Value::number(Decimal::fromInt(1000))},
        {"integer beyond 32 bits", field("A", Type::Integer), Value::integer(std::int64_t(1) << 33)},
        {"null where none is taken", field("A", Type::Character, 3), Value::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = dbf::layoutFor({c.field});
        ASSERT_TRUE(layout.ok());
        const dbf::RecordCodec codec(layout.value());
        QByteArray record(layout.value().recordLength, '\0');
        const auto status = codec.encode({c.value}, false, nullptr, nullptr, record.data());
        EXPECT_FALSE(status.ok());
        // The message must name the field, which is A in every case.
        EXPECT_TRUE(status.error().contains(u'A'));
    }
}

TEST(DbfFormat, DamagedTableFilesGiveAReason)
{
    // The five fields start at 0, 5, 9, 17 and 18 within the record's data, and the damage below
    // aims at these places. Changing a field's width or the order moves them.
    const Files good = encodeTable({field("NEV", Type::Character, 5), field("N", Type::Numeric, 4),
                                    field("D", Type::Date), field("L", Type::Logical), field("T", Type::DateTime)},
                                   {{Value::character(QStringLiteral("x")), Value::number(Decimal::fromInt(1)),
                                     Value::date(Date::fromYmd(2020, 1, 2)), Value::logical(true),
                                     Value::dateTime(DateTime::fromParts(Date::fromYmd(2020, 1, 2), 5))}});
    const int headerLength = 32 + 5 * 32 + 1 + 263;
    const int record = headerLength + 1;  // the first field's first byte
    // Each case damages one thing and names a piece of the message it must bring. With the end
    // mark overwritten, the header length is also cut to 208, which leaves 16 bytes behind the
    // fifth descriptor, too few for a sixth. The time case fills the last four bytes of T with
    // 0x7F, a count far above the 86400000 milliseconds of a day.
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        const char *message;
    } cases[] = {
        {"empty file", [](QByteArray &b) { b.clear(); }, "csonka"},
        {"cut in the header", [](QByteArray &b) { b.truncate(100); }, "csonka"},
        {"cut in the records", [&](QByteArray &b) { b.truncate(record + 3); }, "csonka"},
        {"unknown version", [](QByteArray &b) { b[0] = 0x42; }, "nem tábla"},
        {"header length too small", [](QByteArray &b) { b[8] = 10; b[9] = 0; }, "fejléc"},
        {"record length too small", [](QByteArray &b) { b[10] = 4; b[11] = 0; }, "nem férnek el"},
        {"record count far too high", [](QByteArray &b) { b[7] = char(0x7F); }, "csonka"},
        {"unknown field type", [](QByteArray &b) { b[32 + 11] = 'X'; }, "ismeretlen"},
        {"field of length 0", [](QByteArray &b) { b[32 + 16] = 0; }, "hossza 0"},
        {"date field of wrong width", [](QByteArray &b) { b[32 + 2 * 32 + 16] = 7; }, "szélessége"},
        {"no end of descriptors", [&](QByteArray &b) { b[32 + 5 * 32] = 'A'; put16le(b, 8, 32 + 5 * 32 + 16); }, "vége"},
        {"nullable field without null flags", [](QByteArray &b) { b[32 + 18] = 0x02; }, "_NullFlags"},
        {"garbage in a number", [&](QByteArray &b) { b[record + 6] = 'x'; }, "hibás szám"},
        {"garbage in a date", [&](QByteArray &b) { b[record + 10] = 'x'; }, "hibás dátum"},
        {"impossible date", [&](QByteArray &b) { std::memcpy(b.data() + record + 9, "20231340", 8); }, "hibás dátum"},
        {"garbage in a logical", [&](QByteArray &b) { b[record + 17] = 'x'; }, "logikai"},
        {"time beyond the day", [&](QByteArray &b) { std::memset(b.data() + record + 22, 0x7F, 4); }, "időpont"},
    };
    // The undamaged file must read well first, or a failure below would prove nothing about the
    // damage.
    ASSERT_TRUE(decodeTable(good).error.isEmpty()) << decodeTable(good).error.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Files bad = good;
        c.damage(bad.table);
        const Decoded back = decodeTable(bad);
        EXPECT_TRUE(back.error.contains(QString::fromUtf8(c.message))) << back.error.toStdString();
    }
}

TEST(DbfFormat, DamagedMemoFilesGiveAReason)
{
    const Files good = encodeTable({field("M", Type::Memo)}, {{Value::memo(QStringLiteral("hello"))}});
    // The memo's block number is the only field, so it starts at 329, right behind the deletion
    // mark. Its true value is 8.
    const int pointer = 32 + 32 + 1 + 263 + 1;
    // Block 2 would start at byte 128, inside the 512-byte header. Setting the third byte adds
    // 65536 to the block number, far past the end. The length is stored high byte first, so 0x7F
    // at its start makes it over two billion. The last cut leaves 2 of the 5 bytes of "hello".
    struct Case {
        const char *what;
        std::function<void(Files &)> damage;
        const char *message;
    } cases[] = {
        {"memo file missing", [](Files &f) { f.memo.clear(); }, "csonka"},
        {"memo header cut", [](Files &f) { f.memo.truncate(300); }, "csonka"},
        {"block size 0", [](Files &f) { f.memo[6] = 0; f.memo[7] = 0; }, "blokkmérete 0"},
        {"pointer into the header", [&](Files &f) { f.table[pointer] = 2; }, "kívülre"},
        {"pointer past the end", [&](Files &f) { f.table[pointer + 2] = 1; }, "kívülre"},
        {"length past the end", [](Files &f) { f.memo[512 + 4] = char(0x7F); }, "túlnyúlik"},
        {"data cut", [](Files &f) { f.memo.truncate(512 + 10); }, "túlnyúlik"},
    };
    ASSERT_TRUE(decodeTable(good).error.isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Files bad = good;
        c.damage(bad);
        const Decoded back = decodeTable(bad);
        EXPECT_TRUE(back.error.contains(QString::fromUtf8(c.message))) << back.error.toStdString();
    }
}

TEST(DbfFormat, OlderVersionsAndLenientContentAreRead)
{
    Files files = encodeTable({field("N", Type::Numeric, 5, 1), field("L", Type::Logical), field("D", Type::Date)},
                              {{Value::number(Decimal::fromInt(1)), Value::logical(true), Value::date(Date())}});
    files.table[0] = char(0x03);  // dBase III, no backlink needed by the reader
    // N takes the five bytes after the deletion mark and L the one after those.
    const int record = 32 + 3 * 32 + 1 + 263;
    // Not every odd content is an error: asterisks read as zero, a question mark as false and a
    // blank date as empty, while letters in these places are refused in the damage test.
    std::memcpy(files.table.data() + record + 1, "*****", 5);  // what an overflow left behind
    files.table[record + 6] = '?';
    const Decoded back = decodeTable(files);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_TRUE(back.rows[0][0].toDecimal().isZero());
    EXPECT_FALSE(back.rows[0][1].toBool());
    EXPECT_TRUE(back.rows[0][2].toDate().isEmpty());
}

// --- Index files ---------------------------------------------------------------

using test::buildCdx;
using test::CdxTag;

namespace {

void put32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void put16(QByteArray &b, int at, int v)
{
    put16le(b, at, v);
}

}  // namespace

TEST(CdxReader, ReadsTheTagDirectoryInCreationOrder)
{
    // In the directory the tags stand by name: STRU, STRUNEV, TABLA_ID. Their headers lie in the
    // order given here, at 1536, 2560 and 3584, so the expected order can come only from the
    // header positions. STRUNEV also shares its first four letters with STRU, so its stored key
    // holds just NEV and the reader must take the rest from the key before it.
    const QByteArray cdx = buildCdx({
        {"TABLA_ID", "tabla_id", "", false, 0},
        {"STRUNEV", "UPPER(strunev)", "!DELETED()", true, 0x01},
        {"STRU", "strunev+fejlec", "", false, 0x04},
    });
    const auto tags = readCdxTags(cdx);
    ASSERT_TRUE(tags.ok()) << tags.error().toStdString();
    ASSERT_EQ(tags.value().size(), 3);
    EXPECT_EQ(tags.value()[0], (StoredTag{"TABLA_ID", "tabla_id", "", false, false, false}));
    // The option bit 0x01 comes back as unique, and 0x04 in the next tag as candidate.
    EXPECT_EQ(tags.value()[1], (StoredTag{"STRUNEV", "UPPER(strunev)", "!DELETED()", true, true, false}));
    EXPECT_EQ(tags.value()[2], (StoredTag{"STRU", "strunev+fejlec", "", false, false, true}));
}

TEST(CdxReader, DamagedIndexFilesGiveAReason)
{
    // The one leaf page starts at 1024 and the two tag headers at 1536 and 2560; the offsets below
    // count on this.
    const QByteArray good = buildCdx({{"A", "a", "", false, 0}, {"B", "b", "", false, 0}});
    // 400 entries of three bytes need 1200 bytes, more than a page of 512. The sibling loop makes
    // the page its own right neighbour, which would keep a reader that only follows the links
    // going forever. The cut at 2660 leaves the first tag header whole and 100 bytes of the
    // second.
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"root outside", [](QByteArray &b) { put32(b, 0, 0x7FFFFF00); }},
        {"key length 0", [](QByteArray &b) { put16(b, 12, 0); }},
        {"too many keys on the page", [](QByteArray &b) { put16(b, 1024 + 2, 400); }},
        {"entry width 0", [](QByteArray &b) { b[1024 + 23] = 0; }},
        {"sibling loop", [](QByteArray &b) { put32(b, 1024 + 8, 1024); }},
        {"tag header outside", [](QByteArray &b) { b.truncate(1536 + 1024 + 100); }},
        {"interior page without keys", [](QByteArray &b) { put16(b, 1024, 1); put16(b, 1026, 0); }},
    };
    ASSERT_TRUE(readCdxTags(good).ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.damage(bad);
        const auto tags = readCdxTags(bad);
        // Only a refusal has an error to read, so the test stops here if damaged bytes were
        // accepted.
        ASSERT_FALSE(tags.ok());
        EXPECT_TRUE(tags.error().contains(QStringLiteral("indexfájl"))) << tags.error().toStdString();
    }
}

TEST(TagFile, DefinitionsSurviveARoundTripWithAwkwardText)
{
    // Tabs part the fields and line breaks end a tag, so both must be escaped inside an
    // expression, and so must the backslash that escapes them.
    const StoredTags tags = {
        {"KOD", "kod", "", false, false, false},
        {"NEV", "UPPER(nev)+\"\\\t\"", "nev <> \"a\nb\"", true, true, true},
    };
    const QByteArray bytes = encodeTagFile(tags);
    EXPECT_TRUE(bytes.startsWith("tavidx 1\n"));
    const auto back = decodeTagFile(bytes);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back.value(), tags);
    // Refused are another version number, a line with too few fields, an unknown escape and bytes
    // that are no tag file at all.
    for (const QByteArray &bad : {QByteArray("tavidx 2\n"), QByteArray("tavidx 1\nA\t\tkey\n"),
                                 QByteArray("tavidx 1\nA\t\tk\\x\t\n"), QByteArray("\x00\x01", 2)}) {
        EXPECT_FALSE(decodeTagFile(bad).ok()) << bad.toStdString();
    }
}
