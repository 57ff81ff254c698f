// A case file on a disk that fills up: a new row and the compaction on close fail with an error, the
// case file stays whole and the work goes on once there is room again.
#include "../common/FileModesEnforced.h"
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "tests/common/FileSizeLimit.h"

#include <QtTest>

namespace {

// A case file as the case template makes it, with assets and some free pages for compaction to drop.
void MakeCase(const QString& path)
{
    TSqlDatabase db;
    db.Create(path);
    db.ExecScript(QStringLiteral("BEGIN"));
    for (const TTableDef& t : CaseTables())
        for (const QString& sql : t.schemaSql())
            db.Execute(sql);
    db.Execute(QStringLiteral("INSERT INTO System VALUES (3000, '2024-01-01', 1100)"));
    TSqlStatement insert(db, QStringLiteral("INSERT INTO Tillg VALUES (?, 1, ?, ?)"));
    for (int i = 1; i <= 3000; ++i) {
        insert.BindAll({i, QStringLiteral("Tillgång nummer %1 med en längre beskrivning").arg(i), i * 10.5});
        insert.Execute();
        insert.Reset();
    }
    db.ExecScript(QStringLiteral("COMMIT"));
    db.Execute(QStringLiteral("DELETE FROM Tillg WHERE ID > 2000"));
    db.Close();
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Files(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QVariant Stored(const QString& file, const QString& sql)
{
    TSqlDatabase db;
    db.Open(file);
    return db.SelectValue(sql);
}

} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void compactionOnFullDisk();
    void newRowOnFullDisk_data();
    void newRowOnFullDisk();
    void counterOnFullDisk();
};

void TestDiskFull::compactionOnFullDisk()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCase(file);
    const QByteArray before = Contents(file);
    QVERIFY(before.size() > 100000);

    QString error;
    WithFileSizeLimit(32768, [&] {
        try {
            CompactCaseFile(file);
        } catch (const EDatabaseError& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    QVERIFY(!error.isEmpty());
    QCOMPARE(Contents(file), before);
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});

    // With room again the same file compacts.
    QVERIFY(CompactCaseFile(file));
    QVERIFY(Contents(file).size() < before.size());
    QCOMPARE(Stored(file, QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 2000);
}

void TestDiskFull::newRowOnFullDisk_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("file size limit") << "limit";
    QTest::newRow("read-only folder") << "folder";
}

void TestDiskFull::newRowOnFullDisk()
{
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCase(file);
    TDM dm;
    dm.ADOConnection->SetFileName(file);
    dm.TableSystem->Open();
    dm.TableTillg->Open();
    dm.TableTillg->Append();
    const int id = dm.TableTillg->FieldByName(QStringLiteral("ID"))->AsInteger();
    QCOMPARE(id, 3001);
    dm.TableTillg->FieldByName(QStringLiteral("Tillgang"))
        ->SetAsString(QStringLiteral("Sommarhus på Gotland"));
    dm.TableTillg->FieldByName(QStringLiteral("Varde"))->SetAsFloat(1250000.5);
    const QByteArray before = Contents(file);

    // The rollback journal cannot be written, so nothing of the row reaches the file.
    bool raised = false;
    auto post = [&] {
        try {
            dm.TableTillg->Post();
        } catch (const EDatabaseError&) {
            raised = true;
        }
    };
    if (failure == QLatin1String("limit")) {
        WithFileSizeLimit(2048, post);
    } else {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            TFileModesEnforced enforced;
            post();
        }
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(raised);
    QCOMPARE(dm.TableTillg->State(), dsInsert);
    QCOMPARE(dm.TableTillg->FieldByName(QStringLiteral("Tillgang"))->AsString(),
             QStringLiteral("Sommarhus på Gotland"));
    QCOMPARE(Contents(file), before);
    QCOMPARE(Stored(file, QStringLiteral("SELECT COUNT(*) FROM Tillg WHERE ID = 3001")).toInt(), 0);
    QCOMPARE(Stored(file, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // The row typed is not lost: with room again it is posted as it was.
    dm.TableTillg->Post();
    QCOMPARE(Stored(file, QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3001")).toString(),
             QStringLiteral("Sommarhus på Gotland"));
    QCOMPARE(Stored(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 3001);
    dm.TableTillg->Close();
    dm.TableSystem->Close();
}

// The counter cannot be stored: no row is started, and no number is handed out twice or skipped.
void TestDiskFull::counterOnFullDisk()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ekberg.skf"));
    MakeCase(file);
    TDM dm;
    dm.ADOConnection->SetFileName(file);
    dm.TableSystem->Open();
    dm.TableTillg->Open();
    const QByteArray before = Contents(file);

    bool raised = false;
    WithFileSizeLimit(2048, [&] {
        try {
            dm.TableTillg->Append();
        } catch (const EDatabaseError&) {
            raised = true;
        }
    });
    QVERIFY(raised);
    QCOMPARE(dm.TableTillg->State(), dsBrowse);
    QCOMPARE(dm.TableSystem->State(), dsBrowse);
    QCOMPARE(Contents(file), before);
    QCOMPARE(Stored(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 3000);

    dm.TableTillg->Append();
    QCOMPARE(dm.TableTillg->FieldByName(QStringLiteral("ID"))->AsInteger(), 3001);
    dm.TableTillg->Cancel();
    QCOMPARE(Stored(file, QStringLiteral("SELECT SenasteID FROM System")).toInt(), 3001);
    dm.TableTillg->Close();
    dm.TableSystem->Close();
}

QTEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
