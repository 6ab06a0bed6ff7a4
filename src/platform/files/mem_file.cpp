/*
 * Converts between a list of named values and the bytes of a saved-variable file. parseMem walks
 * the bytes with one position, taking header, optional long name and data in turn until the end
 * mark, and decodeValue turns each data block into a value; serializeMem builds the same layout in
 * the same order. Both work in memory and stop at the first error without a partial result.
 * readMemFile and writeMemFile add the disk access around them.
 */
#include "platform/files/mem_file.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace tav {
namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kNameSize = 11;
constexpr qsizetype kMaxLongName = 254;
constexpr char kEnd = 0x1A;
constexpr qsizetype kMaxText = 65534;        // the length field holds the closing zero too
constexpr double kMaxNumber = 1e19;           // beyond this no exact decimal
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Builds the number from the highest byte down, so the file's little-endian order is read alike on
// a machine of either byte order. The copy into the double keeps the bits unchanged.
double readDouble(const char *p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | std::uint8_t(p[i]);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray doubleBytes(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char(bits >> (8 * i) & 0xFF);
    return out;
}

IoResult<Value> decodeValue(char type, const char *data, qsizetype length, int decimals)
{
    switch (type) {
    case 'C': {
        // Text ends at the first zero byte, or at the full length when there is none.
        const qsizetype zero = qsizetype(std::find(data, data + length, '\0') - data);
        return Value::character(fromCodePage(QByteArrayView(data, zero), CodePage::Cp1250));
    }
    case 'L':
        return Value::logical(data[0] != 0);
    case 'N': {
        const double d = readDouble(data);
        if (!std::isfinite(d) || std::fabs(d) >= kMaxNumber)
            return IoResult<Value>::failure(QStringLiteral("érvénytelen szám"));
        // The double is rounded to the stored number of decimals, which removes binary noise: 0.1
        // with 2 decimals becomes "0.10".
        const int scale = std::min(decimals, int(Decimal::kMaxScale));
        const auto parsed = Decimal::parse(QString::number(d, 'f', scale));
        if (!parsed)
            return IoResult<Value>::failure(QStringLiteral("érvénytelen szám"));
        return Value::number(*parsed);
    }
    case 'D': {
        const double jd = readDouble(data);
        // Julian days of the years 1 to 9999; 0 is the empty date.
        if (jd == 0)
            return Value::date(Date());
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well. A fraction of a day is cut off by the cast below.
        if (!(jd >= 1721426 && jd <= 5373484))
            return IoResult<Value>::failure(QStringLiteral("érvénytelen dátum"));
        return Value::date(Date::fromJulianDay(std::int64_t(jd)));
    }
    }
    return IoResult<Value>::failure(QStringLiteral("ismeretlen típus: %1").arg(QChar(type)));
}

// Applied on writing only; parseMem limits the length of a name but does not look at its letters.
bool validName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxLongName || !fitsCodePage(name, CodePage::Cp1250))
        return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return true;
}

}  // namespace

IoResult<MemVariables> parseMem(QByteArrayView bytes, const QStringList &only)
{
    using Result = IoResult<MemVariables>;
    MemVariables out;
    qsizetype pos = 0;
    while (true) {
        if (pos >= bytes.size())
            return Result::failure(QStringLiteral("a fájl csonka (hiányzik a záró jel)"));
        // Tested before the header size, since the end mark is a single byte and may be the last
        // one. Bytes after it are ignored.
        if (bytes[pos] == kEnd)
            return out;
        if (bytes.size() - pos < kHeaderSize)
            return Result::failure(QStringLiteral("a fájl csonka (%1. bájt)").arg(pos));
        const char *header = bytes.data() + pos;
        // A name filling all 11 bytes has no zero, and the search then stops at the end of the
        // field.
        const qsizetype nameLength = qsizetype(std::find(header, header + kNameSize, '\0') - header);
        QString name = fromCodePage(QByteArrayView(header, nameLength), CodePage::Cp1250);
        // Drops the high bit: 0xC3 becomes 0x43, the letter C.
        const char type = char(header[11] & 0x7F);
        // Byte 17 has two meanings: the high byte of a text length, or the decimals of a number.
        // Only the one that fits the type matters below. A text of 300 bytes has 0x2C and 0x01
        // here.
        const int length = std::uint8_t(header[16]) | std::uint8_t(header[17]) << 8;
        const int decimals = std::uint8_t(header[17]);
        qsizetype dataLength = 0;
        switch (type) {
        case 'C': dataLength = length; break;
        case 'N':
        case 'D': dataLength = 8; break;
        case 'L': dataLength = 1; break;
        default:
            return Result::failure(QStringLiteral("a(z) %1 változó típusa ismeretlen (%2)").arg(name).arg(std::uint8_t(header[11])));
        }
        pos += kHeaderSize;
        if (name.isEmpty()) {
            // The long-name form: the name follows the header.
            if (bytes.size() - pos < 2)
                return Result::failure(QStringLiteral("a fájl csonka (%1. bájt)").arg(pos));
            const qsizetype longLength = std::uint8_t(bytes[pos]) | std::uint8_t(bytes[pos + 1]) << 8;
            pos += 2;
            if (longLength == 0 || longLength > kMaxLongName || bytes.size() - pos < longLength)
                return Result::failure(QStringLiteral("hibás változónév (%1. bájt)").arg(pos));
            name = fromCodePage(bytes.sliced(pos, longLength), CodePage::Cp1250);
            pos += longLength;
        }
        // Zero is possible only for text with a stored length of 0; even an empty text takes one
        // byte, its closing zero.
        if (dataLength == 0 || bytes.size() - pos < dataLength)
            return Result::failure(QStringLiteral("a fájl csonka a(z) %1 változónál").arg(name));
        // Every value is checked, so a damaged file is refused whatever is asked for.
        auto value = decodeValue(type, bytes.data() + pos, dataLength, decimals);
        if (!value)
            return Result::failure(QStringLiteral("a(z) %1 változó hibás: %2").arg(name, value.error()));
        if (only.isEmpty() || only.contains(name, Qt::CaseInsensitive))
            out.append({name, std::move(value).value()});
        pos += dataLength;
    }
}

