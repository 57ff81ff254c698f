// Compaction of a case file and the fitting of grid columns.
#include "casedb/GlobalDB.h"
#include "casedb/Schema.h"
#include "platform/sql/Sql.h"
#include "tests/casedb/CaseFiles.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModesEnforced.h"

#include <QtTest>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The other copy of the program: holds the case open through a connection of its own, says "open",
// then waits for a line from the test. On "post" it adds an asset row, as a user working on in that
// window would, and closes.
int HoldCaseOpen(const QString& file)
{
    try {
        TSqlDatabase db;
        db.Open(file);
        std::printf("open\n");
        std::fflush(stdout);
        char line[32] = {};
        if (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "post", 4) == 0)
            db.Execute(QStringLiteral("INSERT INTO Tillg VALUES (?, 1, ?, ?)"),
                       {999999, QStringLiteral("Tillagd i det andra fönstret"), 1.0});
        db.Close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Starts this test program again as a second copy holding the case open.
void StartHolder(QProcess& holder, const QString& file)
{
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), file});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
}

} // namespace

class TestGlobalDB : public QObject
{
    Q_OBJECT
private slots:
    void workNames();
    void compactReplacesTheFile();
    void compactBlockedByTempFile();
    void compactWhenBackupNameIsTaken();
    void failedCompactionLeavesCaseWhole_data();
    void failedCompactionLeavesCaseWhole();
    void compactKeepsLinks_data();
    void compactKeepsLinks();
    void compactWaitsForEveryConnection();
    void compactLeavesCaseOpenElsewhere_data();
    void compactLeavesCaseOpenElsewhere();
    void fitColumnWidths_data();
    void fitColumnWidths();
};

void TestGlobalDB::workNames()
{
    QCOMPARE(CompactTempName(QStringLiteral("/data/Ekberg.skf")), QStringLiteral("/data/Ekberg.~kf"));
    QCOMPARE(CompactBackupName(QStringLiteral("/data/Ekberg.skf")), QStringLiteral("/data/Ekberg.~~f"));
}

void TestGlobalDB::compactReplacesTheFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const qint64 before = QFileInfo(file).size();

    QVERIFY(CompactCaseFile(file));

    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});
    QVERIFY(QFileInfo(file).size() < before);
    TSqlDatabase db;
    db.Open(file);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 10);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 7")).toString(),
             QStringLiteral("Tillgång nummer 7 med en längre beskrivning"));
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT Version FROM System")).toInt(), 1100);
    QCOMPARE(db.SelectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    db.Close();

    // The compacted file keeps the access rights the case file had: a case kept from other users
    // stays so, one shared with a group stays writable for it.
    for (const QFile::Permissions mode :
         {QFile::ReadOwner | QFile::WriteOwner,
          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup}) {
        QVERIFY(QFile::setPermissions(file, mode));
        QVERIFY(CompactCaseFile(file));
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
    }
}

void TestGlobalDB::compactBlockedByTempFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const QByteArray caseBytes = ReadAll(file);
    WriteAll(dir.filePath(QStringLiteral("Ekberg.~kf")), "left over");

    QVERIFY(!CompactCaseFile(file));

    QCOMPARE(ReadAll(file), caseBytes);
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Ekberg.~kf"))), QByteArray("left over"));
    QCOMPARE(Files(dir), (QStringList{"Ekberg.skf", "Ekberg.~kf"}));
}

void TestGlobalDB::compactWhenBackupNameIsTaken()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const QByteArray caseBytes = ReadAll(file);
    WriteAll(dir.filePath(QStringLiteral("Ekberg.~~f")), "someone else's");

    QVERIFY(CompactCaseFile(file));

    // The compacted copy replaces the case in one rename: the case never moves aside, and a file
    // under the backup name is none of the compaction's business.
    QVERIFY(QFileInfo(file).size() < caseBytes.size());
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("Ekberg.~~f"))), QByteArray("someone else's"));
    QCOMPARE(Files(dir), (QStringList{"Ekberg.skf", "Ekberg.~~f"}));
    TSqlDatabase db;
    db.Open(file);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 10);
}

