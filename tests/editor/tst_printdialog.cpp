// Ctrl+P in the real main window on a real X server: the case is saved, the document dialog offers
// the preselected program template, "&Generera" merges the sample case and the document goes to a
// stand-in word processor, either the one chosen in the settings or the desktop's program for RTF
// files; LibreOffice then reads the handed document.
#include "EditorFixture.h"

#include "documents/Fmake.h"
#include "documents/FORD.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fTid.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/RecordingDialogs.h"
#include "tests/common/DesktopRtfProgram.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModesEnforced.h"
#include "tests/common/OfficeConvert.h"
#include "tests/common/StandInLog.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

// The first argument the desktop's RTF program gets, telling it from the chosen word processor.
const QString RtfAppMark = QStringLiteral("rtfapp");

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// The text of an RTF file as LibreOffice reads it.
QString OfficeText(const QString& rtf, const QString& work)
{
    return QString::fromUtf8(ReadAll(OfficeConvert(work, rtf, QStringLiteral("txt:Text (encoded):UTF8"))));
}

} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    QString StandIn, LogFile, CaseFile;

    // The arguments the stand-in was started with, or nullopt when it was not started in time.
    std::optional<QStringList> Received(int waitMs = 20000) { return WaitForStandInArgs(LogFile, waitMs); }

    // The settings with the given lines, the word processor choice and the stand-in as the other
    // word processor.
    void WriteSettings(const QString& lines, int choice) const
    {
        Fx.WriteSettings(QStringLiteral("%1Ordbehandlare=%2\r\nAnnanOrdbehandlare=%3\r\n")
                             .arg(lines, QString::number(choice), StandIn)
                             .toUtf8());
    }

