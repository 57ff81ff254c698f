#pragma once

// Shared by the tests that start the stand-in companion program: a temporary program folder with
// copies of the stand-in under the companions' names, and the reading of its log.

#include "platform/desktop/Process.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <sys/types.h>

struct TStandInLine
{
    qint64 Pid = 0;
    QString Kind; // start, arg, window, message, close
    QString Rest;
};

class TStandInFolder
{
public:
    // folderName: a subfolder of the temporary folder (may hold blanks) that serves as the
    // program folder.
    explicit TStandInFolder(const QString& folderName = QStringLiteral("Program"))
    {
        Dir = Temp.path() + QLatin1Char('/') + folderName;
        QDir().mkpath(Dir);
    }
    ~TStandInFolder()
    {
        // Nothing a test started may outlive it.
        for (qint64 pid : Pids())
            ::kill(pid_t(pid), SIGKILL);
        SetProgramDir(QString());
    }

    // Copies the stand-in into folder (default: the program folder) under name.
    static bool Place(const QString& folder, const QString& name)
    {
        const QString target = folder + QLatin1Char('/') + name;
        QFile::remove(target);
        return QFile::copy(QStringLiteral(SKIFTRA_STANDIN), target) &&
               QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool Place(const QString& name) { return Place(Dir, name); }
    void UseAsProgramDir() { SetProgramDir(Dir); }

    static QList<TStandInLine> Log(const QString& folder, const QString& name)
    {
        QList<TStandInLine> lines;
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".log"));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString text = QString::fromLocal8Bit(raw);
            const int a = text.indexOf(QLatin1Char(' '));
            if (a < 0)
                continue;
            const int b = text.indexOf(QLatin1Char(' '), a + 1);
            TStandInLine line;
            line.Pid = text.left(a).toLongLong();
            line.Kind = b < 0 ? text.mid(a + 1) : text.mid(a + 1, b - a - 1);
            line.Rest = b < 0 ? QString() : text.mid(b + 1);
            lines.append(line);
        }
        return lines;
    }
    QList<TStandInLine> Log(const QString& name) const { return Log(Dir, name); }

    QStringList Lines(const QString& name, const QString& kind, qint64 pid = 0) const
    {
        QStringList result;
        for (const TStandInLine& line : Log(name)) {
            if (line.Kind == kind && (pid == 0 || line.Pid == pid))
                result.append(line.Rest);
        }
        return result;
    }
    int Starts(const QString& name) const { return int(Lines(name, QStringLiteral("start")).size()); }

    // Every stand-in process started from this folder, by its log.
    QList<qint64> Pids() const
    {
        QList<qint64> pids;
        for (const QString& entry : QDir(Dir).entryList({QStringLiteral("*.log")})) {
            for (const TStandInLine& line : Log(Dir, entry.chopped(4))) {
                if (line.Kind == QLatin1String("start"))
                    pids.append(line.Pid);
            }
        }
        return pids;
    }

    // True once pid has ended (gone, or a zombie waiting to be collected).
    static bool Ended(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const int paren = text.lastIndexOf(')');
        return paren >= 0 && text.mid(paren + 2, 1) == "Z";
    }

    QTemporaryDir Temp;
    QString Dir;
};
