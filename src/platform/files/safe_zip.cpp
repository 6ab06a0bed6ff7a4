/*
 * Lists, extracts and builds zip archives with libzip, from memory or from a file. The open
 * functions hand an owning pointer to listOpened or extractOpened, which read the entry table
 * through readEntries. Extraction runs in two passes: the first checks the entries' names, sizes
 * and places on disk and reads the files' content into memory, and only the second touches the
 * folder, so an archive rejected by the checks leaves nothing behind. createZip assembles the
 * archive in a memory buffer, which createZipFile then writes out.
 */
#include "platform/files/safe_zip.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/core/file_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <zip.h>

namespace tav {
namespace {

// Everything is held in memory between the check and the write.
constexpr qint64 kMaxExtractBytes = qint64(1) << 30;

struct ZipDiscard {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

// Names of an archive in messages: in the middle of a sentence, and at its start.
const QString kBytesLabel = QStringLiteral("a tömörített adat");
QString fileLabel(const QString &path) { return QStringLiteral("a(z) %1 tömörített fájl").arg(path); }
QString sentence(const QString &label) { return label.left(1).toUpper() + label.mid(1); }

QString zipErrorText(zip_error_t *error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

IoResult<ZipPtr> openBytes(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    // The first 0 after the size tells libzip not to free the buffer. It works on the caller's
    // bytes, not on a copy, so archive must stay unchanged while the returned pointer is in use.
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        const QString text = zipErrorText(&error);
        // zip_open_from_source takes over the source only on success, so after a failed open it is
        // freed here.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return IoResult<ZipPtr>::failure(QStringLiteral("Nem olvasható %1: %2").arg(kBytesLabel, text));
    }
    zip_error_fini(&error);
    return ZipPtr(zip);
}

IoResult<ZipPtr> openFile(const QString &path)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return IoResult<ZipPtr>::failure(QStringLiteral("Nem olvasható %1: %2").arg(fileLabel(path), text));
    }
    return ZipPtr(zip);
}

struct EntryInfo {
    ZipEntry entry;
    zip_uint64_t index = 0;
    bool symlink = false;
};

// Tries UTF-8 first and falls back to code page 852: the single byte 0xA0 is invalid UTF-8 and
// becomes á. Stateless makes a sequence cut short at the end count as an error.
QString decodeName(const char *raw)
{
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8(bytes);
    return utf8.hasError() ? fromCodePage(bytes, CodePage::Cp852) : name;
}

IoResult<QList<EntryInfo>> readEntries(zip_t *zip, const QString &label)
{
    QList<EntryInfo> entries;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        EntryInfo info;
        info.index = zip_uint64_t(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Raw names skip libzip's own guess at the encoding and leave it to decodeName.
        if (zip_stat_index(zip, info.index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return IoResult<QList<EntryInfo>>::failure(
                QStringLiteral("Hibás bejegyzés (%1): %2").arg(label, QString::fromLocal8Bit(zip_strerror(zip))));
        info.entry.name = decodeName(st.name);
        // Cut at INT64_MAX, since a larger unsigned size would turn negative in qint64.
        info.entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(st.size, INT64_MAX)) : 0;
        if (st.valid & ZIP_STAT_MTIME)
            info.entry.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, info.index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            // Unix archives keep the file mode in the upper 16 bits: 0100755 is a regular file
            // with execute bits. Folders carry those bits too, as the right to enter, so they are
            // not counted as executable.
            const mode_t mode = mode_t(attributes >> 16);
            info.entry.executable = (mode & 0111) != 0 && !S_ISDIR(mode);
            info.symlink = S_ISLNK(mode);
        }
        entries.append(info);
    }
    return entries;
}

IoResult<QList<ZipEntry>> listOpened(IoResult<ZipPtr> zip, const QString &label)
{
    if (!zip)
        return IoResult<QList<ZipEntry>>::failure(zip.error());
    auto entries = readEntries(zip.value().get(), label);
    if (!entries)
        return IoResult<QList<ZipEntry>>::failure(entries.error());
    QList<ZipEntry> out;
    for (const EntryInfo &e : entries.value())
        out.append(e.entry);
    return out;
}

// The parts of an entry's path below the target folder; nullopt when the
// name would lead anywhere else. An empty list names the folder itself.
std::optional<QStringList> partsBelowFolder(const QString &entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return std::nullopt;
    QStringList parts;
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts)) {
        // Refused even where the path would end up inside, as in "a/../b". Empty parts and "."
        // just vanish: "a//./b.txt" gives a and b.txt.
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            parts.append(part);
    }
    return parts;
}

struct PlannedFile {
    QString path;
    bool folder = false;
    bool executable = false;
    QDateTime modified;
    QByteArray bytes;
};

