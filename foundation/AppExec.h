#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Show state asked for the started program; X11 lets the launcher ask the window manager for it
// once the program's window is found.
enum TWinState
{
    wNormal,
    wMinimized,
    wMaximized
};

// The process a launcher holds.
struct TAppInfo
{
    quint32 Process = 0;   // our child's process id while one is held, else 0
    quint32 ProcessId = 0; // the process id its windows carry
    quint32 Wnd = 0;       // its first top-level window, 0 until found
};

// Starts a companion program from the program folder and keeps hold of it: while it runs and has
// a window, a further Execute restores and raises that window instead of starting a second copy,
// messages can be posted to it, and it is asked to close when the launcher is destroyed.
class TAppExec : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Application READ GetApplication WRITE SetApplication)
    Q_PROPERTY(QString Parameters READ GetParameters WRITE SetParameters)
    Q_PROPERTY(bool Running READ GetRunning)
    Q_PROPERTY(int WindowState READ GetWindowStateValue WRITE SetWindowStateValue)

public:
    explicit TAppExec(QObject* AOwner = nullptr);
    // While the program runs, posts it the close request (without waiting), then lets go of it.
    ~TAppExec() override;

    // The program file, a name in the program folder.
    QString GetApplication() const { return FAppName; }
    void SetApplication(const QString& value) { FAppName = value; }
    // The arguments as one command line: blanks separate them, double quotes group.
    QString GetParameters() const { return FParam; }
    void SetParameters(const QString& value) { FParam = value; }
    TWinState GetWindowState() const { return FWinState; }
    void SetWindowState(TWinState value) { FWinState = value; }

    // True while the process we started is alive and its window, found once, still exists.
    bool GetRunning() const;
    const TAppInfo& GetAppInfo() const { return AppInfo; }

    // Brings the running program to the front (true when its window was visible or minimised),
    // or starts the program anew with the current Parameters (true when it started).
    bool Execute();

    // Posts Msg (a registered message or WM_CLOSE) with wParam and lParam to the program's window
    // while it runs; otherwise does nothing.
    void PostMessage(quint32 Msg, quint16 wParam, qint32 lParam);

    // Splits a command line by the rules the companion programs expect: blanks and tabs separate
    // arguments, double quotes group (and are removed), everything else stands as it is.
    static QStringList SplitParameters(const QString& parameters);

private:
    int GetWindowStateValue() const { return int(FWinState); }
    void SetWindowStateValue(int value);
    void Forget();

    QString FAppName;
    QString FParam;
    TWinState FWinState = wNormal;
    // Running is computed on each read and remembers the window it found.
    mutable TAppInfo AppInfo;
};
