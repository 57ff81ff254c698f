// Measures the program's start on a real X server (used by scripts/bench-start; not a test):
//
//   skiftra_bench_probe <program> <home> <runs> [<case file>]
//
// Each run starts the program with HOME set to <home> and measures, from the moment of the start,
// the time until its main window is mapped. With a case file, the program is started with it on the
// command line and the time until the case is open is measured as well: the case counts as open
// when the recent-files list names it, which the program writes as the last step of opening. The
// peak resident memory of the run (VmHWM) is sampled until the program has ended. Then the window
// is asked to close. One line per run: "shown_ms opened_ms peak_kb".
#include "platform/desktop/NativeWindows.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name)
{
    xcb_connection_t* c = Connection();
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    free(r);
    return atom;
}

// The program's main window once it is mapped: a viewable top-level window of the process that is
// larger than the splash window.
xcb_window_t MappedMainWindow(qint64 pid)
{
    xcb_connection_t* c = Connection();
    static const xcb_atom_t pidAtom = Atom("_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours = p && xcb_get_property_value_length(p) == 4 &&
                          *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
        free(p);
        if (!ours)
            continue;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width > 400)
            found = children[i];
        free(a);
        free(g);
    }
    free(tree);
    return found;
}

qint64 PeakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || !Connection()) {
        fprintf(stderr, "usage (on X11): skiftra_bench_probe <program> <home> <runs> [<case file>]\n");
        return 2;
    }
    const QString program = args[1], home = args[2], caseFile = args.size() > 4 ? args[4] : QString();
    const int runs = args[3].toInt();
    const QString mru = home + QStringLiteral("/Documents/Veltrano Skiftra/Skiftra.mru");

    for (int run = 0; run < runs; ++run) {
        QFile::remove(mru);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(program, caseFile.isEmpty() ? QStringList{} : QStringList{caseFile});
        if (!process.waitForStarted(10000))
            return 3;
        const qint64 pid = process.processId();
        qint64 shown = -1, opened = -1, peak = 0;
        xcb_window_t window = 0;
        while (timer.elapsed() < 60000) {
            if (!window && (window = MappedMainWindow(pid)) != 0)
                shown = timer.elapsed();
            if (window && !caseFile.isEmpty() && opened < 0) {
                QFile list(mru);
                if (list.open(QIODevice::ReadOnly) && list.readAll().contains(caseFile.toUtf8()))
                    opened = timer.elapsed();
            }
            peak = qMax(peak, PeakKb(pid));
            if (window && (caseFile.isEmpty() || opened >= 0))
                break;
            QThread::usleep(500);
        }
        if (!window)
            return 4;
        PostWindowMessage(TWindowId(window), WM_CLOSE, 0, 0);
        // Sampled until the end: closing compacts the case.
        while (process.state() != QProcess::NotRunning) {
            peak = qMax(peak, PeakKb(pid));
            process.waitForFinished(5);
        }
        printf("%lld %lld %lld\n", shown, opened, peak);
        fflush(stdout);
    }
    return 0;
}
