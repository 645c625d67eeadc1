#pragma once

#include <QString>
#include <memory>

// An exclusive lock beside the catalogue, held for the whole of a rebuild:
// two rebuilds at once, in one copy of the program or in two, would each
// delete the rows and then both add them, so the second one is refused.
//
// The lock is the file Atari.ldb in the catalogue's folder (the scanners
// never catalogue that name), locked with flock and removed when the
// rebuild ends; a lock left by a program that was killed goes with it.
class RebuildLock {
public:
    // Takes the lock for the catalogue at databasePath (a Windows path).
    // Null, with *refusal set to a message for the user, when another
    // rebuild holds it or the lock file cannot be made.
    static std::unique_ptr<RebuildLock> take(const QString& databasePath, QString* refusal);

    // The Windows path of the lock file beside the catalogue.
    static QString lockPath(const QString& databasePath);

    ~RebuildLock();
    RebuildLock(const RebuildLock&) = delete;
    RebuildLock& operator=(const RebuildLock&) = delete;

private:
    RebuildLock(int fd, QString hostPath) : fd_(fd), hostPath_(std::move(hostPath)) {}

    int fd_;
    QString hostPath_;
};
