/*
 * Checks the path helpers against real files in temporary folders: separators, lookup without
 * regard to letter case, reducing a name to its last part, a private temp folder, deletion by
 * pattern and modification times. Each test that touches the disk makes its own QTemporaryDir,
 * which removes itself at the end, so the tests share no state and may run in any order. Expected
 * values depend on a file system that tells upper from lower case, and the permission and
 * immutability checks use Linux calls directly.
 */
#include "platform/core/file_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace tav {
namespace {

// Creates an empty file, or empties an existing one. The assertion leaves this helper alone, so
// the calling test goes on after a failure here.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(FilePaths, NativePathAcceptsBothSeparators)
{
    EXPECT_EQ(nativePath("Common\\"), "Common/");
    EXPECT_EQ(nativePath("dbf\\tlt"), "dbf/tlt");
    EXPECT_EQ(nativePath("riport/a\\b.frx"), "riport/a/b.frx");
}

TEST(FilePaths, ResolvesNamesWithoutRegardToLetterCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("Common/riport"));
    touch(root + "/Common/riport/stat1.frx");
    // Two files that differ in letter case alone. They make the lookup ambiguous, which the
    // EBDOCOK cases below need.
    touch(root + "/Common/ebdocok.pdf");
    touch(root + "/Common/EBDOCOK.PDF");
    struct Case {
        const char *relative;
        QString expected;
    };
    const Case cases[] = {
        {"COMMON\\RIPORT\\STAT1.FRX", root + "/Common/riport/stat1.frx"},
        {"common/riport/Stat1.Frx", root + "/Common/riport/stat1.frx"},
        {"Common\\EBDOCOK.PDF", root + "/Common/EBDOCOK.PDF"},  // the exact spelling first
        {"Common\\Ebdocok.pdf", root + "/Common/EBDOCOK.PDF"},  // then the first in name order
        {"common\\uj\\Nincs.txt", root + "/Common/uj/Nincs.txt"},  // missing parts as given
        {"Common\\", root + "/Common"},
        {"", root},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvePath(root, c.relative), c.expected) << c.relative;
}

TEST(FilePaths, SafeFileNameKeepsOnlyTheLastComponent)
{
    struct Case {
        QString value;
        std::optional<QString> expected;
    };
    // Nullopt stands for a name with nothing usable left. Backslash, slash and the colon of a
    // drive all end a component, and trailing blanks and dots are cut off, so "név. . " becomes
    // "név". "dir/" is refused rather than reduced to dir. The zero character is added as a QChar
    // because a literal would end there.
    const Case cases[] = {
        {"leiras.pdf", QString("leiras.pdf")},
        {"leiras.pdf      ", QString("leiras.pdf")},  // a padded character column
        {"..\\tav3.ini", QString("tav3.ini")},
        {"../../etc/passwd", QString("passwd")},
        {"/abs/x.txt", QString("x.txt")},
        {"C:\\Windows\\x.exe", QString("x.exe")},
        {"c:x.exe", QString("x.exe")},
        {"a\\..\\..\\x", QString("x")},
        {"név. . ", QString("név")},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"dir\\..", std::nullopt},
        {"dir/", std::nullopt},
        {QString("a") + QChar(0) + "b", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeFileName(c.value), c.expected) << c.value.toStdString();
}

