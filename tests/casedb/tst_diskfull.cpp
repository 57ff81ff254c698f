// A case file on a disk that fills up: a new row and the compaction on close fail with an error, the
// case file stays whole and the work goes on once there is room again.
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "tests/casedb/CaseFiles.h"
#include "tests/common/FileModesEnforced.h"
#include "tests/common/FileSizeLimit.h"

#include <QtTest>

namespace {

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
    MakeCaseFile(file, 3000, 2000);
    const QByteArray before = ReadAll(file);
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
    QCOMPARE(ReadAll(file), before);
    QCOMPARE(Files(dir), QStringList{QStringLiteral("Ekberg.skf")});

    // With room again the same file compacts.
    QVERIFY(CompactCaseFile(file));
    QVERIFY(ReadAll(file).size() < before.size());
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
    MakeCaseFile(file, 3000, 2000);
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
    const QByteArray before = ReadAll(file);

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
    QCOMPARE(ReadAll(file), before);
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
    MakeCaseFile(file, 3000, 2000);
    TDM dm;
    dm.ADOConnection->SetFileName(file);
    dm.TableSystem->Open();
    dm.TableTillg->Open();
    const QByteArray before = ReadAll(file);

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
    QCOMPARE(ReadAll(file), before);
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
