// Which database files the copies of this program hold open. SQLite keeps no lock on a file while
// a connection is idle, so nothing else would stop one copy from moving a case file away (to compact
// it) under a connection of another copy, whose later writes would then go to a deleted file.
//
// Every open connection holds a shared flock on a small lock file of its own user, named after the
// database file's device and inode; a compaction takes it exclusively and without waiting. The lock
// file lives outside the database file on purpose: closing any descriptor of the database file would
// drop the POSIX record locks SQLite keeps on it. Lock files stay behind when a file is closed; they
// are empty, and a lock vanishes with the process that held it.
#pragma once

#include <QString>

#include <sys/types.h>

// A file as the file system knows it: follows the file across renames, and a new file put under the
// same name has another identity.
struct TFileIdentity
{
    dev_t Device = 0;
    ino_t Inode = 0;

    bool operator==(const TFileIdentity& other) const = default;
};

// The identity of the file the name refers to now; false when no file has that name.
bool FileIdentityOf(const QString& fileName, TFileIdentity& identity);

// One holder of the in-use lock of one file. Holders of one file inside one process share a single
// descriptor and only count (flock locks of two descriptors would conflict even inside one process);
// the last one to let go releases the lock.
class TFileUseLock
{
public:
    TFileUseLock() = default;
    ~TFileUseLock();
    TFileUseLock(const TFileUseLock&) = delete;
    TFileUseLock& operator=(const TFileUseLock&) = delete;

    // Marks the file as in use. While another process holds the file for itself (a compaction), waits
    // up to timeoutMs for it and then raises EDatabaseError (code dbeFileInUse) naming fileName; a lock
    // folder that cannot be used raises as well.
    void AcquireShared(const TFileIdentity& identity, const QString& fileName, int timeoutMs = WaitMs);
    // Takes the file for this holder alone, without waiting. False when any connection of this or
    // another process of the user has the file open, or when the lock cannot be had at all. While it
    // is held, opening the same file in this process only counts (the holder's own connection).
    bool TryAcquireExclusive(const TFileIdentity& identity);
    void Release();
    bool IsHeld() const { return FHeld; }

    // The lock file of a database file, in the user's own runtime folder; empty, with the reason in
    // error, when that folder cannot be made or is not private to the user.
    static QString LockFileName(const TFileIdentity& identity, QString* error = nullptr);

    static constexpr int WaitMs = 5000;

private:
    TFileIdentity FIdentity;
    bool FHeld = false;
};
