/*
 * Moves files and folder listings over FTP through one libcurl handle, with each payload held
 * whole in memory. connect creates the handle and tries the login; put, get and list then go
 * through transfer, which wipes the handle's options and sets them anew while the connection stays
 * open for reuse. A listing is asked for as MLSD first and as LIST when that fails, and each form
 * has its own line parser. Failures pass through fail into errorNumber_ and errorText_.
 */
#include "platform/net/ftp_client.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

namespace tav {

namespace {

// libcurl calls this for every piece received, and a return value other than size * count makes it
// abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct Upload {
    const QByteArray *bytes;
    qsizetype offset = 0;
};

// Hands out the next piece, cut to what is left: 40 bytes with room for 16 go as 16, 16 and 8, and
// a later call returns 0, which libcurl reads as the end of the data.
size_t supply(char *buffer, size_t size, size_t count, void *source)
{
    auto *u = static_cast<Upload *>(source);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), u->bytes->size() - u->offset);
    memcpy(buffer, u->bytes->constData() + u->offset, size_t(n));
    u->offset += n;
    return size_t(n);
}

const char *const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

}  // namespace

class FtpClient::Private {
public:
    // Null until connect creates it and again after close; transfer and currentFolder refuse to
    // work while it is null.
    CURL *curl = nullptr;
    QString base;  // ftp://host:port/
    QString user;
    QString password;
    QString entryPath;
    bool mlsd = true;
};

FtpClient::FtpClient() : d(std::make_unique<Private>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

FtpClient::~FtpClient()
{
    // Private holds the handle as a raw pointer, so deleting Private would not free it.
    close();
}

bool FtpClient::fail(int number, const QString &text)
{
    errorNumber_ = number;
    errorText_ = text;
    return false;
}

bool FtpClient::connect(const QString &user, const QString &password, const QString &host, const QString &port)
{
    close();
    errorNumber_ = 0;
    errorText_.clear();
    QString h = host.trimmed();
    QString p = port.trimmed();
    // A port written in the host wins over `port`: "example:2121" gives h "example" and p "2121".
    // With a "]" nothing is cut, because the colons of a bracketed IPv6 address are part of it.
    if (const qsizetype colon = h.lastIndexOf(QLatin1Char(':')); colon > 0 && !h.contains(QLatin1Char(']'))) {
        p = h.mid(colon + 1);
        h = h.left(colon);
    }
    if (h.isEmpty())
        return fail(CURLE_URL_MALFORMAT, QStringLiteral("Nincs megadva az FTP kiszolgáló."));
    d->curl = curl_easy_init();
    if (!d->curl)
        return fail(CURLE_FAILED_INIT, QStringLiteral("Az FTP kapcsolat nem indítható."));
    d->base = QStringLiteral("ftp://%1:%2/").arg(h, p.isEmpty() ? QStringLiteral("21") : p);
    d->user = user;
    d->password = password;
    if (!transfer(QStringLiteral("login"), QString(), false, nullptr))
        return false;
    char *entry = nullptr;
    if (curl_easy_getinfo(d->curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        d->entryPath = QString::fromUtf8(entry);
    return true;
}

// One request on the connection: a login check (`bytes` null, not an
// upload), a download into `bytes`, or an upload of `bytes`.
bool FtpClient::transfer(const QString &what, const QString &path, bool upload, QByteArray *bytes)
{
    if (!d->curl)
        return fail(CURLE_COULDNT_CONNECT, QStringLiteral("Nincs FTP kapcsolat."));
    CURL *c = d->curl;
    // Drops options left by the previous request, such as upload or no-body mode, but keeps the
    // live connection.
    curl_easy_reset(c);
    // Slashes stay as folder separators while blanks and the like are escaped: "sub/a b.txt"
    // becomes "sub/a%20b.txt".
    const QByteArray url = (d->base + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))).toUtf8();
    const QByteArray user = d->user.toUtf8();
    const QByteArray password = d->password.toUtf8();
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    Upload source{bytes};
    if (upload) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, supply);
        curl_easy_setopt(c, CURLOPT_READDATA, &source);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes->size()));
    } else if (bytes) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, bytes);
    } else {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    }
    // Only a listing gets past this test: MLSD then replaces the LIST that libcurl would send for
    // a folder URL.
    if (!what.isEmpty() && what != QLatin1String("login") && !upload && path.isEmpty())
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, what.toLatin1().constData());
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    // A 550 reply becomes kNoFiles whichever request got it, which list uses to tell it from other
    // MLSD failures; the rest keep the libcurl number. The text ends in the reply code.
    if (rc != CURLE_OK)
        return fail(code == 550 ? kNoFiles : int(rc),
                    QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc))).arg(code));
    return true;
}

bool FtpClient::put(const QString &local, const QString &remote)
{
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly))
        return fail(CURLE_READ_ERROR, QStringLiteral("A(z) %1 fájl nem olvasható.").arg(local));
    const QByteArray bytes = f.readAll();
    return transfer({}, remote, true, const_cast<QByteArray *>(&bytes));
}

