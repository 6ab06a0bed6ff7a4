/*
 * Checks that archives made by createZip come back unchanged through listZip and extractZip, and
 * that archives with bad names, links or damage are refused without leaving files behind.
 * Well-formed input comes from sampleInputs, while rawZip builds the odd archives straight through
 * libzip and hands back their bytes. Most tests work in a temporary folder of their own and
 * compare what is on disk afterwards, using tree to see every name left there. For a refused
 * archive the error result alone is not enough; the target must also hold nothing from the entries
 * that were fine.
 */
#include "platform/files/safe_zip.h"

#include "platform/core/file_paths.h"

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace tav {
namespace {

// Filled by position in the tests, so the field order matters; leaving out the third value gives
// an entry without a Unix mode.
struct RawEntry {
    QByteArray name;  // bytes as stored, nothing checked
    QByteArray bytes;
    zip_uint32_t unixMode = 0;  // 0: no Unix attributes (as Windows tools write)
};

// An archive made with libzip directly, so names our writer refuses can be stored.
QByteArray rawZip(const QString &folder, const QList<RawEntry> &entries)
{
    const QByteArray path = QFile::encodeName(folder + "/raw.zip");
    int code = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr);
    for (const RawEntry &e : entries) {
        // The last argument 0 means libzip neither copies nor frees the buffer, so the entries
        // must stay alive until zip_close has read them.
        zip_source_t *src = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const zip_int64_t i = zip_file_add(zip, e.name.constData(), src, ZIP_FL_ENC_RAW);
        EXPECT_GE(i, 0) << e.name.constData();
        // Stored without compression, the content stands literally in the archive, which lets the
        // damage test find and change one byte of it.
        zip_set_file_compression(zip, zip_uint64_t(i), ZIP_CM_STORE, 0);
        // A Unix mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is
        // 0xA1FF and is stored as 0xA1FF0000.
        zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, e.unixMode ? ZIP_OPSYS_UNIX : ZIP_OPSYS_DOS,
                                         e.unixMode << 16);
    }
    // libzip writes the file only on closing, so the bytes can be read back only after this.
    EXPECT_EQ(zip_close(zip), 0);
    const QByteArray bytes = test::readFile(QFile::decodeName(path));
    // The archive must not stay in the folder, since a caller compares the full listing of that
    // folder with what it expects.
    QFile::remove(QFile::decodeName(path));
    return bytes;
}

using test::modeOf;
using test::readFile;

// Lists relative paths, each folder before its contents and sorted by name within a level. Links
// are listed but not entered, and a folder that does not exist gives an empty list.
QStringList tree(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &i : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        out.append(i.fileName());
        if (i.isDir() && !i.isSymLink())
            for (const QString &sub : tree(i.filePath()))
                out.append(i.fileName() + "/" + sub);
    }
    return out;
}

// Zip's DOS time field counts in steps of two seconds, so the seconds used here (10, 12 and 14)
// are even and can be compared exactly.
const QDateTime kStamp(QDate(2024, 5, 6), QTime(7, 8, 10));

// Covers an executable, a file in a subfolder and an empty file with a non-ASCII name. The first
// literal is split after \x7f because the E that follows would otherwise be read as another hex
// digit; its length is 1 + 11 = 12 bytes.
QList<ZipInput> sampleInputs()
{
    return {
        {"tav_dn.exe", QByteArray("\x7f" "ELF program", 12), kStamp, true},
        {"riport/STAT1.FRX", QByteArray(5000, 'x'), kStamp.addSecs(2), false},
        {QStringLiteral("leírás őű.txt"), QByteArray(), kStamp.addSecs(4), false},
    };
}

