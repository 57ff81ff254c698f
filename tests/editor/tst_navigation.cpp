// The main window's navigation on real case files: what each node of the tree shows, the save and
// the short delay of a move, the call names in the tree, the row commands and their enabling rule,
// the Edit menu's commands and the window's keys in a shown, active window.
#include "EditorFixture.h"

#include "controls/DBEditDateTimePicker.h"
#include "controls/Dbnumcom.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fArendeuppgifterI.h"
#include "editor/fArendeuppgifterS.h"
#include "editor/fPersonuppgifter.h"
#include "editor/KeyDispatch.h"
#include "editor/PageFrames.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBNavigator.h"

#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include <QToolButton>

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// In place of the asset or debt page: the list in a grid, and a record of what the window asked.
class TListStandIn : public QWidget, public TListFrame
{
public:
    TListStandIn(TDataSet* table, QWidget* owner) : QWidget(owner), Source(table)
    {
        auto* layout = new QVBoxLayout(this);
        Grid = new TDBGrid(this);
        Grid->SetDataSource(&Source);
        layout->addWidget(Grid);
    }
    ~TListStandIn() override { delete Grid; }
    void ShowFrame(TSumma Sum) override
    {
        Shown.append(Sum);
        DM->SetSummaFilter(Sum);
    }
    TDataSource* ListDataSource() const override { return const_cast<TDataSource*>(&Source); }
    QWidget* ListGrid() const override { return Grid; }
    void PartyNamesChanged(const QString& N1, const QString& N2, const QString& First,
                           const QString& Second) override
    {
        Names = {First + N1, Second + N1, First + N2, Second + N2};
    }

    TDataSource Source;
    TDBGrid* Grid = nullptr;
    QList<TSumma> Shown;
    QStringList Names;
};

// In place of the summary and calculation pages: counts their refreshes.
class TPageStandIn : public QWidget, public TPageFrame
{
public:
    using QWidget::QWidget;
    void ShowFrame() override { ++Shows; }
    int Shows = 0;
};

const QString Persons =
    QStringLiteral("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
                   "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Anders Lind', 'Anders');");

