// The property-value dialog on real case files: the fee and the percentage driving each other, the
// gain, the tax rounded to the even hundredth, the net value handed back (also when OK comes right
// after typing), the refused figures, and Avbryt.
#include "EditorFixture.h"

#include "controls/Dbnumcom.h"
#include "controls/Numedit.h"
#include "editor/Fasset.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <QPushButton>

#include <cmath>

namespace {

// A figure as the user types it, with the locale's decimal separator.
QString Typed(const QString& figure)
{
    QString text = figure;
    return text.replace(QLatin1Char('.'), AppFormatSettings.DecimalSeparator);
}

} // namespace

class TestPropertyValue : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormAsset> D;
    QString File;

    void openCase(const QString& sql = QString())
    {
        DM->ADOConnection->Close();
        File = Fx.Root.filePath(QStringLiteral("hus.skf"));
        TEditorFixture::MakeCase(File, sql);
        DM->ADOConnection->SetFileName(File);
    }
    // The dialog for one asset, shown and active as the assets page shows it.
    void showDialog(int TillgID, double Value, const QString& Asset = QString())
    {
        D = std::make_unique<TFormAsset>();
        D->TillgID = TillgID;
        D->Asset = Asset;
        D->Value = Value;
        D->show();
        D->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(D.get()));
    }
    TDBEdit* edit(const QString& name) const { return D->findChild<TDBEdit*>(name); }
    // Types a figure into an edit; Tab leaves it, as the user does.
    void type(const QString& name, const QString& figure, bool leave = true)
    {
        TDBEdit* e = edit(name);
        QVERIFY2(e, qPrintable(name));
        e->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(e->hasFocus());
        e->selectAll();
        QTest::keyClicks(e, Typed(figure));
        if (leave)
            QTest::keyClick(e, Qt::Key_Tab);
    }
    void chooseRate(int index)
    {
        D->DBComboBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(D->DBComboBox1->hasFocus());
        QTest::keyClick(D->DBComboBox1, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(D->DBComboBox1->currentIndex(), index);
    }
    QVariant fileValue(const QString& sql) const { return TEditorFixture::Value(File, sql); }

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TRecordingDialogs>();
    }
    void cleanup()
    {
        D.reset();
        DM->ADOConnection->Close();
        Dialogs->Calls.clear();
    }

    // Steps: "Edit=figure" typed and left, "rate=27" chosen in the list. Expected: the fee, the
    // percentage, the gain, the tax and the net value after the last step.
    void figures_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("net");
        const QStringList house = {"DBEdit2=1000000", "DBEdit3=600000", "DBEdit4=15000", "DBEdit5=3"};
        QTest::newRow("percentage gives the fee")
            << house << 30000.0 << 3.0 << 355000.0 << 78100.0 << 891900.0;
        QTest::newRow("rate 27") << (house + QStringList{"rate=27"}) << 30000.0 << 3.0 << 355000.0 << 95850.0
                                 << 874150.0;
        QTest::newRow("reversed deferral")
            << (house + QStringList{"DBEdit8=50000"}) << 30000.0 << 3.0 << 405000.0 << 89100.0 << 880900.0;
        QTest::newRow("fee gives the percentage") << QStringList{"DBEdit2=1000000", "DBEdit6=40000"}
                                                  << 40000.0 << 4.0 << 960000.0 << 211200.0 << 748800.0;
        QTest::newRow("typed percentages drive, then the value")
            << QStringList{"DBEdit2=1000000", "DBEdit6=40000", "DBEdit5=2", "DBEdit5=5", "DBEdit2=2000000"}
            << 100000.0 << 5.0 << 1900000.0 << 418000.0 << 1482000.0;
        QTest::newRow("half a unit of tax rounds down to even")
            << QStringList{"DBEdit2=1000.25"} << 0.0 << 0.0 << 1000.25 << 220.06 << 780.19;
        QTest::newRow("half a unit of tax rounds up to even")
            << QStringList{"DBEdit2=1000.75"} << 0.0 << 0.0 << 1000.75 << 220.16 << 780.59;
        QTest::newRow("negative gain, negative tax") << QStringList{"DBEdit2=500000", "DBEdit3=600000"} << 0.0
                                                     << 0.0 << -100000.0 << -22000.0 << 522000.0;
        // With nothing to take a share of, a typed fee leaves the percentage as it was.
        QTest::newRow("value 0 keeps the percentage") << QStringList{"DBEdit5=3", "DBEdit6=5000", "DBEdit8=0"}
                                                      << 5000.0 << 3.0 << -5000.0 << -1100.0 << -3900.0;
        // The fee typed then waits for a value to take its share of.
        QTest::newRow("value 0, then a value") << QStringList{"DBEdit5=3", "DBEdit6=5000", "DBEdit2=100000"}
                                               << 5000.0 << 5.0 << 95000.0 << 20900.0 << 74100.0;
        QTest::newRow("value 0, fee, then a percentage")
            << QStringList{"DBEdit6=5000", "DBEdit5=2", "DBEdit2=100000"} << 2000.0 << 2.0 << 98000.0
            << 21560.0 << 76440.0;
    }
    void figures()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, fee);
        QFETCH(double, percent);
        QFETCH(double, gain);
        QFETCH(double, tax);
        QFETCH(double, net);
        openCase();
        showDialog(7, 123);
        for (const QString& step : steps) {
            const QString name = step.section(QLatin1Char('='), 0, 0);
            const QString figure = step.section(QLatin1Char('='), 1);
            if (name == QLatin1String("rate"))
                chooseRate(figure == QLatin1String("27") ? 1 : 0);
            else
                type(name, figure);
        }
        QCOMPARE(Dialogs->Calls.size(), 0);
        QCOMPARE(D->TableHusArvode->AsFloat(), fee);
        QCOMPARE(D->TableHusArvodeProcent->AsFloat(), percent);
        QCOMPARE(D->EditVinst->GetValue(), gain);
        QCOMPARE(D->EditTax->GetValue(), tax);
        QCOMPARE(D->EditNetto->GetValue(), net);
        QCOMPARE(D->Value, net);
        QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        QVERIFY(!D->isVisible());
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(fileValue(QStringLiteral("SELECT Arvode FROM Hus WHERE TillgID = 7")).toDouble(), fee);
        QCOMPARE(fileValue(QStringLiteral("SELECT COUNT(*) FROM Hus")).toInt(), 1);
    }

    // OK pressed with Enter (or with the mouse) while the last figure is still in its edit: the
    // value handed back is that of the figures shown.
    void okRightAfterTyping_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("mouse");
        QTest::addColumn<double>("net");
        // Value 1 000 000, 3 per cent set first.
        QTest::newRow("purchase price, Enter") << "DBEdit3"
                                               << "600000" << false << 888600.0;
        QTest::newRow("purchase price, click") << "DBEdit3"
                                               << "600000" << true << 888600.0;
        QTest::newRow("fee, Enter") << "DBEdit6"
                                    << "50000" << false << 741000.0;
        QTest::newRow("designation only, Enter") << "DBEdit1"
                                                 << "Gård 1:2" << false << 756600.0;
    }
    void okRightAfterTyping()
    {
        QFETCH(QString, edit);
        QFETCH(QString, figure);
        QFETCH(bool, mouse);
        QFETCH(double, net);
        openCase();
        showDialog(3, 5);
        type(QStringLiteral("DBEdit2"), QStringLiteral("1000000"));
        type(QStringLiteral("DBEdit5"), QStringLiteral("3"));
        type(edit, figure, false);
        if (mouse)
            QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        else
            QTest::keyClick(this->edit(edit), Qt::Key_Return);
        QCOMPARE(Dialogs->Calls.size(), 0);
        QVERIFY(!D->isVisible());
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(D->Value, net);
        QCOMPARE(fileValue(QStringLiteral("SELECT Varde - Arvode FROM Hus WHERE TillgID = 3")).toDouble(),
                 edit == QLatin1String("DBEdit6") ? 950000.0 : 970000.0);
    }

    // A stored figure entered and left without typing, then OK: every figure of the row stays as the
    // file holds it, to the last bit, fractions included.
    void untouchedFiguresKept_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* control : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit7", "DBEdit4", "DBEdit5",
                                    "DBEdit6", "DBEdit8", "DBComboBox1"})
            QTest::newRow(control) << QString::fromLatin1(control);
    }
    void untouchedFiguresKept()
    {
        QFETCH(QString, control);
        // The fee is the percentage's share of the value, worked out as the dialog works it out.
        openCase(QStringLiteral("INSERT INTO Hus (TillgID, Namn, Varde, Inkopspris, Forbattring, Lagfart, "
                                "ArvodeProcent, Arvode, Uppskov, SkattProcent) VALUES (7, 'Berga 3:4', "
                                "150000.5, 1234567.0, 0.5, 2.5, 12.5, 12.5 * 150000.5 / 100, -1.5, 27);"));
        const QString row = QStringLiteral(
            "SELECT group_concat(typeof(v) || ':' || quote(v), ' ') FROM (SELECT TillgID AS v FROM "
            "Hus UNION ALL SELECT Namn FROM Hus UNION ALL SELECT Varde FROM Hus UNION ALL SELECT "
            "Inkopspris FROM Hus UNION ALL SELECT Forbattring FROM Hus UNION ALL SELECT Lagfart "
            "FROM Hus UNION ALL SELECT ArvodeProcent FROM Hus UNION ALL SELECT Arvode FROM Hus "
            "UNION ALL SELECT Uppskov FROM Hus UNION ALL SELECT SkattProcent FROM Hus)");
        const QString before = fileValue(row).toString();
        QCOMPARE(before, QStringLiteral("integer:7 text:'Berga 3:4' real:150000.5 real:1234567.0 real:0.5 "
                                        "real:2.5 real:12.5 real:18750.0625 real:-1.5 integer:27"));
        showDialog(7, 100000.5, QStringLiteral("Villan"));
        auto* widget = D->findChild<QWidget*>(control);
        QVERIFY2(widget, qPrintable(control));
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
        // The tax list opens on the click; closed unchanged, it keeps the focus.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTRY_VERIFY(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_Tab);
        QTRY_VERIFY(!widget->hasFocus());
        QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        QCOMPARE(Dialogs->Calls.size(), 0);
        QVERIFY(!D->isVisible());
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(fileValue(row).toString(), before);
    }

    // A figure out of range or too large is refused with a box naming it; the results stay as they
    // were, and nothing that is no finite number reaches the file.
    void refusedFigures_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        QTest::newRow("fee above 99 per cent")
            << QStringList{"DBEdit6=2000000"}
            << "Värdet 200 för fältet ArvodeProcent ligger utanför det tillåtna intervallet 0 till 99.";
        QTest::newRow("negative fee") << QStringList{"DBEdit6=-10000"} << "fältet ArvodeProcent";
        QTest::newRow("typed percentage above 99") << QStringList{"DBEdit5=150"} << "fältet ArvodeProcent";
        QTest::newRow("gain beyond any number")
            << QStringList{"DBEdit3=-1e308", "DBEdit2=1e308"} << "Nettovärdet kan inte beräknas";
        QTest::newRow("fee beyond any number")
            << QStringList{"DBEdit2=1e308", "DBEdit5=50"} << "Nettovärdet kan inte beräknas";
    }
    void refusedFigures()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        openCase(QStringLiteral("INSERT INTO Hus (TillgID, Varde, ArvodeProcent, SkattProcent) "
                                "VALUES (4, 1000000, 0, 22);"));
        showDialog(4, 1);
        QCOMPARE(D->Value, 780000.0);
        for (const QString& step : steps)
            type(step.section(QLatin1Char('='), 0, 0), step.section(QLatin1Char('='), 1));
        QVERIFY(!Dialogs->Calls.isEmpty());
        QVERIFY2(Dialogs->Calls.last().Text.contains(message), qPrintable(Dialogs->Calls.last().Text));
        QVERIFY(std::isfinite(D->Value));
        QCOMPARE(D->EditNetto->GetValue(), 780000.0);
        QVERIFY(std::isfinite(D->TableHusArvode->AsFloat()));
        QVERIFY(std::isfinite(D->TableHusArvodeProcent->AsFloat()));
        QVERIFY(D->TableHusArvodeProcent->AsFloat() >= 0 && D->TableHusArvodeProcent->AsFloat() <= 99);
        // Avbryt leaves the stored row as it was.
        QTest::mouseClick(D->ButtonCancel, Qt::LeftButton);
        QVERIFY(!D->isVisible());
        QCOMPARE(
            fileValue(QStringLiteral("SELECT Varde || '/' || ArvodeProcent || '/' || IFNULL(Arvode, '-') "
                                     "FROM Hus WHERE TillgID = 4"))
                .toString(),
            QStringLiteral("1000000.0/0.0/-"));
    }

    // A refused fee is not dropped by OK in favour of the old percentage: OK refuses it again and
    // the dialog stays open with the fee as typed, until the user gives one that fits.
    void okAfterARefusedFee()
    {
        openCase(QStringLiteral("INSERT INTO Hus (TillgID, Varde, ArvodeProcent, SkattProcent) "
                                "VALUES (4, 1000000, 0, 22);"));
        showDialog(4, 1);
        type(QStringLiteral("DBEdit6"), QStringLiteral("2000000"));
        QCOMPARE(Dialogs->Calls.size(), 1);
        QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        QCOMPARE(Dialogs->Calls.size(), 2);
        QVERIFY(Dialogs->Calls.last().Text.contains(QStringLiteral("fältet ArvodeProcent")));
        QVERIFY(D->isVisible());
        QCOMPARE(D->TableHusArvode->AsFloat(), 2000000.0);
        QCOMPARE(
            fileValue(QStringLiteral("SELECT IFNULL(Arvode, '-') FROM Hus WHERE TillgID = 4")).toString(),
            QStringLiteral("-"));
        type(QStringLiteral("DBEdit6"), QStringLiteral("20000"), false);
        QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        QCOMPARE(Dialogs->Calls.size(), 2);
        QVERIFY(!D->isVisible());
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(D->Value, 1000000.0 - 20000 - 215600);
        QCOMPARE(fileValue(QStringLiteral("SELECT Arvode || '/' || ArvodeProcent FROM Hus WHERE TillgID = 4"))
                     .toString(),
                 QStringLiteral("20000.0/2.0"));
    }

    // A figure refused on leaving it by a click on OK or on the tax list: one box, the dialog stays
    // with the typing kept; the corrected figure is then taken by OK.
    void refusedFigureThenClick_data()
    {
        QTest::addColumn<bool>("onOK"); // else on the tax list
        QTest::newRow("OK") << true;
        QTest::newRow("tax list") << false;
    }
    void refusedFigureThenClick()
    {
        QFETCH(bool, onOK);
        openCase(QStringLiteral("INSERT INTO Hus (TillgID, Varde, ArvodeProcent, SkattProcent) "
                                "VALUES (4, 1000000, 0, 22);"));
        showDialog(4, 1);
        type(QStringLiteral("DBEdit2"), QStringLiteral("12-3"), false);
        QTest::mouseClick(onOK ? static_cast<QWidget*>(D->ButtonOK) : D->DBComboBox1, Qt::LeftButton);
        QCOMPARE(Dialogs->Calls.size(), 1);
        QVERIFY(Dialogs->Calls[0].Text.contains(QStringLiteral("\"12-3\"")));
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(D->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit(QStringLiteral("DBEdit2"))));
        QCOMPARE(edit(QStringLiteral("DBEdit2"))->text(), QStringLiteral("12-3"));
        QTest::keyClicks(edit(QStringLiteral("DBEdit2")), QStringLiteral("900000"));
        QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        QCOMPARE(Dialogs->Calls.size(), 1);
        QVERIFY(!D->isVisible());
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(D->Value, 900000.0 - 198000);
        QCOMPARE(fileValue(QStringLiteral("SELECT Varde FROM Hus WHERE TillgID = 4")).toDouble(), 900000.0);
    }

    // Avbryt, Esc and OK at once on new and stored rows.
    void closing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("key"); // Qt::Key_Escape, or 0 for the Avbryt button, 1 for OK at once
        QTest::newRow("new row, Avbryt") << false << 0;
        QTest::newRow("new row, Esc") << false << int(Qt::Key_Escape);
        QTest::newRow("stored row, Avbryt") << true << 0;
        QTest::newRow("stored row, Esc") << true << int(Qt::Key_Escape);
        QTest::newRow("new row, OK at once") << false << 1;
        QTest::newRow("stored row, OK at once") << true << 1;
    }
    void closing()
    {
        QFETCH(bool, stored);
        QFETCH(int, key);
        openCase(stored ? QStringLiteral("INSERT INTO Hus (TillgID, Namn, Varde, Inkopspris, ArvodeProcent, "
                                         "SkattProcent) VALUES (9, 'Berga 3:4', 2000000, 1000000, 2, 27);")
                        : QString());
        showDialog(9, 4711, QStringLiteral("Huset"));
        // A stored row shows the outcome of its figures at once.
        const double shown = stored ? 2000000 - 40000 - 259200 : 4711;
        QCOMPARE(D->Value, shown);
        const QString before = fileValue(QStringLiteral("SELECT group_concat(TillgID || Namn || Varde || "
                                                        "SkattProcent) FROM Hus"))
                                   .toString();
        if (key != 1)
            type(QStringLiteral("DBEdit2"), QStringLiteral("3000000"));
        if (key == 0)
            QTest::mouseClick(D->ButtonCancel, Qt::LeftButton);
        else if (key == 1)
            QTest::mouseClick(D->ButtonOK, Qt::LeftButton);
        else
            QTest::keyClick(edit(QStringLiteral("DBEdit3")), Qt::Key(key));
        QVERIFY(!D->isVisible());
        if (key != 1) {
            QCOMPARE(D->result(), int(QDialog::Rejected));
            QCOMPARE(fileValue(QStringLiteral("SELECT group_concat(TillgID || Namn || Varde || SkattProcent) "
                                              "FROM Hus"))
                         .toString(),
                     before);
            return;
        }
        QCOMPARE(D->result(), int(QDialog::Accepted));
        QCOMPARE(D->Value, shown);
        QCOMPARE(D->Asset, stored ? QStringLiteral("Berga 3:4") : QString());
        QCOMPARE(fileValue(QStringLiteral(
                               "SELECT COUNT(*) || '/' || IFNULL(Namn, '') || '/' || SkattProcent || '/' "
                               "|| IFNULL(Varde, '-') FROM Hus WHERE TillgID = 9"))
                     .toString(),
                 stored ? QStringLiteral("1/Berga 3:4/27/2000000.0") : QStringLiteral("1//22/-"));
    }

    void layoutAndHelp()
    {
        openCase();
        showDialog(1, 0);
        QCOMPARE(D->windowTitle(), QStringLiteral("Nettovärde Fastighet"));
        QCOMPARE(D->size(), QSize(310, 488));
        QCOMPARE(GetHelpContext(D.get()), 301);
        // Tab goes through the figures in their order and skips the results.
        QStringList order;
        D->DBEdit1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(D->DBEdit1->hasFocus());
        for (int i = 0; i < 11; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit7", "DBEdit4", "DBEdit5",
                                     "DBEdit6", "DBEdit8", "DBComboBox1", "ButtonOK", "ButtonCancel"}));
    }
};

QTEST_MAIN(TestPropertyValue)
#include "tst_propertyvalue.moc"
