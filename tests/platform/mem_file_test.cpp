/*
 * Checks the reading and writing of a binary file of named, typed variables against bytes laid out
 * by hand. record() and le64() build such an image, kPrinters, and kPrintersValues holds the same
 * content as values, so parseMem() and serializeMem() are each compared with the fixture and not
 * just with each other. Further tests send values through both functions, ask for a few names, and
 * feed in damaged bytes or values the layout has no room for. The last test goes through real
 * files in a temporary folder.
 */
#include "platform/files/mem_file.h"

#include "test_files.h"

#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

namespace tav {
namespace {

// The eight bytes of the double, lowest first, whatever the byte order of the machine, because
// shifts pick them out of an integer. le64(1.0) gives 00 00 00 00 00 00 f0 3f.
QByteArray le64(double d)
{
    quint64 bits;
    // Copies the bit pattern. A cast would convert the number instead: quint64(1.0) is 1.
    std::memcpy(&bits, &d, sizeof bits);
    QByteArray out;
    for (int i = 0; i < 8; ++i)
        out.append(char(bits >> (8 * i)));
    return out;
}

// One record laid out by hand: the header, the long name when given, the data.
QByteArray record(const QByteArray &shortName, char type, int lengthLow, int lengthHigh, const QByteArray &data,
                  const QByteArray &longName = {})
{
    // Zero filled, so a short name is closed by a zero and the bytes not set below stay zero. A
    // short name must stay under 11 bytes, since byte 11 takes the type letter.
    QByteArray header(32, '\0');
    std::memcpy(header.data(), shortName.constData(), size_t(shortName.size()));
    // The type letter carries the high bit: 'N' (0x4e) is stored as 0xce.
    header[11] = char(type | 0x80);
    // The length is low + 256 * high and comes from the caller, not from the size of `data`. For
    // text it counts the closing zero: "111" has length 4.
    header[16] = char(lengthLow);
    header[17] = char(lengthHigh);
    // A long name follows the header as a length byte, a zero byte and the letters without a
    // terminator: "TC_CONDENSED" gives 0c 00 and 12 letters.
    if (!longName.isEmpty())
        header += QByteArray(1, char(longName.size())) + '\0' + longName;
    return header + data;
}

// Texts are given with their size because a QByteArray made from a plain literal stops at the
// first zero byte. The order of the records must match kPrintersValues, as the comparisons include
// the order. Dates are day counts in a double: 2451545 is 1 January 2000.
const QByteArray kPrinters = record("SZIN", 'N', 8, 0, le64(16777215)) +
                             record("", 'C', 3, 0, QByteArray("\x1b\x0f\0", 3), "TC_CONDENSED") +
                             record("", 'C', 3, 0, QByteArray("\x1b\x12\0", 3), "TC_NONCONDENSED") +
                             record("FKODJOG", 'C', 4, 0, QByteArray("111\0", 4)) +
                             record("L1", 'L', 1, 0, QByteArray(1, '\1')) +
                             record("D1", 'D', 8, 0, le64(2451545)) + QByteArray(1, '\x1a');

const MemVariables kPrintersValues = {
    {"SZIN", Value::number(16777215)},
    {"TC_CONDENSED", Value::character("\x1b\x0f")},
    {"TC_NONCONDENSED", Value::character("\x1b\x12")},
    {"FKODJOG", Value::character("111")},
    {"L1", Value::logical(true)},
    {"D1", Value::date(Date::fromYmd(2000, 1, 1))},
};

TEST(MemFile, ReadsAndWritesTheClassicLayout)
{
    const auto read = parseMem(kPrinters);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), kPrintersValues);
    const auto written = serializeMem(kPrintersValues);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // Compared as spaced hex so that a failure prints readable bytes.
    EXPECT_EQ(written.value().toHex(' '), kPrinters.toHex(' '));
}

TEST(MemFile, AcceptsTypeLettersWithoutTheHighBit)
{
    QByteArray plain = record("X", 'C', 2, 0, QByteArray("a\0", 2)) + '\x1a';
    // record() has set the high bit on the type, so the byte is overwritten with the bare letter.
    plain[11] = 'C';
    const auto read = parseMem(plain);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), (MemVariables{{"X", Value::character("a")}}));
}

