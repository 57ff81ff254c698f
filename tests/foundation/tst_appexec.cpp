#include "foundation/AppExec.h"
#include "platform/desktop/NativeWindows.h"
#include "StandIn.h"

#include <csignal>
#include <memory>
#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* X()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name)
{
    // Passing 0 for only_if_exists makes the server create the atom if needed, so the reply holds
    // an id for the name.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(X(), xcb_intern_atom(X(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r->atom;
    free(r);
    return atom;
}

// A round trip: every request sent before has been handled by the server.
void Sync()
{
    // Replies come back in request order, so once this reply arrives every earlier request on the
    // connection has been processed.
    free(xcb_get_input_focus_reply(X(), xcb_get_input_focus(X()), nullptr));
}

bool Mapped(TWindowId window)
{
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(X(), xcb_get_window_attributes(X(), window), nullptr);
    // A missing reply counts as unmapped; an unviewable window (mapped under an unmapped parent)
    // counts as mapped.
    const bool mapped = r && r->map_state != XCB_MAP_STATE_UNMAPPED;
    free(r);
    return mapped;
}

// True when window a stands above window b among the root window's children. (Other tests may
// show windows on the same display meanwhile, so the very top is not ours to check.)
bool Above(xcb_window_t a, xcb_window_t b)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X())).data->root;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(X(), xcb_query_tree(X(), root), nullptr);
    const xcb_window_t* children = xcb_query_tree_children(r);
    int ia = -1, ib = -1;
    for (int i = 0; i < xcb_query_tree_children_length(r); ++i) {
        if (children[i] == a)
            ia = i;
        if (children[i] == b)
            ib = i;
    }
    free(r);
    // The tree lists children from bottom to top, so a higher index means higher in the stack; if
    // either window is not a direct child, the result is false.
    return ia >= 0 && ib >= 0 && ia > ib;
}

// What a window manager does when the user minimises a window: unmap it and mark it iconic.
void Minimise(TWindowId window, bool markIconic)
{
    xcb_unmap_window(X(), window);
    if (markIconic) {
        // Per ICCCM the first long 3 is IconicState and the second is the icon window, 0 for none.
        const uint32_t state[2] = {3, 0};
        xcb_change_property(X(), XCB_PROP_MODE_REPLACE, window, Atom("WM_STATE"), Atom("WM_STATE"), 32, 2,
                            state);
    }
    // Makes the unmap and the property change take effect before the test reads the window's
    // state.
    Sync();
}

} // namespace

class TestAppExec : public QObject
{
    Q_OBJECT

    // A launcher of "QuarvHelp.exe" whose program runs and whose window has been found.
    static std::unique_ptr<TAppExec> StartRunning(const QString& parameters = QString())
    {
        // Returns null if Execute fails or if GetRunning does not turn true within ten seconds.
        auto exec = std::make_unique<TAppExec>();
        exec->SetApplication("QuarvHelp.exe");
        exec->SetParameters(parameters);
        if (!exec->Execute())
            return nullptr;
        if (!QTest::qWaitFor([&]() { return exec->GetRunning(); }, 10000))
            return nullptr;
        return exec;
    }

private slots:
    // Every test needs a display, so the run stops here with a clear message when none exists.
    void initTestCase() { QVERIFY2(HasWindowSystem(), "the launcher tests need an X server"); }

