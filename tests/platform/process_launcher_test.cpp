/*
 * Starts real child processes and looks up and runs the program that a desktop environment
 * associates with a file. The children are shell scripts that write their arguments to a file and
 * finish with the line "vege"; waitForFile() polls for that line, since the launcher does not wait
 * for the child. AssociationTest points the XDG variables at a temporary folder filled with
 * desktop entries, so the user's own associations play no part, and puts the variables back
 * afterwards.
 */
#include "platform/os/process_launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace tav {
namespace {

// The text of a file a child process writes; waits for it (a limit against a
// hang, not a measure of speed).
QString waitForFile(const QString &path, const QString &lastLine)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QString text;
    // The file is opened anew each round because the child may not have created it yet or may have
    // written only part of it. On a time-out the text read so far is returned, so the caller's
    // comparison shows what was missing.
    while (elapsed.elapsed() < 20000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(f.readAll());
            if (text.endsWith(lastLine))
                break;
        }
        QThread::msleep(10);
    }
    return text;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed ASSERT leaves this helper only: the calling test is marked as failed but goes on.
    // The bytes reach the disk when `f` is destroyed on return, before a child can be started to
    // read them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(ProcessLauncher, StartsAChildWithItsArgumentsAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With -c the argument after the script becomes $0, so "$@" begins at "két szó", and printf
    // repeats its format for each argument. A blank, a quote, $HOME and * would come out changed
    // if another shell took part. The relative out.txt also shows that the child runs in the given
    // folder.
    const QStringList args{"-c", "printf '%s|' \"$@\" > out.txt; echo vege >> out.txt", "sh", "két szó", "a\"b", "$HOME", "*"};
    const IoStatus r = startDetached("/bin/sh", args, dir.path());
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(waitForFile(dir.filePath("out.txt"), "vege\n").toStdString(), "két szó|a\"b|$HOME|*|vege\n");
}

TEST(ProcessLauncher, ReportsWhatCouldNotStart)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("nem_futtathato"), "#!/bin/sh\n");  // no run bit
    const struct {
        QString program;
        QString folder;
        const char *mentions;
    } cases[] = {
        {"/nincs/ilyen/program", "", "/nincs/ilyen/program"},
        {"nincs_ilyen_program_sehol", "", "nincs_ilyen_program_sehol"},
        {dir.filePath("nem_futtathato"), "", "nem_futtathato"},
        {"/bin/sh", dir.filePath("nincs_mappa"), "nincs_mappa"},
    };
    for (const auto &c : cases) {
        const IoStatus r = startDetached(c.program, {"-c", "true"}, c.folder);
        EXPECT_FALSE(r.ok()) << c.program.toStdString();
        EXPECT_TRUE(r.error().contains(c.mentions)) << r.error().toStdString();
    }
}

