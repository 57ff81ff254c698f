// The lot page's dialogs: the split dialog's part lines and its check of edited amounts, the
// settlement dialog's texts, and the overview's text and keys.
#include "controls/Numedit.h"
#include "editor/fLott.h"
#include "editor/fLottDivide.h"
#include "editor/fLottLosen.h"
#include "editor/fLottOver.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Swedish amounts are grouped with a no-break space; the tables write it as "_".
QString Nb(QString text)
{
    return text.replace(QLatin1Char('_'), QChar(0x00A0));
}

// The editor of the cell being edited (editors closed before are deleted first).
QLineEdit* CellEditor(TFormLottDivide& d)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return d.DivideList->viewport()->findChild<QLineEdit*>();
}

// Types text into the editor of an amount cell, as the user does, and ends with Enter; a text
// written "esc:..." is typed and then given up with Esc.
void TypeAmount(TFormLottDivide& d, int row, QString text)
{
    const bool giveUp = text.startsWith(QLatin1String("esc:"));
    if (giveUp)
        text.remove(0, 4);
    QTableWidgetItem* item = d.DivideList->item(row, 1);
    QVERIFY(item);
    d.DivideList->setCurrentItem(item);
    d.DivideList->editItem(item);
    auto* editor = CellEditor(d);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, giveUp ? Qt::Key_Escape : Qt::Key_Return);
    // The view commits and closes its editor from the event loop.
    QCoreApplication::processEvents();
}

} // namespace

class TestLottDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
    }

    // The number of parts is read from the edit; anything outside 2 to 99 becomes 2. Each line
    // proposes an equal share, rounded to whole kronor, and OK is enabled at once.
    void divideLines_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("share");
        QTest::newRow("0") << "0" << 1000.0 << 2 << "1_000"
                           << "500";
        QTest::newRow("1") << "1" << 1000.0 << 2 << "1_000"
                           << "500";
        QTest::newRow("2") << "2" << 1000.0 << 2 << "1_000"
                           << "500";
        QTest::newRow("99") << "99" << 9900.0 << 99 << "9_900"
                            << "100";
        QTest::newRow("100") << "100" << 1000.0 << 2 << "1_000"
                             << "500";
        QTest::newRow("empty") << "" << 1000.0 << 2 << "1_000"
                               << "500";
        QTest::newRow("100 000 in 3") << "3" << 100000.0 << 3 << "100_000"
                                      << "33_333";
        QTest::newRow("debt 9 000 in 3") << "3" << -9000.0 << 3 << "-9_000"
                                         << "-3_000";
        QTest::newRow("1 234,56 in 2") << "2" << 1234.56 << 2 << "1_235"
                                       << "617";
        // The shares shown add up to 10 002 and to 1 089: what they take too much is not all taken
        // from the last part.
        QTest::newRow("10 000 in 6") << "6" << 10000.0 << 6 << "10_000"
                                     << "1_667";
        QTest::newRow("1 049,50 in 99") << "99" << 1049.5 << 99 << "1_050"
                                        << "11";
    }
    void divideLines()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(int, parts);
        QFETCH(QString, whole);
        QFETCH(QString, share);
        TFormLottDivide d;
        d.SetCell(0, 0, QStringLiteral("Villa"));
        d.SetCell(1, 0, FormatFloat(QStringLiteral("#,##0"), value));
        d.Value = value;
        QVERIFY(!d.ButtonOK->isEnabled());
        QVERIFY(d.ButtonDivide->isDefault());
        d.Edit1->setText(typed);
        QTest::mouseClick(d.ButtonDivide, Qt::LeftButton);
        QCOMPARE(d.Edit1->text(), QString::number(parts > 2 || typed == "2" ? parts : 2));
        QCOMPARE(d.PartCount(), parts);
        QCOMPARE(d.Cell(1, 0), Nb(whole));
        for (int i = 1; i <= parts; ++i) {
            QCOMPARE(d.Cell(0, i), QStringLiteral("Villa"));
            QCOMPARE(d.Cell(1, i), Nb(share));
        }
        QVERIFY(d.ButtonOK->isEnabled());
        QVERIFY(d.ButtonOK->isDefault());
        QVERIFY(!d.ButtonDivide->isDefault());
        // The stored parts add up to the row exactly, whatever the whole kronor shown leave over, and
        // none strays more than a krona from the share shown, besides the last part's öre.
        double sum = 0;
        double shown = 0;
        QVERIFY(TFormLottDivide::ReadAmount(Nb(share), shown));
        for (double amount : d.PartAmounts()) {
            sum += amount;
            QVERIFY2(std::abs(amount - shown) < 1.5, qPrintable(QString::number(amount)));
        }
        QCOMPARE(sum, value);
    }

    // "Antal delar" shows whole beside the number of parts, its arrows and "&Dela", in the
    // desktop's font and in a larger one.
    void partsRowLayout_data()
    {
        QTest::addColumn<int>("pixels"); // the font's size, 0 for the desktop's
        QTest::newRow("desktop font") << 0;
        QTest::newRow("large font") << 17;
    }
    void partsRowLayout()
    {
        QFETCH(int, pixels);
        const QFont before = QApplication::font();
        if (pixels > 0) {
            QFont large = before;
            large.setPixelSize(pixels);
            QApplication::setFont(large);
        }
        TFormLottDivide d;
        QApplication::setFont(before);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.Label1->text(), QStringLiteral("Antal delar"));
        QVERIFY(d.Label1->sizeHint().width() <= d.Label1->width());
        QVERIFY(d.Label1->sizeHint().height() <= d.Label1->height());
        const QList<QWidget*> row{d.Label1, d.Edit1, d.UpDownUp, d.ButtonDivide};
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY(d.rect().contains(row[i]->geometry()));
            for (qsizetype j = i + 1; j < row.size(); ++j)
                QVERIFY2(!row[i]->geometry().intersects(row[j]->geometry()),
                         qPrintable(row[i]->objectName() + QStringLiteral(" / ") + row[j]->objectName()));
        }
    }

    // The arrows stay within 2 to 99.
    void upDown()
    {
        TFormLottDivide d;
        QTest::mouseClick(d.UpDownDown, Qt::LeftButton);
        QCOMPARE(d.Edit1->text(), QStringLiteral("2"));
        QTest::mouseClick(d.UpDownUp, Qt::LeftButton);
        QCOMPARE(d.Edit1->text(), QStringLiteral("3"));
        d.Edit1->setText(QStringLiteral("99"));
        QTest::mouseClick(d.UpDownUp, Qt::LeftButton);
        QCOMPARE(d.Edit1->text(), QStringLiteral("99"));
        QTest::keyClicks(d.Edit1, QStringLiteral("x-"));
        QCOMPARE(d.Edit1->text(), QStringLiteral("99")); // digits only
    }

    // Once an amount is edited, OK is enabled only while the parts add up to the amount shown in
    // row 0 within 0.01. Names never change OK.
    void divideCheck_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QStringList>("amounts"); // typed into lines 1 to n in turn
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<double>>("stored");
        QTest::newRow("left at 33 333") << 100000.0 << QStringList{"33333"} << false << QList<double>{};
        QTest::newRow("33 334 in the last") << 100000.0 << QStringList{"33333", "33333", "33 334"} << true
                                            << QList<double>{33333, 33333, 33334};
        QTest::newRow("one öre over") << 100000.0 << QStringList{"33333", "33333", "33334,01"} << true
                                      << QList<double>{33333, 33333, 33334};
        QTest::newRow("two öre over")
            << 100000.0 << QStringList{"33333", "33333", "33334,02"} << false << QList<double>{};
        QTest::newRow("uneven split") << 100000.0 << QStringList{"50000", "25000", "25000"} << true
                                      << QList<double>{50000, 25000, 25000};
        QTest::newRow("to the shown 1 235")
            << 1234.56 << QStringList{"1000", "235"} << true << QList<double>{1000, 234.56};
        QTest::newRow("to the exact 1 234,56")
            << 1234.56 << QStringList{"1000", "234,56"} << false << QList<double>{};
        QTest::newRow("lone minus") << -9000.0 << QStringList{"-"} << false << QList<double>{};
        QTest::newRow("letters") << 100000.0 << QStringList{"33333", "33333", "abc"} << false
                                 << QList<double>{};
        QTest::newRow("empty") << 100000.0 << QStringList{"33333", "33333", ""} << false << QList<double>{};
        // While typed, 50 001 made the lines add up; given up, the line is back at 50 000 and they
        // do not.
        QTest::newRow("amount given up with Esc")
            << 100000.0 << QStringList{"49999", "esc:50001"} << false << QList<double>{};
        QTest::newRow("debt parts") << -9000.0 << QStringList{"-1000", "-4000", "-4000"} << true
                                    << QList<double>{-1000, -4000, -4000};
    }
    void divideCheck()
    {
        QFETCH(double, value);
        QFETCH(QStringList, amounts);
        QFETCH(bool, ok);
        QFETCH(QList<double>, stored);
        TFormLottDivide d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.SetCell(0, 0, QStringLiteral("Del"));
        d.SetCell(1, 0, FormatFloat(QStringLiteral("#,##0"), value));
        d.Value = value;
        d.Edit1->setText(QString::number(std::max<qsizetype>(2, amounts.size())));
        QTest::mouseClick(d.ButtonDivide, Qt::LeftButton);
        for (int i = 0; i < amounts.size(); ++i)
            TypeAmount(d, i + 1, amounts[i]);
        QCOMPARE(d.ButtonOK->isEnabled(), ok);
        // Renaming a line leaves OK as it is.
        QTableWidgetItem* name = d.DivideList->item(1, 0);
        d.DivideList->editItem(name);
        auto* editor = CellEditor(d);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral(" (halva)"));
        QCOMPARE(d.ButtonOK->isEnabled(), ok);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(d.PartNames().value(0), QStringLiteral("Del (halva)"));
        // A name longer than the rows' text column holds is not taken.
        d.DivideList->editItem(d.DivideList->item(2, 0));
        editor = CellEditor(d);
        QVERIFY(editor);
        QTest::keyClicks(editor, QString(300, QLatin1Char('x')));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(d.PartNames().value(1).size(), 255);
        if (ok) {
            const QList<double> amounts = d.PartAmounts();
            QCOMPARE(amounts.size(), stored.size());
            for (int i = 0; i < stored.size(); ++i)
                QVERIFY2(std::abs(amounts[i] - stored[i]) < 1e-9, qPrintable(QString::number(amounts[i])));
        }
        // "&Dela" again fills every line afresh.
        QTest::mouseClick(d.ButtonDivide, Qt::LeftButton);
        QVERIFY(d.ButtonOK->isEnabled());
        QCOMPARE(d.PartNames().value(0), QStringLiteral("Del"));
    }

    // The payer and the receiver fill the texts; OK has the focus.
    void settlementTexts()
    {
        TRecordingDialogs dialogs;
        TFormLosen d;
        d.Givare = QStringLiteral("Anders Lind");
        d.Mottagare = QStringLiteral("Karin Lind");
        d.EditValue->SetValue(2500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Skiftraslikvid"));
        QCOMPARE(d.LabelGivare->text(), QStringLiteral("Anders Lind ska ge "));
        QCOMPARE(d.LabelMottagere->text(), QStringLiteral("Karin Lind"));
        QCOMPARE(d.EditGivare->text(), QStringLiteral("Betalar till Karin Lind"));
        QCOMPARE(d.EditMottagare->text(), QStringLiteral("Betalning från Anders Lind"));
        QCOMPARE(QApplication::focusWidget(), d.ButtonOK);
        QCOMPARE(d.EditValue->text(), Nb("2_500"));
        // The texts go into the allocation rows' text column, which holds 255 characters: typing
        // stops there, where the user sees it.
        for (QLineEdit* edit : {d.EditGivare, d.EditMottagare}) {
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClicks(edit, QString(300, QLatin1Char('x')));
            QCOMPARE(edit->text().size(), 255);
        }
        d.EditGivare->setText(QStringLiteral("Betalar till Karin Lind"));
        d.EditMottagare->setText(QStringLiteral("Betalning från Anders Lind"));

        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(dialogs.Messages().size(), 0);
    }

    // Any amount is accepted, also 0 or a negative one, typed or proposed, and is read back as it
    // stands.
    void settlementAnyAmount_data()
    {
        QTest::addColumn<double>("proposed");
        QTest::addColumn<QString>("typed"); // empty: the proposal is kept
        QTest::addColumn<double>("amount");
        QTest::newRow("0 proposed") << 0.0 << QString() << 0.0;
        QTest::newRow("negative proposed") << -349.7 << QString() << -349.7;
        QTest::newRow("0 typed") << 2500.0 << QStringLiteral("0") << 0.0;
        QTest::newRow("negative typed") << 2500.0 << QStringLiteral("-1250,5") << -1250.5;
        QTest::newRow("a cent typed") << 2500.0 << QStringLiteral("0,01") << 0.01;
    }
    void settlementAnyAmount()
    {
        QFETCH(double, proposed);
        QFETCH(QString, typed);
        QFETCH(double, amount);
        TRecordingDialogs dialogs;
        TFormLosen d;
        d.Givare = QStringLiteral("Anders Lind");
        d.Mottagare = QStringLiteral("Karin Lind");
        d.EditValue->SetValue(proposed);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        if (typed.isEmpty()) {
            QTest::keyClick(d.ButtonOK, Qt::Key_Return);
        } else {
            QTest::mouseClick(d.EditValue, Qt::LeftButton);
            d.EditValue->selectAll();
            QTest::keyClicks(d.EditValue, typed);
            QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
        }
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.EditValue->GetValue(), amount);
        QCOMPARE(dialogs.Messages().size(), 0);
    }

    // An amount typed and accepted with Enter: one the edit cannot read is reported as such, not as
    // an amount of 0 kr, and the typing goes on in the edit; a readable one is taken.
    void settlementTypedAmount()
    {
        TRecordingDialogs dialogs;
        TFormLosen d;
        d.Givare = QStringLiteral("Anders Lind");
        d.Mottagare = QStringLiteral("Karin Lind");
        d.EditValue->SetValue(349.7);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::mouseClick(d.EditValue, Qt::LeftButton);
        QVERIFY(d.EditValue->hasFocus());
        d.EditValue->selectAll();
        QTest::keyClicks(d.EditValue, QStringLiteral("1-2"));
        QTest::keyClick(d.EditValue, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(dialogs.Messages().size(), 1);
        QCOMPARE(dialogs.Messages()[0].Text, QStringLiteral("Felaktigt värde"));
        QVERIFY(d.EditValue->hasFocus());
        QCOMPARE(d.EditValue->selectedText(), QStringLiteral("1-2"));
        QTest::keyClicks(d.EditValue, QStringLiteral("250,5"));
        QTest::keyClick(d.EditValue, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.EditValue->GetValue(), 250.5);
        QCOMPARE(dialogs.Messages().size(), 1);
    }

    void shortenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString fifty = QString(50, QLatin1Char('x'));
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("50") << fifty << fifty;
        QTest::newRow("51") << fifty + "y" << QString(47, QLatin1Char('x')) + "...";
        QTest::newRow("åäö 60") << QString(60, QChar(u'å')) << QString(47, QChar(u'å')) + "...";
    }
    void shortenText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShortenText(text, 50), shown);
    }

    // The overview's exact text: the lot's name, its rows, its cash share when above 0, the rule
    // under the amounts and the total; 70 characters to an item line.
    void overviewText()
    {
        TOverviewLot karin;
        karin.Namn = QStringLiteral("Karin Lind");
        karin.Rows = {
            {QStringLiteral("Villa på Storgatan 12, med tomt och garage, Mölndal kommun"), 1234567.5},
            {QStringLiteral("Billån"), -80000}};
        karin.Tilldelas = 1154567.5;
        karin.Kontanter = 100;
        TOverviewLot anders;
        anders.Namn = QStringLiteral("Anders Lind");
        anders.Rows = {{QStringLiteral("Båt"), 50000}};
        anders.Tilldelas = 50000;
        anders.Kontanter = 0;
        const QString expected = Nb("Karin Lind\n"
                                    "   Villa på Storgatan 12, med tomt och garage, Möl...  1_234_567,50 kr\n"
                                    "   Billån                                                -80_000,00 kr\n"
                                    "   Kontanter                                                 100,00 kr\n"
                                    "                                                      ----------------\n"
                                    "                                                       1_154_667,50 kr\n"
                                    "\n"
                                    "Anders Lind\n"
                                    "   Båt                                                    50_000,00 kr\n"
                                    "                                                      ----------------\n"
                                    "                                                          50_000,00 kr\n"
                                    "\n");
        const QStringList lines = OverviewLines({karin, anders});
        QCOMPARE(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), expected);
        QCOMPARE(lines[1].size(), 70);
        QCOMPARE(lines[4].indexOf(QLatin1Char('-')), 54);
        QVERIFY(OverviewLines({}).isEmpty());
    }

    // Ctrl+A selects everything; Ctrl+C with nothing selected copies the whole text and leaves
    // nothing selected; with a selection it copies the selection.
    void overviewKeys()
    {
        TFormLottOver over;
        over.Memo->setPlainText(QStringLiteral("Karin Lind\n   Båt"));
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        QCOMPARE(over.windowTitle(), QStringLiteral("Lottläggning Översikt"));
        QVERIFY(over.Memo->isReadOnly());
        QCOMPARE(over.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        over.Memo->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("annat"));
        QTest::keyClick(over.Memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Karin Lind\n   Båt"));
        QVERIFY(!over.Memo->textCursor().hasSelection());
        QTest::keyClick(over.Memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(over.Memo->textCursor().selectedText().size(), over.Memo->toPlainText().size());
        QTextCursor part = over.Memo->textCursor();
        part.setPosition(0);
        part.setPosition(5, QTextCursor::KeepAnchor);
        over.Memo->setTextCursor(part);
        QTest::keyClick(over.Memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Karin"));
        QVERIFY(over.Memo->textCursor().hasSelection());
    }
};

QTEST_MAIN(TestLottDialogs)
#include "tst_lottdialogs.moc"
