// The numeric edit on a real window: formats, entering and leaving, the character filter, the
// bounds, the error box and the focus it keeps.
#include "controls/Numedit.h"
#include "platform/desktop/Dialogs.h"
#include "platform/format/Format.h"

#include <QClipboard>
#include <QImage>
#include <QtTest>
#include <QVBoxLayout>

#include <climits>

namespace {

// One recorded call of MessageDlg, kept so tests can check its caption, text, type and buttons.
struct Box
{
    QString caption;
    QString text;
    TMsgDlgType type;
    int buttons;
};

// Records the boxes and beeps instead of showing them; the focus seen while the box is "open"
// tells where the field stands at that moment.
class RecordingDialogs : public TDialogs
{
public:
    // Returns mrOk at once, so the edit goes on as if OK had been pressed. The test can then
    // inspect focus and text right after the leave that raised the box.
    int MessageDlg(QWidget*, const QString& caption, const QString& text, TMsgDlgType type, int buttons,
                   int) override
    {
        boxes.append({caption, text, type, buttons});
        return mrOk;
    }
    // Counted so tests can tell refused keystrokes from accepted editing keys.
    void Beep() override { ++beeps; }
    QList<Box> boxes;
    int beeps = 0;
};

// Under the Swedish settings the thousands separator is a no-break space, so expected grouped
// numbers are built with it.
const QChar Nbsp(0x00A0);

} // namespace

// A fresh window, edit and recorder are made for every test in init and destroyed in cleanup. The
// recorder is installed with SetDialogs, so boxes and beeps land in it.
class TestNumericEdit : public QObject
{
    Q_OBJECT