TEST(FilePaths, PrivateTempFolderIsTheUsersOnly)
{
    QTemporaryDir dir;
    const auto first = privateTempFolderIn(dir.path(), "tavirka");
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first.value()).constData(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits besides the permissions, so none of those
    // may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Made loose by someone: tightened again on the next call.
    ::chmod(QFile::encodeName(first.value()).constData(), 0777);
    // The folder exists already, so this call has to accept it and repair its mode instead of
    // failing.
    ASSERT_TRUE(privateTempFolderIn(dir.path(), "tavirka").ok());
    ASSERT_EQ(::stat(QFile::encodeName(first.value()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A link or a file in its place is refused.
    ASSERT_TRUE(QFile::link(first.value(), dir.filePath("link")));
    // The link leads to a folder that would pass on its own, with the right owner and mode 0700.
    // Refusing it shows that the entry itself is examined and not what it points to.
    EXPECT_FALSE(privateTempFolderIn(dir.path(), "link").ok());
    touch(dir.filePath("file"));
    EXPECT_FALSE(privateTempFolderIn(dir.path(), "file").ok());

    const auto shared = privateTempFolder();
    ASSERT_TRUE(shared.ok()) << shared.error().toStdString();
    EXPECT_TRUE(QFileInfo(shared.value()).isDir());
}

TEST(FilePaths, RemoveMatchingDeletesOnlyMatchingFilesOfTheFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Near misses stand beside the matches: _temp has no dot, x_temp.dbf has something in front,
    // and a.tmpl has a longer ending. _TEMP.FPT and B.TMP match in spite of their letter case.
    for (const char *name : {"_temp.dbf", "_TEMP.FPT", "_temp", "x_temp.dbf", "a.tmp", "B.TMP", "a.tmpl", "keep.dbf"})
        touch(root + "/" + name);
    // A folder whose own name fits *.tmp, with a matching file inside: neither may be removed.
    ASSERT_TRUE(QDir(root).mkdir("sub.tmp"));
    touch(root + "/sub.tmp/inner.tmp");

    struct Case {
        const char *pattern;
        int removed;
    };
    // The cases run in order on the same folder. The second *.tmp finds nothing left, and that is
    // a success with count 0, not an error.
    const Case cases[] = {{"_temp.*", 2}, {"*.tmp", 2}, {"*.tmp", 0}};
    for (const auto &c : cases) {
        const auto r = removeMatching(root, c.pattern);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(r.value(), c.removed) << c.pattern;
    }
    QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList{"_temp", "a.tmpl", "keep.dbf", "sub.tmp", "x_temp.dbf"}));
    EXPECT_TRUE(QFile::exists(root + "/sub.tmp/inner.tmp"));
    // A pattern with a path in it is refused outright, so deletion cannot leave the given folder.
    EXPECT_FALSE(removeMatching(root, "../*.dbf").ok());
}

// Marks `path` immutable (nobody, root included, may delete it) or not;
// false where the file system cannot.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first and one bit is changed, so the other attributes of the file
    // survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // The && skips the write when reading failed. Otherwise flags would start from 0 and wipe the
    // attributes that could not be read.
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST(FilePaths, RemoveMatchingGoesOnPastAFileThatWillNotGo)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"a.tmp", "b.tmp", "c.tmp"})
        touch(root + "/" + name);
    // Setting this flag needs a privilege as well as support by the file system, so the test is
    // skipped where either is lacking.
    if (!setImmutable(root + "/b.tmp", true))
        GTEST_SKIP() << "this file system cannot keep a file from deletion";
    const auto r = removeMatching(root, "*.tmp");
    // Cleared before the assertions, because a failed ASSERT returns at once and the temporary
    // folder could then not be removed.
    setImmutable(root + "/b.tmp", false);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains("b.tmp")) << r.error().toStdString();
    // Both a.tmp and c.tmp are gone, so one failure neither stops the loop nor undoes what was
    // deleted, and the error still names the file that stayed.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{"b.tmp"});
}

TEST(FilePaths, ModificationTimeIsReadAndSetToTheSecond)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.dbf");
    // A missing file has no time at all, which is reported as an empty optional rather than an
    // invalid date.
    EXPECT_FALSE(fileModified(path).has_value());
    touch(path);
    // A whole second, so the comparison below holds even if fractions are not kept.
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 30, 0));
    ASSERT_TRUE(setFileModified(path, when).ok());
    EXPECT_EQ(fileModified(path), when);
    // Setting the time must not create the file.
    EXPECT_FALSE(setFileModified(dir.filePath("nincs"), when).ok());
}

}  // namespace
}  // namespace tav
