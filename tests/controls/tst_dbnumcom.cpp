// The data-aware numeric combo box on a real case file: codes and texts, null fields, choices that
// put the record into editing and reach the file, Esc, and a read-only link.
#include "controls/Dbnumcom.h"
#include "platform/data/DataSource.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QtTest>
#include <QVBoxLayout>
#include <QWheelEvent>

// Each test gets a fresh case window from the fixture. QtTest calls init before and cleanup after
// every test function, so the table, data source, window, file and dialogs reached through the
// inherited members start over for each test.
class TestDBNumCombo : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    TTable* skf = nullptr;
    TDBNumCombo* combo = nullptr;
    // This is the plain line edit that takes the focus away, and leaving the combo for it is what
    // ends a visit in these tests.
    QLineEdit* other = nullptr;

    // items[i] is paired with values[i]. Both lists are in place before the data source and field
    // are set, so the stored code can be matched against them as soon as the combo is linked.
    void bind(const QString& fieldName, const QStringList& items, const QStringList& values)
    {
        combo->SetItems(items);
        combo->SetValues(values);
        combo->SetDataSource(source.get());
        combo->SetDataField(fieldName);
    }
    // Codes 1, 2 and 3 pair one to one with the three texts. The case record starts with CivilID
    // 1, so the combo shows Gift right after binding.
    void bindCivil() { bind(QStringLiteral("CivilID"), {"Gift", "Reg. Partner", "Sambo"}, {"1", "2", "3"}); }
    void bindAnsokan()
    {
        // There are three texts but two codes, so the empty third item has no code. The tests
        // expect choosing it to store null, and a null AnsokanID to select nothing rather than
        // that item.
        bind(QStringLiteral("AnsokanID"), {"Gemensam ansökan", "Enskild ansökan", ""}, {"1", "2"});
    }
    // Edit, set and Post in one go leave the table back in browse with the value stored, and the
    // combo has to show it without being touched.
    void store(const QString& fieldName, const QVariant& value)
    {
        skf->Edit();
        skf->FieldByName(fieldName)->SetValue(value);
        skf->Post();
    }
    // Tab-reason focus changes are what the control sees as the user entering and leaving it.
    void enter() { combo->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }

