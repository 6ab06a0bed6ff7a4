#pragma once
// Another program that holds byte-range locks on a file (the whole open or one
// record, see platform/table_lock.h) until release() or its end. A real child
// process, so the locks are those of another program, not of this one.

#include "platform/table/table_lock.h"

#include <QFile>
#include <QString>

#include <initializer_list>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tav::test {

struct LockedRange {
    std::int64_t offset;
    bool exclusive;
};

class LockingProcess {
public:
    LockingProcess(const QString &file, std::initializer_list<LockedRange> ranges)
    {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return;
        const QByteArray name = QFile::encodeName(file);
        const std::vector<LockedRange> wanted(ranges);
        child_ = ::fork();
        if (child_ == 0) {
            // Only system calls from here on: the child must not touch the
            // parent's threads or heap state.
            const int fd = ::open(name.constData(), O_RDWR);
            bool ok = fd >= 0;
            for (const LockedRange &r : wanted)
                ok = ok && lockRange(fd, r.offset, 1, r.exclusive) == LockOutcome::Locked;
            char c = ok ? 'y' : 'n';
            (void)!::write(ready_[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        locked_ = child_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    // One exclusive range.
    LockingProcess(const QString &file, std::int64_t offset) : LockingProcess(file, {{offset, true}}) {}
    ~LockingProcess() { release(); }
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    bool locked() const { return locked_; }
    void release()
    {
        if (child_ > 0) {
            (void)!::write(release_[1], "x", 1);
            int status = 0;
            ::waitpid(child_, &status, 0);
            child_ = -1;
        }
        for (int &fd : {std::ref(ready_[0]), std::ref(ready_[1]), std::ref(release_[0]), std::ref(release_[1])})
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool locked_ = false;
};

}  // namespace tav::test
