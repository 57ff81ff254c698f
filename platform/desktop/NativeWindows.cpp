#include "platform/desktop/NativeWindows.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const QByteArray& name, bool onlyIfExists = false)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

xcb_window_t Root(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The first 32-bit value of a property, or fallback when the window has none.
quint32 CardinalProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                         quint32 fallback)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    quint32 value = fallback;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        memcpy(&value, xcb_get_property_value(reply), 4);
    free(reply);
    return value;
}

QList<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t window)
{
    QList<xcb_window_t> result;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!reply)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(reply);
    const int count = xcb_query_tree_children_length(reply);
    // The server lists children bottom first; the top of the stack comes first here.
    for (int i = count - 1; i >= 0; --i)
        result.append(children[i]);
    free(reply);
    return result;
}

// The window among window and its descendants (a window manager's frame holds the program's own
// window) that carries pid; depth limits the search to the frame levels that managers use.
xcb_window_t FindPid(xcb_connection_t* c, xcb_window_t window, quint32 pid, xcb_atom_t pidAtom, int depth)
{
    if (CardinalProperty(c, window, pidAtom, XCB_ATOM_CARDINAL, 0) == pid)
        return window;
    if (depth <= 0)
        return XCB_WINDOW_NONE;
    for (xcb_window_t child : Children(c, window)) {
        if (xcb_window_t found = FindPid(c, child, pid, pidAtom, depth - 1))
            return found;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

bool HasWindowSystem()
{
    return Connection() != nullptr;
}

quint32 RegisterWindowMessage(const QString& name)
{
    xcb_connection_t* c = Connection();
    if (!c || name.isEmpty())
        return 0;
    return Atom(c, name.toUtf8());
}

TWindowId FindProcessWindow(qint64 pid)
{
    xcb_connection_t* c = Connection();
    if (!c || pid <= 0 || pid > 0xffffffffLL)
        return 0;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID", true);
    if (pidAtom == XCB_ATOM_NONE)
        return 0; // no window on the display has ever carried a pid
    for (xcb_window_t top : Children(c, Root(c))) {
        if (xcb_window_t found = FindPid(c, top, quint32(pid), pidAtom, 2))
            return found;
    }
    return 0;
}

bool IsWindow(TWindowId window)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return false;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool exists = reply != nullptr;
    free(reply);
    return exists;
}

bool RestoreWindow(TWindowId window)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return false;
    const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    // ICCCM WM_STATE: 3 is IconicState, the X form of a minimised window.
    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    const bool iconic = CardinalProperty(c, window, wmState, wmState, 0) == 3;
    xcb_map_window(c, window);
    xcb_flush(c);
    return mapped || iconic;
}

namespace {

// A request about window to the window manager, which listens on the root window.
void AskWindowManager(xcb_connection_t* c, TWindowId window, const QByteArray& type,
                      std::initializer_list<quint32> data)
{
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, type);
    int i = 0;
    for (quint32 value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace

void BringWindowToTop(TWindowId window)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // A window manager decides the stacking of the windows it manages; _NET_ACTIVE_WINDOW asks it
    // to raise and activate this one (source 2: a request on the user's behalf).
    AskWindowManager(c, window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME});
}

void MinimiseWindow(TWindowId window)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return;
    AskWindowManager(c, window, "WM_CHANGE_STATE", {3}); // 3: IconicState
}

void MaximiseWindow(TWindowId window)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return;
    // 1: add the states; the last 1: a request from an ordinary program
    AskWindowManager(
        c, window, "_NET_WM_STATE",
        {1, Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), 1});
}

bool PostWindowMessage(TWindowId window, quint32 msg, quint32 wParam, qint32 lParam)
{
    xcb_connection_t* c = Connection();
    if (!c || window == 0 || msg == 0)
        return false;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    if (msg == WM_CLOSE) {
        event.type = Atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
    } else {
        event.type = msg;
        event.data.data32[0] = wParam;
        event.data.data32[1] = quint32(lParam);
    }
    // An empty event mask delivers the event to the program that created the window.
    xcb_void_cookie_t cookie =
        xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    if (error) {
        free(error);
        return false;
    }
    return true;
}

TWindowMessageFilter::TWindowMessageFilter(quint32 message, QObject* parent)
    : QObject(parent), FMessage(message)
{
    if (FMessage != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowMessageFilter::~TWindowMessageFilter()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || FMessage == 0)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* event = static_cast<const xcb_client_message_event_t*>(message);
    if (event->format != 32 || event->type != FMessage)
        return false;
    const TWindowId window = event->window;
    const quint32 wParam = event->data.data32[0];
    const qint32 lParam = qint32(event->data.data32[1]);
    // Handled as an ordinary queued event, so that a failing handler reaches the application's
    // error handling like any other.
    QMetaObject::invokeMethod(
        this, [this, window, wParam, lParam]() { emit Received(window, wParam, lParam); },
        Qt::QueuedConnection);
    return true;
}
