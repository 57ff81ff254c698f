// The data-aware edit, memo, check box and radio group on a real case file: what they show, how a
// change reaches the file, Esc, refused values and read-only links.
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBRadioGroup.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QClipboard>
#include <QRadioButton>
#include <QtTest>
#include <QVBoxLayout>

// Each test starts from a window holding only the line edit other, then opens its own table and
// puts its controls above that edit.
class TestDBEdits : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    QLineEdit* other = nullptr;

    // Puts a control of type T at the top of the column and binds it to the data source, then to
    // the field. openTable must come first, because that is where the data source is made. The
    // explicit show is needed because the window is already showing when a test adds to it.
    template <class T> T* add(const char* fieldName)
    {
        auto* control = new T(window);
        layout->insertWidget(0, control);
        control->show();
        control->SetDataSource(source.get());
        control->SetDataField(QString::fromLatin1(fieldName));
        return control;
    }
    // Moving the focus to the other edit is what hands an edit's text to its field, as the tests
    // below check.
    void leave() { other->setFocus(Qt::TabFocusReason); }
    QVariant fileValue(const QString& sql) { return file->FileValue(sql); }

private slots:
    // The window is shown and active before any test adds a control, so the focus changes in the
    // tests are real ones; other holds the focus at the start.
    void init()
    {
        setUp();
        other = new QLineEdit(window);
        layout->addWidget(other);
        QVERIFY(showWindow());
        other->setFocus();
    }

    void cleanup() { tearDown(); }

    void editShowsDisplayTextAtRestAndEditTextWhileFocused_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("resting");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("maxLength");
        // Varde 1000 rests in the Swedish format, with a no-break space as the thousands
        // separator, and shows bare while focused. 32767 is the line edit's own default, so an
        // amount gets no length limit, while Tillgang is limited to its 100.
        QTest::newRow("amount") << "Varde" << QStringLiteral("1\u00A0000") << "1000" << 32767;
        QTest::newRow("text") << "Tillgang"
                              << "Bil"
                              << "Bil" << 100;
    }
    void editShowsDisplayTextAtRestAndEditTextWhileFocused()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, resting);
        QFETCH(QString, focused);
        QFETCH(int, maxLength);
        // Each row opens Tillg and binds an edit to the named field of its first row, ID 3.
        openTable("Tillg");
        auto* edit = add<TDBEdit>(fieldName.toLatin1().constData());
        QCOMPARE(edit->text(), resting);
        QCOMPARE(edit->maxLength(), maxLength);
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), focused);
        leave();
        QCOMPARE(edit->text(), resting);
        table->Next();
        // Next moves to ID 4, whose 2500.5 shows rounded to whole units as 2 501.
        QCOMPARE(edit->text(), fieldName == "Varde" ? QStringLiteral("2\u00A0501") : QStringLiteral("Båt"));
    }

    void typedValueReachesTheFileOnLeavingAndPosting()
    {
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Varde");
        // Counts the exits, so the test can check that leaving fires exactly one.
        QSignalSpy exits(edit, &TDBEdit::OnExit);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1234,5"));
        QCOMPARE(table->State(), dsEdit);
        // While typing, only the edit has the new text; the field keeps 1000 until the focus
        // leaves.
        QCOMPARE(table->FieldByName(QStringLiteral("Varde"))->AsFloat(), 1000.0);
        leave();
        QCOMPARE(exits.size(), 1);
        // The comma is the Swedish decimal separator, so 1234,5 is stored as 1234.5, and the
        // resting text rounds it to 1 235.
        QCOMPARE(table->FieldByName(QStringLiteral("Varde"))->AsFloat(), 1234.5);
        QCOMPARE(edit->text(), QStringLiteral("1\u00A0235"));
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 3")).toDouble(), 1234.5);
    }

    // Posting while the edit still has the focus takes the typed text along, and the focus stays
    // where it is.
    void typedValueReachesTheFileWhenPostedWhileFocused()
    {
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Tillgang");
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Bil, Volvo"));
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3")).toString(),
                 QStringLiteral("Bil, Volvo"));
        QVERIFY(edit->hasFocus());
    }

    void escRestoresTheField()
    {
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Tillgang");
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("xyz"));
        // Esc drops the typed xyz and shows the field's value again, so the post then writes Bil
        // unchanged.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("Bil"));
        leave();
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3")).toString(),
                 QStringLiteral("Bil"));
    }

    void letterInAnAmountBeepsAndPastedLettersAreRefusedOnLeaving()
    {
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Varde");
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("12a"));
        // The letter is refused as it is typed, with one recorded beep and no message.
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(dialogs->Calls.size(), 1);
        QCOMPARE(dialogs->Calls[0].Kind, TRecordingDialogs::TKind::Beep);

        QGuiApplication::clipboard()->setText(QStringLiteral("kr"));
        // A paste goes past that check, so the letters reach the text and are refused only on
        // leaving.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("12kr"));
        leave();
        // The error box, the typed text kept and selected, the focus back, the field unchanged.
        QCOMPARE(dialogs->Calls.size(), 2);
        QCOMPARE(dialogs->Calls[1].Kind, TRecordingDialogs::TKind::Message);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("12kr"));
        QCOMPARE(edit->selectedText(), QStringLiteral("12kr"));
        QCOMPARE(table->FieldByName(QStringLiteral("Varde"))->AsFloat(), 1000.0);
    }

    void newRowThatCannotStartShowsTheErrorAndKeepsTheEdit()
    {
        openTable("Tillg");
        // ESlagID 4 matches none of the three rows, so the filtered list is empty.
        table->SetFilter(QStringLiteral("ESlagID = 4"));
        table->SetFiltered(true);
        // Typing into an empty list starts a new row, whose handler fails here.
        table->OnNewRecord = [](TDataSet*) {
            throw EDatabaseError(QStringLiteral("Räknaren kunde inte läsas"));
        };
        auto* edit = add<TDBEdit>("Tillgang");
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("x"));
        // The failed start leaves the table browsing and the edit empty, and the exception's text
        // is shown as the message.
        QCOMPARE(table->State(), dsBrowse);
        QCOMPARE(edit->text(), QString());
        QVERIFY(!dialogs->Calls.isEmpty());
        QCOMPARE(dialogs->Calls[0].Kind, TRecordingDialogs::TKind::Message);
        QCOMPARE(dialogs->Calls[0].Text, QStringLiteral("Räknaren kunde inte läsas"));
    }

    void withoutAFieldNothingCanBeTyped()
    {
        openTable("Person1");
        auto* edit = add<TDBEdit>("Namn");
        auto* memo = add<TDBMemo>("Extra");
        // Closing the table leaves both controls bound to a field that is no longer there, so they
        // show nothing and drop each key.
        table->Close();
        QCOMPARE(edit->text(), QString());
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("Anna"));
        QCOMPARE(edit->text(), QString());
        memo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(memo, QStringLiteral("Anteckning"));
        QCOMPARE(memo->toPlainText(), QString());
    }

    void readOnlyLinkKeepsTheText()
    {
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Tillgang");
        // A read-only link drops the keys and never puts the table into edit.
        edit->SetReadOnly(true);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(edit->text(), QStringLiteral("Bil"));
        QCOMPARE(table->State(), dsBrowse);
    }

    void memoEditsUpToTheFieldSize()
    {
        openTable("Person1");
        auto* memo = add<TDBMemo>("Extra");
        // 255 comes from the declared size of Extra.
        QCOMPARE(memo->MaxLength(), 255);
        memo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(memo, QStringLiteral("Rad ett"));
        // Return adds a line break, which is stored as a newline.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("Rad två"));
        QCOMPARE(table->State(), dsEdit);
        leave();
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Extra FROM Person1")).toString(),
                 QStringLiteral("Rad ett\nRad två"));

        memo->setFocus(Qt::TabFocusReason);
        // The memo already holds 15 characters, so of the 300 pasted only 240 fit under the 255
        // limit.
        QGuiApplication::clipboard()->setText(QString(300, u'x'));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText().size(), 255);
        // Esc throws the paste away and shows the posted value again.
        QTest::keyClick(memo, Qt::Key_Escape);
        QCOMPARE(memo->toPlainText(), QStringLiteral("Rad ett\nRad två"));
    }

    void textLongerThanItsFieldIsKeptWhole()
    {
        // An older file, or another program, may have stored more than the column declares: the
        // field's size limits typing only, and an edit never cuts off the end of such a text.
        const QString asset(120, u'a');
        const QString note(300, u'n');
        {
            TSqlDatabase db;
            db.Open(file->FileName);
            // Written on a connection of its own, so no field size stands in the way: 120
            // characters against Tillgang's 100, and 300 against Extra's 255.
            db.Execute(QStringLiteral("UPDATE Tillg SET Tillgang = '%1' WHERE ID = 3").arg(asset));
            db.Execute(QStringLiteral("UPDATE Person1 SET Extra = '%1'").arg(note));
        }
        openTable("Tillg");
        auto* edit = add<TDBEdit>("Tillgang");
        QCOMPARE(edit->text(), asset);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_End);
        // Deleting at the end is allowed even past the limit, and the post keeps the other 119
        // characters.
        QTest::keyClick(edit, Qt::Key_Backspace);
        leave();
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3")).toString(),
                 asset.left(119));
        // The edit goes before openTable replaces the data source and the table it is bound to.
        delete edit;

        openTable("Person1");
        auto* memo = add<TDBMemo>("Extra");
        QCOMPARE(memo->toPlainText(), note);
        memo->setFocus(Qt::TabFocusReason);
        memo->moveCursor(QTextCursor::End);
        // At 300 characters the memo is over its 255, so a typed X is dropped, while the Backspace
        // after it removes one character, leaving 299.
        QTest::keyClick(memo, Qt::Key_X);
        QCOMPARE(memo->toPlainText(), note);
        QTest::keyClick(memo, Qt::Key_Backspace);
        leave();
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Extra FROM Person1")).toString(), note.left(299));
    }

    void memoChangedPastTheKeysEditsOrShowsTheFieldAgain()
    {
        // The context menu's Cut and Delete change the text without a key.
        openTable("Person1");
        auto* memo = add<TDBMemo>("Extra");
        memo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(memo, QStringLiteral("Rad ett"));
        leave();
        table->Post();
        memo->selectAll();
        // cut() changes the text without a key, yet it still puts the table into edit and empties
        // the field.
        memo->cut();
        QCOMPARE(table->State(), dsEdit);
        QCOMPARE(memo->toPlainText(), QString());
        table->Post();
        QVERIFY(fileValue(QStringLiteral("SELECT Extra FROM Person1")).toString().isEmpty());

        table->Edit();
        table->FieldByName(QStringLiteral("Extra"))->SetAsString(QStringLiteral("Rad två"));
        table->Post();
        // On a read-only link the cut is undone: the field's value comes back, the table stays
        // browsing and one beep is recorded.
        memo->SetReadOnly(true);
        memo->selectAll();
        memo->cut();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Rad två"));
        QCOMPARE(table->State(), dsBrowse);
        QCOMPARE(dialogs->Beeps(), 1);
    }

    void checkBoxStoresOneAndZero()
    {
        openTable("Skf");
        auto* box = add<TDBCheckBox>("Betanketid");
        QSignalSpy clicks(box, &TDBCheckBox::OnClick);
        // Row 1 of Skf stores Betanketid 1, so the box starts checked.
        QVERIFY(box->isChecked());
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(table->State(), dsEdit);
        leave();
        // After leaving, the unchecked box has stored 0.
        QCOMPARE(table->FieldByName(QStringLiteral("Betanketid"))->AsInteger(), 0);
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT Betanketid FROM Skf")).toInt(), 0);

        // A value set elsewhere shows at once and is reported like a click.
        table->Edit();
        // Setting the field from code checks the box and fires OnClick, which makes the second
        // count; clearing the field unchecks it.
        table->FieldByName(QStringLiteral("Betanketid"))->SetAsInteger(1);
        QVERIFY(box->isChecked());
        QCOMPARE(clicks.size(), 2);
        table->FieldByName(QStringLiteral("Betanketid"))->Clear();
        QVERIFY(!box->isChecked());
    }

    void checkBoxOnAReadOnlyLinkDoesNotChange()
    {
        openTable("Skf");
        auto* box = add<TDBCheckBox>("Betanketid");
        box->SetReadOnly(true);
        // On a read-only link a click neither toggles the box nor starts an edit.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(table->State(), dsBrowse);
    }

    void radioGroupStoresCodes()
    {
        openTable("Skf");
        auto* group = add<TDBRadioGroup>("BetanketidOrsakID");
        QSignalSpy changes(group, &TDBRadioGroup::OnChange);
        group->SetItems({"Barn under 16 år är boende hos sökanden", "Frivillig betänketid",
                         "Tvistlig äktenskapsskillnad"});
        group->SetValues({"1", "2", "3"});
        // Row 1 stores code 2, the second of the values, so index 1 is chosen.
        QCOMPARE(group->ItemIndex(), 1);
        const int before = changes.size();
        QTest::mouseClick(group->Button(2), Qt::LeftButton);
        QCOMPARE(group->ItemIndex(), 2);
        QVERIFY(group->Button(2)->isChecked());
        QVERIFY(!group->Button(1)->isChecked());
        QCOMPARE(changes.size(), before + 1);
        QCOMPARE(table->State(), dsEdit);
        // The click moves the index at once, but the field keeps 2 until the focus leaves; then it
        // stores 3, the code of the third button.
        QCOMPARE(table->FieldByName(QStringLiteral("BetanketidOrsakID"))->AsInteger(), 2);
        leave();
        QCOMPARE(table->FieldByName(QStringLiteral("BetanketidOrsakID"))->AsInteger(), 3);
        table->Post();
        QCOMPARE(fileValue(QStringLiteral("SELECT BetanketidOrsakID FROM Skf")).toInt(), 3);

        // A stored code without a button shows none.
        table->Edit();
        // Code 7 matches no value, so the index is -1 and all three buttons show unchecked.
        table->FieldByName(QStringLiteral("BetanketidOrsakID"))->SetAsInteger(7);
        QCOMPARE(group->ItemIndex(), -1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!group->Button(i)->isChecked());
    }

    void radioGroupOnAReadOnlyLinkKeepsItsChoice()
    {
        openTable("Skf");
        auto* group = add<TDBRadioGroup>("BetanketidOrsakID");
        group->SetItems({"a", "b", "c"});
        group->SetValues({"1", "2", "3"});
        group->SetReadOnly(true);
        QTest::mouseClick(group->Button(0), Qt::LeftButton);
        // The click on the first button is refused, so the stored code 2 still selects index 1.
        QCOMPARE(group->ItemIndex(), 1);
        QVERIFY(!group->Button(0)->isChecked());
        QCOMPARE(table->State(), dsBrowse);
    }
};

QTEST_MAIN(TestDBEdits)
#include "tst_dbedits.moc"