// What stands on disk where an entry goes must be a real folder on the way
// and not a folder at the end.
std::optional<QString> obstacle(const QString &folder, const QStringList &parts, bool entryIsFolder)
{
    QString path = folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += u'/' + parts[i];
        const QFileInfo info(path);
        // exists follows links and is false for a dangling one, hence the second test. Once a part
        // is missing, nothing below it can exist and the walk ends.
        if (!info.exists() && !info.isSymLink())
            return std::nullopt;
        const bool last = i == parts.size() - 1;
        // A link on the way, or where a folder belongs, could lead the writes out of the target
        // folder, so it blocks. Only in a file's own place is it let through.
        if (info.isSymLink())
            return last && !entryIsFolder ? std::nullopt : std::optional<QString>(path);
        if ((!last || entryIsFolder) ? !info.isDir() : info.isDir())
            return path;
    }
    return std::nullopt;
}

// Succeeds only when the entry holds exactly the size its table states. extractOpened refuses
// sizes above 1 GiB before calling this, so the resize is bounded.
bool readEntry(zip_t *zip, const EntryInfo &info, QByteArray &bytes)
{
    zip_file_t *file = zip_fopen_index(zip, info.index, 0);
    if (!file)
        return false;
    bytes.resize(info.entry.size);
    const zip_int64_t got = info.entry.size > 0 ? zip_fread(file, bytes.data(), zip_uint64_t(bytes.size())) : 0;
    char extra;
    // Asking for one more byte must give 0: further data would mean a wrong size, and reaching the
    // end is where libzip compares the checksum.
    const bool whole = got == info.entry.size && zip_fread(file, &extra, 1) == 0;
    return zip_fclose(file) == 0 && whole;
}

IoResult<QStringList> extractOpened(IoResult<ZipPtr> opened, const QString &label, const QString &folder,
                                    const ZipExtractOptions &options)
{
    using Result = IoResult<QStringList>;
    if (!opened)
        return Result::failure(opened.error());
    zip_t *zip = opened.value().get();
    auto entries = readEntries(zip, label);
    if (!entries)
        return Result::failure(entries.error());

    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    QList<PlannedFile> plan;
    qint64 total = 0;
    for (const EntryInfo &e : entries.value()) {
        const auto parts = partsBelowFolder(e.entry.name);
        if (!parts || e.symlink)
            return Result::failure(QStringLiteral("%1 a célmappán kívülre mutató bejegyzést tartalmaz (%2), semmit sem bontottam ki")
                                       .arg(sentence(label), e.entry.name));
        // An entry such as "./" names the target folder itself, so there is nothing to plan.
        if (parts->isEmpty())
            continue;
        // Taken from the original name, since the split has dropped the trailing separator.
        const bool isFolder = e.entry.name.endsWith(u'/') || e.entry.name.endsWith(u'\\');
        if (const auto blocked = obstacle(root, *parts, isFolder))
            return Result::failure(QStringLiteral("%1 nem bontható ki: útban van a(z) %2, semmit sem bontottam ki").arg(sentence(label), *blocked));
        total += e.entry.size;
        if (e.entry.size > kMaxExtractBytes || total > kMaxExtractBytes)
            return Result::failure(QStringLiteral("%1 túl nagy a kibontáshoz").arg(sentence(label)));
        PlannedFile f;
        f.path = root + u'/' + parts->join(u'/');
        f.folder = isFolder;
        // Compares the last part alone: "tool" in the list also marks "bin/Tool".
        f.executable = e.entry.executable || options.forceExecutable.contains(parts->last(), Qt::CaseInsensitive);
        f.modified = e.entry.modified;
        plan.append(f);
        if (!isFolder && !readEntry(zip, e, plan.last().bytes))
            return Result::failure(QStringLiteral("Nem tudom kibontani a(z) %1 bejegyzést (%2): %3, semmit sem bontottam ki")
                                       .arg(e.entry.name, label, QString::fromLocal8Bit(zip_strerror(zip))));
    }

    QStringList written;
    for (const PlannedFile &f : plan) {
        // Parent folders are made for files as well, because an archive need not have entries for
        // its folders.
        const QString dir = f.folder ? f.path : QFileInfo(f.path).path();
        if (!QDir().mkpath(dir))
            return Result::failure(QStringLiteral("Nem tudom létrehozni a(z) %1 mappát").arg(dir));
        if (f.folder)
            continue;
        const IoStatus w = writeFileAtomically(f.path, f.bytes, {.mode = f.executable ? 0755 : 0644});
        if (!w)
            return Result::failure(w.error());
        // Set after writing, which itself stamps the file with the current time.
        if (f.modified.isValid()) {
            const IoStatus t = setFileModified(f.path, f.modified);
            if (!t)
                return Result::failure(t.error());
        }
        // Only files are reported, in archive order; folders are made but not listed.
        written.append(f.path);
    }
    return written;
}

