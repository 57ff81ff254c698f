#include "foundation/AppExec.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/NativeWindows.h"
#include "StandIn.h"

#include <cstdio>
#include <QProcess>
#include <QTest>

// The help protocol with a real viewer window: the command line, the context of a running viewer,
// and the close request when the program ends.
class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(HasWindowSystem());
        HelpMessage = RegisterWindowMessage("QuarvHelp");
        QVERIFY(HelpMessage != 0);
    }

    void StartedThenSentTheNextContext()
    {
        TStandInFolder folder("Veltrano Skiftra");
        folder.UseAsProgramDir();
        QVERIFY(folder.Place("QuarvHelp.exe"));
        // The help file's folder is the program folder the main window recorded.
        QTemporaryDir data;
        TSettings settings(data.filePath("Skiftra.ini"));
        settings.SetExeDir(folder.Dir);
        AppSettings = &settings;

        ShowHelpTopic(26);
        QTRY_VERIFY_WITH_TIMEOUT(HelpExec->GetRunning(), 10000);
        QCOMPARE(folder.Lines("QuarvHelp.exe", "arg"), (QStringList{folder.Dir + "/Skiftra.qhf", "26"}));

        ShowHelpTopic(70000);
        ShowHelpTopic(7);
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "message"),
                                  (QStringList{"QuarvHelp 4464 0", "QuarvHelp 7 0"}), 10000);
        QCOMPARE(folder.Starts("QuarvHelp.exe"), 1);

        AppSettings = nullptr;
        // Let go of this viewer, so that the next test starts its own.
        const qint64 pid = HelpExec->GetAppInfo().ProcessId;
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!HelpExec->GetRunning(), 10000);
    }

    void ViewerIsClosedWhenTheProgramEnds()
    {
        TStandInFolder folder;
        QVERIFY(folder.Place("QuarvHelp.exe"));
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {"--end-with-viewer", folder.Dir});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        const qint64 pid = program.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QTRY_COMPARE_WITH_TIMEOUT(folder.Lines("QuarvHelp.exe", "close", pid).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(TStandInFolder::Ended(pid), 10000);
    }
};

// A whole program run: shows help, waits for the viewer's window and ends, printing its pid.
static int EndWithViewer(int argc, char** argv)
{
    TApplication app(argc, argv);
    SetProgramDir(QString::fromLocal8Bit(argv[2]));
    ShowHelpTopic(5);
    if (!QTest::qWaitFor([]() { return HelpExec->GetRunning(); }, 10000))
        return 1;
    printf("%u\n", HelpExec->GetAppInfo().ProcessId);
    fflush(stdout);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--end-with-viewer") == 0)
        return EndWithViewer(argc, argv);
    TApplication app(argc, argv);
    TestHelpViewer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_helpviewer.moc"
