// The hand-off of documents to word processors, with real stand-in programs in a temporary program
// folder and a temporary desktop configuration (mimeapps.list, mimeinfo.cache and desktop entries).
// The desktop's configuration is read once per process, so each desktop layout is tried in a child
// run of this program of its own; the tests in this process share one layout and change only the
// stand-in's desktop entry.
#include "documents/ordbehandlare.h"
#include "foundation/Settings.h"
#include "platform/desktop/RecordingDialogs.h"
#include "tests/common/FileBytes.h"
#include "tests/common/StandInLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString StandIn = QStringLiteral(SKIFTRA_BINARY_DIR "/tests/documents/recordargs");

// One automation object of the test double: answers calls by a table of outcomes and logs them.
struct TFakeWord : TOleObject
{
    // Points at the owning server's Log, so the calls of every object land in one ordered list. It
    // must be set before any property or method is used; CreateOleObject sets it.
    QStringList* Log = nullptr;
    QString Name;
    // Returned for every property read, whatever its name. The server copies its own Version in at
    // creation, which is how versionConversion feeds odd values to the hand-off.
    QVariant Version = 11;
    // Copied from the server only when a Word.Basic object is created. Later changes to the
    // server's list do not reach objects that already exist; a test must change LastBasic->Failing
    // instead.
    QStringList Failing; // methods that raise

    // Logs "Name.prop", for example "app.version", and answers with Version whatever the property
    // is.
    QVariant GetProperty(const QString& prop) override
    {
        Log->append(Name + QLatin1Char('.') + prop);
        return Version;
    }
    // Logs the call as "Name.method(a,b)", with each argument turned to text and joined by commas,
    // for example "basic1.ArkivNytt(Normal.dot)". The entry is written before a failing method
    // throws, so failed attempts still show in the expected logs.
    QVariant Call(const QString& method, const QVariantList& args) override
    {
        QStringList parts;
        for (const QVariant& a : args)
            parts.append(a.toString());
        Log->append(Name + QLatin1Char('.') + method + QLatin1Char('(') + parts.join(QLatin1Char(',')) +
                    QLatin1Char(')'));
        if (Failing.contains(method))
            throw EOleError(QStringLiteral("fel i ") + method);
        return {};
    }
};

// Hands out TFakeWord objects. Word.Basic objects are numbered basic1, basic2 and so on; any other
// program id gives an object named "app".
struct TFakeServer : TOleServer
{
    QStringList Log;
    QVariant Version = 11;
    QStringList Failing;
    // Counts only successful Word.Basic creations. The pre-increment names the first one basic1,
    // and a failed creation takes no number.
    int BasicCreations = 0;
    int FailCreations = 0; // the next n creations of Word.Basic fail
    // The newest Word.Basic object, kept so a test can make it stop answering after it has been
    // handed out.
    std::shared_ptr<TFakeWord> LastBasic;

    // The creation is logged before any failure is thrown, so "create Word.Basic" appears even
    // when the creation fails.
    std::shared_ptr<TOleObject> CreateOleObject(const QString& progId) override
    {
        Log.append(QStringLiteral("create ") + progId);
        auto obj = std::make_shared<TFakeWord>();
        obj->Log = &Log;
        obj->Version = Version;
        if (progId == QLatin1String("Word.Basic")) {
            if (FailCreations > 0) {
                --FailCreations;
                throw EOleError(QStringLiteral("kan inte skapa"));
            }
            obj->Name = QStringLiteral("basic%1").arg(++BasicCreations);
            obj->Failing = Failing;
            LastBasic = obj;
        } else {
            obj->Name = QStringLiteral("app");
        }
        return obj;
    }
};

} // namespace

// All tests share one temporary root holding the program folder, the argument log, the settings
// file and the desktop configuration that initTestCase points the XDG variables at.
class TestOrdbehandlare : public QObject
{
    Q_OBJECT

    QTemporaryDir Root;
    QString ProgramDir; // the program folder, with a trailing separator
    // Removed in init, so arguments left by an earlier test are never read as this test's.
    QString LogFile;

