#pragma once
// A guard of a working folder: an exclusive lock on a lock file of the folder,
// held for as long as the object lives (and dropped by the system when the
// process ends, however it ends). The lock file is never replaced or deleted,
// so files of the folder may be rewritten by rename without losing the guard.

#include <QString>

namespace tav {

class FolderGuard {
public:
    enum class Outcome {
        Taken,   // this object holds the guard
        Held,    // another program (or another guard of this one) holds it
        Failed,  // the lock file cannot be opened or locked
    };

    FolderGuard() = default;
    ~FolderGuard();
    FolderGuard(const FolderGuard &) = delete;
    FolderGuard &operator=(const FolderGuard &) = delete;

    // Tries once to take the guard on `lockFile` (made when missing).
    Outcome take(const QString &lockFile);
    bool isTaken() const { return fd_ >= 0; }
    // Why the last take failed (Hungarian).
    const QString &error() const { return error_; }
    void release();

private:
    int fd_ = -1;
    QString error_;
};

}  // namespace tav
