/*
 * Turns compiled-in report templates into zip archives and SQLite rows, and generates the sample
 * files of the demo folder. For the database, each name goes through demoReportArchive, which
 * reads the template, adds the drawn logo if the template refers to it, and hands the zipped bytes
 * to an insert. For the folder, writeDemoFiles runs one writer per file behind an existence check.
 * Both paths stop at the first error and return it.
 */
#include "demo/demo_reports.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/files/mem_file.h"
#include "platform/files/safe_zip.h"
#include "platform/media/png_bytes.h"
#include "platform/rows/result_set.h"
#include "platform/table/local_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

namespace tav::demo {

namespace {

// Fixed time for the zip entries, so they do not depend on when the archive is made.
const QDateTime kStamp(QDate(2026, 1, 1), QTime(8, 0));

// Gives empty bytes when the resource cannot be opened; demoReportArchive takes that for an
// unknown name.
QByteArray resource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The firm's logo of the partner list: an "F" of bars in a ring (drawn
// without fonts, so the folder maker needs no display).
QByteArray logoPicture()
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 4));
    painter.setBrush(QColor(0xdd, 0xeb, 0xf7));
    painter.drawEllipse(4, 4, 72, 72);
    const QColor ink(0x1f, 0x4e, 0x79);
    painter.fillRect(30, 20, 8, 40, ink);
    painter.fillRect(30, 20, 24, 8, ink);
    painter.fillRect(30, 36, 18, 7, ink);
    // Painting must have ended before the image is encoded.
    painter.end();
    return pngBytes(image);
}

// Goes through text to keep the cents exact: 2412599 becomes 24125.99, and a remainder of 5 is
// padded to 05. Expects zero or more, as a negative remainder would carry its own minus sign.
Value amount(std::int64_t cents)
{
    return Value::number(*Decimal::parse(QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))));
}

// A year of turnover: two bookings a month for the demo's first partners.
IoStatus writeTurnoverTable(const QString &path, int year)
{
    const FieldList fields{{QStringLiteral("kod"), Type::Character, 10},
                           {QStringLiteral("nev"), Type::Character, 40},
                           {QStringLiteral("datum"), Type::Date, 8},
                           {QStringLiteral("osszeg"), Type::Numeric, 12, 2}};
    // Code and name alternate, so partner p sits at 2p and 2p + 1.
    const char *const partners[] = {"P001", "Alfa Kereskedelmi Kft", "P002", "Béta és Társa Bt", "P003", "Gamma Építő Zrt"};
    auto rows = ResultSet::create(QStringLiteral("forg"), fields);
    for (int month = 1; month <= 12; ++month)
        for (int n = 0; n < 2; ++n) {
            // Rotates the partners: January books P002 on the 5th and P003 on the 15th, February
            // P003 and then P001.
            const int p = (month + n) % 3;
            // First booking of January 2024: 24 * 100000 + 12500 + 0 + 99 = 2412599 cents.
            const std::int64_t cents = (year - 2000) * 100000 + month * 12500 + n * 3750 + 99;
            rows->append({Value::character(QString::fromLatin1(partners[2 * p])), Value::character(QString::fromUtf8(partners[2 * p + 1])),
                          Value::date(Date::fromYmd(year, month, 5 + 10 * n)), amount(cents)});
        }
    const TableError written = LocalTable::writeTable(path, fields, rows->store().get());
    if (written.number != 0)
        return IoStatus::failure(written.message);
    return IoStatus::success();
}

// An existing file counts as success and is left alone whatever it holds; otherwise `write` gets
// the path and its status is passed on.
template <class Write>
IoStatus unlessThere(const QString &path, Write write)
{
    return QFileInfo::exists(path) ? IoStatus::success() : write(path);
}

}  // namespace

QStringList demoReportNames()
{
    return {QStringLiteral("partner"), QStringLiteral("stat1"), QStringLiteral("minta")};
}

IoResult<QByteArray> demoReportArchive(const QString &name)
{
    const QByteArray frx = resource(QStringLiteral(":/demo/reports/%1.frx").arg(name));
    if (frx.isEmpty())
        return IoResult<QByteArray>::failure(QStringLiteral("Nincs ilyen bemutató riport: %1").arg(name));
    QList<ZipInput> files{{name + QStringLiteral(".frx"), frx, kStamp, false}};
    // Matches the exact attribute text, so a template that quotes or spells it otherwise gets no
    // picture.
    if (frx.contains("file=\"logo.png\""))
        files.append({QStringLiteral("logo.png"), logoPicture(), kStamp, false});
    return createZip(files);
}