    // QFile::copy does not overwrite an existing file, hence the remove first. The owner execute
    // bit is added so the copy can be started.
    void InstallStandIn(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        QVERIFY(QFile::copy(StandIn, path));
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }

    // The arguments the stand-in received, or nullopt when it was not started within the time.
    std::optional<QStringList> Received(int waitMs = 10000) { return WaitForStandInArgs(LogFile, waitMs); }

    // The desktop's default application for RTF files is the stand-in's entry, started by this
    // Exec line; an Exec line naming no program makes the desktop name none.
    void SetRtfApplication(const QString& exec)
    {
        WriteAll(
            Root.filePath(QStringLiteral("data/applications/standin-writer.desktop")),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Skrivare\nExec=%1\n").arg(exec).toUtf8());
    }
    // The Exec line names a path that does not exist, so the entry yields no program to start.
    void SetNoRtfApplication() { SetRtfApplication(QStringLiteral("/finns/inte/writer %U")); }

private slots:
    // The environment must be in place before anything reads the desktop configuration, since that
    // is read once per process. The system config and data dirs point at a "none" folder this code
    // never creates, so the machine's own associations stay out. Unsetting XDG_CURRENT_DESKTOP
    // keeps desktop-specific lists out.
    void initTestCase()
    {
        QVERIFY(Root.isValid());
        QVERIFY(QFile::exists(StandIn));
        // The blank in the folder name tests paths with spaces. The trailing separator lets
        // "Pennix.exe" be appended directly.
        ProgramDir = Root.filePath(QStringLiteral("program folder")) + QLatin1Char('/');
        QDir().mkpath(ProgramDir);
        LogFile = Root.filePath(QStringLiteral("args.log"));
        qputenv("SKIFTRA_STANDIN_LOG", LogFile.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", Root.filePath(QStringLiteral("none")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", Root.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", Root.filePath(QStringLiteral("none")).toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // One layout for the whole run: an entry named first that is not installed, then the
        // stand-in's, whose Exec line each test sets.
        WriteFile(Root.filePath(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\ntext/plain=other.desktop\napplication/rtf=missing.desktop;"
                  "standin-writer.desktop;\n");
        // Starts out empty; init rewrites it before every test through SetNoRtfApplication.
        WriteFile(Root.filePath(QStringLiteral("data/applications/standin-writer.desktop")), QByteArray());
        // Replaces the global settings with a file under the root. SetExeDir makes the program
        // folder the place where Pennix.exe is looked for. The object is deleted in
        // cleanupTestCase.
        AppSettings = new TSettings(Root.filePath(QStringLiteral("Skiftra.ini")));
        AppSettings->SetExeDir(ProgramDir);
    }

    void cleanupTestCase()
    {
        delete AppSettings;
        AppSettings = nullptr;
    }

    // Each test starts with nothing that can be started: no log, no companion program, no usable
    // RTF application, no automation server, choice 0 and no other program.
    void init()
    {
        QFile::remove(LogFile);
        QFile::remove(ProgramDir + QStringLiteral("Pennix.exe"));
        SetNoRtfApplication();
        SetOleServer(nullptr);
        AppSettings->SetWordprocessor(0);
        AppSettings->SetOther(QString());
    }

    // The file name reaches the program as one argument, whatever it holds.
    void chosenProgramGetsFileAsOneArgument_data()
    {
        // Choice 0 is the companion program in the program folder. Choices 2, 7 and -3 all use the
        // "other" program, so every non-zero choice tried here other than 1 takes that path,
        // negatives included. Four choices times five names give 20 rows.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("file");
        const QStringList names{QStringLiteral("/tmp/tmp.rtf"),
                                QStringLiteral("/tmp/med blanksteg/dok ument.rtf"),
                                QStringLiteral("/tmp/\"citat\" och 'apostrof'.rtf"),
                                QStringLiteral("/tmp/Åsa Öberg – bodelning äöå.rtf"), QString()};
        // An empty name is labelled "tomt" so that row has a readable name.
        for (int choice : {0, 2, 7, -3}) {
            for (const QString& name : names)
                QTest::addRow("val %d, %s", choice,
                              qPrintable(name.isEmpty() ? QStringLiteral("tomt") : name))
                    << choice << name;
        }
    }
    // Only the program matching the choice is installed, so any start of the wrong program would
    // show up as missing arguments.
    void chosenProgramGetsFileAsOneArgument()
    {
        QFETCH(int, choice);
        QFETCH(QString, file);
        TRecordingDialogs dialogs;
        if (choice == 0) {
            InstallStandIn(ProgramDir + QStringLiteral("Pennix.exe"));
        } else {
            // The other program's path has both a blank and a non-ASCII letter, so its path is
            // tested too, not just the file name.
            const QString other = Root.filePath(QStringLiteral("annan ordbehandlare/Skrivår"));
            InstallStandIn(other);
            AppSettings->SetOther(other);
        }
        AppSettings->SetWordprocessor(choice);
        OpenInWordProcessor(file);
        const auto args = Received();
        QVERIFY(args.has_value());
        // An empty name still passes one empty argument, as the quoted empty name always did.
        QCOMPARE(*args, QStringList{file});
        // A successful start shows no dialog at all.
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    void missingProgramIsReported_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("other");
        // Without the companion program and without an RTF application on the desktop.
        QTest::newRow("Pennix saknas") << 0 << QString();
        QTest::newRow("annan tom") << 2 << QString();
        QTest::newRow("annan finns inte") << 2 << QStringLiteral("/finns/inte/skrivare");
        // An existing path that is a folder counts as a missing program, just like a path that
        // does not exist.
        QTest::newRow("annan är en mapp") << 5 << QStringLiteral("/tmp");
    }
    // Nothing is installed and init has made the RTF entry unusable, so there is no fallback.
    // Exactly one information dialog with an OK button is expected. The short 300 ms wait is
    // enough because nothing should start.
    void missingProgramIsReported()
    {
        QFETCH(int, choice);
        QFETCH(QString, other);
        TRecordingDialogs dialogs;
        AppSettings->SetWordprocessor(choice);
        AppSettings->SetOther(other);
        OpenInWordProcessor(QStringLiteral("/tmp/tmp.rtf"));
        QCOMPARE(dialogs.Calls.size(), 1);
        QCOMPARE(dialogs.Calls[0].Text, QStringLiteral("Kontrollera inställningar för ordbehandlare."));
        QCOMPARE(dialogs.Calls[0].Type, TMsgDlgType::Information);
        QCOMPARE(dialogs.Calls[0].Buttons, int(mbOK));
        QVERIFY(!Received(300).has_value());
    }

    // Without the companion program in the program folder, what was meant for it goes to the
    // desktop's RTF application: documents, the word-processor command, labels (without the
    // companion's switch) and check-box documents.
    void missingPennixGoesToRtfApplication_data()
    {
        QTest::addColumn<bool>("pennixCall"); // OpenInPennix, else OpenInWordProcessor
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("params");
        const QString file = QStringLiteral("/tmp/Dokument för \"Åsa\".rtf");
        // Documents and the bare word-processor command go through OpenInWordProcessor; labels and
        // check-box documents go through OpenInPennix.
        QTest::newRow("dokument") << false << file << QString();
        QTest::newRow("ordbehandlaren utan dokument") << false << QString() << QString();
        // The "/l" switch is given here but is not expected among the arguments the desktop
        // application receives.
        QTest::newRow("etikett") << true << file << QStringLiteral("/l");
        QTest::newRow("kryssruta") << true << file << QString();
    }
    void missingPennixGoesToRtfApplication()
    {
        QFETCH(bool, pennixCall);
        QFETCH(QString, file);
        QFETCH(QString, params);
        TRecordingDialogs dialogs;
        const QString prog = Root.filePath(QStringLiteral("skriv bord/writer stand-in"));
        InstallStandIn(prog);
        SetRtfApplication(QLatin1Char('"') + prog + QStringLiteral("\" --writer %U"));
        AppSettings->SetWordprocessor(0);
        if (pennixCall)
            OpenInPennix(file, params);
        else
            OpenInWordProcessor(file);
        const auto args = Received();
        QVERIFY(args.has_value());
        QStringList expected{QStringLiteral("--writer")};
        if (!file.isEmpty())
            expected << file;
        QCOMPARE(*args, expected);
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // Labels and check-box documents go to the companion program whatever the setting says.
    void pennixWhateverTheSetting_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("expected");
        const QString file = QStringLiteral("/tmp/Etiketter för Åke \"Berg\".rtf");
        // The label switch reaches the companion program as a separate argument after the file.
        QTest::newRow("etikett") << QStringLiteral("/l") << QStringList{file, QStringLiteral("/l")};
        QTest::newRow("kryssruta") << QString() << QStringList{file};
    }
    void pennixWhateverTheSetting()
    {
        QFETCH(QString, params);
        QFETCH(QStringList, expected);
        TRecordingDialogs dialogs;
        InstallStandIn(ProgramDir + QStringLiteral("Pennix.exe"));
        // Choice 2 with another program that does not exist shows the setting is ignored for these
        // calls.
        AppSettings->SetWordprocessor(2);
        AppSettings->SetOther(QStringLiteral("/finns/inte"));
        // The file is the first expected argument, so the row needs no separate file column.
        OpenInPennix(expected.first(), params);
        const auto args = Received();
        QVERIFY(args.has_value());
        QCOMPARE(*args, expected);
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // Microsoft Word chosen: the desktop's RTF application opens the document.
    void wordChoiceOpensDesktopRtfApplication_data()
    {
        // Each row is an Exec line and the arguments it must produce. %f in the middle keeps its
        // place; with no field code the file is appended; %% gives a literal %, and %c gives the
        // entry's Name "Skrivare". In the last row the C++ literal writes \\" into the entry: the
        // string escape turns that into \", and quoting then leaves ", giving --titel="Skiftra".
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        const QString prog = Root.filePath(QStringLiteral("skriv bord/writer stand-in"));
        const QString quoted = QLatin1Char('"') + prog + QLatin1Char('"');
        const QString file = QStringLiteral("/tmp/Dokument för \"Åsa\" och Per.rtf");
        // %U expands to the one file, even though the file name has blanks and quotes in it.
        QTest::newRow("%U") << quoted + QStringLiteral(" --writer %U") << file
                            << QStringList{QStringLiteral("--writer"), file};
        QTest::newRow("%f mitt i") << quoted + QStringLiteral(" -o %f --norestore") << file
                                   << QStringList{QStringLiteral("-o"), file, QStringLiteral("--norestore")};
        QTest::newRow("utan fältkod") << quoted << file << QStringList{file};
        QTest::newRow("citerad %% och %c")
            << quoted + QStringLiteral(" \"100%%\" %c %F") << file
            << QStringList{QStringLiteral("100%"), QStringLiteral("Skrivare"), file};
        // An empty file name makes the field code expand to nothing, not to an empty argument.
        QTest::newRow("tomt filnamn") << quoted + QStringLiteral(" --writer %U") << QString()
                                      << QStringList{QStringLiteral("--writer")};
        // The string escapes come first, then the quoting: \\" inside quotes is a quote.
        QTest::newRow("citattecken i argument")
            << quoted + QStringLiteral(" \"--titel=\\\\\"Skiftra\\\\\"\" %f") << file
            << QStringList{QStringLiteral("--titel=\"Skiftra\""), file};
    }
    // Choice 1 with no automation server set (init cleared it) falls back to the desktop's RTF
    // application. GetAssociatedExe must return the unquoted program path from the Exec line.
    void wordChoiceOpensDesktopRtfApplication()
    {
        QFETCH(QString, exec);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        TRecordingDialogs dialogs;
        InstallStandIn(Root.filePath(QStringLiteral("skriv bord/writer stand-in")));
        SetRtfApplication(exec);
        AppSettings->SetWordprocessor(1);
        // Preset so that, when no association is found, the test can tell the out value was left
        // untouched.
        QString exe = QStringLiteral("kvar");
        GetAssociatedExe(QStringLiteral(".rtf"), exe);
        QCOMPARE(exe, Root.filePath(QStringLiteral("skriv bord/writer stand-in")));
        OpenInWordProcessor(file);
        const auto args = Received();
        QVERIFY(args.has_value());
        QCOMPARE(*args, expected);
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // Without a usable association nothing happens, and nothing is said.
    void wordChoiceWithoutAssociation_data()
    {
        // One row is an absolute path that does not exist, the other a bare name that is not on
        // PATH; neither counts as an association.
        QTest::addColumn<QString>("exec");
        QTest::newRow("programmet finns inte") << QStringLiteral("/finns/inte/writer %U");
        QTest::newRow("inte på sökvägen") << QStringLiteral("skiftra-finns-inte-writer %U");
    }
    // Without an association, no dialog is shown, no program starts and the out value keeps
    // "kvar".
    void wordChoiceWithoutAssociation()
    {
        QFETCH(QString, exec);
        TRecordingDialogs dialogs;
        SetRtfApplication(exec);
        AppSettings->SetWordprocessor(1);
        QString exe = QStringLiteral("kvar");
        GetAssociatedExe(QStringLiteral(".rtf"), exe);
        QCOMPARE(exe, QStringLiteral("kvar"));
        OpenInWordProcessor(QStringLiteral("/tmp/tmp.rtf"));
        QCOMPARE(dialogs.Calls.size(), 0);
        QVERIFY(!Received(300).has_value());
    }

    // The desktop's default RTF program is found wherever the desktop keeps it, as its own tools
    // ("xdg-mime query default application/rtf") find it. Two installed stand-ins, A and B, are
    // told apart by their first argument; each layout is read by a child run of this program.
    void desktopsRtfProgram_data()
    {
        QTest::addColumn<QStringList>("files"); // pairs: path under the root, contents
        QTest::addColumn<QString>("desktop");   // XDG_CURRENT_DESKTOP
        QTest::addColumn<QString>("expected");  // the stand-in started, empty for none
        // This cache goes under usr/share, the second entry of XDG_DATA_DIRS as the child is given
        // it.
        const QString cache = QStringLiteral("usr/share/applications/mimeinfo.cache");
        // The cache lists a before b, so the cache alone picks A. Rows that expect B show that a
        // mimeapps.list took precedence.
        const QString both = QStringLiteral("[MIME Cache]\napplication/rtf=a.desktop;b.desktop;\n");
        auto defaults = [](const QString& id) {
            return QStringLiteral("[Default Applications]\napplication/rtf=%1;\n").arg(id);
        };
        // As a stock desktop knows its word processor: the applications' cache alone, in the
        // second of the system's data folders.
        QTest::newRow("bara mimeinfo.cache")
            << QStringList{cache, QStringLiteral("[MIME Cache]\napplication/rtf=a.desktop;\n")} << QString()
            << QStringLiteral("A");
        // A system-wide list in the config dir (etc/xdg) beats the cache's order.
        QTest::newRow("systemets mimeapps.list")
            << QStringList{cache, both, QStringLiteral("etc/xdg/mimeapps.list"), defaults("b.desktop")}
            << QString() << QStringLiteral("B");
        // A mimeapps.list in a data folder's applications directory also beats the cache's order.
        QTest::newRow("distributionens mimeapps.list")
            << QStringList{cache, both, QStringLiteral("usr/share/applications/mimeapps.list"),
                           defaults("b.desktop")}
            << QString() << QStringLiteral("B");
        // The user's list in XDG_CONFIG_HOME (home/config) wins over the system list in etc/xdg.
        QTest::newRow("användarens val före systemets")
            << QStringList{cache,
                           both,
                           QStringLiteral("etc/xdg/mimeapps.list"),
                           defaults("a.desktop"),
                           QStringLiteral("home/config/mimeapps.list"),
                           defaults("b.desktop")}
            << QString() << QStringLiteral("B");
        // A generic system list says a, while the XFCE-specific list in the same folder says b.
        const QStringList perDesktop{cache,
                                     both,
                                     QStringLiteral("etc/xdg/mimeapps.list"),
                                     defaults("a.desktop"),
                                     QStringLiteral("etc/xdg/xfce-mimeapps.list"),
                                     defaults("b.desktop")};
        // With XDG_CURRENT_DESKTOP=XFCE, the lowercase-named xfce-mimeapps.list is read and wins.
        QTest::newRow("skrivbordets egen lista")
            << perDesktop << QStringLiteral("XFCE") << QStringLiteral("B");
        // GNOME does not read XFCE's list, so the generic list's a applies.
        QTest::newRow("ett annat skrivbords lista")
            << perDesktop << QStringLiteral("GNOME") << QStringLiteral("A");
        // Removing a from the associations leaves b from the cache's a;b.
        QTest::newRow("borttagen koppling")
            << QStringList{cache, both, QStringLiteral("home/config/mimeapps.list"),
                           QStringLiteral("[Removed Associations]\napplication/rtf=a.desktop;\n")}
            << QString() << QStringLiteral("B");
        // A default whose entry is not installed is skipped, and the cache's a is used.
        QTest::newRow("standardprogrammet är inte installerat")
            << QStringList{cache, QStringLiteral("[MIME Cache]\napplication/rtf=a.desktop;\n"),
                           QStringLiteral("etc/xdg/mimeapps.list"), defaults("borta.desktop")}
            << QString() << QStringLiteral("A");
        // The a and b entries are still written with their MimeType lines. With no cache and no
        // list, though, none is found.
        QTest::newRow("inget program") << QStringList{} << QString() << QString();
    }
    // Each row builds its own folder tree, and a child run reads it, because this process has
    // already read its own desktop configuration.
    void desktopsRtfProgram()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, desktop);
        QFETCH(QString, expected);
        QTemporaryDir desk;
        QVERIFY(desk.isValid());
        const QString apps = desk.filePath(QStringLiteral("usr/share/applications/"));
        for (const QString& mark : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString prog = desk.filePath(QStringLiteral("bin/skriv ") + mark);
            InstallStandIn(prog);
            WriteFile(apps + mark.toLower() + QStringLiteral(".desktop"),
                      QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nMimeType=application/rtf;\n"
                                     "Exec=\"%2\" %1 %f\n")
                          .arg(mark, prog)
                          .toUtf8());
        }
        // Files come as path/contents pairs; an odd last element is ignored.
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            WriteFile(desk.filePath(files[i]), files[i + 1].toUtf8());

        // HOME and every XDG folder point into the row's tree, so only its files count.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), desk.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), desk.filePath(QStringLiteral("home/config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), desk.filePath(QStringLiteral("home/data")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), desk.filePath(QStringLiteral("etc/xdg")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), desk.filePath(QStringLiteral("usr/local/share")) +
                                                        QLatin1Char(':') +
                                                        desk.filePath(QStringLiteral("usr/share")));
        // Removed first, so a desktop set in the parent's environment cannot leak into rows that
        // leave it empty.
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        if (!desktop.isEmpty())
            env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        const QString file = QStringLiteral("/tmp/Bodelning \"Åsa\" och Per.rtf");
        // This variable sends the child into main's one-hand-off branch instead of the tests.
        env.insert(QStringLiteral("SKIFTRA_OPEN_RTF"), file);
        QProcess child;
        child.setProcessEnvironment(env);
        // The child is this same test program started with no arguments.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
        // Exit code 0 means a program was started and 1 means none was, as main's child branch
        // returns.
        QCOMPARE(child.exitCode(), expected.isEmpty() ? 1 : 0);
        if (expected.isEmpty()) {
            QVERIFY(!Received(300).has_value());
            return;
        }
        const auto args = Received();
        QVERIFY(args.has_value());
        QCOMPARE(*args, (QStringList{expected, file}));
    }

    // The automation path of the older Word versions, on a test double of the automation server.
    void automationPath_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("beeps");
        const QString file = QStringLiteral("/tmp/tmp.rtf");
        // Every run begins the same way: create Word.Application, read its version, quit it, then
        // create Word.Basic and show it.
        const QStringList start{QStringLiteral("create Word.Application"), QStringLiteral("app.version"),
                                QStringLiteral("app.Quit()"), QStringLiteral("create Word.Basic"),
                                QStringLiteral("basic1.AppShow()")};
        // Both Swedish commands succeed, so no English command is tried.
        QTest::newRow("svenska kommandon")
            << QStringList{} << file
            << start + QStringList{QStringLiteral("basic1.ArkivNytt(Normal.dot)"),
                                   QStringLiteral("basic1.InfogaDokument(") + file + QLatin1Char(')')}
            << 0;
        // Each English command is tried right after its Swedish one fails, in the order ArkivNytt,
        // FileNew, InfogaDokument, InsertFile. No beep, since each step succeeds in the end.
        QTest::newRow("engelska efter svenska")
            << QStringList{QStringLiteral("ArkivNytt"), QStringLiteral("InfogaDokument")} << file
            << start + QStringList{QStringLiteral("basic1.ArkivNytt(Normal.dot)"),
                                   QStringLiteral("basic1.FileNew(Normal.dot)"),
                                   QStringLiteral("basic1.InfogaDokument(") + file + QLatin1Char(')'),
                                   QStringLiteral("basic1.InsertFile(") + file + QLatin1Char(')')}
            << 0;
        // When no new document can be made, nothing is inserted and one beep is given.
        QTest::newRow("nytt dokument misslyckas")
            << QStringList{QStringLiteral("ArkivNytt"), QStringLiteral("FileNew")} << file
            << start + QStringList{QStringLiteral("basic1.ArkivNytt(Normal.dot)"),
                                   QStringLiteral("basic1.FileNew(Normal.dot)")}
            << 1;
        // When neither insert command works, one beep is given and no message is shown.
        QTest::newRow("infoga misslyckas")
            << QStringList{QStringLiteral("InfogaDokument"), QStringLiteral("InsertFile")} << file
            << start + QStringList{QStringLiteral("basic1.ArkivNytt(Normal.dot)"),
                                   QStringLiteral("basic1.InfogaDokument(") + file + QLatin1Char(')'),
                                   QStringLiteral("basic1.InsertFile(") + file + QLatin1Char(')')}
            << 1;
        // With an empty file name a new document is made but nothing is inserted.
        QTest::newRow("tomt filnamn")
            << QStringList{} << QString()
            << start + QStringList{QStringLiteral("basic1.ArkivNytt(Normal.dot)")} << 0;
    }
    // The word template setting becomes the argument of ArkivNytt and FileNew.
    void automationPath()
    {
        QFETCH(QStringList, failing);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QFETCH(int, beeps);
        TRecordingDialogs dialogs;
        TFakeServer server;
        server.Failing = failing;
        SetOleServer(&server);
        AppSettings->SetWordprocessor(1);
        AppSettings->SetWordMall(QStringLiteral("Normal.dot"));
        OpenInWordProcessor(file);
        // Cleared before the comparisons, so the global never points at the local server after a
        // comparison returns early and the server is destroyed.
        SetOleServer(nullptr);
        QCOMPARE(server.Log, expected);
        QCOMPARE(dialogs.Beeps(), beeps);
        // Failures on this path only beep; they never show a message.
        QCOMPARE(dialogs.Messages().size(), 0);
    }