TEST(SafeZip, CreatedArchiveListsAndExtractsWithModesAndTimes)
{
    QTemporaryDir dir;
    const auto zip = createZip(sampleInputs());
    ASSERT_TRUE(zip.ok()) << zip.error().toStdString();

    const auto list = listZip(zip.value());
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    const QList<ZipInput> inputs = sampleInputs();
    ASSERT_EQ(list.value().size(), inputs.size());
    // Entries are matched by index, so the listing must keep the order in which the inputs were
    // given.
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const ZipInput &in = inputs[i];
        const ZipEntry &e = list.value()[i];
        EXPECT_EQ(e.name, in.name);
        EXPECT_EQ(e.size, in.bytes.size());
        EXPECT_EQ(e.modified, in.modified) << e.name.toStdString();
        EXPECT_EQ(e.executable, in.executable) << e.name.toStdString();
    }

    const QString target = dir.filePath("modul");
    const auto written = extractZip(zip.value(), target);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // Only files count as written: the riport folder is created on the way but is not among the
    // three.
    EXPECT_EQ(written.value().size(), 3);
    for (const ZipInput &in : inputs) {
        const QString path = target + "/" + in.name;
        EXPECT_EQ(readFile(path), in.bytes) << in.name.toStdString();
        EXPECT_EQ(modeOf(path), in.executable ? 0755 : 0644) << in.name.toStdString();
        EXPECT_EQ(fileModified(path), in.modified) << in.name.toStdString();
    }
    EXPECT_EQ(tree(target), (QStringList{"leírás őű.txt", "riport", "riport/STAT1.FRX", "tav_dn.exe"}));
}

TEST(SafeZip, ExtractOverwritesAndCanForceTheRunBit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.filePath("TAV_DN.EXE"), "old version"));
    // Packed on Windows: no Unix mode, so no run bit of its own.
    const QByteArray zip = rawZip(dir.path(), {{"TAV_DN.EXE", "new version"}, {"readme.txt", "r"}});
    // The forced name is in lower case and the entry in upper case, so the match must ignore case.
    // The readme is not named and stays at 0644.
    const auto r = extractZip(zip, dir.path(), {.forceExecutable = {"tav_dn.exe"}});
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(readFile(dir.filePath("TAV_DN.EXE")), "new version");
    EXPECT_EQ(modeOf(dir.filePath("TAV_DN.EXE")), 0755);
    EXPECT_EQ(modeOf(dir.filePath("readme.txt")), 0644);
}

TEST(SafeZip, RefusesTheWholeArchiveWhenAnEntryLeavesTheFolder)
{
    // Both kinds of slash, absolute paths and drive letters are tried. "a/../../evil" goes down
    // one folder and up two, ending one above the target, so looking only at the start of a name
    // would miss it.
    const QByteArray bad[] = {
        "../evil", "..\\evil", "/tmp/evil", "a/../../evil", "a\\..\\..\\evil", "C:\\evil", "c:evil", "C:/evil",
        "./../evil",
    };
    for (const QByteArray &name : bad) {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        ASSERT_TRUE(QDir().mkpath(target));
        // The bad entry comes last, so an extractor that checked names while writing would already
        // have left good.txt and sub/ok.txt behind.
        const QByteArray zip = rawZip(dir.path(), {{"good.txt", "g"}, {"sub/ok.txt", "o"}, {name, "evil"}});
        const auto r = extractZip(zip, target);
        EXPECT_FALSE(r.ok()) << name.constData();
        EXPECT_TRUE(r.error().contains(QString::fromLatin1(name))) << r.error().toStdString();
        EXPECT_TRUE(tree(target).isEmpty()) << name.constData();
        EXPECT_EQ(tree(dir.path()), QStringList{"target"}) << name.constData();
    }
}

TEST(SafeZip, RefusesLinksInTheArchiveOrOnTheWay)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, target + "/sub"));
    ASSERT_TRUE(QDir().mkpath(target + "/folder"));

    struct Case {
        const char *what;
        QList<RawEntry> entries;
    };
    // The first case has a link inside the archive; the other two clash with what is already in
    // the target, where sub is a link to outside and folder is a real directory.
    const Case cases[] = {
        {"symlink entry", {{"good.txt", "g"}, {"link", "/etc", S_IFLNK | 0777}}},
        {"linked folder on the way", {{"good.txt", "g"}, {"sub/x.txt", "x"}}},
        {"folder where a file goes", {{"good.txt", "g"}, {"folder", "x"}}},
    };
    for (const auto &c : cases) {
        const auto r = extractZip(rawZip(dir.path(), c.entries), target);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(QFile::exists(target + "/good.txt")) << c.what;
    }
    EXPECT_TRUE(tree(outside).isEmpty());
}

