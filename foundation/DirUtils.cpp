#include "foundation/DirUtils.h"

#include "platform/desktop/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool LookUpSpecialFolder(int CSIDL, QString& Path)
{
    if (CSIDL != CSIDL_PERSONAL)
        return false;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        return false;
    Path = dir;
    return true;
}

} // namespace

void GetSpecialFolder(int CSIDL, QString& Path)
{
    LookUpSpecialFolder(CSIDL, Path);
}

void GetMyDocumentsDir(const QString& SubDir, QString& Path)
{
    // A fresh account often has no documents folder yet; without it no setting could be stored,
    // so it is made here.
    if (LookUpSpecialFolder(CSIDL_PERSONAL, Path) && !QFileInfo(Path).isDir())
        QDir().mkpath(Path);
    if (!QFileInfo(Path).isDir() || SubDir.isEmpty())
        return;
    Path = Path.endsWith(u'/') ? Path + SubDir : Path + u'/' + SubDir;
    if (!QFileInfo(Path).isDir())
        QDir().mkpath(Path);
}

QString GetProgramMallarDir()
{
    // The same program folder in which the companion programs are looked for.
    QString dir = ProgramDir();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("Mallar");
}

QString GetUserDataDir()
{
    QString path;
    GetMyDocumentsDir(QStringLiteral("Veltrano Skiftra"), path);
    return path;
}
