// The radio group is one tab stop: Tab enters it at the chosen button and leaves it at once, and
// the arrow keys move among its buttons and choose the one they reach.
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBRadioGroup.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <QVBoxLayout>

// Each test places the group between two line edits in the fixture's window, on the Skf table.
// SetValues maps items to field values by position, so stored value 2 is button 1 and value 3 is
// button 2.
class TestDBRadioGroup : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    QLineEdit* before = nullptr;
    TDBRadioGroup* group = nullptr;
    QLineEdit* after = nullptr;

    // The key goes to whichever widget has the focus at that moment, so a sequence of presses
    // follows the focus as it moves.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

private slots:
    void init()
    {
        setUp(QStringLiteral("Skf"));
        before = new QLineEdit(window);
        group = new TDBRadioGroup(QStringLiteral("Orsak"), window);
        group->SetItems({"a", "b", "c"});
        group->SetValues({"1", "2", "3"});
        group->SetDataSource(source.get());
        group->SetDataField(QStringLiteral("BetanketidOrsakID")); // the row holds 2: button 1
        after = new QLineEdit(window);
        layout->addWidget(before);
        layout->addWidget(group);
        layout->addWidget(after);
        QVERIFY(showWindow());
        // Starting in the edit before the group makes the first Tab enter the group.
        before->setFocus();
    }

    void cleanup() { tearDown(); }

    void tabEntersAtTheChosenButtonAndLeaves()
    {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), group->Button(1));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), group->Button(1));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        // Moving the focus in and out chooses nothing, so the dataset never leaves browse.
        QCOMPARE(table->State(), dsBrowse);
    }

    void arrowsMoveAndChooseInsideTheGroup()
    {
        press(Qt::Key_Tab);
        // Down both moves the focus to button 2 and chooses it, which puts the dataset into edit.
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), group->Button(2));
        QCOMPARE(group->ItemIndex(), 2);
        QCOMPARE(table->State(), dsEdit);
        press(Qt::Key_Down); // round to the first
        QCOMPARE(QApplication::focusWidget(), group->Button(0));
        QCOMPARE(group->ItemIndex(), 0);
        // Left from the first button wraps round to the last.
        press(Qt::Key_Left);
        QCOMPARE(group->ItemIndex(), 2);
        // Tab still leaves from wherever the arrows went, and comes back to that choice.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        // Button 2 stands for value 3, which is now in the field.
        QCOMPARE(table->FieldByName(QStringLiteral("BetanketidOrsakID"))->AsInteger(), 3);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), group->Button(2));
    }

    void withoutAChoiceTabEntersAtTheFirstButton()
    {
        table->Edit();
        table->FieldByName(QStringLiteral("BetanketidOrsakID"))->Clear();
        table->Post();
        // A cleared field matches no value, so no button is chosen and ItemIndex is −1.
        QCOMPARE(group->ItemIndex(), -1);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), group->Button(0));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }
};

QTEST_MAIN(TestDBRadioGroup)
#include "tst_dbradiogroup.moc"
