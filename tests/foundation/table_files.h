#pragma once
// Local table files for the tests of the procedure library: a working folder
// of its own as the current folder, tables written there, and a second
// process that holds a lock on one of them.

#include "platform/data_scope.h"
#include "platform/key_expression.h"
#include "platform/local_table.h"
#include "platform/scripted_ui_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tav::test {

inline Field textField(const char *name, int width)
{
    Field f;
    f.name = QString::fromLatin1(name);
    f.type = Type::Character;
    f.width = width;
    return f;
}

// Writes the table `path` with one character column per field and `rows` of
// texts; with `tagField` the table gets an index tag on that field.
inline void writeTextTable(const QString &path, const FieldList &fields, const QList<QStringList> &rows,
                           const char *tagField = nullptr)
{
    TableOpenResult made = LocalTable::create(path, fields);
    ASSERT_TRUE(made.ok()) << made.error.message.toStdString();
    for (const QStringList &texts : rows) {
        Row row;
        for (const QString &t : texts)
            row << Value::character(t);
        ASSERT_GT(made.store->append(row), 0) << made.store->lastError().toStdString();
    }
    if (tagField) {
        const QString field = QString::fromLatin1(tagField);
        ASSERT_TRUE(made.store->addTag(IndexTagDefinition::on(field, makeKeyFunction(field, fields).value())));
        ASSERT_TRUE(LocalTable::of(*made.store)->saveTags(*made.store).ok());
    }
}

// A working folder of its own as the current folder, a scripted UI host and
// a data scope.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString path(const QString &name) const { return work_.filePath(name); }

    QTemporaryDir work_;
    QString previous_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
    DataScope scope_;
};

// Another program holding a byte-range lock on a file (its whole open or one
// record, see table_lock.h) until it is released or destroyed.
class LockingProcess {
public:
    LockingProcess(const QString &file, std::int64_t offset)
    {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return;
        const QByteArray name = QFile::encodeName(file);
        child_ = ::fork();
        if (child_ == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            char c = fd >= 0 && lockRange(fd, offset, 1, true) == LockOutcome::Locked ? 'y' : 'n';
            (void)!::write(ready_[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        locked_ = child_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    ~LockingProcess()
    {
        if (child_ > 0) {
            (void)!::write(release_[1], "x", 1);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    bool locked() const { return locked_; }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool locked_ = false;
};

}  // namespace tav::test
