/*
 * Checks writeFileAtomically in a real temporary folder by the bytes, the file mode and the
 * folder's listing after a write. The content goes into a temporary file that is then renamed over
 * the target, which is why a link is replaced rather than followed and a folder in the way
 * survives. The mode comes from the caller if given, otherwise from the replaced file. The last
 * test looks at the temporary itself through a hook, which is set before the write and taken off
 * after it.
 */
#include "platform/core/atomic_file.h"

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tav {
namespace {

using test::modeOf;
using test::readFile;

// Only the named files: no temporary left behind.
QStringList entries(const QTemporaryDir &dir)
{
    // Hidden and system entries are listed too, otherwise a leftover temporary with a leading dot
    // would go unseen.
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFile, WritesNewAndReplacesExistingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tav3.ini");
    struct Step {
        QByteArray bytes;
    };
    // The second step gives its length, 8 with the leading NUL and the last byte, because a plain
    // literal would end at the NUL. Empty content and then 1 MiB follow, each replacing what the
    // step before wrote.
    const Step steps[] = {{"first\r\n"}, {QByteArray("\0binary\xff", 8)}, {""}, {QByteArray(1 << 20, 'x')}};
    for (const auto &s : steps) {
        const IoStatus r = writeFileAtomically(path, s.bytes);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(readFile(path), s.bytes);
        EXPECT_EQ(entries(dir), QStringList{"tav3.ini"});
    }
}

TEST(AtomicFile, KeepsTheModeOfTheReplacedFileUnlessToldOtherwise)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    ASSERT_TRUE(writeFileAtomically(path, "a", {.mode = 0640}).ok());
    EXPECT_EQ(modeOf(path), 0640);
    ASSERT_TRUE(writeFileAtomically(path, "b").ok());
    EXPECT_EQ(modeOf(path), 0640);
    // A mode given by the caller wins over the 0640 of the file being replaced.
    ASSERT_TRUE(writeFileAtomically(path, "c", {.mode = 0755}).ok());
    EXPECT_EQ(modeOf(path), 0755);
}

TEST(AtomicFile, ReplacesASymlinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(writeFileAtomically(outside, "keep").ok());
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(writeFileAtomically(link, "new").ok());
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_EQ(readFile(link), "new");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(AtomicFile, FailureNamesTheFileAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath("nincs/f.txt");
    const IoStatus r = writeFileAtomically(missingFolder, "x");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains("nincs")) << r.error().toStdString();
    EXPECT_TRUE(entries(dir).isEmpty());

    // A folder in the way of the target: the rename fails, the folder stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_FALSE(writeFileAtomically(dir.filePath("sub"), "x").ok());
    EXPECT_EQ(entries(dir), QStringList{"sub"});
}

TEST(AtomicFile, TheTemporaryIsPrivateFromItsFirstByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tav3.ini");
    struct Case {
        const char *what;
        int oldMode;  // -1: no old file
        int finalMode;
    };
    const Case cases[] = {{"a new file", -1, 0644}, {"a readable file replaced", 0644, 0644}, {"a private file", 0600, 0600}};
    // The 0644 expected of a new file depends on the process's mask, so it is fixed at 022 here
    // and put back at the end.
    const mode_t mask = ::umask(022);
    for (const Case &c : cases) {
        QFile::remove(path);
        if (c.oldMode >= 0) {
            ASSERT_TRUE(writeFileAtomically(path, "[Old]\n", {.mode = c.oldMode}).ok());
        }
        // Stays -1 if the hook is not called for the filled temporary, which fails the check
        // below.
        int modeWhileFilled = -1;
        setWriteStepHook([&](WriteStep step, const QString &file) {
            if (step == WriteStep::TemporaryFilled)
                modeWhileFilled = modeOf(file);
        });
        const IoStatus written = writeFileAtomically(path, "ServerConPass=titok\n");
        // The hook refers to modeWhileFilled of this pass, so it is removed before the assertion
        // that can leave the function.
        setWriteStepHook({});
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_EQ(modeWhileFilled, 0600) << c.what;
        EXPECT_EQ(modeOf(path), c.finalMode) << c.what;
    }
    ::umask(mask);
}

}  // namespace
}  // namespace tav