    RecordingDialogs* dialogs = nullptr;
    QWidget* window = nullptr;
    TNumericEdit* edit = nullptr;
    QLineEdit* other = nullptr;

    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
    // Selecting all first makes the typed text replace the shown number, while the keys still pass
    // through the edit's character filter.
    void typeOver(const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    // Swedish settings apply for the whole run: decimal comma, no-break-space groups and the
    // Swedish error text.
    void initTestCase() { AppFormatSettings = TFormatSettings::Swedish(); }

    void init()
    {
        dialogs = new RecordingDialogs;
        SetDialogs(dialogs);
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        edit = new TNumericEdit(window);
        other = new QLineEdit(window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Starting with the focus on the other edit makes every enter() a real focus change into
        // the number field.
        other->setFocus();
    }

    void cleanup()
    {
        // The window goes first, while the recorder is still installed, because hiding an edit
        // that holds a rejected number shows a box (see hiddenFieldShowsTheBoxButStaysEditing).
        delete window;
        SetDialogs(nullptr);
        delete dialogs;
    }

    void newFieldIsEmptyUntilANumberIsSet()
    {
        // An unparented edit shows its defaults: empty text and value 0 until a number is set,
        // width 65, format ,0 and the Swedish error text.
        TNumericEdit fresh;
        QCOMPARE(fresh.text(), QString());
        QCOMPARE(fresh.width(), 65);
        QCOMPARE(fresh.GetValue(), 0.0);
        QCOMPARE(fresh.DisplayFormat(), QStringLiteral(",0"));
        QCOMPARE(fresh.ErrorStr(), QStringLiteral("Felaktigt värde"));
        fresh.SetValue(0);
        QCOMPARE(fresh.text(), QStringLiteral("0"));
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typing");
        // shown is the resting text and typing is the text once focused. Groups are dropped while
        // typing, #,##0 shows zero as empty while typing, and # shows it empty even at rest.
        // Display rounding takes halves away from zero, 2.5 to 3 and -2.5 to -3.
        const QString million =
            QStringLiteral("1") + Nbsp + QStringLiteral("234") + Nbsp + QStringLiteral("567");
        QTest::newRow(",0 groups") << ",0" << 1234567.4 << million << "1234567";
        QTest::newRow("#,##0 groups") << "#,##0" << 1234567.4 << million << "1234567";
        QTest::newRow("0 no groups") << "0" << 1234567.0 << "1234567"
                                     << "1234567";
        QTest::newRow("#,##0 zero") << "#,##0" << 0.0 << "0"
                                    << "";
        QTest::newRow("# zero is empty") << "#" << 0.0 << ""
                                         << "";
        QTest::newRow("half away from zero") << ",0" << 2.5 << "3"
                                             << "3";
        QTest::newRow("negative half") << ",0" << -2.5 << "-3"
                                       << "-3";
        QTest::newRow("1234.6 rounds up")
            << "#,##0" << 1234.6 << (QStringLiteral("1") + Nbsp + QStringLiteral("235")) << "1235";
    }
    void displayFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, typing);
        edit->SetDisplayFormat(format);
        edit->SetValue(value);
        QCOMPARE(edit->text(), shown);
        enter();
        QCOMPARE(edit->text(), typing);
        // HasFocus is the edit's own record of a visit, kept apart from Qt's hasFocus; the
        // hidden-field test shows the two can differ.
        QVERIFY(edit->HasFocus());
        leave();
        // Leaving without typing converts nothing: the held number keeps its fraction.
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->GetValue(), value);
        QVERIFY(!edit->HasFocus());
        QCOMPARE(dialogs->boxes.size(), 0);
    }

    void enteringSelectsTheNumberUnlessByAMouseClick_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("selected");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("set by the program") << int(Qt::OtherFocusReason) << true;
        // A mouse entry leaves the selection empty, so the click can place the cursor.
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
    }
    void enteringSelectsTheNumberUnlessByAMouseClick()
    {
        QFETCH(int, reason);
        QFETCH(bool, selected);
        edit->SetValue(500);
        edit->setFocus(Qt::FocusReason(reason));
        QCOMPARE(edit->text(), QStringLiteral("500"));
        QCOMPARE(edit->selectedText(), selected ? QStringLiteral("500") : QString());
    }

    void changingTheFormatReformatsAtOnce()
    {
        edit->SetValue(1234);
        // The new format is applied to the shown text straight away, not on the next entry.
        edit->SetDisplayFormat(QStringLiteral("0"));
        QCOMPARE(edit->text(), QStringLiteral("1234"));
    }

    void emptiedTextGivesZero()
    {
        edit->SetValue(55);
        enter();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        leave();
        QCOMPARE(edit->GetValue(), 0.0);
        // Emptied text reads as 0 and comes back shown under the default ,0 format.
        QCOMPARE(edit->text(), QStringLiteral("0"));
    }

    // What the user types, the bounds, and whether leaving accepts it.
    void leaving_data()
    {
        // The rows expect the following. 0/0 checks no bound. A 0 bound is dropped where it would
        // leave no number passing (5/0 lets 99999 through, 0/-5 lets -6 through) and applied
        // otherwise (0/100 rejects -1, -5/0 rejects 1). Equal bounds pass only that number, and
        // crossed non-zero bounds 8/3 pass nothing. A trailing minus or a typed group separator is
        // rejected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("held");

        QTest::newRow("plain") << "1234" << 0 << 0 << true << 1234.0;
        QTest::newRow("negative without bounds") << "-12" << 0 << 0 << true << -12.0;
        QTest::newRow("plus sign") << "+5" << 0 << 0 << true << 5.0;
        QTest::newRow("decimal comma") << "2,5" << 0 << 0 << true << 2.5;
        QTest::newRow("trailing minus") << "5-" << 0 << 0 << false << 0.0;
        QTest::newRow("thousands separator typed")
            << QStringLiteral("1") + Nbsp + QStringLiteral("000") << 0 << 0 << false << 0.0;

        QTest::newRow("0/100 -1") << "-1" << 0 << 100 << false << -1.0;
        QTest::newRow("0/100 101") << "101" << 0 << 100 << false << 101.0;
        QTest::newRow("0/100 0") << "0" << 0 << 100 << true << 0.0;
        QTest::newRow("0/100 100") << "100" << 0 << 100 << true << 100.0;
        QTest::newRow("5/0 4") << "4" << 5 << 0 << false << 4.0;
        QTest::newRow("5/0 5") << "5" << 5 << 0 << true << 5.0;
        QTest::newRow("5/0 99999") << "99999" << 5 << 0 << true << 99999.0;
        QTest::newRow("-5/0 -6") << "-6" << -5 << 0 << false << -6.0;
        QTest::newRow("-5/0 1") << "1" << -5 << 0 << false << 1.0;
        QTest::newRow("-5/0 -5") << "-5" << -5 << 0 << true << -5.0;
        QTest::newRow("0/-5 0") << "0" << 0 << -5 << false << 0.0;
        QTest::newRow("0/-5 -4") << "-4" << 0 << -5 << false << -4.0;
        QTest::newRow("0/-5 -6") << "-6" << 0 << -5 << true << -6.0;
        QTest::newRow("7/7 7") << "7" << 7 << 7 << true << 7.0;
        QTest::newRow("7/7 6") << "6" << 7 << 7 << false << 6.0;
        QTest::newRow("7/7 8") << "8" << 7 << 7 << false << 8.0;
        QTest::newRow("0/0 -1000") << "-1000" << 0 << 0 << true << -1000.0;
        QTest::newRow("8/3 nothing passes") << "5" << 8 << 3 << false << 5.0;
    }
    void leaving()
    {
        QFETCH(QString, typed);
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(bool, accepted);
        QFETCH(double, held);
        edit->SetDisplayFormat(QStringLiteral("#,##0"));
        edit->SetMinValue(minValue);
        edit->SetMaxValue(maxValue);
        enter();
        typeOver(typed);
        // The text is compared before leaving, so each row also checks that the filter let every
        // typed character in.
        QCOMPARE(edit->text(), typed);
        leave();
        if (accepted) {
            QCOMPARE(dialogs->boxes.size(), 0);
            QVERIFY(other->hasFocus());
            QVERIFY(!edit->HasFocus());
            QCOMPARE(edit->GetValue(), held);
            // An accepted number is shown again in the resting #,##0 format, for example 1234 as
            // 1, no-break space, 234.
            QCOMPARE(edit->text(), FormatFloat(QStringLiteral("#,##0"), held));
        } else {
            // A rejection raises exactly one box, with caption Error, the error text, the Error
            // type and a single OK button.
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(dialogs->boxes[0].text, QStringLiteral("Felaktigt värde"));
            QCOMPARE(dialogs->boxes[0].caption, QStringLiteral("Error"));
            QCOMPARE(dialogs->boxes[0].type, TMsgDlgType::Error);
            QCOMPARE(dialogs->boxes[0].buttons, int(mbOK));
            // The typed text stays, selected, and the field keeps the focus and its editing state.
            QVERIFY(edit->hasFocus());
            QVERIFY(edit->HasFocus());
            QCOMPARE(edit->text(), typed);
            QCOMPARE(edit->selectedText(), typed);
            // Modified stays set, so the next leave tests the text again.
            QVERIFY(edit->isModified());
        }
    }

    void valueWhileTypingIsHeldWithinTheBounds()
    {
        edit->SetDisplayFormat(QStringLiteral("0"));
        edit->SetMinValue(0);
        edit->SetMaxValue(100);
        edit->SetValue(40);
        enter();
        typeOver(QStringLiteral("150"));
        // While typing, GetValue reads the text and clamps it to the bounds: 150 gives 100, though
        // the text still shows 150.
        QCOMPARE(edit->GetValue(), 100.0);
        QCOMPARE(edit->GetNumber(), 100);
        QCOMPARE(edit->text(), QStringLiteral("150"));
        typeOver(QStringLiteral("1a"));
        // The letter is refused by the filter, the rest reads as typed.
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // setText goes round the key filter, and setModified makes GetValue read the text. Text
        // that is no number gives 0.
        edit->setText(QStringLiteral("x"));
        edit->setModified(true);
        QCOMPARE(edit->GetValue(), 0.0);

        typeOver(QStringLiteral("150"));
        // Leaving tests the typed 150 against the bounds, not the clamped 100.
        leave();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(edit->text(), QStringLiteral("150"));
        QCOMPARE(edit->selectedText(), QStringLiteral("150"));
        QVERIFY(edit->hasFocus());
    }

    void escAfterABoundsErrorKeepsTheRejectedNumber()
    {
        edit->SetMinValue(0);
        edit->SetMaxValue(100);
        edit->SetValue(40);
        enter();
        typeOver(QStringLiteral("150"));
        leave();
        QCOMPARE(dialogs->boxes.size(), 1);
        // Esc after a rejection keeps the rejected 150 and clears the modified flag.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("150"));
        QVERIFY(!edit->isModified());
        // Unmodified, so leaving accepts it without a test.
        leave();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(edit->GetValue(), 150.0);
        QVERIFY(other->hasFocus());
    }

    void escUndoesTheTyping()
    {
        edit->SetValue(42);
        enter();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("77"));
        QCOMPARE(edit->text(), QStringLiteral("4277"));
        // Esc brings back the text from the start of the visit and clears modified, so leaving
        // keeps 42.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QStringLiteral("42"));
        QVERIFY(!edit->isModified());
        leave();
        QCOMPARE(edit->GetValue(), 42.0);
    }

    // The editing keys as the X server delivers them, with the control characters it attaches.
    void editingKeysWithTheirX11TextEditTheNumber()
    {
        edit->SetValue(12345);
        enter();
        edit->setCursorPosition(0);
        // Sends press and release with the key's control character as event text, as the X server
        // does for Delete (0x7F) and Backspace (0x08).
        const auto press = [&](Qt::Key key, char16_t c) {
            QTest::sendKeyEvent(QTest::Press, edit, key, QString(QChar(c)), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, key, QString(QChar(c)), Qt::NoModifier);
        };
        // Two Deletes at position 0 remove 1 and 2 from 12345, and Backspace at the end then
        // removes 5. None of them beeps, so the filter treats these keys as editing keys.
        press(Qt::Key_Delete, 0x7F);
        press(Qt::Key_Delete, 0x7F);
        QCOMPARE(edit->text(), QStringLiteral("345"));
        edit->setCursorPosition(3);
        press(Qt::Key_Backspace, 0x08);
        QCOMPARE(edit->text(), QStringLiteral("34"));
        QCOMPARE(dialogs->beeps, 0);
        leave();
        QCOMPARE(edit->GetValue(), 34.0);
    }

    void typedLetterBeepsAndInsertsNothing()
    {
        enter();
        // The letters a and b and the space are refused with one beep each, giving 3 beeps and the
        // text 12.
        QTest::keyClicks(edit, QStringLiteral("1a2 b"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(dialogs->beeps, 3);
    }

    void pastedLettersFailOnLeaving()
    {
        enter();
        QGuiApplication::clipboard()->setText(QStringLiteral("12kr"));
        // The clipboard is read back first, so a platform that refused the text fails here rather
        // than at the paste.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12kr"));
        // Pasting goes round the key filter: there is no beep, and 12kr lands in the text, to be
        // rejected only on leaving.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("12kr"));
        QCOMPARE(dialogs->beeps, 0);
        leave();
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(edit->text(), QStringLiteral("12kr"));
        QVERIFY(edit->hasFocus());
    }

    void pastedBlanksAroundANumberAreAccepted()
    {
        enter();
        QGuiApplication::clipboard()->setText(QStringLiteral(" 5 "));
        // Blanks around a number in pasted text are accepted when leaving, giving 5.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        leave();
        QCOMPARE(dialogs->boxes.size(), 0);
        QCOMPARE(edit->GetValue(), 5.0);
    }

    void numberRoundsHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        // GetNumber rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2), while the shown text
        // rounds away from zero to 3, 4 and -3. Numbers outside the int range are clamped to
        // INT_MAX or INT_MIN, and for those rows the text is not compared.
        QTest::newRow("2.5") << 2.5 << 2 << "3";
        QTest::newRow("3.5") << 3.5 << 4 << "4";
        QTest::newRow("-2.5") << -2.5 << -2 << "-3";
        QTest::newRow("above the 32-bit range") << 1e12 << INT_MAX << "";
        QTest::newRow("below the 32-bit range") << -1e12 << INT_MIN << "";
    }
    void numberRoundsHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(int, number);
        QFETCH(QString, shown);
        edit->SetValue(value);
        QCOMPARE(edit->GetNumber(), number);
        if (!shown.isEmpty())
            QCOMPARE(edit->text(), shown);
    }

    void numberOfAHugeTypedTextIsClamped()
    {
        enter();
        // Eleven typed nines exceed INT_MAX, so GetNumber clamps a typed value as well as a set
        // one.
        typeOver(QStringLiteral("99999999999"));
        QCOMPARE(edit->GetNumber(), INT_MAX);
    }

    void incReplacesTypedText()
    {
        edit->SetValue(5);
        enter();
        typeOver(QStringLiteral("77"));
        // Inc works from the held 5, not the typed 77: 5 + 10 = 15 replaces the text and clears
        // modified. Dec(20) then gives -5, and leaving raises no box.
        edit->Inc(10);
        QCOMPARE(edit->GetValue(), 15.0);
        QCOMPARE(edit->text(), QStringLiteral("15"));
        QVERIFY(!edit->isModified());
        edit->Dec(20);
        QCOMPARE(edit->GetValue(), -5.0);
        leave();
        QCOMPARE(dialogs->boxes.size(), 0);
        QCOMPARE(edit->GetValue(), -5.0);
    }

    void readOnlyFieldIsEnteredButNotTyped()
    {
        // A read-only edit still takes the focus and switches to the typing form, showing 1234.6
        // as 1235. A typed key beeps, and leaving shows the grouped form while the held value
        // keeps its fraction.
        edit->setReadOnly(true);
        edit->SetDisplayFormat(QStringLiteral("#,##0"));
        edit->SetValue(1234.6);
        enter();
        QCOMPARE(edit->text(), QStringLiteral("1235"));
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(dialogs->beeps, 1);
        leave();
        QCOMPARE(edit->text(), QStringLiteral("1") + Nbsp + QStringLiteral("235"));
        QCOMPARE(edit->GetValue(), 1234.6);
    }

    void changeSignalFollowsEveryNewText()
    {
        // textChanged counts only real text changes. SetValue(12) counts once and the same value
        // again adds nothing. Entering adds nothing, since the typing form of 12 is also 12. The
        // typed 3 adds one, and the new format adds one more as it replaces the typed text.
        QSignalSpy changed(edit, &QLineEdit::textChanged);
        edit->SetValue(12);
        QCOMPARE(changed.size(), 1);
        edit->SetValue(12); // the same text: no change
        QCOMPARE(changed.size(), 1);
        enter(); // "12" stays "12"
        QTest::keyClicks(edit, QStringLiteral("3"));
        QCOMPARE(changed.size(), 2);
        edit->SetDisplayFormat(QStringLiteral("0"));
        QCOMPARE(changed.size(), 3);
    }

    void windowLosingTheFocusIsNotLeaving()
    {
        edit->SetMinValue(0);
        edit->SetMaxValue(100);
        enter();
        typeOver(QStringLiteral("150"));
        // An ActiveWindowFocusReason focus out and in, as when another window is activated, is not
        // a leave: there is no bounds test and no box, and the visit goes on.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &in);
        QCOMPARE(dialogs->boxes.size(), 0);
        QCOMPARE(edit->text(), QStringLiteral("150"));
        QVERIFY(edit->HasFocus());
    }

    void hiddenFieldShowsTheBoxButStaysEditing()
    {
        edit->SetMinValue(0);
        edit->SetMaxValue(100);
        enter();
        typeOver(QStringLiteral("150"));
        // Hiding the focused edit runs the leave test and raises the box. Qt's focus is gone, but
        // the edit's own HasFocus stays set and the typed text is kept.
        edit->hide();
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(!edit->hasFocus());
        QVERIFY(edit->HasFocus());
        QCOMPARE(edit->text(), QStringLiteral("150"));
    }

    void restingFieldPaintsRightAlignedInTheNormalColour()
    {
        edit->SetValue(8888);
        // Disabled, so Qt would normally draw the text in the disabled colour; the test checks it
        // is still drawn in the active text colour.
        edit->setEnabled(false);
        const QImage image = edit->grab().toImage();
        const QColor ink = edit->palette().color(QPalette::Active, QPalette::Text);
        const QColor greyed = edit->palette().color(QPalette::Disabled, QPalette::Text);
        QVERIFY(ink != greyed);
        // The darkest pixel is as dark as the normal text colour, and the text ends near the right.
        int darkest = 255;
        int rightmost = -1;
        int leftmost = image.width();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                darkest = std::min(darkest, grey);
                // Pixels with grey below 128 are taken as text, and the leftmost and rightmost of
                // them bound where the number is drawn.
                if (grey < 128) {
                    rightmost = std::max(rightmost, x);
                    leftmost = std::min(leftmost, x);
                }
            }
        }
        QVERIFY(darkest < qGray(greyed.rgb()));
        // The text ends in the right quarter and starts past the left quarter, so it is
        // right-aligned.
        QVERIFY(rightmost > image.width() * 3 / 4);
        QVERIFY(leftmost > image.width() / 4);
    }

    void marginsFollowTheFont()
    {
        QFont small = edit->font();
        small.setPixelSize(13);
        edit->setFont(small);
        // XMargin is a quarter of the smaller of the application font's and the edit font's line
        // heights, rounded down; heights of 17 and 16 pixels would give 4.
        const int expected =
            std::min(QFontMetrics(QApplication::font()).height(), QFontMetrics(small).height()) / 4;
        QCOMPARE(edit->XMargin(), expected);
        // YMargin stays 1 whatever the font.
        QCOMPARE(edit->YMargin(), 1);
    }
};

// QTEST_MAIN supplies main with the application object that the clipboard and widget tests need,
// and the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestNumericEdit)
#include "tst_numedit.moc"
