#include "platform/desktop/Process.h"

#include <cerrno>
#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QString ProgramDirOverride;
// Children we started and have not yet collected; a pid stays ours (it cannot be reused) until
// waitpid has collected it.
QSet<qint64> LiveChildren;
QSet<qint64> ReleasedChildren;

void CollectReleased()
{
    for (auto it = ReleasedChildren.begin(); it != ReleasedChildren.end();) {
        int status = 0;
        const pid_t r = waitpid(pid_t(*it), &status, WNOHANG);
        if (r == 0) {
            ++it;
        } else {
            LiveChildren.remove(*it);
            it = ReleasedChildren.erase(it);
        }
    }
}

} // namespace

QString ProgramDir()
{
    if (!ProgramDirOverride.isEmpty())
        return ProgramDirOverride;
    return QCoreApplication::applicationDirPath();
}

void SetProgramDir(const QString& dir)
{
    QString cleaned = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
    ProgramDirOverride = cleaned;
}

qint64 SpawnProgram(const QString& program, const QStringList& args)
{
    CollectReleased();
    if (program.isEmpty() || !QDir::isAbsolutePath(program))
        return 0;
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return 0;

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(args.size()) + 1);
    encoded.push_back(path);
    for (const QString& arg : args)
        encoded.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and nothing blocked, whatever we changed.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The child inherits none of our descriptors beyond the standard three (the X connection,
    // open database files).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the path is used as it stands, never searched for.
    const int rc = posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0 || pid <= 0)
        return 0;
    LiveChildren.insert(pid);
    return pid;
}

bool ChildStillActive(qint64 pid)
{
    CollectReleased();
    if (pid <= 0 || !LiveChildren.contains(pid))
        return false;
    int status = 0;
    const pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0)
        return true;
    LiveChildren.remove(pid);
    ReleasedChildren.remove(pid);
    return false;
}

void ReleaseChild(qint64 pid)
{
    if (ChildStillActive(pid))
        ReleasedChildren.insert(pid);
}
