#pragma once

// Makes a stand-in the desktop's default program for RTF files, marked by its first argument, with
// the desktop's folders under a test's own root, so that nothing of the user's desktop comes in.

#include "tests/common/FileBytes.h"

#include <QDir>
#include <QString>

inline void MakeDesktopRtfProgram(const QString& root, const QString& program, const QString& mark)
{
    const QDir dir(root);
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString data = dir.filePath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");
    WriteFile(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\napplication/rtf=standin-rtf.desktop;\n");
    WriteFile(data + QStringLiteral("/applications/standin-rtf.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=RTF\nExec=%1 %2 %f\n")
                  .arg(program, mark)
                  .toUtf8());
}