bool FtpClient::get(const QString &remote, const QString &local, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(local))
        return fail(CURLE_WRITE_ERROR, QStringLiteral("A(z) %1 fájl már létezik.").arg(local));
    QByteArray bytes;
    if (!transfer({}, remote, false, &bytes))
        return false;
    QSaveFile out(local);
    // QSaveFile writes to a temporary file and commit puts it in place; if an earlier step fails,
    // commit is skipped and the old file stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(CURLE_WRITE_ERROR, QStringLiteral("A(z) %1 fájl nem írható.").arg(local));
    return true;
}

bool FtpClient::currentFolder(QString &folder)
{
    if (!d->curl)
        return fail(CURLE_COULDNT_CONNECT, QStringLiteral("Nincs FTP kapcsolat."));
    folder = d->entryPath;
    return true;
}

bool FtpClient::list(const QString &mask, QList<FtpEntry> &entries)
{
    entries.clear();
    QByteArray bytes;
    bool listed = false;
    if (d->mlsd) {
        listed = transfer(QStringLiteral("MLSD"), {}, false, &bytes);
        // kNoFiles leaves MLSD on for later calls, though this call still tries LIST below.
        if (!listed && errorNumber_ != kNoFiles)
            d->mlsd = false;  // not offered: the Unix form from now on
    }
    if (!listed) {
        bytes.clear();
        if (!transfer({}, {}, false, &bytes))
            return false;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // "*.*" would demand a dot and miss names such as "README". The pattern must cover the whole
    // name, and case counts.
    const QRegularExpression wanted(QRegularExpression::wildcardToRegularExpression(
        mask == QLatin1String("*.*") ? QStringLiteral("*") : mask));
    for (const QString &line : lines) {
        FtpEntry e;
        // The parser must fit the reply at hand, so MLSD lines are expected only when MLSD itself
        // delivered them.
        const bool ok = d->mlsd && listed ? parseMlsdLine(line, e) : parseListLine(line, QDate::currentDate().year(), e);
        if (ok && wanted.match(e.name).hasMatch())
            entries << e;
    }
    if (entries.isEmpty())
        return fail(kNoFiles, QStringLiteral("Nincs egyező fájl."));
    // A failed MLSD try may have left its error although LIST then succeeded.
    errorNumber_ = 0;
    errorText_.clear();
    return true;
}

void FtpClient::close()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
    d->curl = nullptr;
    d->password.clear();
}

bool parseListLine(const QString &line, int currentYear, FtpEntry &entry)
{
    // -rw-r--r--   1 owner group    1234 Jan 05 10:00 name with blanks
    static const QRegularExpression unix(QStringLiteral(
        "^([-dlbcps][-rwxsStT]{9})\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\w{3})\\s+(\\d{1,2})\\s+(\\d{1,2}:\\d{2}|\\d{4})\\s+(.+)$"));
    const QRegularExpressionMatch m = unix.match(line);
    if (!m.hasMatch())
        return false;
    int month = 0;
    // An unknown month name leaves 0, which makes the date, and so entry.modified, invalid.
    for (int i = 0; i < 12; ++i)
        if (m.captured(3).compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    // The column holds a time or a year: "10:00" takes currentYear, while "2023" gives midnight on
    // that day of 2023.
    const bool hasTime = m.captured(5).contains(QLatin1Char(':'));
    const int year = hasTime ? currentYear : m.captured(5).toInt();
    entry.name = m.captured(6);
    entry.size = m.captured(2).toLongLong();
    entry.modified = QDateTime(QDate(year, month, m.captured(4).toInt()),
                               hasTime ? QTime::fromString(m.captured(5), QStringLiteral("H:mm")) : QTime(0, 0));
    entry.attributes = m.captured(1);
    return entry.name != QLatin1String(".") && entry.name != QLatin1String("..");
}

bool parseMlsdLine(const QString &line, FtpEntry &entry)
{
    // type=file;size=12;modify=20250105100000;perm=adfrw; name
    const qsizetype blank = line.indexOf(QLatin1String("; "));
    // The first "; " ends the facts, so a name may itself contain "; ".
    if (blank < 0)
        return false;
    entry = FtpEntry();
    entry.name = line.mid(blank + 2);
    QString type, perm;
    for (const QString &fact : line.left(blank).split(QLatin1Char(';'))) {
        const QString key = fact.section(QLatin1Char('='), 0, 0).toLower();
        const QString value = fact.section(QLatin1Char('='), 1);
        if (key == QLatin1String("type")) {
            type = value.toLower();
        } else if (key == QLatin1String("size")) {
            entry.size = value.toLongLong();
        } else if (key == QLatin1String("modify")) {
            // MLSD times are UTC.
            QDateTime utc = QDateTime::fromString(value.left(14), QStringLiteral("yyyyMMddHHmmss"));
            // Only relabels the parsed digits as UTC; toLocalTime then does the shift. At UTC+1,
            // 10:00 becomes 11:00.
            utc.setTimeZone(QTimeZone::utc());
            entry.modified = utc.toLocalTime();
        } else if (key == QLatin1String("perm")) {
            perm = value;
        }
    }
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
        return false;
    entry.attributes = type + QLatin1Char(' ') + perm;
    return true;
}

}  // namespace tav
