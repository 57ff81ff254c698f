#include "foundation/AppExec.h"

#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/Process.h"

#include <QDir>

TAppExec::TAppExec(QObject* AOwner) : QObject(AOwner) {}

TAppExec::~TAppExec()
{
    if (GetRunning())
        PostWindowMessage(AppInfo.Wnd, WM_CLOSE, 0, 0);
    Forget();
}

void TAppExec::SetWindowStateValue(int value)
{
    if (value >= wNormal && value <= wMaximized)
        FWinState = TWinState(value);
}

bool TAppExec::GetRunning() const
{
    if (AppInfo.Process == 0)
        return false;
    if (!ChildStillActive(AppInfo.Process))
        return false;
    // A window once found stays ours for this process, even after it has been destroyed.
    if (AppInfo.Wnd == 0) {
        AppInfo.Wnd = FindProcessWindow(AppInfo.ProcessId);
        // X11 leaves a window's first state to the program that shows it; the asked state is
        // passed on the one way left to us, as a request to the window manager once the window
        // is there.
        if (AppInfo.Wnd != 0 && FWinState == wMinimized)
            MinimiseWindow(AppInfo.Wnd);
        else if (AppInfo.Wnd != 0 && FWinState == wMaximized)
            MaximiseWindow(AppInfo.Wnd);
    }
    return AppInfo.Wnd != 0 && IsWindow(AppInfo.Wnd);
}

void TAppExec::Forget()
{
    if (AppInfo.Process != 0)
        ReleaseChild(AppInfo.Process);
    AppInfo = TAppInfo();
}

bool TAppExec::Execute()
{
    if (GetRunning()) {
        const bool wasVisible = RestoreWindow(AppInfo.Wnd);
        BringWindowToTop(AppInfo.Wnd);
        return wasVisible;
    }
    Forget();
    if (FAppName.isEmpty())
        return false;
    // The companion is looked for in the program folder only, never through PATH or the current
    // folder, so that a program of the same name planted there is never run.
    const QString program = QDir::cleanPath(QDir(ProgramDir()).filePath(FAppName));
    const qint64 pid = SpawnProgram(program, SplitParameters(FParam));
    if (pid <= 0)
        return false;
    AppInfo.Process = quint32(pid);
    AppInfo.ProcessId = quint32(pid);
    return true;
}

void TAppExec::PostMessage(quint32 Msg, quint16 wParam, qint32 lParam)
{
    if (GetRunning())
        PostWindowMessage(AppInfo.Wnd, Msg, wParam, lParam);
}

QStringList TAppExec::SplitParameters(const QString& parameters)
{
    QStringList result;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar ch : parameters) {
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (ch == QLatin1Char(' ') || ch == QLatin1Char('\t'))) {
            if (inArgument)
                result.append(current);
            current.clear();
            inArgument = false;
        } else {
            current.append(ch);
            inArgument = true;
        }
    }
    if (inArgument)
        result.append(current);
    return result;
}