private slots:
    void initTestCase()
    {
        if (!HasWindowSystem())
            QSKIP("needs an X server");
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice is not installed");
        // The program's own templates beside the program, and the stand-in word processor.
        CopyTree(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Mallar"), Fx.ProgramFolder + QStringLiteral("/Mallar"));
        StandIn = Fx.Root.filePath(QStringLiteral("ordbehandlare/Skrivare"));
        QDir().mkpath(QFileInfo(StandIn).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_RECORDARGS), StandIn));
        QFile::setPermissions(StandIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LogFile = Fx.Root.filePath(QStringLiteral("args.log"));
        qputenv("SKIFTRA_STANDIN_LOG", LogFile.toLocal8Bit());
        // The desktop's program for RTF files is the stand-in too.
        MakeDesktopRtfProgram(Fx.Root.path(), StandIn, RtfAppMark);
        CaseFile = Fx.InData(QStringLiteral("exempel.skf"));
    }

    void handsDocumentToWordProcessor_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("mark");
        QTest::newRow("vald ordbehandlare") << 2 << QString();
        QTest::newRow("skrivbordets RTF-program") << 1 << RtfAppMark;
    }

    void handsDocumentToWordProcessor()
    {
        QFETCH(int, choice);
        QFETCH(QString, mark);
        QFile::remove(LogFile);
        TEditorFixture::MakeCase(CaseFile, QString(), QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        WriteSettings(QStringLiteral("SkiftraMall=BODELNINGSAVTAL.rtf\r\n"), choice);

        // No box may block the run; none is expected.
        TRecordingDialogs dialogs;
        TFormMain F;
        F.show();
        QVERIFY(QTest::qWaitForWindowExposed(&F));
        F.OpenDatabase(CaseFile);
        QVERIFY(F.IsDatabaseOpen());
        // The court typed on the case-details page as its label reads, "Ansökan har inkommit till
        // [Stockholms] tingsrätt"; it stays in the field until the print command saves it, and the
        // agreement names the court whole.
        QTRY_VERIFY(!F.TreeChangeDelay->isActive());
        F.TreeView->setCurrentItem(F.NodeAt(1));
        QTRY_COMPARE(F.PageControl->currentIndex(), 2);
        QTRY_VERIFY(!F.TreeChangeDelay->isActive());
        TDBEdit* court = F.FrameArendeuppgifter->EditTingsratt;
        QVERIFY(court->isVisible());
        QTest::mouseClick(court, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(court, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(court, QStringLiteral("Stockholms"));
        // An edit not yet stored: the print command saves it before the dialog opens.
        const QString name = QStringLiteral("Łucja Żak Lindqvist");
        DM->TablePerson1->Edit();
        DM->TablePerson1Namn->SetAsString(name);

        // The dialog runs its own event loop; the steps inside it report instead of failing there,
        // and the dialog is closed whatever happens, so that the test can never hang on it.
        QString failure, preselected, savedName, handed;
        std::optional<QStringList> args;
        bool shown = false, done = false;
        F.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&F));
        QWidget* focused = QApplication::focusWidget();
        QTimer::singleShot(0, this, [&] {
            struct TDone
            {
                bool& Flag;
                ~TDone() { Flag = true; }
            } finished{done};
            QElapsedTimer wait;
            wait.start();
            TFormMake* dialog = nullptr;
            while (!(dialog = qobject_cast<TFormMake*>(QApplication::activeModalWidget())) &&
                   wait.elapsed() < 20000)
                QTest::qWait(20);
            if (!dialog) {
                failure = QStringLiteral("the document dialog did not open");
                return;
            }
            shown = true;
            savedName =
                TEditorFixture::Value(CaseFile, QStringLiteral("SELECT Namn FROM Person1")).toString();
            if (QListWidgetItem* item = dialog->ListBoxDoc->currentItem())
                preselected = item->text();
            if (dialog->ListBoxDoc->selectedItems().size() == 1) {
                QTest::mouseClick(dialog->ButtonMake, Qt::LeftButton);
                args = Received();
                if (args && QFile::exists(dialog->OutputFile())) {
                    handed = Fx.Root.filePath(QStringLiteral("handed.rtf"));
                    QFile::remove(handed);
                    QFile::copy(dialog->OutputFile(), handed);
                }
            }
            QTest::mouseClick(dialog->ButtonCancel, Qt::LeftButton);
            if (QApplication::activeModalWidget() == dialog)
                dialog->reject();
        });
        // Should a step inside stop answering, the dialog is closed all the same.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(90000);
        QTest::keyClick(focused ? focused : &F, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(savedName, name);
        QCOMPARE(preselected, QStringLiteral("Bodelningsavtal"));
        QVERIFY(args.has_value());
        const QString tmp = AppSettings->GetTmp() + QStringLiteral("/tmp.rtf");
        QCOMPARE(*args, (mark.isEmpty() ? QStringList{tmp} : QStringList{mark, tmp}));
        QVERIFY(!handed.isEmpty());

        const QString text = OfficeText(handed, Fx.Root.filePath(QStringLiteral("office")));
        QVERIFY2(text.contains(name), qPrintable(text.left(2000)));
        QVERIFY(text.contains(QStringLiteral("Anders Olof Lindqvist")));
        QVERIFY2(text.contains(QStringLiteral("Stockholms tingsrätt, mål nr T 1234-24")),
                 qPrintable(text.left(2000)));
        QCOMPARE(dialogs.Calls.size(), 0);
    }

    // "S&kriv ut..." of the time log merges the program's time report from the rows of the open case
    // and hands it to the chosen word processor; LibreOffice reads the rows back whole.
    void timeReportReachesWordProcessor()
    {
        QFile::remove(LogFile);
        TEditorFixture::MakeCase(
            CaseFile,
            QStringLiteral("DELETE FROM Tid; INSERT INTO Tid (ID, Datum, Atgard, Minuter, "
                           "Utlagg, Summa) VALUES (90001, '2024-03-01', 'Möte om "
                           "bodelningen – Åsa', 90, NULL, 900), (90002, '2024-03-04', "
                           "'Ansökan till tingsrätten', 30, 450, 750);"),
            QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        WriteSettings(QStringLiteral("Timtaxa=600\r\n"), 2);

        TRecordingDialogs dialogs;
        TFormMain F;
        F.show();
        QVERIFY(QTest::qWaitForWindowExposed(&F));
        F.OpenDatabase(CaseFile);
        QVERIFY(F.IsDatabaseOpen());
        {
            TFormTid log(&F);
            log.show();
            QVERIFY(QTest::qWaitForWindowExposed(&log));
            log.Genereradokument1Click();
        }
        const std::optional<QStringList> args = Received();
        QVERIFY(args.has_value());
        const QString tmp = AppSettings->GetTmp() + QStringLiteral("/tmp.rtf");
        QCOMPARE(*args, QStringList{tmp});
        const QString handed = Fx.Root.filePath(QStringLiteral("report.rtf"));
        QFile::remove(handed);
        QVERIFY(QFile::copy(tmp, handed));

        const QString text = OfficeText(handed, Fx.Root.filePath(QStringLiteral("office")));
        QVERIFY2(text.contains(QStringLiteral("Möte om bodelningen – Åsa")), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("Ansökan till tingsrätten")), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("Timtaxa: 600 kr per timme.")), qPrintable(text.left(2000)));
        QCOMPARE(dialogs.Calls.size(), 0);

        // A report that cannot be saved is reported and not handed off: the file there is the report
        // made before.
        QFile::remove(LogFile);
        const QByteArray before = ReadAll(tmp);
        const QString tmpDir = QFileInfo(tmp).absolutePath();
        const QFile::Permissions modes = QFile::permissions(tmpDir);
        QVERIFY(QFile::setPermissions(tmpDir, QFile::ReadOwner | QFile::ExeOwner));
        {
            TFileModesEnforced enforced;
            TFormTid log(&F);
            log.show();
            QVERIFY(QTest::qWaitForWindowExposed(&log));
            log.Genereradokument1Click();
        }
        QFile::setPermissions(tmpDir, modes);
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, MsgSaveStage);
        QVERIFY(!Received(1000).has_value());
        QCOMPARE(ReadAll(tmp), before);
    }
};

QTEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