// Must run after zip_close, which is what puts the archive's bytes into the source. Collects them
// in pieces of up to 64 KiB.
QByteArray readSource(zip_source_t *source)
{
    QByteArray out;
    if (zip_source_open(source) != 0)
        return out;
    char buffer[65536];
    for (zip_int64_t n; (n = zip_source_read(source, buffer, sizeof buffer)) > 0;)
        out.append(buffer, qsizetype(n));
    zip_source_close(source);
    return out;
}

}  // namespace

IoResult<QList<ZipEntry>> listZip(const QByteArray &archive) { return listOpened(openBytes(archive), kBytesLabel); }

IoResult<QList<ZipEntry>> listZipFile(const QString &path) { return listOpened(openFile(path), fileLabel(path)); }

IoResult<QStringList> extractZip(const QByteArray &archive, const QString &folder, const ZipExtractOptions &options)
{
    return extractOpened(openBytes(archive), kBytesLabel, folder, options);
}

IoResult<QStringList> extractZipFile(const QString &path, const QString &folder, const ZipExtractOptions &options)
{
    return extractOpened(openFile(path), fileLabel(path), folder, options);
}

IoResult<QByteArray> createZip(const QList<ZipInput> &files)
{
    using Result = IoResult<QByteArray>;
    // The same name rules as for extraction, so extractOpened will not refuse an archive made here
    // for its names. A name that stands for the folder itself is refused too.
    for (const ZipInput &f : files) {
        const auto parts = partsBelowFolder(f.name);
        if (!parts || parts->isEmpty())
            return Result::failure(QStringLiteral("Érvénytelen bejegyzésnév a tömörített fájlban: %1").arg(f.name));
    }
    // libzip writes no archive when there are no entries, so the 22-byte record is put together by
    // hand: 4 bytes of signature and 18 zeros.
    if (files.isEmpty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');  // the end record alone

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *zip = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!zip) {
        const QString text = zipErrorText(&error);
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        return Result::failure(QStringLiteral("Nem tudom létrehozni a tömörített fájlt: %1").arg(text));
    }
    zip_error_fini(&error);
    // zip_close and zip_discard release the reference the archive took over. This adds a second
    // one, which each later exit must free.
    zip_source_keep(target);  // still needed after zip_close to read the result

    // The text is copied first, as zip_discard destroys the object it comes from. This also serves
    // a failed zip_close, which leaves the archive open.
    auto fail = [&](const QString &what) {
        const QString text = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        return Result::failure(QStringLiteral("Nem tudom létrehozni a tömörített fájlt (%1): %2").arg(what, text));
    };
    for (const ZipInput &f : files) {
        // The bytes are not copied: libzip reads them as late as zip_close, so files must stay
        // alive until then.
        zip_source_t *data = zip_source_buffer(zip, f.bytes.constData(), zip_uint64_t(f.bytes.size()), 0);
        const QByteArray name = f.name.toUtf8();
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry, so two inputs named
        // a.txt leave just the second. The archive owns data only after a successful add.
        const zip_int64_t index = data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (data)
                zip_source_free(data);
            return fail(f.name);
        }
        // The mode goes into the upper 16 bits, where readEntries looks for it, and S_IFREG marks
        // a regular file.
        const zip_uint32_t mode = S_IFREG | (f.executable ? 0755 : 0644);
        if (zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) != 0)
            return fail(f.name);
        if (f.modified.isValid() && zip_file_set_mtime(zip, zip_uint64_t(index), time_t(f.modified.toSecsSinceEpoch()), 0) != 0)
            return fail(f.name);
    }
    if (zip_close(zip) != 0)
        return fail(QStringLiteral("lezárás"));
    QByteArray out = readSource(target);
    zip_source_free(target);
    return out;
}

IoStatus createZipFile(const QString &path, const QList<ZipInput> &files)
{
    const auto bytes = createZip(files);
    if (!bytes)
        return IoStatus::failure(bytes.error());
    return writeFileAtomically(path, bytes.value());
}

IoResult<ZipInput> zipInputFromFile(const QString &path, const QString &entryName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IoResult<ZipInput>::failure(QStringLiteral("Nem tudom megnyitni a(z) %1 fájlt: %2").arg(path, file.errorString()));
    ZipInput input;
    input.name = entryName;
    input.bytes = file.readAll();
    // An unknown time becomes an invalid QDateTime, and createZip then sets none.
    input.modified = fileModified(path).value_or(QDateTime());
    // One execute bit of owner, group or others is enough; createZip then stores 0755.
    input.executable = (file.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) != 0;
    return input;
}

}  // namespace tav