// A desktop environment of its own: XDG folders in a temporary folder (the
// system's data folder stays, for the MIME database).
class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The old values are kept before any variable is changed, in the order of kVariables,
        // which TearDown() relies on.
        for (const char *v : kVariables)
            saved << qgetenv(v);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("etc")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("sysdata") + ":/usr/share"));

        // The viewer writes the arguments it got, one a line.
        viewer = dir.filePath("my apps/viewer.sh");
        // The blank in the folder name makes quoting in the Exec lines necessary. The script
        // writes next to itself, so the place of its output does not depend on the working folder.
        writeFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opened.txt\"\necho vege >> \"$(dirname \"$0\")/opened.txt\"\n");
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Has no MimeType and is reached through mimeapps.list. In its Exec line \s stands for a
        // blank, %f for the file and %% for a percent sign; %i gives nothing, as the entry has no
        // icon.
        writeFile(dir.filePath("data/applications/tavview.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Néző\nName[hu]=Néző\n"
                  "Exec=\"" + viewer.toUtf8() + "\" --title \"két\\sszó\" %f %i 100%%\n");
        // %U passes a URL where %f passes a path.
        writeFile(dir.filePath("sysdata/applications/kep.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=\"" + viewer.toUtf8() + "\" %U\nMimeType=image/png;image/gif;\n");
        // This entry and the next two claim application/zip, and each is unusable for its own
        // reason: hidden, program missing, or run in a terminal.
        writeFile(dir.filePath("sysdata/applications/rejtett.desktop"),
                  "[Desktop Entry]\nExec=/bin/true\nHidden=true\nMimeType=application/zip;\n");
        writeFile(dir.filePath("data/applications/hianyzik.desktop"),
                  "[Desktop Entry]\nExec=/nincs/ilyen/nezo %f\nMimeType=application/zip;\n");
        writeFile(dir.filePath("data/applications/terminalos.desktop"),
                  "[Desktop Entry]\nExec=/bin/true %f\nTerminal=true\nMimeType=text/plain;application/zip;\n");
        // The defaults are tried from left to right, and tavview.desktop is the first usable one.
        writeFile(dir.filePath("config/mimeapps.list"),
                  "[Default Applications]\ntext/plain=nincs.desktop;terminalos.desktop;tavview.desktop;\n");
    }
    void TearDown() override
    {
        // A null array means that the variable was not set before, so it is removed again; putting
        // back an empty value would leave it set.
        for (int i = 0; i < 4; ++i)
            saved[i].isNull() ? qunsetenv(kVariables[i]) : qputenv(kVariables[i], saved[i]);
    }

    static constexpr const char *kVariables[4] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    QTemporaryDir dir;
    QList<QByteArray> saved;
    QString viewer;
};

TEST_F(AssociationTest, FindsTheProgramOfTheFilesType)
{
    // The test creates none of these files, so the type comes from the name. Without a usable
    // program the result is an empty string.
    const struct {
        const char *file;
        bool found;
    } cases[] = {
        {"jegyzet.txt", true},     // the default of text/plain (the first is not installed, the next runs in a terminal)
        {"adat.csv", true},        // CSV derives from text/plain
        {"KEP.PNG", true},         // declared by an installed entry
        {"csomag.zip", false},     // only entries hidden, in a terminal, or whose program is missing
        {"adat.tavirka_ismeretlen", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(associatedProgram(dir.filePath(c.file)).toStdString(), (c.found ? viewer : QString()).toStdString()) << c.file;
}

TEST_F(AssociationTest, OpensTheFileWithTheArgumentsOfTheEntry)
{
    const QString file = dir.filePath("jegyzet.txt");
    writeFile(file, "szöveg\n");
    const IoStatus r = openWithAssociatedProgram(file);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(waitForFile(dir.filePath("my apps/opened.txt"), "vege\n").toStdString(),
              ("--title\nkét szó\n" + file + "\n100%\nvege\n").toStdString());

    // Without this the next wait would find the old text, which already ends with "vege", and
    // return at once.
    QFile::remove(dir.filePath("my apps/opened.txt"));
    const QString picture = dir.filePath("kep.png");
    writeFile(picture, "");
    ASSERT_TRUE(openWithAssociatedProgram(picture).ok());
    EXPECT_EQ(waitForFile(dir.filePath("my apps/opened.txt"), "vege\n").toStdString(),
              (QUrl::fromLocalFile(picture).toString() + "\nvege\n").toStdString());
}

TEST_F(AssociationTest, OpeningFailsWithoutFileOrProgram)
{
    // This file exists but has no usable program; nincs.txt has a type with a program but does not
    // exist. The two causes give different messages.
    writeFile(dir.filePath("csomag.zip"), "PK");
    const struct {
        const char *file;
        const char *message;
    } cases[] = {
        {"nincs.txt", "Nem találom a fájlt"},
        {"csomag.zip", "Nincs program társítva"},
    };
    for (const auto &c : cases) {
        const IoStatus r = openWithAssociatedProgram(dir.filePath(c.file));
        EXPECT_FALSE(r.ok()) << c.file;
        EXPECT_TRUE(r.error().startsWith(c.message)) << r.error().toStdString();
    }
}

}  // namespace
}  // namespace tav
