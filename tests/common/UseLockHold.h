// Holds a case file's in-use lock the way another copy of the program (or its compaction) does:
// through a descriptor of the test's own on the lock file, which the program's registry knows
// nothing of.
#pragma once

#include "platform/sql/UseLock.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Takes the lock with the flock operation given (LOCK_SH as an open connection, LOCK_EX as a
// compaction), without waiting. Returns the descriptor, whose closing ends the hold, or -1.
inline int HoldUseLock(const QString& path, int operation)
{
    TFileIdentity identity;
    if (!FileIdentityOf(path, identity))
        return -1;
    const QString name = TFileUseLock::LockFileName(identity);
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, operation | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
