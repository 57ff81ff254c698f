// The main window on a disk that fills up: the recent-files list that cannot be rewritten stays as it
// was, and a conversion or a close whose compaction cannot write leaves the case file whole.
#include "EditorFixture.h"
#include "tests/common/FileSizeLimit.h"

#include "platform/desktop/RecordingDialogs.h"

namespace {} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TFormMain> F;

private slots:
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        F = std::make_unique<TFormMain>();
    }
    void cleanup() { F.reset(); }

    void recentFilesNotRewritten()
    {
        // Five cases with long names make a list longer than the limit.
        QByteArray list;
        for (int i = 1; i <= 5; ++i) {
            const QString name = Fx.InData(QString(150, QLatin1Char('a' + i)) + QStringLiteral(".skf"));
            TEditorFixture::MakeCase(name);
            list += name.toUtf8() + "\r\n";
        }
        const QString mru = Fx.InData(QStringLiteral("Skiftra.mru"));
        {
            QFile f(mru);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(list);
        }
        const QString good = Fx.InData(QStringLiteral("Frisk.skf"));
        TEditorFixture::MakeCase(good);
        const QStringList before = TEditorFixture::Files(Fx.DataDir);

        TRecordingDialogs dialogs;
        WithFileSizeLimit(512, [&] { F->OpenDatabase(good); });
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(TEditorFixture::Bytes(mru), list);
        QCOMPARE(TEditorFixture::Files(Fx.DataDir), before);
        F->mCloseClick();
        QVERIFY(!F->IsDatabaseOpen());
    }

    // A case with 2000 assets, some 200 KB.
    static QString Rows()
    {
        QString rows;
        for (int i = 1; i <= 2000; ++i)
            rows += QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, 1, "
                                   "'Tillgång nummer %1 med en längre beskrivning', %1);")
                        .arg(i);
        return rows;
    }

    void conversionCannotWrite()
    {
        const QString file = Fx.InData(QStringLiteral("Gammal.skf"));
        TEditorFixture::MakeCase(file,
                                 Rows() + QStringLiteral("UPDATE System SET Version=1099, KonvDatum=NULL;"));
        const QByteArray before = TEditorFixture::Bytes(file);
        QVERIFY(before.size() > 65536);
        const QString tmp = Fx.InData(QStringLiteral("Tmp"));
        QDir().mkpath(tmp);

        TRecordingDialogs dialogs;
        WithFileSizeLimit(65536, [&] { F->OpenDatabase(file); });
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(dialogs.Messages().size(), 1);
        QVERIFY2(dialogs.Messages()[0].Text.startsWith(OpenError), qPrintable(dialogs.Messages()[0].Text));
        QCOMPARE(TEditorFixture::Bytes(file), before);
        QCOMPARE(TEditorFixture::Files(tmp), QStringList());
        // With room again the case converts and opens.
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 2000);
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT Version FROM System")).toInt(), 1100);
        F->mCloseClick();
    }

    // The new case's copy of the template cannot be written: the open that follows says so, and
    // no case and no half a file is left.
    void newCaseCannotBeWritten()
    {
        QDir().mkpath(Fx.DataDir);
        const QStringList before = TEditorFixture::Files(Fx.DataDir);
        TRecordingDialogs dialogs;
        WithFileSizeLimit(16384, [&] { F->mNewClick(); });
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(dialogs.Messages().size(), 1);
        QVERIFY2(dialogs.Messages()[0].Text.startsWith(OpenError), qPrintable(dialogs.Messages()[0].Text));
        QCOMPARE(TEditorFixture::Files(Fx.DataDir), before);
        // With room again the same name is taken.
        F->mNewClick();
        QVERIFY(F->IsDatabaseOpen());
        QVERIFY(QFileInfo::exists(Fx.InData(QStringLiteral("Skiftra1.skf"))));
    }

    void closeCannotCompact()
    {
        const QString file = Fx.InData(QStringLiteral("Ekberg.skf"));
        TEditorFixture::MakeCase(file, Rows());
        TRecordingDialogs dialogs;
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        const QByteArray before = TEditorFixture::Bytes(file);
        QVERIFY(before.size() > 65536);

        bool raised = false;
        WithFileSizeLimit(32768, [&] {
            try {
                F->mCloseClick();
            } catch (const std::exception&) {
                raised = true;
            }
        });
        QVERIFY(raised);
        QVERIFY(!F->IsDatabaseOpen());
        QCOMPARE(TEditorFixture::Bytes(file), before);
        QVERIFY(!QFileInfo::exists(Fx.InData(QStringLiteral("Ekberg.~kf"))));
        // The case opens again and closes once there is room.
        F->OpenDatabase(file);
        QVERIFY(F->IsDatabaseOpen());
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(), 2000);
        F->mCloseClick();
        QVERIFY(!F->IsDatabaseOpen());
    }
};

QTEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
