#pragma once

// What the stand-in programs record: each writes the arguments it was started with to the file
// named by SKIFTRA_STANDIN_LOG, each ended by a NUL byte.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <optional>

inline QStringList StandInArgs(const QByteArray& log)
{
    QStringList args;
    const QList<QByteArray> parts = log.split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        args.append(QString::fromUtf8(parts[i]));
    return args;
}

// The arguments of the started stand-in, or nullopt when none was started within the time. The
// log is removed, so that the next start is told from this one.
inline std::optional<QStringList> WaitForStandInArgs(const QString& logFile, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(logFile)) {
        if (timer.elapsed() > waitMs)
            return std::nullopt;
        QTest::qWait(20);
    }
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList args = StandInArgs(f.readAll());
    f.close();
    QFile::remove(logFile);
    return args;
}