TEST(MemFile, ValuesSurviveAWriteAndARead)
{
    // Values at the edges of the layout. 300 letters and the closing zero make 301 bytes, which
    // needs the high length byte (1 * 256 + 45). Units -1235 with 2 decimals are -12.35, and 1
    // with 5 decimals is 0.00001. A name of 254 letters is still accepted, while 255 is refused
    // further down.
    const MemVariables vars = {
        {"COLOR_FONTNAME", Value::character(QStringLiteral("Árvíztűrő tükörfúrógép"))},
        {"URES", Value::character("")},
        {"HOSSZU", Value::character(QString(300, u'ő'))},
        {"OSSZEG", Value::number(Decimal::fromUnits(-1235, 2))},
        {"NULLA", Value::number(0)},
        {"APRO", Value::number(Decimal::fromUnits(1, 5))},
        {"HAMIS", Value::logical(false)},
        {"NAP", Value::date(Date::fromYmd(2026, 12, 27))},
        {"URESNAP", Value::date(Date())},
        {QString(254, 'N'), Value::logical(true)},
    };
    const auto bytes = serializeMem(vars);
    ASSERT_TRUE(bytes.ok()) << bytes.error().toStdString();
    const auto back = parseMem(bytes.value());
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back.value(), vars);
}

TEST(MemFile, HandsOverOnlyTheNamesAskedFor)
{
    // Names match in any letter case, the result keeps the order of the file and not that of the
    // request, and a name the file lacks is passed over without an error.
    const auto read = parseMem(kPrinters, {"tc_noncondensed", "tc_condensed", "nincs"});
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), (MemVariables{kPrintersValues[1], kPrintersValues[2]}));
}

TEST(MemFile, DamagedFilesGiveAnError)
{
    QByteArray badType = record("A1", 'A', 8, 0, QByteArray(8, '\0')) + '\x1a';
    QByteArray badDate = record("D", 'D', 8, 0, le64(-5)) + '\x1a';
    QByteArray nan = record("N", 'N', 8, 0, le64(std::nan(""))) + '\x1a';
    QByteArray huge = record("N", 'N', 8, 0, le64(1e300)) + '\x1a';
    // record() leaves the long name part out when the name is empty, so the table below puts the
    // two zero bytes in between the 32-byte header and the data.
    QByteArray emptyLong = record("", 'L', 1, 0, QByteArray(1, '\1')) + '\x1a';  // name length 0
    // Even an empty text holds its closing zero, so a length of 0 is an error.
    QByteArray zeroText = record("C", 'C', 0, 0, {}) + '\x1a';
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"no end mark", kPrinters.chopped(1)},
        {"unknown type", badType},
        {"date before year 1", badDate},
        {"not a number", nan},
        {"number too large", huge},
        {"empty long name", emptyLong.left(32) + QByteArray(2, '\0') + emptyLong.mid(32)},
        {"zero-length text", zeroText},
        {"junk", QByteArray(100, '\xff')},
    };
    for (const auto &c : cases) {
        const auto r = parseMem(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.error().isEmpty()) << c.what;
    }
    // Cut anywhere, the file is refused as a whole.
    for (qsizetype n = 0; n < kPrinters.size(); ++n)
        EXPECT_FALSE(parseMem(kPrinters.left(n)).ok()) << n;
}

TEST(MemFile, RefusesWhatTheFormatCannotHold)
{
    struct Case {
        const char *what;
        MemVariable variable;
    };
    // Each entry breaks one rule. The text of 65535 letters fails because its closing zero makes
    // 65536 bytes, one more than two length bytes can express.
    const Case cases[] = {
        {"empty name", {"", Value::logical(true)}},
        {"blank in name", {"A B", Value::logical(true)}},
        {"name too long", {QString(255, 'N'), Value::logical(true)}},
        {"null", {"N", Value()}},
        {"datetime", {"T", Value::dateTime(DateTime(QDateTime(QDate(2024, 1, 1), QTime(1, 2))))}},
        {"letter outside 1250", {"C", Value::character(QStringLiteral("日本"))}},
        {"text too long", {"C", Value::character(QString(65535, 'x'))}},
    };
    for (const auto &c : cases) {
        const auto r = serializeMem({c.variable});
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.error().isEmpty()) << c.what;
    }
}

TEST(MemFile, ReadsAndWritesFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("szinek.mem");
    ASSERT_TRUE(writeMemFile(path, kPrintersValues).ok());
    EXPECT_EQ(test::readFile(path), kPrinters);
    const auto read = readMemFile(path, {"SZIN"});
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), MemVariables{kPrintersValues[0]});

    // 40 bytes are the header and the 8 data bytes of SZIN, so the first record is complete but no
    // end mark follows. The error has to name the file.
    ASSERT_TRUE(test::writeFile(path, kPrinters.left(40)));
    const auto damaged = readMemFile(path);
    EXPECT_FALSE(damaged.ok());
    EXPECT_TRUE(damaged.error().contains("szinek.mem")) << damaged.error().toStdString();
    EXPECT_FALSE(readMemFile(dir.filePath("printers.mem")).ok());
}

}  // namespace
}  // namespace tav
