#include "foundation/Global.h"

#include "foundation/AppExec.h"
#include "foundation/Settings.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Process.h"
#include "platform/format/Format.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QVariant>
#include <QWidget>
#include <unistd.h>

TAppExec* HelpExec = nullptr;
quint32 HelpMessage = 0;

namespace {

const char HelpContextProperty[] = "HelpContext";

void DestroyHelpExec()
{
    delete HelpExec;
    HelpExec = nullptr;
}

// What the foundation sets up as soon as the application object exists, before any window.
void StartFoundation()
{
    AppFormatSettings = TFormatSettings::FromLocale(QLocale::system());
    if (!HelpExec) {
        HelpExec = new TAppExec();
        HelpExec->SetApplication(QStringLiteral("QuarvHelp.exe"));
        HelpExec->SetWindowState(wNormal);
        // Released while the window system is still there, so that a running viewer can be
        // asked to close.
        qAddPostRoutine(DestroyHelpExec);
    }
}

QString HelpFolder()
{
    if (AppSettings && !AppSettings->GetExeDir().isEmpty())
        return AppSettings->GetExeDir();
    return ProgramDir() + QLatin1Char('/');
}

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartFoundation)

void SetHelpContext(QWidget* widget, int context)
{
    if (widget)
        widget->setProperty(HelpContextProperty, context);
}

int GetHelpContext(const QWidget* widget)
{
    return widget ? widget->property(HelpContextProperty).toInt() : 0;
}

void ShowHelpTopic(int Context)
{
    if (Context == 0) {
        // The focused control, else the nearest part around it with a help context, up to its window.
        const QWidget* control = QApplication::focusWidget();
        while (control && GetHelpContext(control) == 0 && !control->isWindow() && control->parentWidget())
            control = control->parentWidget();
        if (control)
            Context = GetHelpContext(control);
    }
    if (!HelpExec)
        return;
    if (HelpExec->GetRunning()) {
        HelpExec->PostMessage(HelpMessage, quint16(Context), 0);
        return;
    }
    HelpExec->SetParameters(QStringLiteral("\"") + HelpFolder() + QStringLiteral("Skiftra.qhf\" ") +
                            QString::number(Context));
    HelpExec->Execute();
}

int MessageOkCancel(const QString& Text)
{
    return Dialogs().MessageDlg(DialogParent(), TApplication::Title(), Text.left(2048), TMsgDlgType::Warning,
                                mbOK | mbCancel, mbOK);
}

bool ConfirmDeleteRow()
{
    return Dialogs().MessageDlg(DialogParent(), TApplication::Title(),
                                QStringLiteral("Är du säker på att du vill radera aktiv rad?"),
                                TMsgDlgType::Confirmation, mbOK | mbCancel, mbOK) == mrOk;
}

QString FileBehindLinks(const QString& Name)
{
    const QFileInfo info(Name);
    if (!info.isSymLink())
        return Name;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? Name : target;
}

bool CopyFileForceDir(const QString& Source, const QString& Dest)
{
    const QFileInfo target(FileBehindLinks(Dest));
    const QString folder = target.absolutePath();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return false;
    // A read-only target (no write permission for its owner, whoever runs the program) is not
    // replaced, as the platform's copy would refuse it.
    if (target.exists() && !(target.permissions() & QFile::WriteOwner))
        return false;
    QFile source(Source);
    if (!QFileInfo(Source).isFile() || !source.open(QIODevice::ReadOnly))
        return false;

    // The copy is named after its target, unless that would pass the file system's limit of 255
    // bytes for a name.
    QString stem = target.fileName();
    if (QFile::encodeName(stem).size() > 200)
        stem = QStringLiteral("kopia");
    QTemporaryFile copy(folder + QStringLiteral("/.") + stem + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof(buffer));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (copy.write(buffer, n) != n)
            return false;
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        return false;
    // The copy takes the source's permission bits, a read-only source giving a read-only copy.
    // (The "User" flags describe what the running user may do, not the file's own bits.)
    constexpr QFile::Permissions ModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    copy.setPermissions(source.permissions() & ModeBits);
    const QByteArray from = QFile::encodeName(copy.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    copy.setAutoRemove(false);
    return true;
}

bool CopyFileIfMissing(const QString& Source, const QString& Dest)
{
    if (QFileInfo::exists(Dest) || QFileInfo(Dest).isSymLink())
        return false;
    if (!CopyFileForceDir(Source, Dest))
        return false;
    QFile copy(Dest);
    const QFile::Permissions permissions = copy.permissions();
    if (!(permissions & QFile::WriteOwner) || !(permissions & QFile::ReadOwner))
        copy.setPermissions((permissions & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)) |
                            QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString AppendPath(const QString& Dir, const QString& Name)
{
    if (Dir.isEmpty())
        return Name;
    if (Dir.endsWith(QLatin1Char('/')))
        return Dir + Name;
    return Dir + QLatin1Char('/') + Name;
}
