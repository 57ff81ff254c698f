// The asset and debt pages in the main window on real case files: the list each node shows with its
// sum and its columns fitted, the class of a new row, the amount edit's post, the halving (also when
// its second post is refused), the grids' deletion, an undone edit in the debts list, and the
// property-value dialog reached from the assets page.
#include "ListWindow.h"

#include "casedb/GlobalDB.h"
#include "controls/Dbnumcom.h"
#include "controls/Numedit.h"
#include "editor/Fasset.h"
#include "editor/fSkuld.h"
#include "editor/FTillg.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBNavigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

class TestAssetPages : public QObject
{
    Q_OBJECT

    TListWindow W;

    TListPage* page(bool assets) const
    {
        return assets ? static_cast<TListPage*>(dynamic_cast<TFrameTillg*>(W.F->FrameTillg1))
                      : static_cast<TListPage*>(dynamic_cast<TFrameSkuld*>(W.F->FrameSkuld1));
    }
    TFrameTillg* tillg() const { return dynamic_cast<TFrameTillg*>(W.F->FrameTillg1); }
    static TDataSet* table(bool assets) { return assets ? DM->TableTillg : DM->TableSkuld; }
    static QString tableName(bool assets)
    {
        return assets ? QStringLiteral("Tillg") : QStringLiteral("Skuld");
    }
    static QString amountName(bool assets)
    {
        return assets ? QStringLiteral("Varde") : QStringLiteral("Belopp");
    }
    static QString textName(bool assets)
    {
        return assets ? QStringLiteral("Tillgang") : QStringLiteral("Skuld");
    }
    // Types into an edit of the page and, when asked, leaves it with Tab.
    static void type(QLineEdit* edit, const QString& text, bool leave)
    {
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (leave)
            QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Makes the row with the given text the current one, by a click in the grid.
    void clickRow(bool assets, const QString& text)
    {
        TDBGrid* grid = page(assets)->DBGrid;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data().toString() == text) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                QCOMPARE(page(assets)->TextField->AsString(), text);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row ") + text));
    }

private slots:
    void initTestCase() { W.startSuite(); }
    void init() { W.makeWindow(); }
    void cleanup() { W.F.reset(); }