    // Two hand-offs in a row create only one Word.Basic object, so it is kept between calls. The
    // second call still uses the new template setting.
    void automationKeepsAndRenewsWordBasic()
    {
        TRecordingDialogs dialogs;
        TFakeServer server;
        SetOleServer(&server);
        AppSettings->SetWordprocessor(1);
        AppSettings->SetWordMall(QStringLiteral("Min mall.dot"));
        OpenInWordProcessor(QStringLiteral("/tmp/a.rtf"));
        OpenInWordProcessor(QStringLiteral("/tmp/b.rtf"));
        QCOMPARE(server.BasicCreations, 1);
        QVERIFY(server.Log.contains(QStringLiteral("basic1.InfogaDokument(/tmp/b.rtf)")));
        QVERIFY(server.Log.contains(QStringLiteral("basic1.ArkivNytt(Min mall.dot)")));

        // The user closed Word: the kept object no longer answers, a fresh one takes over.
        server.LastBasic->Failing = {QStringLiteral("AppShow")};
        // Cleared so the checks below see only the third hand-off.
        server.Log.clear();
        OpenInWordProcessor(QStringLiteral("/tmp/c.rtf"));
        QCOMPARE(server.BasicCreations, 2);
        // The kept object is tried first. When its AppShow fails, a second one is created and
        // used.
        QVERIFY(server.Log.contains(QStringLiteral("basic1.AppShow()")));
        QVERIFY(server.Log.contains(QStringLiteral("basic2.AppShow()")));
        QVERIFY(server.Log.contains(QStringLiteral("basic2.InfogaDokument(/tmp/c.rtf)")));
        QCOMPARE(dialogs.Messages().size(), 0);
        SetOleServer(nullptr);
    }