IoResult<MemVariables> readMemFile(const QString &path, const QStringList &only)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<MemVariables>::failure(QStringLiteral("Nem tudom megnyitni a(z) %1 fájlt: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileSize)
        return IoResult<MemVariables>::failure(QStringLiteral("A(z) %1 fájl túl nagy változófájlnak").arg(path));
    // The read is capped too, so a file that grows after the size test cannot exceed the limit. If
    // reading fails, the empty bytes lack the end mark and parseMem reports an error.
    auto vars = parseMem(file.read(kMaxFileSize), only);
    if (!vars)
        return IoResult<MemVariables>::failure(QStringLiteral("A(z) %1 fájl hibás: %2").arg(path, vars.error()));
    return vars;
}

IoResult<QByteArray> serializeMem(const MemVariables &variables)
{
    using Result = IoResult<QByteArray>;
    QByteArray out;
    for (const MemVariable &v : variables) {
        if (!validName(v.name))
            return Result::failure(QStringLiteral("Érvénytelen változónév: %1").arg(v.name));
        QByteArray header(kHeaderSize, '\0');
        const QByteArray name = toCodePage(v.name.toUpper(), CodePage::Cp1250);
        QByteArray longName;
        // The field needs room for a closing zero, so it takes 10 bytes at most. A 12-byte name
        // leaves it empty and goes out as 0x0C, 0x00 and the 12 bytes, which parseMem recognizes
        // by the empty field.
        if (name.size() < kNameSize)
            std::memcpy(header.data(), name.constData(), size_t(name.size()));
        else
            longName = QByteArray(1, char(name.size())) + '\0' + name;
        QByteArray data;
        char type = 0;
        int length = 0, decimals = 0;
        const Value &value = v.value;
        if (value.isText()) {
            qsizetype replaced = 0;
            // The closing zero is added before the size test: 65534 bytes of text make 65535, the
            // largest value the 2-byte length can hold.
            data = toCodePage(value.text(), CodePage::Cp1250, &replaced) + '\0';
            if (replaced > 0 || data.size() > kMaxText + 1)
                return Result::failure(QStringLiteral("A(z) %1 változó szövege nem menthető (túl hosszú, vagy nincs meg minden betűje az 1250-es kódlapban)").arg(v.name));
            type = 'C';
            length = int(data.size());
        } else if (value.isNumeric()) {
            const Decimal d = value.toDecimal();
            if (std::fabs(d.toDouble()) >= kMaxNumber)
                return Result::failure(QStringLiteral("A(z) %1 változó száma túl nagy").arg(v.name));
            type = 'N';
            decimals = std::min(d.scale(), 255);
            // For a number this is the length of its decimal text, held within one byte; parseMem
            // takes 8 bytes of data for N whatever it says.
            length = std::clamp(int(d.toString().size()), 1, 255);
            data = doubleBytes(d.toDouble());
        } else if (value.type() == Type::Logical) {
            type = 'L';
            length = 1;
            data = QByteArray(1, value.toBool() ? '\1' : '\0');
        } else if (value.type() == Type::Date) {
            type = 'D';
            length = 8;
            data = doubleBytes(double(value.toDate().julianDay()));
        } else {
            return Result::failure(QStringLiteral("A(z) %1 változó típusa nem menthető").arg(v.name));
        }
        header[11] = char(type | 0x80);
        header[16] = char(length & 0xFF);
        header[17] = char(type == 'N' ? decimals : length >> 8);
        out += header + longName + data;
    }
    out += kEnd;
    return out;
}

IoStatus writeMemFile(const QString &path, const MemVariables &variables)
{
    const auto bytes = serializeMem(variables);
    // Nothing is written unless every variable could be converted.
    if (!bytes)
        return IoStatus::failure(bytes.error());
    return writeFileAtomically(path, bytes.value());
}

}  // namespace tav
