#include "platform/sql/UseLock.h"

#include "platform/sql/Sql.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

bool FileIdentityOf(const QString& fileName, TFileIdentity& identity)
{
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return false;
    identity.Device = st.st_dev;
    identity.Inode = st.st_ino;
    return true;
}

namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The user's private runtime folder, or a private folder of the user's own under /tmp where the
// session names none. Every copy of the program run by the user must arrive at the same folder.
QString MakeLockFolder(QString& error)
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // Qt checks that the folder belongs to the user and is closed to others.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    const QString folder = QStringLiteral("/tmp/skiftra-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("Mappen %1 kan inte skapas: %2").arg(folder, SystemError(errno));
        return {};
    }
    // Anyone may create a name under /tmp: a folder placed there by another user, or a link, could let
    // that user hold or break our locks.
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = QStringLiteral("Mappen %1 tillhör inte användaren.").arg(folder);
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        error = QStringLiteral("Mappen %1 kan inte stängas för andra användare: %2")
                    .arg(folder, SystemError(errno));
        return {};
    }
    return folder;
}

struct TEntry
{
    int Fd = -1;
    int Count = 0;
};

using TKey = std::pair<dev_t, ino_t>;

struct TRegistry
{
    std::mutex Mutex;
    std::map<TKey, TEntry> Entries;
    bool FolderKnown = false;
    QString Folder;
    QString FolderError;
};

// Never destroyed: a connection in a static object may still close after the end of main.
TRegistry& Registry()
{
    static TRegistry* registry = new TRegistry;
    return *registry;
}

TKey KeyOf(const TFileIdentity& identity)
{
    return {identity.Device, identity.Inode};
}

QString LockFileNameLocked(TRegistry& registry, const TFileIdentity& identity, QString* error)
{
    if (!registry.FolderKnown) {
        registry.Folder = MakeLockFolder(registry.FolderError);
        registry.FolderKnown = !registry.Folder.isEmpty();
        if (!registry.FolderKnown) {
            if (error)
                *error = registry.FolderError;
            return {};
        }
    }
    return registry.Folder + QStringLiteral("/skiftra-%1-%2.lock")
                                 .arg(qulonglong(identity.Device))
                                 .arg(qulonglong(identity.Inode));
}

enum class TTry
{
    Taken,
    Busy,
    Failed,
};

// Opens the lock file and tries the lock once, without waiting; the caller holds the registry mutex.
TTry TryLock(TRegistry& registry, const TFileIdentity& identity, int operation, QString& error)
{
    const QString name = LockFileNameLocked(registry, identity, &error);
    if (name.isEmpty())
        return TTry::Failed;
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = QStringLiteral("Låsfilen %1 kan inte öppnas: %2").arg(name, SystemError(errno));
        return TTry::Failed;
    }
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK)
            return TTry::Busy;
        error = QStringLiteral("Låsfilen %1 kan inte låsas: %2").arg(name, SystemError(saved));
        return TTry::Failed;
    }
    registry.Entries[KeyOf(identity)] = TEntry{fd, 1};
    return TTry::Taken;
}

} // namespace

TFileUseLock::~TFileUseLock()
{
    Release();
}

QString TFileUseLock::LockFileName(const TFileIdentity& identity, QString* error)
{
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.Mutex);
    return LockFileNameLocked(registry, identity, error);
}

void TFileUseLock::AcquireShared(const TFileIdentity& identity, const QString& fileName, int timeoutMs)
{
    Release();
    TRegistry& registry = Registry();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            const std::lock_guard guard(registry.Mutex);
            const auto it = registry.Entries.find(KeyOf(identity));
            if (it != registry.Entries.end()) {
                ++it->second.Count;
                FIdentity = identity;
                FHeld = true;
                return;
            }
            QString error;
            switch (TryLock(registry, identity, LOCK_SH, error)) {
            case TTry::Taken:
                FIdentity = identity;
                FHeld = true;
                return;
            case TTry::Failed:
                throw EDatabaseError(QStringLiteral("Filen \"%1\" kan inte öppnas: %2").arg(fileName, error),
                                     dbeGeneral);
            case TTry::Busy:
                if (deadline.hasExpired())
                    throw EDatabaseError(QStringLiteral("Filen \"%1\" kan inte öppnas just nu: ett annat "
                                                        "fönster av programmet komprimerar den. Försök igen "
                                                        "om en stund.")
                                             .arg(fileName),
                                         dbeFileInUse);
                break;
            }
        }
        // Wait outside the mutex, so that other files can be opened and closed meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TFileUseLock::TryAcquireExclusive(const TFileIdentity& identity)
{
    Release();
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.Mutex);
    if (registry.Entries.count(KeyOf(identity)) != 0)
        return false;
    QString error;
    if (TryLock(registry, identity, LOCK_EX, error) != TTry::Taken)
        return false;
    FIdentity = identity;
    FHeld = true;
    return true;
}

void TFileUseLock::Release()
{
    if (!FHeld)
        return;
    FHeld = false;
    TRegistry& registry = Registry();
    const std::lock_guard guard(registry.Mutex);
    const auto it = registry.Entries.find(KeyOf(FIdentity));
    if (it == registry.Entries.end())
        return;
    if (--it->second.Count == 0) {
        // Closing the only descriptor of the lock file ends the lock.
        ::close(it->second.Fd);
        registry.Entries.erase(it);
    }
}