    void columnsFitTheGrid_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("case with items") << "open";
        QTest::newRow("new case, Ctrl+N") << "Ctrl+N";
        QTest::newRow("empty class list") << "empty";
    }
    // Whenever a list is shown, its two columns stand side by side within the grid, for empty and
    // full lists alike, without the window being resized first.
    void columnsFitTheGrid()
    {
        QFETCH(QString, how);
        W.openCase(how == "empty" ? ListCase + QStringLiteral("DELETE FROM Tillg WHERE ESlagID = 2; "
                                                              "DELETE FROM Skuld WHERE ESlagID = 4;")
                                  : ListCase);
        W.go(2);
        if (how == "Ctrl+N") {
            W.press(Qt::Key_N, Qt::ControlModifier);
            QTRY_VERIFY(W.F->windowTitle().startsWith(QStringLiteral("Skiftra1.skf")));
        }
        const int nodes[] = {2, 4, 7, 11, 3};
        for (int node : nodes) {
            W.go(node);
            const bool assets = node <= 6;
            TDBGrid* grid = page(assets)->DBGrid;
            QTRY_VERIFY(grid->isVisible());
            const int used = grid->ColumnWidth(0) + grid->ColumnWidth(1) + 2;
            const QString what = QStringLiteral("node %1: %2 + %3 in %4")
                                     .arg(node)
                                     .arg(grid->ColumnWidth(0))
                                     .arg(grid->ColumnWidth(1))
                                     .arg(grid->viewport()->width());
            QVERIFY2(used <= grid->viewport()->width(), qPrintable(what));
            QVERIFY2(grid->ColumnWidth(0) + grid->ColumnWidth(1) >= grid->viewport()->width() - 40,
                     qPrintable(what));
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        }
    }

    // Each list node: the rows shown, the sum, and the class of a row made there by "&Ny" (mouse),
    // its mnemonic Alt+N, or the row command Ctrl+Q.
    void nodeTable_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("sum");
        QTest::addColumn<int>("newClass");
        QTest::addColumn<QString>("how");
        const char* ways[] = {"click", "Alt+N", "Ctrl+Q"};
        const int rows[] = {5, 2, 1, 1, 1, 4, 1, 1, 1, 1};
        const double sums[] = {1150000, 150000, 70000, 900000, 30000, 646000, 40000, 5000, 600000, 1000};
        for (int node = 2; node <= 11; ++node) {
            const int i = node - 2;
            const int klass = (i == 0 || i == 5) ? 1 : i < 5 ? i : i - 5;
            QTest::addRow("%d %s", node, ways[i % 3])
                << node << rows[i] << sums[i] << klass << QString::fromLatin1(ways[i % 3]);
        }
    }
    void nodeTable()
    {
        QFETCH(int, node);
        QFETCH(int, rows);
        QFETCH(double, sum);
        QFETCH(int, newClass);
        QFETCH(QString, how);
        W.openCase(ListCase);
        W.go(node);
        const bool assets = node <= 6;
        TListPage* p = page(assets);
        QCOMPARE(W.F->PageControl->currentWidget(), assets ? W.F->TabSheet4 : W.F->TabSheet5);
        QCOMPARE(table(assets)->RecordCount(), rows);
        QCOMPARE(p->DBGrid->model()->rowCount(), rows);
        QCOMPARE(table(assets)->Filtered(), node != 2 && node != 7);
        QCOMPARE(p->EditSum->GetValue(), sum);
        QCOMPARE(int(DM->SummaFilter()), node - 2);
        QCOMPARE(W.F->DBNavigator->DataSource(), p->DataSource1);

        if (how == QLatin1String("click"))
            QTest::mouseClick(p->ButtonNyTillg, Qt::LeftButton);
        else if (how == QLatin1String("Alt+N"))
            QTest::keyClick(W.F.get(), Qt::Key_N, Qt::AltModifier);
        else
            QTest::keyClick(W.F.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(table(assets)->State(), dsInsert);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p->DBNumCombo1));
        const int id = p->IDField->AsInteger();
        QCOMPARE(id, 101);
        QCOMPARE(p->ClassField->AsInteger(), newClass);
        type(p->DBEdit1, QStringLiteral("Ny rad"), true);
        type(p->DBEdit2, QStringLiteral("1234"), true);
        QCOMPARE(table(assets)->State(), dsBrowse);
        QCOMPARE(W.fileValue(QStringLiteral("SELECT ESlagID || '/' || %1 FROM %2 WHERE ID = 101")
                                 .arg(amountName(assets), tableName(assets)))
                     .toString(),
                 QStringLiteral("%1/1234.0").arg(newClass));
        // Leaving the amount edit shows the new sum of the list.
        QCOMPARE(p->EditSum->GetValue(), sum + 1234);
        QCOMPARE(W.Dialogs->Calls.size(), 0);
    }

    // An amount entered and left without typing, by Tab or by a click in the list, keeps the figure
    // the file holds, to the last bit; the next move through the tree saves nothing else.
    void untouchedAmountKept_data()
    {
        QTest::addColumn<bool>("assets");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("byClick");
        for (bool assets : {true, false})
            for (const char* amount : {"150000.5", "0.5", "2.5", "-1.5", "1234567"})
                for (bool byClick : {false, true})
                    QTest::addRow("%s %s, %s", assets ? "asset" : "debt", amount, byClick ? "click" : "Tab")
                        << assets << QString::fromLatin1(amount) << byClick;
    }
    void untouchedAmountKept()
    {
        QFETCH(bool, assets);
        QFETCH(QString, amount);
        QFETCH(bool, byClick);
        W.openCase(ListCase + QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ID IN (11, 21);")
                                  .arg(tableName(assets), amountName(assets), amount));
        const QString stored =
            QStringLiteral("SELECT group_concat(ID || ':' || typeof(%1) || ':' || quote(%1), "
                           "';') FROM (SELECT * FROM %2 ORDER BY ID)")
                .arg(amountName(assets), tableName(assets));
        const QString before = W.fileValue(stored).toString();
        W.go(assets ? 2 : 7);
        TListPage* p = page(assets);
        clickRow(assets, assets ? QStringLiteral("Bil") : QStringLiteral("Lån"));
        QTest::mouseClick(p->DBEdit2, Qt::LeftButton);
        QTRY_VERIFY(p->DBEdit2->hasFocus());
        if (byClick) {
            clickRow(assets, assets ? QStringLiteral("Båt") : QStringLiteral("Kort"));
            QTRY_VERIFY(!p->DBEdit2->hasFocus());
        } else {
            QTest::keyClick(p->DBEdit2, Qt::Key_Tab);
        }
        QCOMPARE(table(assets)->State(), dsBrowse);
        W.go(12);
        QCOMPARE(W.Dialogs->Calls.size(), 0);
        QCOMPARE(W.fileValue(stored).toString(), before);
    }

    // The sample case's assets, each amount whole and grouped in threes as the list shows it, and
    // their sum; the fraction of the savings account rounds half away from zero.
    void sampleCaseAmountsWhole()
    {
        W.File = W.Fx.InData(QStringLiteral("exempel.skf"));
        TEditorFixture::MakeCase(W.File, QString(), QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
        W.F->OpenDatabase(W.File);
        QVERIFY(W.F->IsDatabaseOpen());
        QTRY_VERIFY(!W.F->TreeChangeDelay->isActive());
        W.go(2);
        TListPage* p = page(true);
        QStringList shown;
        for (int row = 0; row < p->DBGrid->model()->rowCount(); ++row)
            shown << p->DBGrid->model()->index(row, 0).data().toString() + QStringLiteral(" | ") +
                         p->DBGrid->model()->index(row, 1).data().toString();
        shown.sort();
        // The locale's thousands separator is the no-break space.
        QStringList expected = {
            "Villa, Uppsala Norrby 4:17 | 3\u00a0850\u00a0000",
            "Bostadsrätt, Sysslomansgatan 14 | 2\u00a0150\u00a0000",
            "Volvo V60 2019, ABC 123 | 185\u00a0000",
            "Bohag och inventarier | 60\u00a0000",
            "Sparkonto Handelsbanken | 142\u00a0501",
            "Aktiedepå Avanza | 96\u00a0300",
            "Sommarstuga, Öregrund (gåva med villkor om enskild egendom) | 1\u00a0200\u00a0000",
            "Segelbåt Albin Vega | 75\u00a0000",
            "Pensionssparande IPS | 210\u00a0000"};
        expected.sort();
        QCOMPARE(shown, expected);
        // 7 968 800,5 in all.
        QCOMPARE(p->EditSum->text(), QStringLiteral("7\u00a0968\u00a0801"));
    }

    // The owner lists and the class nodes take the parties' call names.
    void ownerLists()
    {
        W.openCase(ListCase + QStringLiteral("INSERT INTO Skf (ID, CivilID) VALUES (1, 3);"));
        for (bool assets : {true, false})
            QCOMPARE(page(assets)->DBNumCombo1->Items(),
                     (QStringList{"bob, Karin", "öe, Karin", "bob, Anders", "öe, Anders"}));
    }

    // Halving the current row: two rows of the even half, of the halved row's class and text; the
    // sum field keeps the old sum until the list is shown again.
    void halving_data()
    {
        QTest::addColumn<bool>("assets");
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("amount"); // empty: an empty list
        QTest::addColumn<double>("half");
        QTest::addColumn<int>("klass");
        QTest::newRow("1001") << true << 4 << "1001" << 500.0 << 2;
        QTest::newRow("1003") << true << 4 << "1003" << 502.0 << 2;
        QTest::newRow("1000.4") << true << 4 << "1000.4" << 500.0 << 2;
        QTest::newRow("-1001") << true << 4 << "-1001" << -500.0 << 2;
        QTest::newRow("whole list keeps the class") << true << 2 << "1001" << 500.0 << 2;
        QTest::newRow("empty asset list") << true << 6 << "" << 0.0 << 4;
        QTest::newRow("debt 1001") << false << 9 << "1001" << 500.0 << 2;
        QTest::newRow("empty debt list") << false << 11 << "" << 0.0 << 4;
    }
    void halving()
    {
        QFETCH(bool, assets);
        QFETCH(int, node);
        QFETCH(QString, amount);
        QFETCH(double, half);
        QFETCH(int, klass);
        const QString t = tableName(assets);
        W.openCase(QStringLiteral("INSERT INTO Person1 (ID, Tilltal) VALUES (1, 'Karin');"
                                  "UPDATE System SET SenasteID = 100;"
                                  "INSERT INTO %1 VALUES (30, 1, 'Annat', 7);")
                       .arg(t) +
                   (amount.isEmpty()
                        ? QString()
                        : QStringLiteral("INSERT INTO %1 VALUES (31, 2, 'Soffa', %2);").arg(t, amount)));
        W.go(node);
        TListPage* p = page(assets);
        if (!amount.isEmpty())
            clickRow(assets, QStringLiteral("Soffa"));
        const double before = p->EditSum->GetValue();
        QTest::mouseClick(p->ButtonDivide, Qt::LeftButton);
        QCOMPARE(W.Dialogs->Calls.size(), 0);
        QVERIFY(!table(assets)->ControlsDisabled());
        QCOMPARE(table(assets)->State(), dsBrowse);
        const QString rows =
            W.fileValue(QStringLiteral("SELECT group_concat(ESlagID || '/' || IFNULL(%1, '') || '/' "
                                       "|| %2, ';') FROM (SELECT * FROM %3 WHERE ID <> 30 ORDER BY ID)")
                            .arg(textName(assets), amountName(assets), t))
                .toString();
        const QString one = QStringLiteral("%1/%2/%3")
                                .arg(klass)
                                .arg(amount.isEmpty() ? QString() : QStringLiteral("Soffa"))
                                .arg(QString::number(half, 'f', 1));
        QCOMPARE(rows, one + QLatin1Char(';') + one);
        // The sum field is refreshed by the next showing of the list, not by the halving.
        QCOMPARE(p->EditSum->GetValue(), before);
        W.go(node == 2 ? 3 : 2);
        W.go(node);
        QCOMPARE(p->EditSum->GetValue(), node == 2 ? 7 + 2 * half : 2 * half);
    }

    // The second post refused by the file: the list, the file and the sums are as before the
    // command, the controls follow the table again, and a later halving works.
    void halvingFailure_data()
    {
        QTest::addColumn<QString>("row"); // the halved row: posted, being edited, or new
        QTest::newRow("posted row") << "posted";
        QTest::newRow("row being edited") << "edited";
        QTest::newRow("new row") << "new";
    }
    void halvingFailure()
    {
        QFETCH(QString, row);
        const bool posted = row == QLatin1String("posted");
        const bool added = row == QLatin1String("new");
        W.openCase(QStringLiteral("UPDATE System SET SenasteID = 100;"
                                  "INSERT INTO Tillg VALUES (31, 1, 'Soffa', 1001);"));
        // A case holding a trigger is refused at the open: the disk fills up once it is open.
        QVERIFY(
            ExecuteSQL(QStringLiteral("CREATE TRIGGER Full BEFORE INSERT ON Tillg BEGIN SELECT RAISE(ABORT, "
                                      "'Disken är full'); END")) >= 0);
        W.go(3);
        TListPage* p = page(true);
        // The button's mnemonic leaves the focus in the amount edit, with its typing not yet posted.
        if (posted) {
            QTest::mouseClick(p->ButtonDivide, Qt::LeftButton);
        } else {
            if (added)
                QTest::mouseClick(p->ButtonNyTillg, Qt::LeftButton);
            type(p->DBEdit2, QStringLiteral("2001"), false);
            QTest::keyClick(p->DBEdit2, Qt::Key_D, Qt::AltModifier);
        }
        QTRY_COMPARE(W.Dialogs->Calls.size(), 1);
        QVERIFY(W.Dialogs->Calls[0].Text.contains(QStringLiteral("Disken är full")));
        QVERIFY(!DM->TableTillg->ControlsDisabled());
        QCOMPARE(W.fileValue(QStringLiteral("SELECT group_concat(ID || '/' || Varde) FROM Tillg")).toString(),
                 QStringLiteral("31/1001.0"));
        QCOMPARE(DM->TableTillg->RecordCount(), added ? 2 : 1);
        QCOMPARE(p->DBGrid->model()->rowCount(), added ? 2 : 1);
        QCOMPARE(DM->GetSumma(ggTillgP1), 1001.0);
        QCOMPARE(DM->TableTillg->State(), posted ? dsBrowse : added ? dsInsert : dsEdit);
        QCOMPARE(DM->TableTillgID->AsInteger(), added ? 101 : 31);
        QCOMPARE(DM->TableTillgVarde->AsFloat(), posted ? 1001.0 : 2001.0);
        QCOMPARE(p->DBEdit2->text(),
                 posted ? FormatFloat(QStringLiteral("#,##0"), 1001) : QStringLiteral("2001"));
        // The file takes rows again: the same command now halves.
        QVERIFY(ExecuteSQL(QStringLiteral("DROP TRIGGER Full")) >= 0);
        QTest::mouseClick(p->ButtonDivide, Qt::LeftButton);
        QCOMPARE(W.Dialogs->Calls.size(), 1);
        const QString half = posted ? QStringLiteral("500.0") : QStringLiteral("1000.0");
        QCOMPARE(W.fileValue(
                      QStringLiteral("SELECT group_concat(Varde) FROM (SELECT Varde FROM Tillg ORDER BY ID)"))
                     .toString(),
                 added ? QStringLiteral("1001.0,") + half + ',' + half : half + ',' + half);
    }

    // Ctrl+Delete in the grid is the grid's own deletion: the assets grid asks first, the debts grid
    // does not.
    void gridDeletion_data()
    {
        QTest::addColumn<bool>("assets");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("assets, cancel") << true << int(mrCancel) << 2;
        QTest::newRow("assets, OK") << true << int(mrOk) << 1;
        QTest::newRow("debts") << false << int(mrNone) << 0;
    }
    void gridDeletion()
    {
        QFETCH(bool, assets);
        QFETCH(int, answer);
        QFETCH(int, left);
        W.openCase(ListCase);
        W.go(assets ? 3 : 8);
        TListPage* p = page(assets);
        clickRow(assets, assets ? QStringLiteral("Båt") : QStringLiteral("Lån"));
        W.Dialogs->Answers.enqueue(answer);
        QTest::keyClick(p->DBGrid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(W.Dialogs->Calls.size(), assets ? 1 : 0);
        if (assets)
            QCOMPARE(W.Dialogs->Calls[0].Text, QStringLiteral("Delete record?"));
        W.Dialogs->Answers.clear();
        QCOMPARE(
            W.fileValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ESlagID = 1").arg(tableName(assets)))
                .toInt(),
            left);
    }

    void debtGridUndo_data()
    {
        QTest::addColumn<QString>("undo");
        QTest::newRow("Ctrl+R") << "Ctrl+R";
        QTest::newRow("Redigera > Rad > Ångra") << "menu";
        QTest::newRow("navigator") << "navigator";
    }
    // The debts list is typed into in place: the main window's Ångra drops the text still open in
    // the cell, and a click on another debt then stores nothing of it.
    void debtGridUndo()
    {
        QFETCH(QString, undo);
        W.openCase(ListCase);
        W.go(7);
        TDBGrid* grid = page(false)->DBGrid;
        const QModelIndex cell = grid->model()->index(0, 0);
        QCOMPARE(cell.data().toString(), QStringLiteral("Lån"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, "the cell's editor has the focus");
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Fel skuld"));
        QCOMPARE(DM->TableSkuld->State(), dsEdit);
        if (undo == "Ctrl+R") {
            W.press(Qt::Key_R, Qt::ControlModifier);
        } else if (undo == "menu") {
            W.F->mRowClick();
            W.F->mRowUndo->trigger();
        } else {
            QTest::mouseClick(W.F->DBNavigator->Button(nbCancel), Qt::LeftButton);
        }
        QCOMPARE(DM->TableSkuld->State(), dsBrowse);
        QTRY_COMPARE(editor->text(), QStringLiteral("Lån"));
        const QModelIndex other = grid->model()->index(2, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
        QCOMPARE(DM->TableSkuld->RecNo(), 3);
        W.F->SaveDatabase();
        QCOMPARE(W.fileValue(QStringLiteral("SELECT Skuld FROM Skuld WHERE ID = 21")).toString(),
                 QStringLiteral("Lån"));
        QCOMPARE(W.Dialogs->Calls.size(), 0);
    }

    // "&Fastighet": the dialog works on the current asset and hands back its designation and net
    // value; on an empty list the new asset and its property row share a key from the counter.
    void property_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<bool>("editing"); // the asset's text typed, not yet posted
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value"); // typed into the dialog; empty: no figure
        QTest::newRow("OK") << 3 << false << true << "1000000";
        QTest::newRow("OK without a figure") << 3 << false << true << "";
        QTest::newRow("Avbryt") << 3 << false << false << "1000000";
        QTest::newRow("asset in editing") << 3 << true << true << "1000000";
        QTest::newRow("empty list") << 5 << false << true << "1000000";
        QTest::newRow("empty list, Avbryt") << 5 << false << false << "1000000";
    }
    void property()
    {
        QFETCH(int, node);
        QFETCH(bool, editing);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        W.openCase(QStringLiteral("UPDATE System SET SenasteID = 100;"
                                  "INSERT INTO Tillg VALUES (31, 1, 'Villan', 1500000);"));
        W.go(node);
        TFrameTillg* p = tillg();
        if (editing)
            type(p->DBEdit1, QStringLiteral("Villan ny"), false);
        const bool empty = node == 5;
        int key = -1;
        QString caption;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFormAsset*>(modal);
            if (!dialog)
                return;
            key = dialog->TillgID;
            caption = dialog->DBEdit1->text();
            dialog->DBEdit1->setFocus();
            QTest::keyClicks(dialog->DBEdit1, QStringLiteral("Gård 1:2"));
            if (!value.isEmpty()) {
                QTest::keyClick(dialog->DBEdit1, Qt::Key_Tab);
                QTest::keyClicks(dialog->DBEdit2, value);
                QTest::keyClick(dialog->DBEdit2, Qt::Key_Tab);
            }
            QTest::mouseClick(ok ? dialog->ButtonOK : dialog->ButtonCancel, Qt::LeftButton);
        });
        QTest::mouseClick(p->ButtonAsset, Qt::LeftButton);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(W.Dialogs->Calls.size(), 0);
        QCOMPARE(key, empty ? 101 : 31);
        QCOMPARE(caption, QString()); // a new property row starts empty
        const int hus = W.fileValue(QStringLiteral("SELECT COUNT(*) FROM Hus")).toInt();
        QCOMPARE(hus, ok ? 1 : 0);
        if (!ok) {
            QCOMPARE(DM->TableTillg->State(), editing ? dsEdit : dsBrowse);
            QCOMPARE(DM->TableTillg->RecordCount(), empty ? 0 : 1);
            QCOMPARE(W.fileValue(QStringLiteral("SELECT group_concat(ID || Tillgang || Varde) FROM Tillg"))
                         .toString(),
                     QStringLiteral("31Villan1500000.0"));
            return;
        }
        QCOMPARE(W.fileValue(QStringLiteral("SELECT TillgID FROM Hus")).toInt(), key);
        const double amount = value.isEmpty() ? (empty ? 0 : 1500000) : 780000;
        QCOMPARE(DM->TableTillgID->AsInteger(), key);
        QCOMPARE(DM->TableTillgTillgang->AsString(), QStringLiteral("Gård 1:2"));
        QCOMPARE(DM->TableTillgVarde->AsFloat(), amount);
        // An edit that was open stays open; the dialog's own edit is posted at once.
        QCOMPARE(DM->TableTillg->State(), (editing || empty) ? (empty ? dsInsert : dsEdit) : dsBrowse);
        W.go(2); // the move saves the case
        QCOMPARE(DM->TableTillg->State(), dsBrowse);
        QCOMPARE(
            W.fileValue(QStringLiteral("SELECT group_concat(ID || '/' || Tillgang || '/' || Varde || '/' || "
                                       "ESlagID, ';') FROM (SELECT * FROM Tillg ORDER BY ID)"))
                .toString(),
            empty ? QStringLiteral("31/Villan/1500000.0/1;101/Gård 1:2/780000.0/3")
                  : QStringLiteral("31/Gård 1:2/%1/1").arg(QString::number(amount, 'f', 1)));
    }

    // An amount refused on leaving its edit by a click in the list or on a button: one box, no row
    // moved to, no command run, the row stays the current one with the typing kept, and the
    // corrected amount goes to that row.
    void refusedAmountThenClick_data()
    {
        QTest::addColumn<bool>("assets");
        QTest::addColumn<QString>("where");
        for (bool assets : {true, false})
            for (const char* where : {"list", "list twice", "&Dela i 2", "&Ny"})
                QTest::addRow("%s, %s", assets ? "assets" : "debts", where) << assets << where;
        QTest::newRow("assets, &Fastighet") << true << "&Fastighet";
    }
    void refusedAmountThenClick()
    {
        QFETCH(bool, assets);
        QFETCH(QString, where);
        W.openCase(ListCase);
        W.go(assets ? 3 : 7);
        TListPage* p = page(assets);
        const QString current = assets ? QStringLiteral("Båt") : QStringLiteral("Kort");
        const QString other = assets ? QStringLiteral("Bil") : QStringLiteral("Lån");
        clickRow(assets, current);
        const int rows = table(assets)->RecordCount();
        type(p->DBEdit2, QStringLiteral("12-3"), false);
        // A dialog that opens all the same is closed, and noted.
        bool opened = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->reject();
            }
        });
        closer.start(10);
        if (where.startsWith(QLatin1String("list"))) {
            TDBGrid* grid = p->DBGrid;
            QModelIndex target;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 0).data().toString() == other)
                    target = grid->model()->index(row, 0);
            QVERIFY(target.isValid());
            const QPoint at = grid->visualRect(target).center();
            if (where == QLatin1String("list twice"))
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        } else {
            QPushButton* button = nullptr;
            for (QPushButton* b : p->findChildren<QPushButton*>())
                if (b->text() == where)
                    button = b;
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTest::qWait(50);
        closer.stop();
        QVERIFY(!opened);
        QCOMPARE(W.Dialogs->Calls.size(), 1);
        QVERIFY(W.Dialogs->Calls[0].Text.contains(QStringLiteral("\"12-3\"")));
        // The box names the field as the list's heading shows it.
        QVERIFY(
            W.Dialogs->Calls[0].Text.contains(QStringLiteral("fältet ") + p->AmountField->DisplayLabel()));
        QCOMPARE(table(assets)->State(), dsEdit);
        QCOMPARE(table(assets)->RecordCount(), rows);
        QCOMPARE(p->TextField->AsString(), current);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p->DBEdit2));
        QCOMPARE(p->DBEdit2->text(), QStringLiteral("12-3"));
        // The next key replaces the refused text; leaving posts it to the same row.
        QTest::keyClicks(p->DBEdit2, QStringLiteral("123"));
        QTest::keyClick(p->DBEdit2, Qt::Key_Tab);
        QCOMPARE(W.Dialogs->Calls.size(), 1);
        QCOMPARE(table(assets)->State(), dsBrowse);
        QCOMPARE(
            W.fileValue(QStringLiteral("SELECT group_concat(%1 || '/' || %2, ';') FROM (SELECT * FROM %3 "
                                       "WHERE %1 IN ('%4', '%5') ORDER BY %1)")
                            .arg(textName(assets), amountName(assets), tableName(assets), current, other))
                .toString(),
            assets ? QStringLiteral("Bil/100000.0;Båt/123.0") : QStringLiteral("Kort/123.0;Lån/40000.0"));
    }

    // Two properties made on empty lists get keys of their own, and so do their property rows.
    void twoPropertiesOnEmptyLists()
    {
        W.openCase(QStringLiteral("UPDATE System SET SenasteID = 100;"));
        for (int node : {3, 5}) {
            W.go(node);
            WhenModal([](QWidget* modal) {
                if (auto* dialog = qobject_cast<TFormAsset*>(modal))
                    QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
            });
            QTest::mouseClick(tillg()->ButtonAsset, Qt::LeftButton);
            QVERIFY(!QApplication::activeModalWidget());
        }
        W.go(2);
        QCOMPARE(
            W.fileValue(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Tillg ORDER BY ID)"))
                .toString(),
            QStringLiteral("101,103"));
        QCOMPARE(W.fileValue(QStringLiteral(
                                 "SELECT group_concat(TillgID) FROM (SELECT TillgID FROM Hus ORDER BY 1)"))
                     .toString(),
                 QStringLiteral("101,103"));
        QCOMPARE(W.Dialogs->Calls.size(), 0);
    }
};

QTEST_MAIN(TestAssetPages)
#include "tst_assetpages.moc"