void TestGlobalDB::failedCompactionLeavesCaseWhole_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "not a database";
    QTest::newRow("damaged pages") << "damaged pages";
    // An index that no longer agrees with its table passes SQLite's quick check; copied, the damage
    // would be kept for good.
    QTest::newRow("damaged index") << "damaged index";
    // Cut short as an interrupted copy leaves it: SQLite would copy what it can read without a word.
    QTest::newRow("cut inside its last page") << "cut inside its last page";
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("missing file") << "missing file";
}

void TestGlobalDB::failedCompactionLeavesCaseWhole()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    // As root a read-only mode stops nothing; the row is about a file the user may not write.
    TFileModesEnforced enforced;
    if (damage == QLatin1String("not a database")) {
        WriteAll(file, QByteArray(8192, 'x'));
    } else if (damage != QLatin1String("missing file")) {
        MakeCaseFile(file, damage == QLatin1String("damaged index") ? 10 : 20000,
                     damage == QLatin1String("damaged index") ? 10 : 20000);
        if (damage == QLatin1String("damaged index")) {
            // The last byte of the index's only page is part of its last entry.
            int root = 0;
            {
                TSqlDatabase db;
                db.Open(file);
                root = db.SelectValue(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = "
                                                     "'TillgESlagID'"))
                           .toInt();
            }
            QByteArray bytes = ReadAll(file);
            const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
            bytes[qsizetype(root) * pageSize - 1] = char(uchar(bytes[qsizetype(root) * pageSize - 1]) ^ 0x80);
            WriteAll(file, bytes);
            TSqlDatabase db;
            db.Open(file);
            QCOMPARE(db.SelectValue(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        } else if (damage == QLatin1String("cut inside its last page")) {
            QByteArray bytes = ReadAll(file);
            bytes.chop(1000);
            WriteAll(file, bytes);
        } else if (damage == QLatin1String("damaged pages")) {
            // The first page and the schema stay readable; the rows' pages further in do not.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 200000);
            f.seek(size / 2);
            f.write(QByteArray(65536, '\xA5'));
        } else {
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
            QFile probe(file);
            QVERIFY(!probe.open(QIODevice::ReadWrite));
        }
    }
    const QByteArray caseBytes = ReadAll(file);
    const QStringList filesBefore = Files(dir);

    bool raised = false;
    try {
        CompactCaseFile(file);
    } catch (const EDatabaseError& e) {
        raised = true;
        QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        if (damage.contains(QLatin1String("damaged")) || damage.startsWith(QLatin1String("cut")))
            QCOMPARE(e.Message(), DamagedCaseFileText(file));
    }
    QVERIFY(raised);
    QCOMPARE(ReadAll(file), caseBytes);
    QCOMPARE(Files(dir), filesBefore);
    // Nothing is left to block a later compaction once the file is mended.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Ekberg.~kf"))));
}

void TestGlobalDB::compactKeepsLinks_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("symbolic link") << true;
    QTest::newRow("hard link") << false;
}

// A case reached through a symbolic link is compacted where the link points, and the link stays;
// a file of two names is left as it is rather than split into two files.
void TestGlobalDB::compactKeepsLinks()
{
    QFETCH(bool, symbolic);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("arkiv")));
    const QString file = dir.filePath(QStringLiteral("arkiv/Ekberg-2024.db"));
    const QString link = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const QByteArray before = ReadAll(file);
    QCOMPARE(symbolic ? ::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData())
                      : ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()),
             0);

    QCOMPARE(CompactCaseFile(link), symbolic);

    QCOMPARE(QFileInfo(link).isSymLink(), symbolic);
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});
    QCOMPARE(QDir(dir.filePath(QStringLiteral("arkiv"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Ekberg-2024.db")});
    if (symbolic) {
        QVERIFY(ReadAll(file).size() < before.size());
    } else {
        QCOMPARE(ReadAll(file), before);
        struct stat a, b;
        QCOMPARE(::stat(QFile::encodeName(link).constData(), &a), 0);
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &b), 0);
        QCOMPARE(a.st_ino, b.st_ino);
    }
    TSqlDatabase db;
    db.Open(link);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 10);
}

