// The address book on a real "Adress.was" and the notes window beside a real main window: the
// book's own counter, what is half typed when the dialog is left or a new address started, the
// keys of the dialog and of its control grid, a missing or damaged file, and the one notes window
// that follows the open case.
#include "EditorFixture.h"

#include "editor/fAdress.h"
#include "editor/Fnote.h"
#include "editor/fTid.h"
#include "platform/dbctrls/DBCtrlGrid.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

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
};

// The notes window and the menu commands, beside a real main window.
class TestNotes : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