QString Today()
{
    return QDate::currentDate().toString(AppFormatSettings.ShortDateFormat);
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    TEditorFixture Fx;
    std::unique_ptr<TRecordingDialogs> Dialogs;
    std::unique_ptr<TFormMain> F;
    TListStandIn* Assets = nullptr;
    TListStandIn* Debts = nullptr;
    TPageStandIn* Summary = nullptr;
    TPageStandIn* Calculation = nullptr;
    QString File;

    // A window with stand-ins on the pages that are not built here, shown and active.
    void makeWindow(const QByteArray& settings = QByteArray())
    {
        F.reset();
        Fx.WriteSettings(settings);
        F = std::make_unique<TFormMain>();
        // The stand-ins take the places of the pages the window made.
        for (TPageFrame* page :
             {static_cast<TPageFrame*>(F->FrameTillg1), static_cast<TPageFrame*>(F->FrameSkuld1),
              F->FrameSammanstallning1, F->FrameBerakning1})
            delete dynamic_cast<QWidget*>(page);
        auto place = [](QWidget* page, QWidget* frame) {
            QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
            layout->addWidget(frame);
        };
        Assets = new TListStandIn(DM->TableTillg, F->TabSheet4);
        Debts = new TListStandIn(DM->TableSkuld, F->TabSheet5);
        Summary = new TPageStandIn(F->TabSheet6);
        Calculation = new TPageStandIn(F->TabSheet7);
        place(F->TabSheet4, Assets);
        place(F->TabSheet5, Debts);
        place(F->TabSheet6, Summary);
        place(F->TabSheet7, Calculation);
        F->FrameTillg1 = Assets;
        F->FrameSkuld1 = Debts;
        F->FrameSammanstallning1 = Summary;
        F->FrameBerakning1 = Calculation;
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
    }

    // A case made from the template and changed by sql, opened in the window.
    void openCase(const QString& sql)
    {
        File = Fx.InData(QStringLiteral("Lind.skf"));
        TEditorFixture::OpenCase(F.get(), File, sql);
    }
    QVariant fileValue(const QString& sql) const { return TEditorFixture::Value(File, sql); }

    void go(int node)
    {
        F->TreeView->setCurrentItem(F->NodeAt(node));
        QVERIFY(F->TreeChangeDelay->isActive() || F->NodeIndex(F->TreeView->currentItem()) == node);
        QTRY_VERIFY(!F->TreeChangeDelay->isActive());
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Starts an edit of party 1's name, which any save of the case writes.
    static void editPerson1(const QString& name)
    {
        DM->TablePerson1->Edit();
        DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->SetAsString(name);
    }
    int assetRows() const { return fileValue(QStringLiteral("SELECT COUNT(*) FROM Tillg")).toInt(); }

private slots:
    void initTestCase()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Dialogs = std::make_unique<TRecordingDialogs>();
    }
    void init()
    {
        QDir(Fx.DataDir).removeRecursively();
        makeWindow();
        Dialogs->Calls.clear();
    }
    void cleanup()
    {
        F.reset();
        QCOMPARE(Dialogs->Calls.size(), 0);
    }
    void cleanupTestCase() { Dialogs.reset(); }

    // Each node: its page, the case-details frame chosen by the relation, the list filter, the
    // navigator's binding and the status text. Every move first saves the case.
    void nodeTable_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("skf"); // CivilID, UnderAktenskap of the case row
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("filter"); // -1: no list
        QTest::addColumn<QString>("status");
        const QString none;
        QTest::newRow("0 persons") << 0 << "1, 0" << 1 << none << -1 << none;
        QTest::newRow("1 no relation") << 1 << "NULL, 0" << 2 << none << -1 << "Välj civilstånd först!";
        QTest::newRow("1 divorce") << 1 << "1, 0" << 2 << "FrameArendeuppgifter" << -1 << none;
        QTest::newRow("1 partners, during marriage")
            << 1 << "2, 1" << 2 << "FrameArendeuppgifterI" << -1 << none;
        QTest::newRow("1 null flag is 0") << 1 << "2, NULL" << 2 << "FrameArendeuppgifter" << -1 << none;
        QTest::newRow("1 cohabitants, flag ignored")
            << 1 << "3, 1" << 2 << "FrameArendeuppgifterS" << -1 << none;
        QTest::newRow("1 flag outside 0 and 1") << 1 << "1, 2" << 2 << none << -1 << none;
        for (int node = 2; node <= 11; ++node)
            QTest::addRow("%d %s", node, node <= 6 ? "assets" : "debts")
                << node << "1, 0" << (node <= 6 ? 3 : 4) << none << node - 2 << none;
        QTest::newRow("12 summary") << 12 << "1, 0" << 5 << none << -1 << none;
        QTest::newRow("13 calculation") << 13 << "1, 0" << 6 << none << -1 << none;
        QTest::newRow("14 lots") << 14 << "1, 0" << 7 << none << -1 << none;
    }
    void nodeTable()
    {
        QFETCH(int, node);
        QFETCH(QString, skf);
        QFETCH(int, page);
        QFETCH(QString, frame);
        QFETCH(int, filter);
        QFETCH(QString, status);
        openCase(Persons + QStringLiteral(
                               "INSERT INTO Skf (ID, Betanketid, CivilID, UnderAktenskap) VALUES (3, 1, %1);")
                               .arg(skf));
        F->SetStatusText(QString());
        editPerson1(QStringLiteral("Karin Ny"));
        if (node == 0)
            go(12); // a move to the node shown already changes nothing
        go(node);
        QCOMPARE(F->PageControl->currentIndex(), page);
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Ny"));
        QCOMPARE(F->StatusText(), status);
        QStringList visible;
        for (QWidget* w :
             {static_cast<QWidget*>(F->FrameArendeuppgifter), static_cast<QWidget*>(F->FrameArendeuppgifterI),
              static_cast<QWidget*>(F->FrameArendeuppgifterS)})
            if (w->isVisibleTo(F->TabSheet2))
                visible << w->objectName();
        QCOMPARE(visible.join(u','), frame);
        // The divorce frame, when chosen, shows its reflection period as stored.
        if (frame == QLatin1String("FrameArendeuppgifter"))
            QVERIFY(F->FrameArendeuppgifter->PanelBetanketid->isVisibleTo(F->FrameArendeuppgifter));
        TListStandIn* list = filter < 0 ? nullptr : filter < 5 ? Assets : Debts;
        QCOMPARE(F->DBNavigator->DataSource(), list ? &list->Source : nullptr);
        QCOMPARE(F->DBNavigator->isEnabled(), list != nullptr);
        if (list)
            QCOMPARE(list->Shown, QList<TSumma>{TSumma(filter)});
    }

    // A list node of the page shown refilters without the page's show event; the summary and
    // calculation pages refresh on each arrival. Each move saves.
    void pageShowEvents()
    {
        openCase(Persons);
        go(3);
        QSignalSpy pageChanges(F->PageControl, &QStackedWidget::currentChanged);
        go(4);
        QCOMPARE(pageChanges.size(), 0);
        QCOMPARE(Assets->Shown, (QList<TSumma>{ggTillgP1, eeTillgP1}));
        QCOMPARE(F->DBNavigator->DataSource(), &Assets->Source);
        go(12);
        go(13);
        editPerson1(QStringLiteral("Karin Åter"));
        go(12);
        QCOMPARE(Summary->Shows, 2);
        QCOMPARE(Calculation->Shows, 1);
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Åter"));
    }

    // The menu gives each key to the first item that has it, depth-first in item order, with the
    // submenus above that item.
    void menuKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("path");
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << "mSave"
                                << "mFile";
        QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "mRowAdd"
                                << "mEdit mRow";
        QTest::newRow("Ctrl+Down") << QKeySequence(Qt::CTRL | Qt::Key_Down) << "mRowNext"
                                   << "mEdit mRow";
        QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << "mDate"
                            << "mEdit";
        QTest::newRow("F6 is no menu key") << QKeySequence(Qt::Key_F6) << ""
                                           << "";
    }
    void menuKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, item);
        QFETCH(QString, path);
        QList<QMenu*> menus;
        QAction* found = F->KeyDispatch->FindShortcut(key, &menus);
        QCOMPARE(found ? found->objectName() : QString(), item);
        QStringList names;
        for (QMenu* menu : menus)
            names << menu->objectName();
        QCOMPARE(names.join(u' '), path);
    }

    // Three quick F8 presses: one save and one change of page, for the last node reached.
    void quickMovesSettleOnce()
    {
        openCase(Persons);
        F->FramePersonuppgifter1->DBEdit1->setFocus();
        QTRY_VERIFY(F->FramePersonuppgifter1->DBEdit1->hasFocus());
        editPerson1(QStringLiteral("Karin Snabb"));
        QSignalSpy pageChanges(F->PageControl, &QStackedWidget::currentChanged);
        press(Qt::Key_F8);
        press(Qt::Key_F8);
        press(Qt::Key_F8);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 3);
        QCOMPARE(DM->TablePerson1->State(), dsEdit); // not saved yet
        QTRY_COMPARE(F->PageControl->currentIndex(), 3);
        QCOMPARE(pageChanges.size(), 1);
        QCOMPARE(DM->TablePerson1->State(), dsBrowse);
        QCOMPARE(Assets->Shown, QList<TSumma>{ggTillgP1});
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Snabb"));
    }

    // A move by key saves what is typed in the field that keeps the focus: an edit's text and a
    // date picker's typed date.
    void keyMoveSavesTheTypedText()
    {
        openCase(Persons + "INSERT INTO Skf (ID, CivilID, UnderAktenskap) VALUES (3, 1, 0);");
        TDBEdit* pnr = F->FramePersonuppgifter1->DBEdit1;
        pnr->setFocus();
        QTRY_VERIFY(pnr->hasFocus());
        QTest::keyClicks(pnr, QStringLiteral("19700101"));
        press(Qt::Key_F8);
        QTRY_COMPARE(F->PageControl->currentIndex(), 2);
        QCOMPARE(fileValue(QStringLiteral("SELECT Pnr FROM Person1")).toString(), QStringLiteral("19700101"));
        TDBEditDateTimePicker* picker = F->FrameArendeuppgifter->DateTimePickerGiftDatum;
        picker->SetFocus();
        QTRY_VERIFY(picker->DBEdit()->hasFocus());
        QTest::keyClick(picker->DBEdit(), Qt::Key_Home);
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("19990203"));
        press(Qt::Key_F7);
        QTRY_COMPARE(F->PageControl->currentIndex(), 1);
        QCOMPARE(fileValue(QStringLiteral("SELECT GiftDatum FROM Skf")).toString(),
                 QStringLiteral("1999-02-03"));
    }

    // A save that the database refuses during a move: the message shows, the old page stays while
    // the tree shows the new node, the edit is kept, and the next move saves it.
    void refusedSaveOnAMoveKeepsTheEdit()
    {
        openCase(Persons);
        // A case holding a trigger is refused at the open: the row is refused once it is open.
        {
            TSqlDatabase db;
            db.Open(File);
            db.ExecScript(QStringLiteral("CREATE TRIGGER nej BEFORE UPDATE ON Person1 BEGIN "
                                         "SELECT RAISE(ABORT, 'skrivskyddad rad'); END;"));
        }
        editPerson1(QStringLiteral("Karin Ny"));
        go(12);
        QCOMPARE(Dialogs->Messages().size(), 1);
        QVERIFY(Dialogs->Messages()[0].Text.contains(QStringLiteral("skrivskyddad rad")));
        Dialogs->Calls.clear();
        QCOMPARE(F->PageControl->currentIndex(), 1);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 12);
        QCOMPARE(DM->TablePerson1->State(), dsEdit);
        QCOMPARE(DM->TablePerson1->FieldByName(QStringLiteral("Namn"))->AsString(),
                 QStringLiteral("Karin Ny"));
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Lind"));
        {
            TSqlDatabase db;
            db.Open(File);
            db.ExecScript(QStringLiteral("DROP TRIGGER nej;"));
            db.Close();
        }
        go(13);
        QCOMPARE(F->PageControl->currentIndex(), 6);
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Ny"));
    }

    void treeExpandsOneBranch()
    {
        openCase(Persons);
        go(3);
        QVERIFY(F->NodeAt(2)->isExpanded());
        go(8);
        QVERIFY(F->NodeAt(7)->isExpanded());
        QVERIFY(!F->NodeAt(2)->isExpanded());
        // F7 from a top node into the closed branch before it: the node chosen is shown.
        go(7);
        F->TreeView->setFocus();
        QTRY_VERIFY(F->TreeView->hasFocus());
        press(Qt::Key_F7);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 6);
        QVERIFY(F->NodeAt(2)->isExpanded());
        QVERIFY(!F->NodeAt(7)->isExpanded());
    }

    // The parties' call names with the relation's prefixes; with one missing nothing changes.
    void partyNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("texts"); // nodes 3 to 6, and 8 to 11 alike
        QTest::newRow("Gift") << Persons + "INSERT INTO Skf (ID, CivilID) VALUES (3, 1);"
                              << QStringList{"gg, Karin", "ee, Karin", "gg, Anders", "ee, Anders"};
        QTest::newRow("Sambo") << Persons + "INSERT INTO Skf (ID, CivilID) VALUES (3, 3);"
                               << QStringList{"bob, Karin", "öe, Karin", "bob, Anders", "öe, Anders"};
        QTest::newRow("one call name empty")
            << "INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
               "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, '', '  ');"
               "INSERT INTO Skf (ID, CivilID) VALUES (3, 1);"
            << QStringList{"gg, P1", "ee, P1", "gg, P2", "ee, P2"};
    }
    void partyNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, texts);
        openCase(sql);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(F->NodeAt(3 + i)->text(0), texts[i]);
            QCOMPARE(F->NodeAt(8 + i)->text(0), texts[i]);
        }
        const bool named = !texts[0].endsWith(QLatin1String("P1"));
        QCOMPARE(Assets->Names, named ? texts : QStringList());
        QCOMPARE(Debts->Names, named ? texts : QStringList());
        for (int node : {2, 7, 12})
            QCOMPARE(F->NodeAt(node)->text(0),
                     QStringList({"Tillgångar", "Skulder", "Sammanställning"})[node == 2   ? 0
                                                                               : node == 7 ? 1
                                                                                           : 2]);
    }

    // Typing party 2's name fills the empty call name with its first word; the tree shows it
    // once the name edit is left, not while the call name alone is typed.
    void typedNameReachesTheTree()
    {
        openCase("INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Karin Lind', 'Karin');"
                 "INSERT INTO Person2 (ID) VALUES (2);"
                 "INSERT INTO Skf (ID, CivilID) VALUES (3, 1);");
        TFramePersonuppgifter* p = F->FramePersonuppgifter1;
        p->DBEdit9->setFocus();
        QTRY_VERIFY(p->DBEdit9->hasFocus());
        QTest::keyClicks(p->DBEdit9, QStringLiteral("Per Olof Berg"));
        QCOMPARE(F->NodeAt(5)->text(0), QStringLiteral("gg, P2"));
        press(Qt::Key_Tab);
        QCOMPARE(DM->TablePerson2Tilltal->AsString(), QStringLiteral("Per"));
        QCOMPARE(F->NodeAt(5)->text(0), QStringLiteral("gg, Per"));
        QCOMPARE(F->NodeAt(11)->text(0), QStringLiteral("ee, Per"));
    }

    // A new case: both parties' rows are new and unsaved when their names are typed; leaving the
    // second name shows both call names.
    void namesOfNewPartiesReachTheTree()
    {
        openCase("INSERT INTO Skf (ID, CivilID) VALUES (3, 1);");
        TFramePersonuppgifter* p = F->FramePersonuppgifter1;
        p->DBEdit2->setFocus();
        QTRY_VERIFY(p->DBEdit2->hasFocus());
        QTest::keyClicks(p->DBEdit2, QStringLiteral("Karin Lind"));
        press(Qt::Key_Tab);
        p->DBEdit9->setFocus();
        QTRY_VERIFY(p->DBEdit9->hasFocus());
        QTest::keyClicks(p->DBEdit9, QStringLiteral("Anders Lind"));
        press(Qt::Key_Tab);
        QCOMPARE(DM->TablePerson1->State(), dsInsert);
        QCOMPARE(DM->TablePerson2->State(), dsInsert);
        QCOMPARE(F->NodeAt(3)->text(0), QStringLiteral("gg, Karin"));
        QCOMPARE(F->NodeAt(6)->text(0), QStringLiteral("ee, Anders"));
        QCOMPARE(Assets->Names, (QStringList{"gg, Karin", "ee, Karin", "gg, Anders", "ee, Anders"}));
        DM->TablePerson1->Cancel();
        DM->TablePerson2->Cancel();
    }

    // The relation list, when left, renames the nodes by the new relation.
    void leavingTheRelationRenames()
    {
        openCase(Persons + "INSERT INTO Skf (ID, CivilID) VALUES (3, 1);");
        TDBNumCombo* relation = F->FramePersonuppgifter1->DBComboBoxCivilID;
        relation->setFocus();
        QTRY_VERIFY(relation->hasFocus());
        press(Qt::Key_Down);
        press(Qt::Key_Down); // Sambo
        QCOMPARE(relation->currentIndex(), 2);
        QCOMPARE(F->NodeAt(3)->text(0), QStringLiteral("gg, Karin"));
        F->FramePersonuppgifter1->DBEdit1->setFocus();
        QTRY_COMPARE(F->NodeAt(3)->text(0), QStringLiteral("bob, Karin"));
    }

    // The box "Skiftra under äktenskap" follows each case's stored relation.
    void underMarriageBoxFollowsEachCase()
    {
        TDBCheckBox* box = F->FramePersonuppgifter1->DBCheckBox1;
        openCase(Persons + "INSERT INTO Skf (ID, CivilID) VALUES (3, 3);");
        QVERIFY(!box->isVisibleTo(F->FramePersonuppgifter1));
        F->mCloseClick();
        openCase(Persons + "INSERT INTO Skf (ID, CivilID) VALUES (3, 1);");
        QVERIFY(box->isVisibleTo(F->FramePersonuppgifter1));
    }

    // The enabling rule over the list's states; without a list it may act on, every item keeps
    // its state.
    void enablingRule_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("enabled"); // Add Del Edit Save Undo Next Prev, 1 or 0; "keep"
        QTest::newRow("browsing, empty") << 0 << "browse"
                                         << "1 0 1 0 0 1 1";
        QTest::newRow("browsing, rows") << 2 << "browse"
                                        << "1 1 1 0 0 1 1";
        QTest::newRow("editing") << 2 << "edit"
                                 << "1 0 0 1 1 1 1";
        QTest::newRow("inserting into empty") << 0 << "insert"
                                              << "1 0 0 1 1 1 1";
        QTest::newRow("no list shown yet") << 2 << "unbound"
                                           << "keep";
        QTest::newRow("case closed") << 2 << "closed"
                                     << "keep";
        QTest::newRow("another page shown") << 2 << "persons"
                                            << "keep";
    }
    void enablingRule()
    {
        QFETCH(int, rows);
        QFETCH(QString, situation);
        QFETCH(QString, enabled);
        QString sql = Persons;
        for (int i = 0; i < rows; ++i)
            sql +=
                QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, 1, 'Sak', 100);")
                    .arg(10 + i);
        openCase(sql);
        if (situation != QLatin1String("unbound"))
            go(2);
        if (situation == QLatin1String("edit"))
            DM->TableTillg->Edit();
        else if (situation == QLatin1String("insert"))
            DM->TableTillg->Append();
        else if (situation == QLatin1String("closed"))
            F->mCloseClick();
        else if (situation == QLatin1String("persons"))
            go(0);
        QList<QAction*> items{F->mRowAdd,  F->mRowDel,  F->mRowEdit, F->mRowSave,
                              F->mRowUndo, F->mRowNext, F->mRowPrev};
        // Where the rule must keep the items' states, a pattern that no state gives.
        const bool keep = enabled == QLatin1String("keep");
        for (int i = 0; i < items.size(); ++i)
            items[i]->setEnabled(!keep || i % 2 == 0);
        emit F->mRow->aboutToShow();
        QStringList states;
        for (QAction* item : items)
            states << (item->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(states.join(u' '), keep ? QStringLiteral("1 0 1 0 1 0 1") : enabled);
        if (DM->TableTillg->Active())
            DM->TableTillg->Cancel();
    }

    // The row commands by their keys: they act on the list of the page shown, and on no page else.
    void rowCommandsByKey()
    {
        QString sql = Persons;
        for (int i = 0; i < 3; ++i)
            sql += QStringLiteral(
                       "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, 1, 'Sak %1', 100);")
                       .arg(10 + i);
        openCase(sql);

        // Before any list is shown, and then on the persons page after one was: nothing.
        F->FramePersonuppgifter1->DBEdit1->setFocus();
        QTRY_VERIFY(F->FramePersonuppgifter1->DBEdit1->hasFocus());
        press(Qt::Key_Q, Qt::ControlModifier);
        go(2);
        go(0);
        F->FramePersonuppgifter1->DBEdit1->setFocus();
        QTRY_VERIFY(F->FramePersonuppgifter1->DBEdit1->hasFocus());
        press(Qt::Key_W, Qt::ControlModifier);
        press(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsBrowse);
        QCOMPARE(DM->TableTillg->RecordCount(), 3);
        // The navigator's buttons are out of reach there too, and back with the list.
        QCOMPARE(F->DBNavigator->DataSource(), &Assets->Source);
        QVERIFY(!F->DBNavigator->isEnabled());
        QVERIFY(!F->DBNavigator->Button(nbDelete)->isEnabled());

        go(2);
        Assets->Grid->setFocus();
        QTRY_VERIFY(Assets->Grid->hasFocus());
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->RecNo(), 2);
        press(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->RecNo(), 1);
        press(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(assetRows(), 2);
        press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsEdit);
        // While the row is edited Ctrl+E does nothing, and Ctrl+R takes the change back.
        DM->TableTillgTillgang->SetAsString(QStringLiteral("Ändrad"));
        press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsEdit);
        QCOMPARE(DM->TableTillgTillgang->AsString(), QStringLiteral("Ändrad"));
        QVERIFY(!F->mRowEdit->isEnabled());
        press(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsBrowse);
        QVERIFY(DM->TableTillgTillgang->AsString() != QLatin1String("Ändrad"));
        // Addera: a new row, and the focus on the page's first control.
        F->FramePersonuppgifter1->setFocus();
        press(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsInsert);
        QCOMPARE(QApplication::focusWidget(), Assets->Grid);
        DM->TableTillg->Cancel();
    }

    // Delete in the asset grid deletes the current row once, through the row command; the grid does
    // not take the key for the next row. Ctrl+Delete is the grid's own deletion, once, after its
    // question.
    void deleteInTheGrid_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Delete") << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier);
    }
    void deleteInTheGrid()
    {
        QFETCH(int, modifiers);
        QString sql = Persons;
        for (int i = 0; i < 3; ++i)
            sql += QStringLiteral(
                       "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (%1, 1, 'Sak %1', 100);")
                       .arg(10 + i);
        openCase(sql);
        go(2);
        Assets->Grid->setFocus();
        QTRY_VERIFY(Assets->Grid->hasFocus());
        Dialogs->Answers.enqueue(mrOk);
        press(Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(assetRows(), 2);
        QCOMPARE(DM->TableTillg->RecordCount(), 2);
        QCOMPARE(Dialogs->Calls.size(), modifiers ? 1 : 0);
        if (modifiers)
            QCOMPARE(Dialogs->Calls[0].Text, QStringLiteral("Delete record?"));
        Dialogs->Calls.clear();
        Dialogs->Answers.clear();
    }

    // With the row item disabled, Delete in the grid leaves the rows alone.
    void deleteWithTheItemDisabled()
    {
        openCase(Persons + "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (10, 1, 'Sak', 100);");
        go(2);
        DM->TableTillg->Edit();
        emit F->mRow->aboutToShow();
        QVERIFY(!F->mRowDel->isEnabled());
        DM->TableTillg->Cancel();
        Assets->Grid->setFocus();
        QTRY_VERIFY(Assets->Grid->hasFocus());
        press(Qt::Key_Delete);
        QCOMPARE(assetRows(), 1);
    }

    // Ctrl+S while a list row is edited saves the whole case, that row included.
    void ctrlSSavesTheWholeCase()
    {
        openCase(Persons + "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (10, 1, 'Sak', 100);");
        go(2);
        Assets->Grid->setFocus();
        QTRY_VERIFY(Assets->Grid->hasFocus());
        editPerson1(QStringLiteral("Karin Sparad"));
        DM->TableTillg->Edit();
        DM->TableTillgVarde->SetAsFloat(250);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(DM->TableTillg->State(), dsBrowse);
        QCOMPARE(fileValue(QStringLiteral("SELECT Varde FROM Tillg")).toDouble(), 250.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Sparad"));
        // The row item chosen from the menu posts the list's row only.
        editPerson1(QStringLiteral("Karin Osparad"));
        DM->TableTillg->Edit();
        DM->TableTillgVarde->SetAsFloat(300);
        F->mRowSave->trigger();
        QCOMPARE(fileValue(QStringLiteral("SELECT Varde FROM Tillg")).toDouble(), 300.0);
        QCOMPARE(DM->TablePerson1->State(), dsEdit);
        DM->TablePerson1->Cancel();
    }

    // F5 in a date field pastes today's date as text, through the clipboard, and the calendar
    // stays closed.
    void f5PastesTodayInADateField()
    {
        openCase(Persons + "INSERT INTO Skf (ID, CivilID, UnderAktenskap) VALUES (3, 1, 0);");
        go(1);
        TDBEditDateTimePicker* picker = F->FrameArendeuppgifter->DateTimePickerGiftDatum;
        picker->SetFocus();
        QTRY_VERIFY(picker->DBEdit()->hasFocus());
        QGuiApplication::clipboard()->setText(QStringLiteral("användarens text"));
        press(Qt::Key_F5);
        QCOMPARE(picker->DBEdit()->text(), Today());
        QCOMPARE(QGuiApplication::clipboard()->text(), Today());
        QTest::qWait(50);
        QVERIFY(!picker->DroppedDown());
        // Alt+Down is no menu key: the field's own calendar opens.
        press(Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(picker->DroppedDown());
        picker->CloseUpCalendar();
        QTRY_VERIFY(picker->DBEdit()->hasFocus());
        press(Qt::Key_Tab);
        QCOMPARE(DM->TableSkfGiftDatum->AsDateTime().date(), QDate::currentDate());
    }

    // F7 on the first node and F8 on the last do nothing.
    void f7f8AtTheEnds()
    {
        openCase(Persons);
        F->TreeView->setFocus();
        QTRY_VERIFY(F->TreeView->hasFocus());
        press(Qt::Key_F7);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 0);
        go(14);
        press(Qt::Key_F8);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 14);
        press(Qt::Key_F7);
        QCOMPARE(F->NodeIndex(F->TreeView->currentItem()), 13);
    }

    // F6 from a field: the tree, the page's first control, the tree again.
    void f6CyclesTreeAndPage_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("persons") << 0;
        QTest::newRow("asset list") << 2;
    }
    void f6CyclesTreeAndPage()
    {
        QFETCH(int, node);
        openCase(Persons);
        go(node);
        QWidget* field = node == 0 ? static_cast<QWidget*>(F->FramePersonuppgifter1->DBEdit5) : Assets->Grid;
        QWidget* first =
            node == 0 ? static_cast<QWidget*>(F->FramePersonuppgifter1->DBComboBoxCivilID) : Assets->Grid;
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        press(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), F->TreeView);
        press(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), first);
        press(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), F->TreeView);
    }

    // Enter moves on like Tab when the setting asks for it, but not in a memo.
    void enterAsTab_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("after");
        QTest::newRow("edit") << true << "DBEdit1"
                              << "DBEdit2";
        QTest::newRow("memo") << true << "DBMemo2"
                              << "DBMemo2";
        QTest::newRow("setting off") << false << "DBEdit1"
                                     << "DBEdit1";
    }
    void enterAsTab()
    {
        QFETCH(bool, setting);
        QFETCH(QString, control);
        QFETCH(QString, after);
        makeWindow(setting ? "EnterAsTab=1\r\n" : "EnterAsTab=0\r\n");
        openCase(Persons);
        auto* w = F->FramePersonuppgifter1->findChild<QWidget*>(control);
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), after);
        if (auto* memo = qobject_cast<TDBMemo*>(w))
            QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
        if (DM->TablePerson1->State() != dsBrowse)
            DM->TablePerson1->Cancel();
    }

    // The Edit menu's keys reach the focused data-aware edit, which puts its row into editing.
    void editCommandsReachTheFocusedEdit()
    {
        openCase(Persons);
        TDBEdit* town = F->FramePersonuppgifter1->DBEdit18;
        town->setFocus();
        QTRY_VERIFY(town->hasFocus());
        QGuiApplication::clipboard()->setText(QStringLiteral("Umeå"));
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(town->text(), QStringLiteral("Umeå"));
        QCOMPARE(DM->TablePerson1->State(), dsEdit);
        town->selectAll();
        press(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(town->text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Umeå"));
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(town->text(), QStringLiteral("Umeå"));
        town->setSelection(0, 2);
        F->mDelClick();
        QCOMPARE(town->text(), QStringLiteral("eå"));
        F->mDelClick(); // no selection: nothing
        QCOMPARE(town->text(), QStringLiteral("eå"));
        // A disabled item's key is used up: it does not reach the edit either.
        F->mUndo->setEnabled(false);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(town->text(), QStringLiteral("eå"));
        F->mUndo->setEnabled(true);
        press(Qt::Key_Tab);
        QCOMPARE(DM->TablePerson1->FieldByName(QStringLiteral("Ort"))->AsString(), QStringLiteral("eå"));
    }

    // A window that shares the main menu (the notes window): F5 pastes the date into its text,
    // Ctrl+S saves the case. A key its own menu claims stays its own.
    void guestWindowTakesTheMainMenu()
    {
        openCase(Persons);
        QWidget notes;
        auto* layout = new QVBoxLayout(&notes);
        auto* text = new QPlainTextEdit(&notes);
        layout->addWidget(text);
        F->KeyDispatch->AddGuestWindow(&notes);
        notes.show();
        notes.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&notes));
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        editPerson1(QStringLiteral("Karin Anteckning"));
        press(Qt::Key_F5);
        QCOMPARE(text->toPlainText(), Today());
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fileValue(QStringLiteral("SELECT Namn FROM Person1")).toString(),
                 QStringLiteral("Karin Anteckning"));
        F->KeyDispatch->RemoveGuestWindow(&notes);
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
