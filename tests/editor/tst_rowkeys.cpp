// The row keys on a real X server: the row submenu's enabling rule runs before a row shortcut
// acts, so a key never runs a command the rule would refuse, whatever state the list reached by
// other ways (the record navigator's buttons, a click in the list); and a key that a window's
// preview handles with a question is handled once, however the focus comes back from the box.
#include "EditorFixture.h"
#include "ShownBoxes.h"
#include "WhenModal.h"

#include "editor/fAdress.h"
#include "editor/PageFrames.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

class TestRowKeys : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;
    TDBGrid* Grid = nullptr;
    QString File;

    int assetRows() const
    {
        return TEditorFixture::Value(File, QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Grid->setFocus();
        QTRY_VERIFY(Grid->hasFocus());
        QTest::keyClick(Grid, Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase()
    {
        if (!HasWindowSystem())
            QSKIP("needs an X server");
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TRecordingDialogs>();
        Fx.WriteSettings();
    }

    void init()
    {
        F = std::make_unique<TFormMain>();
        Grid = qobject_cast<TDBGrid*>(F->FrameTillg1->ListGrid());
        QVERIFY(Grid);
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        File = Fx.DataDir + QStringLiteral("/Lind.skf");
        QString sql =
            QStringLiteral("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
                           "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');");
        for (int i = 0; i < 3; ++i)
            sql += QStringLiteral(
                       "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, 1, 'Sak %1', 100);")
                       .arg(10 + i);
        TEditorFixture::MakeCase(File, sql);
        F->OpenDatabase(File);
        QVERIFY(F->IsDatabaseOpen());
        F->TreeView->setCurrentItem(F->NodeAt(2));
        QTRY_COMPARE(F->PageControl->currentIndex(), 3);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
    }

    void cleanup()
    {
        if (DM->TableTillg->Active() && DM->TableTillg->State() != dsBrowse)
            DM->TableTillg->Cancel();
        F.reset();
        QCOMPARE(Dialogs->Calls.size(), 0);
    }
    void cleanupTestCase() { Dialogs.reset(); }

    // A row put into edit by the navigator's button, after the rule last ran on a browsing list:
    // Ctrl+W finds Radera disabled and deletes nothing; the edit stays as it was. Once the change
    // is taken back, the same key deletes the row.
    void deleteKeyWaitsForTheRule()
    {
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->RecNo(), 2);
        QVERIFY(F->mRowDel->isEnabled());
        QTest::mouseClick(F->DBNavigator->Button(nbEdit), Qt::LeftButton);
        QCOMPARE(DM->TableTillg->State(), dsEdit);
        DM->TableTillgTillgang->SetAsString(QStringLiteral("Ändrad"));
        QVERIFY(F->mRowDel->isEnabled()); // nothing has run the rule since

        press(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsEdit);
        QCOMPARE(DM->TableTillgTillgang->AsString(), QStringLiteral("Ändrad"));
        QCOMPARE(DM->TableTillg->RecordCount(), 3);
        QCOMPARE(assetRows(), 3);
        QVERIFY(!F->mRowDel->isEnabled());

        press(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsBrowse);
        press(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(assetRows(), 2);
        QCOMPARE(TEditorFixture::Value(File,
                                       QStringLiteral("SELECT COUNT(*) FROM Tillg WHERE Tillgang = 'Sak 11'"))
                     .toInt(),
                 0);
    }

    // The same rule on the way in through the menu bar: the Edit menu opened with the mouse shows
    // the row submenu's items as the list's state allows.
    void menuShowsTheRule()
    {
        QTest::mouseClick(F->DBNavigator->Button(nbEdit), Qt::LeftButton);
        QCOMPARE(DM->TableTillg->State(), dsEdit);
        QMenuBar* bar = F->menuBar();
        QAction* edit = F->mEdit->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        QMenu* editMenu = F->mEdit;
        QTRY_VERIFY(editMenu->isVisible());
        QTest::mouseMove(editMenu, editMenu->actionGeometry(F->mRow->menuAction()).center());
        QTest::mouseClick(editMenu, Qt::LeftButton, {},
                          editMenu->actionGeometry(F->mRow->menuAction()).center());
        QTRY_VERIFY(F->mRow->isVisible());
        QVERIFY(!F->mRowDel->isEnabled());
        QVERIFY(!F->mRowEdit->isEnabled());
        QVERIFY(F->mRowSave->isEnabled());
        F->mRow->close();
        editMenu->close();
        QCOMPARE(DM->TableTillg->RecordCount(), 3);
    }

    void addressBookCtrlWOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("OK") << int(mrOk) << 1;
        QTest::newRow("Avbryt") << int(mrCancel) << 2;
    }
    // The address book opened from the main window, Ctrl+W typed in an address and the real box
    // answered with the mouse: one question, at most one address gone.
    void addressBookCtrlWOnce()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        const QString book = Fx.InData(QStringLiteral("Adress.was"));
        TEditorFixture::MakeCase(book,
                                 QStringLiteral("DELETE FROM Adress; INSERT INTO Adress VALUES "
                                                "(7, 'Anna Berg', 'Storgatan 1', '111 22', 'Stockholm'), "
                                                "(9, 'Bo Ek', 'Lillgatan 2', '222 33', 'Uppsala');"),
                                 Fx.ProgramFolder + QStringLiteral("/Adress.was"));
        Dialogs.reset();
        auto boxes = std::make_unique<TShownBoxes>();
        boxes->Answers.enqueue(answer);
        boxes->UnqueuedAnswer = mrOk; // a second question would take a second address
        QString failure;
        WhenModal<TFormAdress>(
            [&](TFormAdress* form) {
                QTRY_VERIFY(form->isActiveWindow());
                form->DBEdit2->setFocus();
                QTRY_VERIFY(form->DBEdit2->hasFocus());
                // Each question is answered before the key has gone its way.
                QTest::keyClick(form->DBEdit2, Qt::Key_W, Qt::ControlModifier);
                QCOMPARE(boxes->Messages().size(), 1);
                QTRY_COMPARE(QApplication::activeModalWidget(), form);
                QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
            },
            &failure);
        F->Adresser1->trigger();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(boxes->Messages().size(), 1);
        QCOMPARE(TEditorFixture::Value(book, QStringLiteral("SELECT COUNT(*) FROM Adress")).toInt(), left);
        boxes.reset();
        Dialogs = std::make_unique<TRecordingDialogs>();
    }
};

QTEST_MAIN(TestRowKeys)
#include "tst_rowkeys.moc"