TEST(SafeZip, DamagedArchivesGiveAnErrorAndWriteNothing)
{
    QTemporaryDir dir;
    const QByteArray good = rawZip(dir.path(), {{"first.txt", "first"}, {"second.txt", "SECOND CONTENT"}});
    QByteArray badCrc = good;
    // Changing S to s keeps every length and offset intact, so only the checksum of the second
    // entry disagrees. The first entry is still sound, yet it must not be written either.
    badCrc[badCrc.indexOf("SECOND CONTENT")] = 's';

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Cutting 10 bytes breaks the end record, which takes 22 bytes at the tail of an archive
    // without a comment.
    const Case cases[] = {
        {"crc", badCrc},
        {"truncated", good.left(good.size() - 10)},
        {"junk", QByteArray(300, '\x5a')},
        {"header only", QByteArray("PK\x03\x04")},
    };
    for (const auto &c : cases) {
        const QString target = dir.filePath(c.what);
        const auto r = extractZip(c.bytes, target);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.error().isEmpty()) << c.what;
        EXPECT_TRUE(tree(target).isEmpty()) << c.what;
    }
}

TEST(SafeZip, ReadsDosCodePageNames)
{
    QTemporaryDir dir;
    // "leírás.txt" in CP852, without the UTF-8 flag.
    const auto list = listZip(rawZip(dir.path(), {{"le\xa1r\xa0s \x8b.txt", "x"}}));
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    // 0xA1 and 0xA0 are í and á in CP437 as well, but 0x8B is ő only in CP852 and ï in CP437, so
    // that letter shows which code page was used.
    EXPECT_EQ(list.value().value(0).name, QStringLiteral("leírás ő.txt"));
}

TEST(SafeZip, WorksOnArchiveFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tasql_friss.zip");
    ASSERT_TRUE(createZipFile(path, sampleInputs()).ok());
    const auto list = listZipFile(path);
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    EXPECT_EQ(list.value().size(), 3);
    const auto r = extractZipFile(path, dir.filePath("frissit"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(readFile(dir.filePath("frissit/tav_dn.exe")), sampleInputs()[0].bytes);

    const auto missing = listZipFile(dir.filePath("nincs.zip"));
    EXPECT_FALSE(missing.ok());
    // The error must name the file that could not be opened.
    EXPECT_TRUE(missing.error().contains("nincs.zip")) << missing.error().toStdString();
}

TEST(SafeZip, PacksAFileWithItsTimeAndRunBit)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath("modul.exe");
    ASSERT_TRUE(test::writeFile(exe, "program"));
    ::chmod(QFile::encodeName(exe).constData(), 0755);
    // Set after the content is written, as writing would move the modification time again.
    ASSERT_TRUE(setFileModified(exe, kStamp).ok());

    const auto input = zipInputFromFile(exe, "modul.exe");
    ASSERT_TRUE(input.ok()) << input.error().toStdString();
    const auto zip = createZip({input.value()});
    ASSERT_TRUE(zip.ok());
    const auto list = listZip(zip.value());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value().value(0).modified, kStamp);
    EXPECT_TRUE(list.value().value(0).executable);

    EXPECT_FALSE(zipInputFromFile(dir.filePath("nincs.exe"), "x").ok());
    // The writer refuses a name that climbs out of the folder, so such an archive cannot be made
    // with createZip.
    EXPECT_FALSE(createZip({{"../x", "y", {}, false}}).ok());
    // No inputs is not an error: the result must still be an archive that lists as empty.
    const auto empty = createZip({});
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(listZip(empty.value()).value().isEmpty());
}

}  // namespace
}  // namespace tav