private slots:
    void init()
    {
        setUp(QStringLiteral("Skf"));
        skf = table.get();
        combo = new TDBNumCombo(window);
        other = new QLineEdit(window);
        layout->addWidget(combo);
        layout->addWidget(other);
        QVERIFY(showWindow());
        // Ending with the focus on the other edit makes the first enter() a real focus change,
        // with the combo not yet in a visit.
        other->setFocus();
    }

    void cleanup() { tearDown(); }

    // A code with no matching value, such as 4, and a null field both give no selection (index -1)
    // and Value 0. Matched codes give their list position: 1 at index 0 and 3 at index 2.
    void storedCodesShowTheirTexts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("1 Gift") << QVariant(1) << 0 << 1;
        QTest::newRow("3 Sambo") << QVariant(3) << 2 << 3;
        QTest::newRow("4 matches no value") << QVariant(4) << -1 << 0;
        QTest::newRow("null") << QVariant() << -1 << 0;
    }
    void storedCodesShowTheirTexts()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        QFETCH(int, value);
        bindCivil();
        store(QStringLiteral("CivilID"), stored);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->Value(), value);
    }

    // Code 4 has no item, so nothing is shown. The Shift press starts editing, and opening then
    // closing the list without a choice must not turn that blank into a write, so after leaving
    // and posting the file still holds 4.
    void codeWithoutAnItemSurvivesAVisitThatChoosesNothing()
    {
        bindCivil();
        store(QStringLiteral("CivilID"), 4);
        enter();
        QTest::keyClick(combo, Qt::Key_Shift);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        QCOMPARE(skf->State(), dsEdit);
        QCOMPARE(combo->currentIndex(), -1);
        leave();
        skf->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT CivilID FROM Skf")).toInt(), 4);
    }

    void followsTheRecordAndTheDataSet()
    {
        bindCivil();
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
        // Closing the table clears the selection and unlinks Field(). Reopening it shows Gift
        // again without rebinding.
        skf->Close();
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->Field(), nullptr);
        skf->Open();
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
    }

    void nullApplicationShowsNoSelectionNotTheEmptyItem()
    {
        // AnsokanID starts null in the case file. The empty item has no code, so null matches none
        // of the three items and nothing is selected.
        bindAnsokan();
        QCOMPARE(combo->currentIndex(), -1);
    }

    void choiceEditsAndReachesTheFieldOnLeaving()
    {
        bindAnsokan();
        // OnExit fires once per leaving. The slot reads the field inside it, which shows that the
        // choice is already written when OnExit handlers run.
        QSignalSpy exits(combo, &TDBNumCombo::OnExit);
        QString seenOnExit;
        connect(combo, &TDBNumCombo::OnExit, this,
                [&] { seenOnExit = skf->FieldByName(QStringLiteral("AnsokanID"))->AsString(); });
        enter();
        // From no selection, the first Down lands on index 0 and the second on index 1, code 2.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Gemensam ansökan"));
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Enskild ansökan"));
        QCOMPARE(skf->State(), dsEdit);
        // Not written before the control is left.
        QVERIFY(skf->FieldByName(QStringLiteral("AnsokanID"))->IsNull());
        leave();
        QCOMPARE(exits.size(), 1);
        QCOMPARE(seenOnExit, QStringLiteral("2"));
        skf->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT AnsokanID FROM Skf")).toInt(), 2);

        // The empty third item has no value: it stores null.
        enter();
        // From index 1, one more Down reaches the empty item at index 2, which has no code.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 2);
        leave();
        skf->Post();
        QVERIFY(file->FileValue(QStringLiteral("SELECT AnsokanID FROM Skf")).isNull());
        // Neither the write nor the null raised a message box.
        QCOMPARE(dialogs->Calls.size(), 0);
    }

    void choiceReachesTheFileWhenTheRecordIsPosted()
    {
        bindCivil();
        enter();
        // One Down from Gift at index 0 picks Reg. Partner, code 2.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->Value(), 2);
        // Posted while the control still has the focus.
        skf->Post();
        // Posting writes the pending choice even though the combo was never left, and it does not
        // take the focus away.
        QCOMPARE(file->FileValue(QStringLiteral("SELECT CivilID FROM Skf")).toInt(), 2);
        QVERIFY(combo->hasFocus());
    }

    void choiceInTheDroppedListEdits()
    {
        bindCivil();
        enter();
        // Opening the list is enough to start editing, before any row is chosen.
        combo->showPopup();
        QCOMPARE(skf->State(), dsEdit);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        // Return on row 2 of the popup picks Sambo, code 3.
        list->setCurrentIndex(combo->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("Sambo"));
        leave();
        skf->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT CivilID FROM Skf")).toInt(), 3);
    }

    void escShowsTheStoredItemAgain()
    {
        bindCivil();
        enter();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Reg. Partner"));
        // Esc shows the stored Gift again but leaves the record in editing, so the Post that
        // follows writes the unchanged 1.
        QTest::keyClick(combo, Qt::Key_Escape);
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
        QCOMPARE(skf->State(), dsEdit);
        leave();
        skf->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT CivilID FROM Skf")).toInt(), 1);
    }

    void anyKeyStartsEditing()
    {
        bindCivil();
        enter();
        // Focus alone does not start editing, while a bare Shift that carries no text does.
        QCOMPARE(skf->State(), dsBrowse);
        QTest::keyClick(combo, Qt::Key_Shift);
        QCOMPARE(skf->State(), dsEdit);
    }

    void readOnlyLinkKeepsTheShownItem()
    {
        bindCivil();
        // With the link read-only, neither the arrow keys nor a choice in the list moves off Gift
        // or starts editing.
        combo->SetReadOnly(true);
        enter();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
        QCOMPARE(skf->State(), dsBrowse);

        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(combo->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
        QCOMPARE(skf->State(), dsBrowse);
    }

    void wheelStepsTheListOnlyWhileTheUserIsInIt()
    {
        bindCivil();
        const auto wheel = [&] {
            const QPointF at = combo->rect().center();
            // An angle delta of (0, -120) is one wheel notch towards the user, which steps one
            // item down the list.
            QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &event);
            return event.isAccepted();
        };
        // Scrolling a page over the list neither focuses it nor changes the stored code; the page
        // gets the wheel.
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        // Unfocused, the combo leaves the event unaccepted so it goes on to the parent.
        // StrongFocus, unlike Qt::WheelFocus, keeps the wheel from focusing it.
        QVERIFY(!wheel());
        QCOMPARE(combo->currentText(), QStringLiteral("Gift"));
        QCOMPARE(skf->State(), dsBrowse);
        QVERIFY(other->hasFocus());

        enter();
        // Once entered, the same notch moves Gift to Reg. Partner and starts editing.
        wheel();
        QCOMPARE(combo->currentText(), QStringLiteral("Reg. Partner"));
        QCOMPARE(skf->State(), dsEdit);
        leave();
        skf->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT CivilID FROM Skf")).toInt(), 2);
    }

    void newTextsKeepTheCodes()
    {
        bindCivil();
        store(QStringLiteral("CivilID"), 2);
        // New texts replace only the items, so code 2 still selects its position, index 1.
        combo->SetItems({"gg, Anna", "ee, Anna", "gg, Bo"});
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->Value(), 2);
    }

    void valuesBeyondTheItems()
    {
        // Code 3 has a value but no item at its position, so it selects nothing and Value reports
        // 0.
        bind(QStringLiteral("CivilID"), {"Gift", "Reg. Partner"}, {"1", "2", "3"});
        store(QStringLiteral("CivilID"), 3);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->Value(), 0);
    }

    void valueOfAnItemThatIsNoWholeNumber()
    {
        // A value that does not read as a whole number, x1, gives Value 0.
        bind(QStringLiteral("CivilID"), {"a", "b"}, {"x1", "2"});
        combo->setCurrentIndex(0);
        QCOMPARE(combo->Value(), 0);
        combo->setCurrentIndex(1);
        QCOMPARE(combo->Value(), 2);
    }

    void addKeepsPairsInASortedList()
    {
        // With sorting on, each Add places its text in order and moves its value with it, so the
        // two lists stay paired.
        combo->SetSorted(true);
        combo->Add(QStringLiteral("Sambo"), QStringLiteral("3"));
        combo->Add(QStringLiteral("Gift"), QStringLiteral("1"));
        combo->Add(QStringLiteral("Reg. Partner"), QStringLiteral("2"));
        QCOMPARE(combo->Items(), QStringList({"Gift", "Reg. Partner", "Sambo"}));
        QCOMPARE(combo->Values(), QStringList({"1", "2", "3"}));
    }

    void addAfterItemsWithoutValuesPairsTheNewValueWithItsItem()
    {
        bind(QStringLiteral("AnsokanID"), {"Gemensam ansökan", "Enskild ansökan"}, {});
        // The item list has two entries and the value list none, so Add pads the values with two
        // empty strings and puts 3 beside its own item.
        combo->Add(QStringLiteral("Övrig"), QStringLiteral("3"));
        QCOMPARE(combo->Values(), QStringList({"", "", "3"}));
        combo->setCurrentIndex(2);
        QCOMPARE(combo->Value(), 3);
        combo->setCurrentIndex(0);
        QCOMPARE(combo->Value(), 0);
        // The items still have no value: an empty field selects none of them.
        store(QStringLiteral("AnsokanID"), QVariant());
        // Empty values do not match a null field.
        QCOMPARE(combo->currentIndex(), -1);
        store(QStringLiteral("AnsokanID"), 3);
        QCOMPARE(combo->currentIndex(), 2);
    }
};

// QTEST_MAIN supplies main and the application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDBNumCombo)
#include "tst_dbnumcom.moc"
