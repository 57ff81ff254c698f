#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

// Top-level windows of other programs and the messages posted to them, over the X11 connection
// of the application. A registered message is the X atom of its name; posting a message sends the
// window a client message of that atom with wParam and lParam in its first two data longs.
// Without an X server (the offscreen platform, Wayland) no window is ever found, nothing is
// posted and nothing is received.

// An X11 window id; 0 is no window.
using TWindowId = quint32;

// The close request: posting it sends the ICCCM WM_DELETE_WINDOW protocol message. Atoms of
// registered names never take this value.
constexpr quint32 WM_CLOSE = 0x0010;

// True when the application runs on X11 and the functions below reach real windows.
bool HasWindowSystem();

// The message number of a name, the same for every program on the display; 0 without X11.
quint32 RegisterWindowMessage(const QString& name);

// The first top-level window, in stacking order from the top, whose _NET_WM_PID is pid; 0 when
// the process has none (yet).
TWindowId FindProcessWindow(qint64 pid);

// True while window exists.
bool IsWindow(TWindowId window);

// Restores window (maps it, also out of the iconic state) and returns whether it was visible
// before: mapped, or iconic (a minimised window counts as visible).
bool RestoreWindow(TWindowId window);

// Raises window to the top of the stacking order without moving or resizing it, and asks the
// window manager to activate it.
void BringWindowToTop(TWindowId window);

// Ask the window manager to minimise window (ICCCM WM_CHANGE_STATE to the iconic state) or to
// maximise it (EWMH _NET_WM_STATE, both directions); without a window manager nothing changes.
void MinimiseWindow(TWindowId window);
void MaximiseWindow(TWindowId window);

// Posts msg to window without waiting; false when it could not be sent.
bool PostWindowMessage(TWindowId window, quint32 msg, quint32 wParam, qint32 lParam);

// Receives one registered message sent to the application's windows. Exists for the lifetime
// of the object; inert without X11.
class TWindowMessageFilter : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TWindowMessageFilter(quint32 message, QObject* parent = nullptr);
    ~TWindowMessageFilter() override;

    quint32 Message() const { return FMessage; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // window: the application's window that received it.
    void Received(TWindowId window, quint32 wParam, qint32 lParam);

private:
    quint32 FMessage;
};