IoStatus addDemoReports(const QString &database)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    int rc = sqlite3_open(QFile::encodeName(database).constData(), &db);
    // rc carries the first error onward: nothing is prepared or inserted after it, yet the
    // clean-up below still runs.
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "insert into ebriport (riportnev, frx) values (?1, ?2)", -1, &insert, nullptr);
    QString detail;
    for (const QString &name : demoReportNames()) {
        if (rc != SQLITE_OK)
            break;
        const IoResult<QByteArray> archive = demoReportArchive(name);
        if (!archive) {
            detail = archive.error();
            rc = SQLITE_ERROR;
            break;
        }
        const QByteArray key = name.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so key and archive may go at the end of
        // the pass.
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, archive.value().constData(), int(archive.value().size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        // A stepped statement must be reset before new values can be bound.
        sqlite3_reset(insert);
    }
    // The message belongs to the connection, so it is fetched before the close; an archive error
    // already has its own text.
    if (detail.isEmpty() && rc != SQLITE_OK)
        detail = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return IoStatus::failure(QStringLiteral("A bemutató riportok nem tárolhatók: %1\n%2").arg(database, detail));
    return IoStatus::success();
}

QByteArray demoTextList(int pages)
{
    const char *const names[] = {"Alfa Kereskedelmi Kft", "Béta és Társa Bt", "Gamma Építő Zrt", "Delta Szolgáltató Kft",
                                 "Epszilon Fűtéstechnika", "Zéta Őrző-védő Kft"};
    QByteArray out;
    int line = 0;
    for (int page = 1; page <= pages; ++page) {
        out += QByteArray::number(page).rightJustified(4, ' ') + ".oldal";
        // The literals are split because E and F are hex digits and would be read as part of the
        // escape.
        out += "\r\n\x1b" "E" + toCodePage(QStringLiteral("Partnerek forgalma – bemutató lista"), CodePage::Cp852) + "\x1b" "F\r\n\r\n";
        for (int n = 0; n < 20; ++n, ++line) {
            // The count runs on across pages, so page 2 starts at number 21 with 26250 Ft.
            const QString row = QStringLiteral("%1  %2 %3 Ft")
                                    .arg(line + 1, 4)
                                    .arg(QString::fromUtf8(names[line % 6]), -30)
                                    .arg((line + 1) * 1250, 10);
            // Every fifth row in condensed print, as wide lists do.
            out += line % 5 == 4 ? "\x0f" + toCodePage(row, CodePage::Cp852) + "\x12" : toCodePage(row, CodePage::Cp852);
            out += "\r\n";
        }
        out += "\f";
    }
    return out;
}

// A failure leaves the files written before it in place, and the next call goes on with the
// missing ones.
IoStatus writeDemoFiles(const QString &folder)
{
    const QDir dir(folder);
    if (IoStatus st = unlessThere(dir.filePath(QStringLiteral("minta.frx")), [](const QString &path) {
            return writeFileAtomically(path, resource(QStringLiteral(":/demo/reports/minta.frx")));
        });
        !st)
        return st;
    if (IoStatus st = unlessThere(dir.filePath(QStringLiteral("demo.lst")),
                                  [](const QString &path) { return writeFileAtomically(path, demoTextList(3)); });
        !st)
        return st;
    if (IoStatus st = unlessThere(dir.filePath(QStringLiteral("printers.mem")), [](const QString &path) {
            return writeMemFile(path, {{QStringLiteral("TC_CONDENSED"), Value::character(QStringLiteral("<S>"))},
                                       {QStringLiteral("TC_NONCONDENSED"), Value::character(QStringLiteral("</S>"))}});
        });
        !st)
        return st;
    for (const int year : {2024, 2025})
        if (IoStatus st = unlessThere(dir.filePath(QStringLiteral("forg%1.dbf").arg(year)),
                                      [year](const QString &path) { return writeTurnoverTable(path, year); });
            !st)
            return st;
    return IoStatus::success();
}

}  // namespace tav::demo