void TestGlobalDB::compactWaitsForEveryConnection()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const QByteArray caseBytes = ReadAll(file);

    TSqlDatabase first;
    TSqlDatabase second;
    first.Open(file);
    second.Open(file);
    QVERIFY(!CompactCaseFile(file));
    first.Close();
    QVERIFY(!CompactCaseFile(file));
    QCOMPARE(ReadAll(file), caseBytes);
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});

    // The connection left open still writes to the case under its name.
    second.Execute(QStringLiteral("INSERT INTO Tillg VALUES (999999, 1, 'Sist', 1.0)"));
    second.Close();
    QVERIFY(CompactCaseFile(file));
    QVERIFY(QFileInfo(file).size() < caseBytes.size());
    TSqlDatabase db;
    db.Open(file);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 11);
}

void TestGlobalDB::compactLeavesCaseOpenElsewhere_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("other copy closes the case") << false;
    QTest::newRow("other copy dies") << true;
}

void TestGlobalDB::compactLeavesCaseOpenElsewhere()
{
    QFETCH(bool, crash);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCaseFile(file);
    const QByteArray caseBytes = ReadAll(file);

    QProcess holder;
    StartHolder(holder, file);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!CompactCaseFile(file));
    QCOMPARE(ReadAll(file), caseBytes);
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});

    if (crash) {
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
    } else {
        holder.write("post\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(holder.exitCode(), 0);
    }

    // With the other copy gone the case is compacted, and what it wrote is in the compacted file.
    QVERIFY(CompactCaseFile(file));
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});
    TSqlDatabase db;
    db.Open(file);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg WHERE ID = 999999")).toInt(),
             crash ? 0 : 1);
    QCOMPARE(db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), crash ? 10 : 11);
}

void TestGlobalDB::fitColumnWidths_data()
{
    QTest::addColumn<std::vector<int>>("widths");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<bool>("ctl3D");
    QTest::addColumn<std::vector<int>>("expected");

    // Column lines on, a single border, a 17-pixel scroll bar.
    const std::vector<int> two{100, 50};
    QTest::newRow("all columns by one percentage")
        << two << -1 << 320 << false << false << std::vector<int>{198, 99};
    QTest::newRow("only the chosen column")
        << two << 1 << 320 << false << false << std::vector<int>{100, 199};
    QTest::newRow("index past the last column")
        << two << 2 << 320 << false << false << std::vector<int>{198, 99};
    // Room 320 - 17 - 11 - 1 - 4 = 287, used 152.
    QTest::newRow("indicator and 3D border") << two << 0 << 320 << true << true << std::vector<int>{235, 50};
    QTest::newRow("columns of no width")
        << std::vector<int>{0, 0} << -1 << 320 << false << false << std::vector<int>{0, 0};
    QTest::newRow("squeezed column keeps a minimum")
        << two << 1 << 120 << false << false << std::vector<int>{100, MinFitColumnWidth};
    QTest::newRow("tiny grid") << two << -1 << 10 << false << false
                               << std::vector<int>{MinFitColumnWidth, MinFitColumnWidth};
    QTest::newRow("no columns") << std::vector<int>{} << 0 << 320 << false << false << std::vector<int>{};
}

void TestGlobalDB::fitColumnWidths()
{
    QFETCH(std::vector<int>, widths);
    QFETCH(int, index);
    QFETCH(int, gridWidth);
    QFETCH(bool, indicator);
    QFETCH(bool, ctl3D);
    QFETCH(std::vector<int>, expected);
    TGridFitMetrics grid;
    grid.Width = gridWidth;
    grid.ScrollBarWidth = 17;
    grid.ColLines = true;
    grid.Indicator = indicator;
    grid.SingleBorder = true;
    grid.Ctl3D = ctl3D;
    QCOMPARE(FitColumnWidths(widths, index, grid), expected);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hold-open") == 0)
        return HoldCaseOpen(QFile::decodeName(argv[2]));
    QCoreApplication app(argc, argv);
    TestGlobalDB test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_globaldb.moc"
