#pragma once

// LibreOffice converting a file, as the tests that check what it makes of our documents use it.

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
