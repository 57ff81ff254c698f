#pragma once

// LibreOffice converting a file, as the tests that check what it makes of our documents use it.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QUrl>

// Converts a file with the given filter ("pdf", "txt:Text (encoded):UTF8", ...) into work/out,
// with a private profile in work/profile so that tests can run side by side. The converted file's
// path, or empty when LibreOffice made none in time.
inline QString OfficeConvert(const QString& work, const QString& file, const QString& filter)
{
    const QString profile = QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString();
    const QString outDir = work + QStringLiteral("/out");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
             QStringLiteral("--outdir"), outDir, file});
    if (!p.waitForFinished(240000))
        return QString();
    const QString ext = filter.section(QLatin1Char(':'), 0, 0);
    const QString out =
        outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + ext;
    return QFile::exists(out) ? out : QString();
}

// The seconds LibreOffice takes to save the file again as RTF, for the benchmarks; its first start
// sets up the profile and is not counted.
inline double OfficeResaveSeconds(const QString& work, const QString& file)
{
    OfficeConvert(work, file, QStringLiteral("txt:Text (encoded):UTF8"));
    QElapsedTimer t;
    t.start();
    OfficeConvert(work, file, QStringLiteral("rtf:Rich Text Format"));
    return double(t.nsecsElapsed()) / 1e9;
}
