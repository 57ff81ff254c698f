// The control grid on a real case file: its live panel follows the current row, another panel is
// reached by a click or a key, a pending edit is posted on the way, and an empty table still
// offers a panel to type the first row into.
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBCtrlGrid.h"
#include "platform/dbctrls/DBEdit.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QtTest>

class TestDBCtrlGrid : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    TDBCtrlGrid* grid = nullptr;
    TDBEdit* name = nullptr;
    TDBEdit* value = nullptr;

    void makeGrid(const QString& nameField, const QString& valueField)
    {
        grid = new TDBCtrlGrid(window);
        grid->SetRowCount(2);
        grid->SetPanelSize(QSize(300, 60));
        name = new TDBEdit(grid->Panel());
        name->setGeometry(10, 5, 150, 22);
        name->SetDataSource(source.get());
        name->SetDataField(nameField);
        value = new TDBEdit(grid->Panel());
        value->setGeometry(10, 32, 100, 22);
        value->SetDataSource(source.get());
        value->SetDataField(valueField);
        grid->SetDataSource(source.get());
        layout->addWidget(grid);
        layout->addStretch(1);
    }
    // The middle of the name edit on the panel at this place among those shown.
    QPoint nameAt(int index) const { return grid->PanelRect(index).topLeft() + QPoint(80, 16); }

private slots:
    void init() { setUp(QStringLiteral("Tillg")); }
    void cleanup() { tearDown(); }

    void livePanelFollowsTheCurrentRow()
    {
        makeGrid(QStringLiteral("Tillgang"), QStringLiteral("Varde"));
        QVERIFY(showWindow());
        // Each step: the move, then the place of the live panel, the first row shown and the name.
        const struct
        {
            std::function<void()> move;
            int index, top;
            const char* name;
        } steps[] = {
            {[] {}, 0, 0, "Bil"},
            {[this] { table->Next(); }, 1, 0, "Båt"},
            {[this] { table->Next(); }, 1, 1, "Hus"},
            {[this] { table->Prior(); }, 0, 1, "Båt"},
            {[this] { table->First(); }, 0, 0, "Bil"},
            {[this] { table->Last(); }, 1, 1, "Hus"},
        };
        for (const auto& step : steps) {
            step.move();
            QCOMPARE(grid->PanelIndex(), step.index);
            QCOMPARE(grid->TopRow(), step.top);
            QCOMPARE(grid->Panel()->geometry(), grid->PanelRect(step.index));
            QCOMPARE(name->text(), QString::fromUtf8(step.name));
        }
    }

    // A panel that is not live shows its own row's values, not the current row's.
    void otherPanelsShowTheirOwnRows()
    {
        makeGrid(QStringLiteral("Tillgang"), QStringLiteral("Varde"));
        QVERIFY(showWindow());
        const auto second = [this] {
            return grid->grab(grid->PanelRect(1)).toImage();
        };
        const QImage before = second();
        table->Next();
        table->Edit();
        table->FieldByName(QStringLiteral("Tillgang"))->SetAsString(QStringLiteral("Segelbåt med motor"));
        table->Post();
        table->First();
        QCOMPARE(grid->PanelIndex(), 0);
        QVERIFY(second() != before);
        // Back to the value it had, the panel looks as it did.
        table->Next();
        table->Edit();
        table->FieldByName(QStringLiteral("Tillgang"))->SetAsString(QStringLiteral("Båt"));
        table->Post();
        table->First();
        QCOMPARE(second(), before);
    }

    void clickOnAnotherPanelPostsAndMovesThere()
    {
        makeGrid(QStringLiteral("Tillgang"), QStringLiteral("Varde"));
        QVERIFY(showWindow());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Cykel"));
        QCOMPARE(table->State(), dsEdit);
        QTest::mouseClick(grid, Qt::LeftButton, {}, nameAt(1));
        QCOMPARE(table->State(), dsBrowse);
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3")).toString(),
                 QStringLiteral("Cykel"));
        QCOMPARE(table->RecNo(), 2);
        QCOMPARE(grid->PanelIndex(), 1);
        // The control clicked has the focus, showing its own row.
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->text(), QStringLiteral("Båt"));
        // A click below the last row moves nowhere.
        table->Last();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->PanelRect(0).topLeft() + QPoint(200, 40));
        QCOMPARE(table->RecNo(), 2);
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    void gridKeysMoveAndOwnerSeesKeysOfItsControls()
    {
        makeGrid(QStringLiteral("Tillgang"), QStringLiteral("Varde"));
        QList<int> seen;
        grid->OnKeyDown = [&seen](int& Key, Qt::KeyboardModifiers Shift) {
            if (Key != Qt::Key_Control)
                seen.append(Key);
            if (Key == Qt::Key_X && (Shift & Qt::ControlModifier))
                Key = 0;
        };
        QVERIFY(showWindow());
        grid->setFocus();
        const struct
        {
            int key;
            int recNo;
        } keys[] = {
            {Qt::Key_Down, 2}, {Qt::Key_End, 3}, {Qt::Key_Up, 2}, {Qt::Key_Home, 1}, {Qt::Key_PageDown, 3}};
        for (const auto& k : keys) {
            QTest::keyClick(grid, Qt::Key(k.key));
            QCOMPARE(table->RecNo(), k.recNo);
        }
        // Enter goes into the live panel; the owner sees the keys typed there first and may use
        // them up.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), name);
        seen.clear();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_A);
        name->selectAll();
        QTest::keyClick(name, Qt::Key_X, Qt::ControlModifier); // used up: nothing is cut
        QCOMPARE(seen, (QList<int>{Qt::Key_A, Qt::Key_X}));
        QCOMPARE(name->text(), QStringLiteral("a"));
        // Arrows in a control move no row.
        const int row = table->RecNo();
        QTest::keyClick(name, Qt::Key_Up);
        QTest::keyClick(name, Qt::Key_Down);
        QCOMPARE(table->RecNo(), row);
    }

    void emptyTableOffersItsPanelForTheFirstRow()
    {
        openTable(QStringLiteral("Tid"));
        makeGrid(QStringLiteral("Atgard"), QStringLiteral("Minuter"));
        QVERIFY(showWindow());
        QVERIFY(table->IsEmpty());
        QCOMPARE(grid->PanelIndex(), 0);
        QVERIFY(grid->Panel()->isVisible());
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Mote"));
        QCOMPARE(table->State(), dsInsert);
        table->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Atgard FROM Tid")).toString(),
                 QStringLiteral("Mote"));
        // A closed table shows no panel, and the focus leaves it.
        table->Close();
        QVERIFY(!grid->Panel()->isVisible());
        QVERIFY(!grid->Panel()->isAncestorOf(QApplication::focusWidget()));
    }
};

QTEST_MAIN(TestDBCtrlGrid)
#include "tst_dbctrlgrid.moc"
