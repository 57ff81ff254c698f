// The address book on a real "Adress.was" and the notes window beside a real main window: the
// book's own counter, what is half typed when the dialog is left or a new address started, the
// keys of the dialog and of its control grid, a missing or damaged file, and the one notes window
// that follows the open case.
#include "EditorFixture.h"
#include "ShownBoxes.h"

#include "editor/fAdress.h"
#include "editor/Fnote.h"
#include "editor/fTid.h"
#include "platform/dbctrls/DBCtrlGrid.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "tests/common/FileModesEnforced.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

class TestAddressBook : public QObject
{
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    QString book;
    TFormAdress* form = nullptr;

    // The user's address book, copied from the program folder, changed by sql.
    void makeBook(const QString& sql)
    {
        TEditorFixture::MakeCase(book, sql, Fx->ProgramFolder + QStringLiteral("/Adress.was"));
    }
    void showBook(const QString& sql = QStringLiteral(
                      "DELETE FROM Adress; UPDATE System SET SenasteID = 41; INSERT INTO Adress VALUES "
                      "(7, 'Anna Berg', 'Storgatan 1', '111 22', 'Stockholm'), "
                      "(9, 'Bo Ek', 'Lillgatan 2', '222 33', 'Uppsala');"))
    {
        makeBook(sql);
        form = new TFormAdress;
        form->FormShow();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    std::unique_ptr<TFormMain> main;

    // A main window with a case open whose note says text.
    QString openCase(const QString& name, const QString& text)
    {
        const QString file = Fx->InData(name);
        TEditorFixture::MakeCase(
            file, QStringLiteral("DELETE FROM Ant; INSERT INTO Ant (ID, Anteckningar) VALUES (5, '%1');")
                      .arg(text));
        if (!main) {
            main = std::make_unique<TFormMain>();
            main->show();
            if (!QTest::qWaitForWindowExposed(main.get()))
                return QString();
        }
        main->OpenDatabase(file);
        return main->IsDatabaseOpen() ? file : QString();
    }
    // Runs a menu command that shows a modal window and returns the class of that window, closed
    // again at once; empty when none came up.
    QString modalOf(QAction* command)
    {
        QString shown;
        // Gone with the call, so that a command that showed nothing leaves no timer behind.
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, this, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        closer.start(0);
        command->trigger();
        return shown;
    }

    QVariant bookValue(const QString& sql) const { return TEditorFixture::Value(book, sql); }
    int count() const { return bookValue(QStringLiteral("SELECT COUNT(*) FROM Adress")).toInt(); }
    void key(int k, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
    }

private slots:
    void init()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Fx = std::make_unique<TEditorFixture>();
        dialogs = std::make_unique<TRecordingDialogs>();
        book = Fx->InData(QStringLiteral("Adress.was"));
        DM->ADOConnectionAdress->SetFileName(book);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        main.reset();
        dialogs.reset();
        Fx.reset();
    }

