// The editing keys of a data-aware edit as the X server delivers them, with the control characters
// it attaches, on a number field of a real case file.
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/desktop/RecordingDialogs.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QtTest>
#include <QVBoxLayout>

class TestDBEditKeys : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

private slots:
    // Tillg's first row is ID 3, whose Varde of 1000 is what the edit shows.
    void init() { setUp(QStringLiteral("Tillg")); }
    void cleanup() { tearDown(); }

    void deleteAndBackspaceEditAnAmount()
    {
        auto* edit = new TDBEdit(window);
        auto* other = new QLineEdit(window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->SetDataSource(source.get());
        edit->SetDataField(QStringLiteral("Varde"));
        QVERIFY(showWindow());
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), QStringLiteral("1000"));
        // Each key is sent with its control character as text, 0x7F with Delete and 0x08 with
        // Backspace, the way the X server attaches them.
        const auto press = [&](Qt::Key key, char16_t c) {
            QTest::sendKeyEvent(QTest::Press, edit, key, QString(QChar(c)), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, key, QString(QChar(c)), Qt::NoModifier);
        };
        edit->setCursorPosition(0);
        // With the cursor at 0, Delete takes the 1 of 1000.
        press(Qt::Key_Delete, 0x7F);
        QCOMPARE(edit->text(), QStringLiteral("000"));
        edit->setCursorPosition(3);
        // At the end of 000, Backspace takes the last digit.
        press(Qt::Key_Backspace, 0x08);
        QCOMPARE(edit->text(), QStringLiteral("00"));
        // Neither control character was refused as a typed character, since no beep or message was
        // recorded.
        QCOMPARE(dialogs->Calls.size(), 0);
        // Leaving hands 00 to the field, which the post then stores as 0.
        other->setFocus(Qt::TabFocusReason);
        table->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 3")).toDouble(), 0.0);
    }
};

QTEST_MAIN(TestDBEditKeys)
#include "tst_dbeditkeys.moc"
