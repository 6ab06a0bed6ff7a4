// Two launcher processes on one working folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Limits against a hang, not measures of speed.
constexpr int kLimitMs = 60000;

class Launcher {
public:
    explicit Launcher(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(folder);
        process_.start(QStringLiteral(TAV_LAUNCHER_CHILD), QStringList());
    }
    ~Launcher()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kLimitMs))
            process_.kill();
    }
    // Reads its output until `text` has come (false when it ended first).
    bool waitFor(const QByteArray &text)
    {
        while (!output_.contains(text)) {
            if (!process_.waitForReadyRead(kLimitMs))
                return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // Lets a held start-up go on and waits for the end; the exit code.
    int finish()
    {
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(kLimitMs));
        output_ += process_.readAllStandardOutput();
        return process_.exitCode();
    }
    const QByteArray &output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};

TEST(TwoLaunchers, SecondIsRefusedWhileTheFirstRunsAndANewStartWorksAfterIt)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("tav3.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Defaults]\r\n");
    ini.close();

    Launcher first(dir.path());
    ASSERT_TRUE(first.waitFor("READY")) << first.output().toStdString();

    Launcher second(dir.path());
    EXPECT_EQ(second.finish(), 1);
    EXPECT_TRUE(second.output().contains("BOX 16 Egyszer már belépett ebbe a rendszerbe!")) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains("READY"));

    EXPECT_EQ(first.finish(), 0);  // no login form yet: it ends after saying so
    EXPECT_TRUE(first.output().contains("ENDED"));

    Launcher third(dir.path());
    EXPECT_TRUE(third.waitFor("READY")) << third.output().toStdString();
    third.finish();
}

}  // namespace