    // A new address takes its number from the book's own counter; the file is open only while
    // the dialog shows.
    void newAddressFromTheBooksCounter()
    {
        showBook();
        QVERIFY(DM->ADOConnectionAdress->Connected());
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("Anna Berg"));
        QTest::mouseClick(form->ButtonNewAtt, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->DBEdit1);
        QTest::keyClicks(form->DBEdit1, QStringLiteral("Cecilia Al"));
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
        QCOMPARE(form->result(), 1);
        QVERIFY(!DM->ADOConnectionAdress->Connected());
        QCOMPARE(bookValue(QStringLiteral("SELECT Namn FROM Adress WHERE ID = 42")).toString(),
                 QStringLiteral("Cecilia Al"));
        QCOMPARE(bookValue(QStringLiteral("SELECT SenasteID FROM System")).toInt(), 42);
    }

    // A counter below the addresses' numbers, emptied, or without its row is raised to the highest
    // number when the book opens: the first new address never takes the number of another.
    void counterBelowTheAddressesRaised_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::newRow("tömd räknare") << QStringLiteral("UPDATE System SET SenasteID = NULL");
        QTest::newRow("räknaren 0") << QStringLiteral("UPDATE System SET SenasteID = 0");
        QTest::newRow("ingen räknarrad") << QStringLiteral("DELETE FROM System");
    }
    void counterBelowTheAddressesRaised()
    {
        QFETCH(QString, counter);
        showBook(
            QStringLiteral("DELETE FROM Adress; INSERT INTO Adress VALUES (1, 'Anna Berg', 'Storgatan 1', "
                           "'111 22', 'Stockholm'), (7, 'Bo Ek', 'Lillgatan 2', '222 33', 'Uppsala'); ") +
            counter);
        QTest::mouseClick(form->ButtonNewAtt, Qt::LeftButton);
        QTest::keyClicks(form->DBEdit1, QStringLiteral("Cecilia Al"));
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
        QCOMPARE(dialogs->Calls.size(), 0);
        QCOMPARE(
            bookValue(QStringLiteral("SELECT group_concat(ID || ':' || Namn, '|') FROM Adress")).toString(),
            QStringLiteral("1:Anna Berg|7:Bo Ek|8:Cecilia Al"));
        QCOMPARE(bookValue(QStringLiteral("SELECT SenasteID FROM System")).toInt(), 8);
    }

    // A sound book that cannot be used as it stands, a planted trigger in it, or one the user may
    // not read or write: refused with a message that says which, the file kept byte for byte, and
    // never the advice to put the empty book in its place, which would drop every address.
    void soundBookRefusedAndKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("utlösare") << QStringLiteral("trigger") << QStringLiteral("är inget adressregister");
        QTest::newRow("främmande tabell")
            << QStringLiteral("table") << QStringLiteral("är inget adressregister");
        QTest::newRow("ingen läsrätt") << QStringLiteral("unreadable") << QStringLiteral("kan inte läsas");
        QTest::newRow("skrivskyddad mapp") << QStringLiteral("folder") << QStringLiteral("skrivskyddat");
    }
    void soundBookRefusedAndKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        makeBook(
            QStringLiteral("UPDATE System SET SenasteID = 7; INSERT INTO Adress VALUES (7, 'Anna Berg', "
                           "'Storgatan 1', '111 22', 'Stockholm');") +
            (kind == QLatin1String("trigger")
                 ? QStringLiteral("CREATE TRIGGER Bort AFTER INSERT ON Adress BEGIN DELETE FROM Adress; END;")
             : kind == QLatin1String("table") ? QStringLiteral("CREATE TABLE Kontakter (x);")
                                              : QString()));
        const QByteArray bytes = TEditorFixture::Bytes(book);
        const QString folder = QFileInfo(book).absolutePath();
        if (kind == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(book, QFile::WriteOwner));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        {
            // As root, file modes stop nothing.
            TFileModesEnforced enforced;
            form = new TFormAdress;
            QCOMPARE(form->Execute(), 0);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!form->isVisible());
        QCOMPARE(dialogs->Calls.size(), 1);
        const QString text = dialogs->Calls[0].Text;
        QVERIFY2(text.contains(book) && text.contains(says), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("programmappen")) && !text.contains(QStringLiteral("skadat")),
                 qPrintable(text));
        QCOMPARE(TEditorFixture::Bytes(book), bytes);
        QVERIFY(!DM->ADOConnectionAdress->Connected());
    }

    // The close box keeps a half-typed address, new or changed.
    void closeBoxKeepsWhatIsHalfTyped()
    {
        showBook();
        form->DBEdit2->setFocus();
        form->DBEdit2->selectAll();
        QTest::keyClicks(form->DBEdit2, QStringLiteral("Torget 5"));
        form->close();
        QCOMPARE(bookValue(QStringLiteral("SELECT Adress FROM Adress WHERE ID = 7")).toString(),
                 QStringLiteral("Torget 5"));
        delete form;
        showBook();
        form->ButtonNewAttClick();
        QTest::keyClicks(form->DBEdit1, QStringLiteral("Dan Ulf"));
        form->close();
        QCOMPARE(bookValue(QStringLiteral("SELECT Namn FROM Adress WHERE ID = 42")).toString(),
                 QStringLiteral("Dan Ulf"));
    }

    // Ctrl+Q starts a new address without losing the one being typed.
    void ctrlQKeepsTheAddressBeingTyped()
    {
        showBook();
        form->ButtonNewAttClick();
        QTest::keyClicks(form->DBEdit1, QStringLiteral("Eva"));
        form->DBEdit4->setFocus();
        QTest::keyClicks(form->DBEdit4, QStringLiteral("333"));
        key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(
            bookValue(QStringLiteral("SELECT Namn || '/' || Postnr FROM Adress WHERE ID = 42")).toString(),
            QStringLiteral("Eva/333"));
        QCOMPARE(DM->TableAdress->State(), dsInsert);
        QCOMPARE(DM->TableAdressID->AsInteger(), 43);
        QCOMPARE(form->DBEdit1->text(), QString());
        QCOMPARE(form->DBCtrlGrid1->PanelIndex(), 3);
        // A new address left unchanged is not kept.
        form->close();
        QCOMPARE(count(), 3);
    }

    // Ctrl+W asks before it deletes, and on an empty book does nothing.
    void ctrlWDeletes()
    {
        showBook(QStringLiteral("DELETE FROM Adress;"));
        form->DBCtrlGrid1->setFocus();
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(dialogs->Calls.size(), 0);
        delete form;
        showBook();
        dialogs->Answers.enqueue(mrCancel);
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(dialogs->Calls.size(), 1);
        QCOMPARE(dialogs->Calls[0].Text, QStringLiteral("Är du säker på att du vill radera aktiv rad?"));
        QCOMPARE(count(), 2);
        dialogs->Answers.enqueue(mrOk);
        form->DBNavigator1->BtnClick(nbDelete);
        QCOMPARE(count(), 1);
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("Bo Ek"));
    }

    void oneQuestionPerCtrlW_data()
    {
        QTest::addColumn<QString>("focus"); // where the user is when pressing Ctrl+W
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("left"); // the names left in the book
        for (const char* focus : {"DBEdit1", "DBEdit5", "DBCtrlGrid1", "ButtonOK"}) {
            QTest::addRow("%s, OK", focus) << focus << int(mrOk) << "Bo Ek";
            QTest::addRow("%s, Avbryt", focus) << focus << int(mrCancel) << "Anna Berg, Bo Ek";
        }
    }
    // With the real box, which takes the focus while it is up: one Ctrl+W is one question and at
    // most one deletion, wherever in the dialog it is pressed, as the navigator's button does.
    void oneQuestionPerCtrlW()
    {
        QFETCH(QString, focus);
        QFETCH(int, answer);
        QFETCH(QString, left);
        dialogs.reset();
        auto boxes = std::make_unique<TShownBoxes>();
        showBook();
        auto* target = form->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        boxes->Answers.enqueue(answer);
        boxes->UnqueuedAnswer = mrOk; // a second question would delete a second address
        QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(boxes->Messages().size(), 1);
        QCOMPARE(bookValue(QStringLiteral("SELECT group_concat(Namn, ', ') FROM Adress")).toString(), left);
        // The next Ctrl+W, once the focus is back, asks again.
        QTRY_VERIFY(QApplication::focusWidget());
        boxes->Answers.enqueue(mrCancel);
        key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(boxes->Messages().size(), 2);
        QCOMPARE(bookValue(QStringLiteral("SELECT group_concat(Namn, ', ') FROM Adress")).toString(), left);
    }

    // The dialog's Ctrl keys and the control grid's Alt and Ctrl keys.
    void keys()
    {
        showBook();
        TDBCtrlGrid* grid = form->DBCtrlGrid1;
        QCOMPARE(QApplication::focusWidget(), grid);
        key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), form->DBEdit1);
        key(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->RecNo(), 2);
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("Bo Ek"));
        key(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->RecNo(), 1);
        key(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->State(), dsEdit);
        key(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->State(), dsBrowse);
        form->DBEdit5->setFocus();
        form->DBEdit5->selectAll();
        QTest::keyClicks(form->DBEdit5, QStringLiteral("Lund"));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->State(), dsBrowse);
        QCOMPARE(bookValue(QStringLiteral("SELECT Ort FROM Adress WHERE ID = 7")).toString(),
                 QStringLiteral("Lund"));
        key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), grid);
        // The grid's own arrows still move one address per key.
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(DM->TableAdress->RecNo(), 2);
    }

    // A click on another address, or an arrow, while a new address nothing was typed into is
    // current reaches the address shown there, though the new one is dropped on leaving.
    void leavingAnUntouchedNewAddress()
    {
        showBook(QStringLiteral("DELETE FROM Adress; INSERT INTO Adress VALUES "
                                "(7, 'Anna Berg', 'Storgatan 1', '111 22', 'Stockholm'), "
                                "(8, 'Cia Dal', 'Torget 3', '333 44', 'Lund'), "
                                "(9, 'Bo Ek', 'Lillgatan 2', '222 33', 'Uppsala');"));
        TDBCtrlGrid* grid = form->DBCtrlGrid1;
        form->DBNavigator1->BtnClick(nbInsert);
        QCOMPARE(grid->PanelIndex(), 0);
        // Panel 2 shows Cia Dal; the click lands in its name field.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(100, 2 * 88 + 18));
        QCOMPARE(DM->TableAdress->State(), dsBrowse);
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("Cia Dal"));
        QCOMPARE(QApplication::focusWidget(), form->DBEdit1);
        form->DBEdit1->end(false);
        QTest::keyClicks(form->DBEdit1, QStringLiteral(" K"));
        form->DBNavigator1->BtnClick(nbInsert);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(form->DBEdit1->text(), QStringLiteral("Cia Dal K"));
        form->close();
        QCOMPARE(
            bookValue(QStringLiteral("SELECT group_concat(ID || ':' || Namn, ', ') FROM Adress")).toString(),
            QStringLiteral("7:Anna Berg, 8:Cia Dal K, 9:Bo Ek"));
    }

    void layout()
    {
        showBook();
        QCOMPARE(form->windowTitle(), QStringLiteral("Adresser"));
        QCOMPARE(form->size(), QSize(364, 416));
        QCOMPARE(form->DBCtrlGrid1->RowCount(), 4);
        QCOMPARE(form->DBCtrlGrid1->PanelSize(), QSize(347, 88));
        QCOMPARE(form->DBNavigator1->VisibleButtons().size(), 9);
        QCOMPARE(form->DBNavigator1->Button(nbLast)->toolTip(), QStringLiteral("Sista"));
        QCOMPARE(form->DBNavigator1->Button(nbLast)->statusTip(), QStringLiteral("Gå till sista adressen"));
        QCOMPARE(form->ButtonNewAtt->text(), QStringLiteral("&Ny"));
        // The four panels stand whole between the navigator and the buttons.
        const QRect grid = form->DBCtrlGrid1->geometry();
        QCOMPARE(grid.height(), 4 * 88);
        QVERIFY(grid.top() > form->DBNavigator1->geometry().bottom());
        for (QPushButton* button : {form->ButtonNewAtt, form->ButtonOK, form->ButtonHelp}) {
            QVERIFY2(button->geometry().top() > grid.bottom(), qPrintable(button->objectName()));
            QVERIFY(form->rect().contains(button->geometry()));
        }
    }

    void missingOrDamagedBook_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("finns inte");
        QTest::newRow("not a database")
            << QByteArray("Adresser\r\nAnna Berg;Storgatan 1\r\n", 30) << QStringLiteral("är skadat");
        QTest::newRow("no address table") << QByteArray("table") << QStringLiteral("är skadat");
    }
    // The message names the file and says what to do; no empty book takes the file's place.
    void missingOrDamagedBook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QDir().mkpath(Fx->DataDir);
        if (bytes == "table") {
            makeBook(QStringLiteral("DROP TABLE Adress;"));
            bytes = TEditorFixture::Bytes(book);
        } else if (!bytes.isEmpty()) {
            QFile f(book);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        form = new TFormAdress;
        QCOMPARE(form->Execute(), 0);
        QVERIFY(!form->isVisible());
        QCOMPARE(dialogs->Calls.size(), 1);
        const QString text = dialogs->Calls[0].Text;
        QVERIFY2(text.contains(book) && text.contains(says), qPrintable(text));
        QVERIFY2(text.contains(Fx->ProgramFolder + QStringLiteral("/Adress.was")) &&
                     text.contains(QStringLiteral("programmappen")),
                 qPrintable(text));
        QCOMPARE(QFile::exists(book), !bytes.isEmpty());
        QCOMPARE(TEditorFixture::Bytes(book), bytes);
        QVERIFY(!DM->ADOConnectionAdress->Connected());
    }

    // The one notes window: shown again rather than made twice, back from minimized, following
    // the open case, and keeping what was typed when Esc hides it.
    void notesWindow()
    {
        const QString a = openCase(QStringLiteral("Anna.skf"), QStringLiteral("Ring Anna"));
        const QString b = openCase(QStringLiteral("Bo.skf"), QStringLiteral("Skriv till Bo"));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        main->SaveDatabase();
        main->CloseDatabase();
        main->OpenDatabase(a);
        main->mNote->trigger();
        QPointer<TFormNote> note = FormNote;
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->windowTitle(), QStringLiteral("Anteckningsblock"));
        QCOMPARE(note->DBMemo->toPlainText(), QStringLiteral("Ring Anna"));
        main->SpeedButtonNote->click();
        QCOMPARE(FormNote, note.data());
        note->showMinimized();
        main->mNoteClick();
        QVERIFY(!note->isMinimized());
        QVERIFY(note->isVisible());

        // Typed, then hidden with Esc: the text stays and the next save stores it.
        QVERIFY(QTest::qWaitForWindowExposed(note));
        note->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), note.data());
        note->DBMemo->setFocus();
        note->DBMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(note->DBMemo, QStringLiteral(" i morgon"));
        // The main menu's keys reach the note: F5 writes today's date into it.
        QTest::keyClick(note->DBMemo, Qt::Key_F5);
        const QString typed = QStringLiteral("Ring Anna i morgon") +
                              QDate::currentDate().toString(AppFormatSettings.ShortDateFormat);
        QCOMPARE(note->DBMemo->toPlainText(), typed);
        QTest::keyClick(note->DBMemo, Qt::Key_Escape);
        QVERIFY(!note->isVisible());
        QCOMPARE(note->DBMemo->toPlainText(), typed);
        main->SaveDatabase();
        QCOMPARE(TEditorFixture::Value(a, QStringLiteral("SELECT Anteckningar FROM Ant")).toString(), typed);

        // Closing the case empties the window; the next case shows its own note in it.
        main->mNoteClick();
        main->CloseDatabase();
        QCOMPARE(note->DBMemo->toPlainText(), QString());
        main->OpenDatabase(b);
        QCOMPARE(FormNote, note.data());
        QCOMPARE(note->DBMemo->toPlainText(), QStringLiteral("Skriv till Bo"));
    }

    // The address book opens with or without a case; the time log only with one.
    void menuCommands()
    {
        makeBook(QString());
        main = std::make_unique<TFormMain>();
        QCOMPARE(modalOf(main->Adresser1), QStringLiteral("TFormAdress"));
        QVERIFY(!DM->ADOConnectionAdress->Connected());
        QCOMPARE(modalOf(main->mTime), QString());
        QCOMPARE(dialogs->Beeps(), 1);
        QVERIFY(!openCase(QStringLiteral("Ek.skf"), QStringLiteral("")).isEmpty());
        QCOMPARE(modalOf(main->mTime), QStringLiteral("TFormTid"));
        QCOMPARE(modalOf(main->Adresser1), QStringLiteral("TFormAdress"));
        QCOMPARE(dialogs->Beeps(), 1);
    }
};

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