    // The first Word.Basic creation throws. The user gets one error message and no document
    // command is sent.
    void automationStartFailureIsReported()
    {
        TRecordingDialogs dialogs;
        TFakeServer server;
        server.FailCreations = 1;
        SetOleServer(&server);
        AppSettings->SetWordprocessor(1);
        OpenInWordProcessor(QStringLiteral("/tmp/a.rtf"));
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Fel vid uppstart av Word"));
        QCOMPARE(dialogs.Messages()[0].Caption, QStringLiteral("Veltrano Skiftra"));
        QCOMPARE(dialogs.Messages()[0].Type, TMsgDlgType::Error);
        QVERIFY(!server.Log.join(QLatin1Char('|')).contains(QStringLiteral("ArkivNytt")));

        // The next hand-off tries again from scratch.
        dialogs.Calls.clear();
        // FailCreations is now used up and the first creation never got a number, so this new
        // object is named basic1.
        OpenInWordProcessor(QStringLiteral("/tmp/a.rtf"));
        QCOMPARE(dialogs.Messages().size(), 0);
        QVERIFY(server.Log.contains(QStringLiteral("basic1.InfogaDokument(/tmp/a.rtf)")));
        SetOleServer(nullptr);
    }

    // A version value that does not convert leaves the hand-off as an exception for the caller.
    void versionConversion_data()
    {
        // Each value stands in for Word's version property; -1 marks values that must raise.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1: raises
        QTest::newRow("heltal") << QVariant(12) << 12;
        // Text holding digits converts; text holding a word, as in the "skräp" row, does not.
        QTest::newRow("text") << QVariant(QStringLiteral("11")) << 11;
        QTest::newRow("flyttal") << QVariant(16.0) << 16;
        QTest::newRow("64-bitars heltal") << QVariant(qlonglong(16)) << 16;
        QTest::newRow("teckenlöst heltal") << QVariant(12u) << 12;
        // Both too-large rows hold values that do not fit in an int, and both must raise.
        QTest::newRow("för stort heltal") << QVariant(qlonglong(1) << 40) << -1;
        QTest::newRow("för stort teckenlöst") << QVariant(~qulonglong(0)) << -1;
        QTest::newRow("skräp") << QVariant(QStringLiteral("elva")) << -1;
        // An empty QVariant also raises instead of giving 0.
        QTest::newRow("tomt") << QVariant() << -1;
    }
    // An unconvertible version makes GetWordVersion throw EVariantError, and the same exception
    // leaves OpenInWordProcessor with choice 1 set.
    void versionConversion()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        TFakeServer server;
        server.Version = value;
        SetOleServer(&server);
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(EVariantError, GetWordVersion());
            AppSettings->SetWordprocessor(1);
            QVERIFY_THROWS_EXCEPTION(EVariantError, OpenInWordProcessor(QStringLiteral("/tmp/a.rtf")));
        } else {
            QCOMPARE(GetWordVersion(), expected);
        }
        SetOleServer(nullptr);
    }
};

// The child check comes before any test setup, so a child run does only the one hand-off.
int main(int argc, char* argv[])
{
    // A child run: one hand-off under the desktop configuration its parent prepared.
    if (qEnvironmentVariableIsSet("SKIFTRA_OPEN_RTF")) {
        QCoreApplication app(argc, argv);
        // Exit 0 when OpenInRtfApplication reports a start and 1 otherwise; desktopsRtfProgram
        // checks this code.
        return OpenInRtfApplication(qEnvironmentVariable("SKIFTRA_OPEN_RTF")) ? 0 : 1;
    }
    QApplication app(argc, argv);
    TestOrdbehandlare test;
    // Records this source file's path for Qt's test-data lookup.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ordbehandlare.moc"
