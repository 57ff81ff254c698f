// The program as a user starts it, on a real X server with a fresh home folder: the first run, a
// case named on the command line, and the close that compacts it.
#include "platform/desktop/NativeWindows.h"
#include "tests/common/FileBytes.h"

#include <csignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/prctl.h>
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
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}

// The window's title as the window manager reads it.
QString WindowTitle(TWindowId window)
{
    xcb_connection_t* c = Connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 1024), nullptr);
    QString title;
    if (reply) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        free(reply);
    }
    return title;
}

bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

qint64 SqliteValue(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir Root;
    QString ProgramFolder;
    QString Home;
    QString CaseFolder;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), Root.filePath(QStringLiteral("none")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // A Swedish system: the first run has no language warning to show.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("sv_SE.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("sv_SE.UTF-8"));
        return env;
    }

    // Starts the program with the arguments, waits for its main window and returns it.
    TWindowId Start(QProcess& program, const QStringList& args)
    {
        program.setProcessEnvironment(Environment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program writes into this test's output: should the test itself crash, the program
        // ends with it instead of holding that output open until the test runner's time runs out.
        program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start(ProgramFolder + QStringLiteral("/Skiftra"), args);
        if (!program.waitForStarted(10000))
            return 0;
        TWindowId window = 0;
        WaitFor([&] {
            window = FindProcessWindow(program.processId());
            return window != 0 && WindowTitle(window).contains(QStringLiteral("Veltrano Skiftra"));
        });
        return window;
    }

    void Stop(QProcess& program, TWindowId window)
    {
        QVERIFY(PostWindowMessage(window, WM_CLOSE, 0, 0));
        QVERIFY2(program.waitForFinished(30000), "the program did not end on the close request");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        if (!HasWindowSystem())
            QSKIP("needs an X server");
        QVERIFY(Root.isValid());
        // A program folder of our own, built the way the build builds it, with the sample case.
        ProgramFolder = Root.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(ProgramFolder));
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Skiftra"),
                            ProgramFolder + QStringLiteral("/Skiftra")));
        QFile::setPermissions(ProgramFolder + QStringLiteral("/Skiftra"),
                              QFile::permissions(ProgramFolder + QStringLiteral("/Skiftra")) |
                                  QFile::ExeOwner);
        QProcess makedb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        makedb.setProcessEnvironment(env);
        makedb.start(QStringLiteral(SKIFTRA_BINARY_DIR "/tools/makedb/makedb"),
                     {ProgramFolder, QStringLiteral("--sample"),
                      QStringLiteral(SKIFTRA_SOURCE_DIR "/resources/exempel.sql"),
                      QStringLiteral("exempel.skf")});
        QVERIFY(makedb.waitForFinished(60000));
        QCOMPARE(makedb.exitCode(), 0);
        QVERIFY(QFile::exists(ProgramFolder + QStringLiteral("/exempel.skf")));
        QVERIFY(QFile::exists(ProgramFolder + QStringLiteral("/Adress.was")));

        Home = Root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(Home));
        CaseFolder = Home + QStringLiteral("/Documents/Veltrano Skiftra");
    }

    // The first run sets itself up; the caption is the application title while no case is open.
    void firstRun()
    {
        QProcess program;
        const TWindowId window = Start(program, {});
        QVERIFY2(window != 0, "no main window appeared");
        QCOMPARE(WindowTitle(window), QStringLiteral("Veltrano Skiftra"));
        Stop(program, window);

        QSettings ini(CaseFolder + QStringLiteral("/Skiftra.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Skiftra/RunOnce")).toString(), QStringLiteral("1"));
        QVERIFY(QFile::exists(CaseFolder + QStringLiteral("/exempel.skf")));
        QVERIFY(QFile::exists(CaseFolder + QStringLiteral("/Adress.was")));
        QCOMPARE(SqliteValue(CaseFolder + QStringLiteral("/exempel.skf"), "SELECT count(*) FROM Tillg"), 9);
    }

    // A path with a blank, not quoted, arrives as two arguments and still opens.
    void caseFromCommandLine()
    {
        const QString caseFile = CaseFolder + QStringLiteral("/Lindqvist bodelning.skf");
        QVERIFY(QFile::copy(CaseFolder + QStringLiteral("/exempel.skf"), caseFile));
        // Pad the file with deleted rows so that the compaction on closing has something to do.
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(caseFile.toUtf8().constData(), &db), SQLITE_OK);
            sqlite3_exec(
                db,
                "CREATE TABLE Skrap(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                "WHERE i<2000) INSERT INTO Skrap SELECT randomblob(500) FROM n; DROP TABLE Skrap;",
                nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        QVERIFY(SqliteValue(caseFile, "PRAGMA freelist_count") > 0);

        QProcess program;
        const TWindowId window =
            Start(program, {CaseFolder + QStringLiteral("/Lindqvist"), QStringLiteral("bodelning.skf")});
        QVERIFY2(window != 0, "no main window appeared");
        QVERIFY(WaitFor([&] {
            return WindowTitle(window) == QStringLiteral("Lindqvist bodelning.skf - Veltrano Skiftra");
        }));
        // Open once the recent-files list names it, the last step of opening.
        QVERIFY(WaitFor(
            [&] { return ReadAll(CaseFolder + QStringLiteral("/Skiftra.mru")).contains("Lindqvist"); }));
        Stop(program, window);

        const QStringList left = QDir(CaseFolder).entryList(QDir::Files);
        for (const QString& name : left)
            QVERIFY2(!name.contains(QLatin1Char('~')), qPrintable(name));
        QCOMPARE(left.filter(QStringLiteral("Lindqvist")),
                 QStringList{QStringLiteral("Lindqvist bodelning.skf")});
        QCOMPARE(SqliteValue(caseFile, "PRAGMA freelist_count"), 0);
        QCOMPARE(SqliteValue(caseFile, "SELECT count(*) FROM Tillg"), 9);

        // The opened case heads the recent-files list.
        QFile mru(CaseFolder + QStringLiteral("/Skiftra.mru"));
        QVERIFY(mru.open(QIODevice::ReadOnly));
        QCOMPARE(mru.readAll(), caseFile.toUtf8() + "\r\n");
    }

    // A case named relative to the folder the program starts in is known by its full path: the
    // recent-files list must name that file from wherever the program starts next.
    void relativeCaseFromCommandLine()
    {
        const QString caseFile = CaseFolder + QStringLiteral("/Relativ.skf");
        QVERIFY(QFile::copy(CaseFolder + QStringLiteral("/exempel.skf"), caseFile));
        QProcess program;
        program.setWorkingDirectory(CaseFolder);
        const TWindowId window = Start(program, {QStringLiteral("Relativ.skf")});
        QVERIFY2(window != 0, "no main window appeared");
        QVERIFY(WaitFor(
            [&] { return ReadAll(CaseFolder + QStringLiteral("/Skiftra.mru")).contains("Relativ"); }));
        Stop(program, window);
        QVERIFY(ReadAll(CaseFolder + QStringLiteral("/Skiftra.mru")).startsWith(caseFile.toUtf8() + "\r\n"));
    }

    // The second start does no first-run work, even with the sample case gone.
    void secondRunCopiesNothing()
    {
        QVERIFY(QFile::remove(CaseFolder + QStringLiteral("/exempel.skf")));
        QProcess program;
        const TWindowId window = Start(program, {});
        QVERIFY(window != 0);
        QCOMPARE(WindowTitle(window), QStringLiteral("Veltrano Skiftra"));
        Stop(program, window);
        QVERIFY(!QFile::exists(CaseFolder + QStringLiteral("/exempel.skf")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
