// A stand-in for the calculator in tests. Started as the calculator is started ("/T Skiftra /W
// <window>"), it shows a window of its own (carrying its process id, so that the launcher finds
// it), and each time a file "<its own path>.post" appears it deletes the file and posts the
// registered message "MivraMessage" to the window named after /W, as the real calculator does when
// the user hands a value back. It logs to "<its own path>.log": "start", "arg <argument>",
// "window <id>", "posted <target>", "close". It exits on WM_DELETE_WINDOW, or after two minutes.
#include "tests/common/CompanionWindow.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

FILE* Log = nullptr;

void Line(const std::string& text)
{
    fprintf(Log, "%s\n", text.c_str());
    fflush(Log);
}

} // namespace

int main(int argc, char** argv)
{
    LetGoOfOutput();
    const std::string self = argv[0];
    Log = fopen((self + ".log").c_str(), "a");
    if (!Log)
        return 2;
    Line("start");
    xcb_window_t target = 0;
    for (int i = 1; i < argc; ++i) {
        Line(std::string("arg ") + argv[i]);
        if (std::strcmp(argv[i], "/W") == 0 && i + 1 < argc)
            target = xcb_window_t(std::strtoul(argv[i + 1], nullptr, 10));
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        Line("nodisplay");
        return 3;
    }
    const TCompanionWindow companion = CreateCompanionWindow(c, 120, 160);
    const xcb_window_t window = companion.Window;
    const xcb_atom_t mivra = Atom(c, "MivraMessage");
    xcb_map_window(c, window);
    xcb_flush(c);
    Line("window " + std::to_string(window));

    const std::string postFile = self + ".post";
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
            free(event);
        }
        if (xcb_connection_has_error(c))
            break;
        if (access(postFile.c_str(), F_OK) == 0 && target != 0) {
            unlink(postFile.c_str());
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = target;
            message.type = mivra;
            xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            xcb_flush(c);
            Line("posted " + std::to_string(target));
        }
        poll(&fd, 1, 50);
    }
    xcb_disconnect(c);
    fclose(Log);
    return 0;
}
