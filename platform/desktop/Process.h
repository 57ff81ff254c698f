#pragma once

#include <QString>
#include <QStringList>

// Child processes that the program starts itself. A program is always named by its full path:
// nothing is looked up through PATH or the current folder, and no shell sees the arguments.

// The program folder, where the companion programs lie: the folder of the running executable,
// without a trailing "/".
QString ProgramDir();
// Points ProgramDir elsewhere (tests put stand-in companions in a folder of their own); an empty
// folder restores the executable's own.
void SetProgramDir(const QString& dir);

// Starts program (an absolute path) with args, in the caller's environment and current folder.
// Returns the new process id, or 0 when it cannot be started (missing, not executable, not an
// absolute path). The child keeps none of our file descriptors beyond stdin, stdout and stderr.
qint64 SpawnProgram(const QString& program, const QStringList& args);

// True while our child pid has not ended. An ended child is collected here, and from then on
// (and for any pid we did not start) the answer is false.
bool ChildStillActive(qint64 pid);

// We no longer look after child pid. One that still runs is collected later, when it has ended,
// so that it does not linger as a zombie.
void ReleaseChild(qint64 pid);