    void NewOrFailedLauncherIsNotRunning()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        TAppExec exec;
        // A fresh launcher starts in wNormal, with no process, and it is not running.
        QCOMPARE(exec.GetWindowState(), wNormal);
        QVERIFY(!exec.GetRunning());
        exec.SetApplication("QuarvHelp.exe"); // not in the program folder
        QVERIFY(!exec.Execute());
        QVERIFY(!exec.GetRunning());
        QCOMPARE(exec.GetAppInfo().Process, 0u);
        exec.PostMessage(RegisterWindowMessage("QuarvHelp"), 1, 0); // does nothing
    }

    void ArgumentsArriveSplitLikeACommandLine_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("empty: no arguments") << "" << QStringList{};
        QTest::newRow("calculator") << "/T Skiftra /W 4194305"
                                    << QStringList{"/T", "Skiftra", "/W", "4194305"};
        QTest::newRow("quoted path with blanks")
            << "\"/a b/Skiftra.qhf\" 26" << QStringList{"/a b/Skiftra.qhf", "26"};
        QTest::newRow("runs of blanks") << "  a \t b  " << QStringList{"a", "b"};
        QTest::newRow("quotes inside a word") << "x\"y z\"w" << QStringList{"xy zw"};
        // An empty quoted pair still yields an argument, unlike a run of blanks, which yields
        // none.
        QTest::newRow("empty quotes") << "\"\" a" << QStringList{"", "a"};
        // A backslash neither escapes a blank nor is dropped: the trailing one stays in "b\".
        QTest::newRow("backslash is ordinary") << "a\\ b\\" << QStringList{"a\\", "b\\"};
        QTest::newRow("Swedish letters") << "\"Åsa Öberg\"" << QStringList{"Åsa Öberg"};
        // No 255-character limit: a long command line arrives whole.
        QTest::newRow("long") << QString(1000, 'x') + " y" << QStringList{QString(1000, 'x'), "y"};
    }
    // The split is checked once as a pure function and again as the argv the started process
    // really receives.
    void ArgumentsArriveSplitLikeACommandLine()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        QCOMPARE(TAppExec::SplitParameters(parameters), arguments);

        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("Mivra.exe"));
        TAppExec exec;
        exec.SetApplication("Mivra.exe");
        exec.SetParameters(parameters);
        QVERIFY(exec.Execute());
        const qint64 pid = exec.GetAppInfo().ProcessId;
        // The process logs on its own schedule, so the test waits up to ten seconds; filtering by
        // pid ignores any other copy.
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("Mivra.exe", "start", pid).size(), 1, 10000);
        QTRY_COMPARE(folder.Lines("Mivra.exe", "arg", pid), arguments);
        // The start line carries argc - 1, so the split yields no extra or missing argv entries.
        QCOMPARE(folder.Lines("Mivra.exe", "start", pid).first(), QString::number(arguments.size()));
    }

    void HelpCommandLineFromAFolderWithBlanks()
    {
        // A program folder whose path holds blanks checks that the program's own path is not
        // split.
        TStandInFolder folder("Program med blanksteg");
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        const QString helpFile = folder.Dir + "/Skiftra.qhf";
        auto exec = StartRunning("\"" + helpFile + "\" 26");
        QVERIFY(exec);
        QTRY_COMPARE(folder.Lines("QuarvHelp.exe", "arg"), (QStringList{helpFile, "26"}));
    }

    void RunningProgramIsBroughtBackNotStartedAgain_data()
    {
        QTest::addColumn<bool>("unmap");
        QTest::addColumn<bool>("iconic");
        // In every row the window ends mapped and raised with one start logged; result is only
        // what Execute reports, and it is false for a window that is unmapped but not iconic.
        QTest::addColumn<bool>("result");
        QTest::newRow("visible") << false << false << true;
        QTest::newRow("minimised") << true << true << true;
        QTest::newRow("hidden") << true << false << false;
    }
    void RunningProgramIsBroughtBackNotStartedAgain()
    {
        QFETCH(bool, unmap);
        QFETCH(bool, iconic);
        QFETCH(bool, result);
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        auto exec = StartRunning("first");
        QVERIFY(exec);
        const TWindowId window = exec->GetAppInfo().Wnd;
        QTRY_COMPARE(folder.Lines("QuarvHelp.exe", "window"), QStringList{QString::number(window)});
        // Another window on top, so that raising shows.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        if (unmap)
            Minimise(window, iconic);
        QTRY_COMPARE(Mapped(window), !unmap);
        QVERIFY(!Above(window, xcb_window_t(other.winId())));

        exec->SetParameters("second");
        QCOMPARE(exec->Execute(), result);
        Sync();
        QTRY_VERIFY(Mapped(window));
        QTRY_VERIFY(Above(window, xcb_window_t(other.winId())));
        // A second start would log another start line and the argument "second"; only "first" may
        // appear.
        QCOMPARE(folder.Starts("QuarvHelp.exe"), 1);
        QTRY_COMPARE(folder.Lines("QuarvHelp.exe", "arg"), QStringList{"first"});
    }

    // The asked show state goes to the window manager as soon as the launcher finds the window:
    // a minimise or maximise request for that window, and none for the normal state. A second
    // connection listens on the root window as a window manager does.
    void WindowStateReachesTheWindowManager_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("normal") << int(wNormal) << QStringList{};
        QTest::newRow("minimised") << int(wMinimized) << QStringList{"WM_CHANGE_STATE 3"};
        QTest::newRow("maximised") << int(wMaximized)
                                   << QStringList{"_NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT "
                                                  "_NET_WM_STATE_MAXIMIZED_HORZ 1"};
    }
    void WindowStateReachesTheWindowManager()
    {
        QFETCH(int, state);
        QFETCH(QStringList, requests);
        // A separate connection, so that it receives the events sent to the root window as a
        // window manager would.
        xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([manager] { xcb_disconnect(manager); });
        QVERIFY(!xcb_connection_has_error(manager));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(manager, root, XCB_CW_EVENT_MASK, &mask);
        // A round trip so that the event selection holds before the launcher starts and sends
        // anything.
        free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));

        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("Mivra.exe"));
        TAppExec exec;
        exec.SetApplication("Mivra.exe");
        exec.SetWindowState(TWinState(state));
        QVERIFY(exec.Execute());
        QTRY_VERIFY_WITH_TIMEOUT(exec.GetRunning(), 10000);
        const TWindowId window = exec.GetAppInfo().Wnd;
        // A second read looks for nothing and asks for nothing again.
        QVERIFY(exec.GetRunning());
        Sync();
        const auto name = [&](xcb_atom_t atom) {
            xcb_get_atom_name_reply_t* r =
                xcb_get_atom_name_reply(manager, xcb_get_atom_name(manager, atom), nullptr);
            const QString text =
                r ? QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r))
                  : QString();
            free(r);
            return text;
        };
        QStringList got;
        // Every event that has reached the listener, after a round trip that lets the server hand
        // over what it holds for it.
        const auto received = [&] {
            free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
            while (xcb_generic_event_t* e = xcb_poll_for_event(manager)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    const QString type = name(m->type);
                    // Only requests about the launched window count, since other clients may send
                    // messages to the same root.
                    if (m->window == window && (type == "WM_CHANGE_STATE" || type == "_NET_WM_STATE")) {
                        // For WM_CHANGE_STATE the first long is the asked state, 3 being iconic;
                        // for _NET_WM_STATE it is the action, 1 meaning add, followed by two state
                        // atoms and the source indication.
                        QString line = type + QLatin1Char(' ') + QString::number(m->data.data32[0]);
                        if (type == "_NET_WM_STATE")
                            line += QLatin1Char(' ') + name(m->data.data32[1]) + QLatin1Char(' ') +
                                    name(m->data.data32[2]) + QLatin1Char(' ') +
                                    QString::number(m->data.data32[3]);
                        got << line;
                    }
                }
                free(e);
            }
            // got lives outside the lambda, so events gathered in earlier retries of QTRY_COMPARE
            // are kept and compared in full.
            return got;
        };
        // Where no request is to come there is nothing to wait for: the time lets one that should
        // not be sent arrive.
        if (requests.isEmpty())
            QTest::qWait(300);
        QTRY_COMPARE(received(), requests);
    }

    void TwoQuickStartsBeforeAWindowStartTwoCopies()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        // The delay holds back the first copy's window, so the second Execute cannot find it and
        // starts a new copy.
        qputenv("STANDIN_DELAY_MS", "1500");
        TAppExec exec;
        exec.SetApplication("QuarvHelp.exe");
        const bool first = exec.Execute();
        const qint64 firstPid = exec.GetAppInfo().ProcessId;
        const bool second = exec.Execute();
        const qint64 secondPid = exec.GetAppInfo().ProcessId;
        // Unset before the QVERIFYs, so a failing check does not leave the delay set for later
        // tests.
        qunsetenv("STANDIN_DELAY_MS");
        QVERIFY(first && second);
        QVERIFY(firstPid != secondPid);
        QTRY_COMPARE_WITH_TIMEOUT(folder.Starts("QuarvHelp.exe"), 2, 10000);
        // Both copies run (they may log their start in either order), and the launcher holds the second.
        const QList<qint64> pids = folder.Pids();
        QVERIFY(pids.contains(firstPid) && pids.contains(secondPid));
        QTRY_VERIFY_WITH_TIMEOUT(exec.GetRunning(), 10000);
        // After two starts the launcher follows the second process, not the first.
        QCOMPARE(qint64(exec.GetAppInfo().ProcessId), secondPid);
    }

    void EndedProgramIsStartedAgainWithCurrentParameters()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        auto exec = StartRunning("10");
        QVERIFY(exec);
        const qint64 firstPid = exec->GetAppInfo().ProcessId;
        ::kill(pid_t(firstPid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!exec->GetRunning(), 10000);
        exec->SetParameters("20");
        QVERIFY(exec->Execute());
        const qint64 secondPid = exec->GetAppInfo().ProcessId;
        QVERIFY(secondPid != firstPid);
        // The new copy receives the parameters set after the first one ended, not the earlier
        // "10".
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "arg", secondPid), QStringList{"20"}, 10000);
        // With the second copy running, the first has ended: it is either gone or a zombie.
        QVERIFY(TStandInFolder::Ended(firstPid));
    }

    void PostedMessagesCarryTheirValues()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        auto exec = StartRunning();
        QVERIFY(exec);
        const quint32 help = RegisterWindowMessage("QuarvHelp");
        // A registered message must differ from WM_CLOSE, or posting it could look like a close
        // request.
        QVERIFY(help != 0 && help != WM_CLOSE);
        const int context = 70000;
        // quint16(70000) wraps to 70000 - 65536 = 4464, the value the first log line expects.
        exec->PostMessage(help, quint16(context), 0);
        exec->PostMessage(help, 65535, -5);
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "message"),
                                  (QStringList{"QuarvHelp 4464 0", "QuarvHelp 65535 -5"}), 10000);
    }

    void DestroyingTheLauncherClosesTheProgramOnce()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        auto exec = StartRunning();
        QVERIFY(exec);
        const qint64 pid = exec->GetAppInfo().ProcessId;
        exec.reset();
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "close", pid).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TStandInFolder::Ended(pid), 10000);
        // The pause gives a second close request time to arrive before the count is checked again.
        QTest::qWait(200);
        QCOMPARE(folder.Lines("QuarvHelp.exe", "close", pid).size(), 1);
        // Destroying the launcher must post nothing besides the close request.
        QCOMPARE(folder.Lines("QuarvHelp.exe", "message", pid), QStringList{});
    }

    void DestroyingALauncherWithoutAWindowPostsNothing()
    {
        TStandInFolder folder;
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        // The delay lets the launcher be destroyed before the window exists, so there is nothing
        // to close.
        qputenv("STANDIN_DELAY_MS", "1000");
        auto exec = std::make_unique<TAppExec>();
        exec->SetApplication("QuarvHelp.exe");
        QVERIFY(exec->Execute());
        qunsetenv("STANDIN_DELAY_MS");
        const qint64 pid = exec->GetAppInfo().ProcessId;
        exec.reset();
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "window", pid).size(), 1, 10000);
        QTest::qWait(300);
        QCOMPARE(folder.Lines("QuarvHelp.exe", "close", pid), QStringList{});
        // The copy is still running; the folder's destructor kills it when the test ends.
        QVERIFY(!TStandInFolder::Ended(pid));
    }

    void ProgramElsewhereIsNeverStarted()
    {
        TStandInFolder folder; // holds no Tolvmall.exe
        folder.UseAsProgramDir();
        QTemporaryDir current, onPath;
        QVERIFY(TStandInFolder::Place(current.path(), "Tolvmall.exe"));
        QVERIFY(TStandInFolder::Place(onPath.path(), "Tolvmall.exe"));
        const QString oldDir = QDir::currentPath();
        const QByteArray oldPath = qgetenv("PATH");
        QDir::setCurrent(current.path());
        qputenv("PATH", onPath.path().toLocal8Bit() + ":" + oldPath);
        TAppExec exec;
        exec.SetApplication("Tolvmall.exe");
        const bool started = exec.Execute();
        exec.SetApplication("./Tolvmall.exe");
        const bool startedRelative = exec.Execute();
        // The current folder and PATH are restored before any QVERIFY, since a failing check
        // returns early.
        QDir::setCurrent(oldDir);
        qputenv("PATH", oldPath);
        // The name is found neither in the current folder nor on PATH, and no relative name is
        // resolved either.
        QVERIFY(!started);
        QVERIFY(!startedRelative);
        QTest::qWait(300);
        // Empty logs show that neither copy outside the program folder was ever started.
        QVERIFY(TStandInFolder::Log(current.path(), "Tolvmall.exe").isEmpty());
        QVERIFY(TStandInFolder::Log(onPath.path(), "Tolvmall.exe").isEmpty());
    }
};

QTEST_MAIN(TestAppExec)
#include "tst_appexec.moc"
