#pragma once

// The X11 side that the stand-in companion programs share: a top-level window carrying the
// process id (so that a launcher finds it) and taking WM_DELETE_WINDOW (so that it can be asked to
// close).

#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// A stand-in logs to a file of its own and writes nothing else, so it lets go of the output it
// inherited: left running after the test that started it has crashed, it would otherwise keep that
// output open, and the test runner would wait for it until its own time ran out. It does not end
// with its parent, for a program that starts it may end first and still have asked it to close.
inline void LetGoOfOutput()
{
    const int null = open("/dev/null", O_RDWR);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
}

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

struct TCompanionWindow
{
    xcb_window_t Window = 0;
    xcb_atom_t Protocols = XCB_ATOM_NONE;
    xcb_atom_t DeleteWindow = XCB_ATOM_NONE;

    // Whether event is the window manager's request to close this window.
    bool IsCloseRequest(const xcb_generic_event_t* event) const
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return m->type == Protocols && m->data.data32[0] == DeleteWindow;
    }
};

// Creates the window, width by height, and sets its properties; the caller maps it.
inline TCompanionWindow CreateCompanionWindow(xcb_connection_t* c, uint16_t width, uint16_t height)
{
    TCompanionWindow w;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    w.Window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w.Window, screen->root, 10, 10, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.Window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    w.Protocols = Atom(c, "WM_PROTOCOLS");
    w.DeleteWindow = Atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.Window, w.Protocols, XCB_ATOM_ATOM, 32, 1,
                        &w.DeleteWindow);
    return w;
}
