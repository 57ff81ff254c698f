// The database files built beside the program: their tables and columns as the schema lists them,
// the template's counter row, and a sample case made from a script.
#include "casedb/Schema.h"

#include <QProcess>
#include <QtTest>
#include <sqlite3.h>

namespace {

// A read-only look into a file made by makedb.
class TReader
{
public:
    // Opens the file read-only, so it must already exist. A failed open stops the whole test run
    // through qFatal rather than leaving a reader with no database.
    explicit TReader(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~TReader() { sqlite3_close(db); }
    // Runs one statement and returns every result row as strings, with SQL NULL shown as "NULL". A
    // statement that fails to prepare gives an empty list, so a bad query shows up as a failed
    // size or value comparison, not as an error.
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> result;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // Values come back in SQLite's text form, so the integer 0 reads as "0" and the
                // real 1200000.5 as "1200000.5", which are the strings the tests compare.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            result << row;
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db = nullptr;
};

// Starts the tool built at MAKEDB_PATH and waits up to 30 seconds. A timeout or a crash gives -1,
// so only a normal exit passes its own code on: 0 for success, 1 for a failed build, 2 for bad
// usage.
int RunMakedb(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(MAKEDB_PATH), args);
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void VerifyTables(TReader& db, const std::vector<TTableDef>& tables)
{
    QStringList expectedNames;
    for (const TTableDef& t : tables) {
        expectedNames << t.name();
        const QList<QStringList> info = db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(t.name()));
        QCOMPARE(info.size(), int(t.Columns.size()));
        for (int i = 0; i < info.size(); ++i) {
            QCOMPARE(info[i][1], t.Columns[size_t(i)].name());
            QCOMPARE(info[i][2], t.Columns[size_t(i)].declaredType());
        }
    }
    QStringList names;
    for (const QStringList& row :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        names << row[0];
    names.sort();
    expectedNames.sort();
    QCOMPARE(names, expectedNames);
}

} // namespace

class TestMakedb : public QObject
{
    Q_OBJECT
private slots:
    void templatesFollowTheSchema();
    void sampleCase();
    void brokenScriptLeavesNoFile();
};

void TestMakedb::templatesFollowTheSchema()
{
    QTemporaryDir dir;
    QCOMPARE(RunMakedb({dir.path()}), 0);

    TReader empty(dir.filePath(QStringLiteral("empty.was")));
    VerifyTables(empty, CaseTables());
    // Every table is empty but System, whose one row makes a new case current, not one to convert.
    for (const TTableDef& t : CaseTables())
        if (t.name() != QLatin1String("System"))
            QCOMPARE(empty.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name()))[0][0],
                     QStringLiteral("0"));
    // SELECT * lists columns in table order, which VerifyTables has just matched to the schema.
    // The row is counter 0, the template date and version 1100.
    QCOMPARE(
        empty.rows(QStringLiteral("SELECT * FROM System")),
        (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("2024-01-01"), QStringLiteral("1100")}}));
    // One closed file is the whole case.
    QCOMPARE(empty.rows(QStringLiteral("PRAGMA journal_mode"))[0][0], QStringLiteral("delete"));

    TReader book(dir.filePath(QStringLiteral("Adress.was")));
    VerifyTables(book, AddressTables());
    QCOMPARE(book.rows(QStringLiteral("SELECT * FROM System")), (QList<QStringList>{{QStringLiteral("0")}}));

    // Exactly the two templates remain; no ".tmp" file survives a successful run.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Adress.was", "empty.was"}));
}

// The script's text holds a comma and a non-ASCII letter, and its amount is fractional, so this
// checks that the script is read as UTF-8 and values survive unchanged. Its own BEGIN works
// because makedb runs it after the template's transaction has committed.
void TestMakedb::sampleCase()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("sample.sql"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("BEGIN;\n"
            "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (1, 1, 'Sommarstuga, Öregrund', "
            "1200000.5);\n"
            "UPDATE System SET SenasteID = 1;\n"
            "COMMIT;\n");
    f.close();
    QCOMPARE(RunMakedb({dir.path(), QStringLiteral("--sample"), script, QStringLiteral("exempel.skf")}), 0);

    TReader sample(dir.filePath(QStringLiteral("exempel.skf")));
    VerifyTables(sample, CaseTables());
    QCOMPARE(sample.rows(QStringLiteral("SELECT Tillgang, Varde FROM Tillg")),
             (QList<QStringList>{{QStringLiteral("Sommarstuga, Öregrund"), QStringLiteral("1200000.5")}}));
    QCOMPARE(sample.rows(QStringLiteral("SELECT SenasteID, Version FROM System")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("1100")}}));
}

// An unknown column makes the script fail inside makedb, which must exit 1 and remove both the
// target and its ".tmp" name.
void TestMakedb::brokenScriptLeavesNoFile()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("broken.sql"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("BEGIN;\nINSERT INTO Tillg (ID, Nosuchcolumn) VALUES (1, 2);\nCOMMIT;\n");
    f.close();
    QCOMPARE(RunMakedb({dir.path(), QStringLiteral("--sample"), script, QStringLiteral("exempel.skf")}), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("exempel.skf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("exempel.skf.tmp"))));
    // A script that does not exist also gives exit code 1, since makedb reads the script before it
    // creates the sample file.
    QCOMPARE(RunMakedb({dir.path(), QStringLiteral("--sample"), dir.filePath("missing.sql"), "x.skf"}), 1);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMakedb)
#include "tst_makedb.moc"
