// A stand-in for a companion program (help viewer, calculator, template manager) in tests.
//
// It logs to "<its own path>.log", one line per event, each line beginning with its process id:
//   <pid> start <number of arguments>
//   <pid> arg <argument>            (once per argument, in order)
//   <pid> window <X11 window id>    (once its top-level window is mapped)
//   <pid> message <atom name> <first data long> <second data long>
//   <pid> close                     (on WM_DELETE_WINDOW, after which it exits)
// The environment variable STANDIN_DELAY_MS holds back its window for that many milliseconds.
// It exits by itself after two minutes, so that no test leaves it behind.
#include "tests/common/CompanionWindow.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

FILE* Log = nullptr;

void Line(const std::string& text)
{
    fprintf(Log, "%d %s\n", int(getpid()), text.c_str());
    fflush(Log);
}

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!r)
        return "?";
    std::string name(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
    free(r);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    LetGoOfOutput();
    const std::string logName = std::string(argv[0]) + ".log";
    Log = fopen(logName.c_str(), "a");
    if (!Log)
        return 2;
    Line("start " + std::to_string(argc - 1));
    for (int i = 1; i < argc; ++i)
        Line(std::string("arg ") + argv[i]);

    if (const char* delay = getenv("STANDIN_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(atoi(delay)));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        Line("nodisplay");
        return 3;
    }
    const TCompanionWindow companion = CreateCompanionWindow(c, 200, 100);
    const xcb_window_t window = companion.Window;
    const char title[] = "stand-in";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof(title) - 1, title);
    xcb_map_window(c, window);
    xcb_flush(c);
    Line("window " + std::to_string(window));

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (std::chrono::steady_clock::now() < end) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if (companion.IsCloseRequest(event)) {
                Line("close");
                free(event);
                xcb_destroy_window(c, window);
                xcb_disconnect(c);
                fclose(Log);
                return 0;
            }
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
                Line("message " + AtomName(c, m->type) + " " + std::to_string(m->data.data32[0]) + " " +
                     std::to_string(int32_t(m->data.data32[1])));
            }
            free(event);
        }
        if (xcb_connection_has_error(c))
            break;
        poll(&fd, 1, 200);
    }
    xcb_disconnect(c);
    fclose(Log);
    return 0;
}
