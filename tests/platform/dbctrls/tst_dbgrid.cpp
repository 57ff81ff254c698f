// The data grid, its column fitting and the record navigator on a real case file.
#include "casedb/GlobalDB.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

// Before each test function, init builds a fresh grid on the Tillg table inside the fixture's
// window, and cleanup tears it down again. Rows 0, 1 and 2 hold the records with IDs 3, 4 and 5.
class TestDBGrid : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    TTable* tillg = nullptr;
    // Parented to the fixture's window, so this class never deletes it.
    TDBGrid* grid = nullptr;
    // A focus target outside the grid, used to see what the grid does when it loses the focus.
    QLineEdit* other = nullptr;

    // Reads the model's display text, so it checks formatting (grouping spaces, for example)
    // rather than the stored field value.
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    // Reads the dataset's cursor, not the grid's current index, so tests use it to see whether the
    // two agree.
    QString id() const { return tillg->FieldByName(QStringLiteral("ID"))->AsString(); }
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        // Mouse events go to the viewport, where the view receives them, at the centre of the
        // cell's rectangle; the cell must therefore be on screen, which the window size set in
        // init ensures.
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
    }

private slots:
    void init()
    {
        setUp(QStringLiteral("Tillg"));
        tillg = table.get();
        window->resize(600, 400);
        grid = new TDBGrid(window);
        other = new QLineEdit(window);
        layout->addWidget(grid);
        layout->addWidget(other);
        // The grid takes its columns and rows from this data source, so every test starts on
        // record 1 with row 0 current.
        grid->SetDataSource(source.get());
        // Clicks and key presses in the tests need a shown window; if it is not shown, the test
        // fails here.
        QVERIFY(showWindow());
    }

    void cleanup() { tearDown(); }

    void columnsComeFromTheVisibleFields()
    {
        QCOMPARE(grid->ColumnCount(), 2);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tillgång"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Värde"));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(cell(1, 0), QStringLiteral("Båt"));
        // The amount 2501 is shown with a non-breaking space as the grouping separator, "2 501".
        QCOMPARE(cell(1, 1), QStringLiteral("2\u00A0501"));
        QCOMPARE(cell(2, 1), QStringLiteral("1\u00A0250\u00A0000"));
        // Width from the field's display width in characters.
        QVERIFY(grid->ColumnWidth(0) > 65 * 5);
        QCOMPARE(grid->columnWidth(0), grid->ColumnWidth(0));
    }

    void gridFollowsTheCursor()
    {
        QCOMPARE(grid->currentIndex().row(), 0);
        tillg->Next();
        QCOMPARE(grid->currentIndex().row(), 1);
        tillg->Last();
        QCOMPARE(grid->currentIndex().row(), 2);
        // Filtering reaches the model straight away: only one record passes, so the model has one
        // row.
        tillg->SetFilter(QStringLiteral("ESlagID = 3"));
        tillg->SetFiltered(true);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QStringLiteral("Hus"));
    }

    void cursorFollowsTheGrid()
    {
        grid->setFocus();
        clickCell(2, 0);
        // Rows count from 0 and RecNo from 1, so row 2 is RecNo 3, the record with ID 5.
        QCOMPARE(tillg->RecNo(), 3);
        QCOMPARE(id(), QStringLiteral("5"));
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(id(), QStringLiteral("4"));
    }

    void cellEditReachesTheFileWhenTheRowIsLeft()
    {
        // dgEditing is added to the default options; without it, typing does nothing (see
        // gridWithoutEditingTakesNoTyping).
        grid->SetOptions(grid->Options() | dgEditing);
        grid->setFocus();
        clickCell(0, 0);
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClicks(grid, QStringLiteral("C"));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, QStringLiteral("ykel"));
        // The dataset enters edit as soon as the first key is typed, before any text is handed
        // over.
        QCOMPARE(tillg->State(), dsEdit);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the key has been handled.
        QTRY_COMPARE(tillg->FieldByName(QStringLiteral("Tillgang"))->AsString(), QStringLiteral("Cykel"));
        // Leaving the row posts it: the state goes back to browse and the file holds the new text.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(tillg->State(), dsBrowse);
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 3")).toString(),
                 QStringLiteral("Cykel"));
        QCOMPARE(cell(0, 0), QStringLiteral("Cykel"));
    }

    void fieldHandlerThatPostsAndWalksDuringACellEdit()
    {
        // As a running total does: the changed value posts its row and the table is walked.
        double total = 0;
        // The handler walks every record inside a cell edit. DisableControls keeps the grid from
        // following the walk, and the bookmark brings the cursor back to the edited row.
        tillg->FieldByName(QStringLiteral("Varde"))->OnChange = [&](TField*) {
            tillg->DisableControls();
            const TBookmark here = tillg->GetBookmark();
            total = 0;
            for (tillg->First(); !tillg->Eof(); tillg->Next())
                total += tillg->FieldByName(QStringLiteral("Varde"))->AsFloat();
            tillg->GotoBookmark(here);
            tillg->EnableControls();
        };
        grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
        grid->setFocus();
        clickCell(1, 1);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        // Selecting everything first makes the typed "500" replace the old amount rather than add
        // to it.
        static_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, QStringLiteral("500"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_COMPARE(file->FileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 4")).toDouble(),
                     500.0);
        // Rows 0, 1 and 2 now hold 1000, 500 and 1250000, so the walk inside the handler saw the
        // new value of row 1.
        QCOMPARE(total, 1000.0 + 500.0 + 1250000.0);
        // Tab from the last column went on to the next row.
        QCOMPARE(tillg->RecNo(), 3);
        QCOMPARE(grid->currentIndex().row(), 2);
        // Below 1000, so no grouping space appears in the shown text.
        QCOMPARE(cell(1, 1), QStringLiteral("500"));
    }

    void postTakesWhatTheOpenCellEditorHolds()
    {
        // A post from outside the grid (the navigator, a save of the window) while a cell is typed in.
        grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
        grid->setFocus();
        clickCell(1, 0);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Cykel"));
        QCOMPARE(tillg->State(), dsEdit);
        // The typed text is still only in the editor; the post must collect it from there before
        // it writes.
        tillg->Post();
        QCOMPARE(tillg->State(), dsBrowse);
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 4")).toString(),
                 QStringLiteral("Cykel"));

        // A value the field refuses stops the post; the row stays in editing with the typed text.
        clickCell(0, 1);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        // 1e999 is beyond the range of a double, so the field refuses it.
        QTest::keyClicks(editor, QStringLiteral("1e999"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, tillg->Post());
        QCOMPARE(tillg->State(), dsEdit);
        QCOMPARE(editor->text(), QStringLiteral("1e999"));
        // Nothing was written: the file still holds the old amount of the record with ID 3.
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 3")).toDouble(), 1000.0);
    }

    void refusedCellValueKeepsTheRowAndTheTypedText()
    {
        grid->SetOptions(grid->Options() | dgEditing);
        grid->setFocus();
        clickCell(0, 1);
        // Typing straight into the grid opens the cell's editor, which then holds "7".
        QTest::keyClicks(grid, QStringLiteral("7"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // A letter typed into an amount beeps; a pasted one reaches the field and is refused.
        QTest::keyClicks(editor, QStringLiteral("x"));
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QCOMPARE(dialogs->Calls.size(), 1);
        QCOMPARE(dialogs->Calls[0].Kind, TRecordingDialogs::TKind::Beep);
        // insert() bypasses the key handling that beeped, so "kr" lands in the text.
        editor->insert(QStringLiteral("kr"));
        editor->setProperty("dirty", true);
        // Moving to the next row writes the cell; the refusal keeps the row current.
        QTest::keyClick(editor, Qt::Key_Down);
        QTRY_COMPARE(dialogs->Calls.size(), 2);
        QCOMPARE(dialogs->Calls[1].Kind, TRecordingDialogs::TKind::Message);
        // The editor is opened again after the refusal and does not exist at once, so the test
        // waits for it and then fetches the new one.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(editor->text(), QStringLiteral("7kr"));
        QCOMPARE(tillg->RecNo(), 1);
        QCOMPARE(grid->currentIndex().row(), 0);
        // The field keeps its stored amount, because the refused text never reached it.
        QCOMPARE(tillg->FieldByName(QStringLiteral("Varde"))->AsFloat(), 1000.0);
    }

    void selectionShowsWithoutTheFocusOnlyWhenAskedTo_data()
    {
        QTest::addColumn<bool>("alwaysShow");
        QTest::newRow("only with the focus") << false;
        QTest::newRow("always") << true;
    }
    // Runs once for each row of the _data function above.
    void selectionShowsWithoutTheFocusOnlyWhenAskedTo()
    {
        QFETCH(bool, alwaysShow);
        // The options are replaced, not added to, so editing is off and only row selection and
        // titles remain.
        grid->SetOptions(dgTitles | dgRowSelect | (alwaysShow ? dgAlwaysShowSelection : 0));
        bool selectedDrawn = false;
        // Records whether any cell is drawn as selected, then draws as usual so that painting
        // still happens.
        grid->OnDrawColumnCell = [&](QPainter* painter, QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
            selectedDrawn = selectedDrawn || (option.state & QStyle::State_Selected);
            grid->DefaultDrawColumnCell(painter, option, index);
        };
        grid->setFocus();
        // grab() paints the grid into a pixmap at once, so the draw hook has run before the next
        // check.
        grid->grab();
        QVERIFY(selectedDrawn);
        other->setFocus();
        selectedDrawn = false;
        grid->grab();
        // With the focus elsewhere, the selection is drawn only when dgAlwaysShowSelection is set.
        QCOMPARE(selectedDrawn, alwaysShow);
    }

    // The editor that is always shown opens on each cell the user reaches that takes typing, and
    // on a read-only one none opens, without the view's "editing failed" warning.
    void alwaysShownEditorOnlyWhereTypingIsTaken()
    {
        // Any warning that starts with "edit: " fails the test, which catches the view trying to
        // edit a cell that takes no typing.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^edit: ")));
        // This makes column 1 a cell that takes no typing, while column 0 still takes it.
        tillg->FieldByName(QStringLiteral("Varde"))->SetReadOnly(true);
        grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
        grid->setFocus();
        clickCell(1, 0);
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(grid->indexWidget(grid->currentIndex()));
        clickCell(2, 1);
        QCOMPARE(tillg->RecNo(), 3);
        // No editor widget sits in the read-only cell.
        QVERIFY(!grid->indexWidget(grid->currentIndex()));
        other->setFocus();
        grid->setFocus();
        // Getting the focus back does not open an editor on the read-only cell either.
        QVERIFY(!grid->indexWidget(grid->currentIndex()));
        QTest::keyClick(grid, Qt::Key_Left);
        // Moving to column 0, which takes typing, opens the editor again, though not at once,
        // hence the wait.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    }

    // The dataset's Cancel takes back what is still typed in the open cell: the cell shows the
    // stored text, and leaving the row writes nothing.
    void cancelDropsTheOpenCellsText()
    {
        grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
        grid->setFocus();
        clickCell(1, 0);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Flotte"));
        QCOMPARE(tillg->State(), dsEdit);
        // Cancel is called on the dataset itself while the editor still holds "Flotte".
        tillg->Cancel();
        QCOMPARE(editor->text(), QStringLiteral("Båt"));
        clickCell(2, 0);
        QCOMPARE(tillg->RecNo(), 3);
        QCOMPARE(tillg->State(), dsBrowse);
        QCOMPARE(cell(1, 0), QStringLiteral("Båt"));
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 4")).toString(),
                 QStringLiteral("Båt"));
    }

    void gridWithoutEditingTakesNoTyping()
    {
        // The options are replaced, not added to, and dgEditing is left out.
        grid->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect);
        grid->setFocus();
        clickCell(1, 0);
        QTest::keyClicks(grid, QStringLiteral("x"));
        QCOMPARE(tillg->State(), dsBrowse);
        QCOMPARE(cell(1, 0), QStringLiteral("Båt"));
    }

    void ctrlDeleteAsksFirst()
    {
        grid->setFocus();
        // The answer is queued before the key, because the question is asked during the key press.
        dialogs->Answers.enqueue(mrCancel);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs->Calls.size(), 1);
        QCOMPARE(dialogs->Calls[0].Text, QStringLiteral("Delete record?"));
        QCOMPARE(tillg->RecordCount(), 3);
        dialogs->Answers.enqueue(mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // Row 0 was current from init, so the record with ID 3 is the one deleted, both from the
        // dataset and from the file.
        QCOMPARE(tillg->RecordCount(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(file->FileValue(QStringLiteral("SELECT COUNT(*) FROM Tillg WHERE ID = 3")).toInt(), 0);
    }

    void selectedRowsAreBookmarks()
    {
        grid->SetOptions(grid->Options() | dgMultiSelect | dgRowSelect);
        grid->setFocus();
        clickCell(1, 0);
        // A plain click makes a row current without marking it, and Shift with a move within the
        // row marks nothing either.
        QCOMPARE(grid->SelectedRows().size(), 0);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(grid->SelectedRows().size(), 0);
        // Ctrl-clicks on rows 0 and 2 mark the records with IDs 3 and 5; the last click leaves ID
        // 5 current.
        clickCell(0, 0, Qt::ControlModifier);
        clickCell(2, 0, Qt::ControlModifier);
        QCOMPARE(id(), QStringLiteral("5"));
        const QList<TBookmark> rows = grid->SelectedRows();
        QCOMPARE(rows.size(), 2);
        QStringList ids;
        for (const TBookmark& row : rows) {
            // Each GotoBookmark moves the dataset's cursor, so the loop ends on the last bookmark
            // in the list.
            tillg->GotoBookmark(row);
            ids << id();
        }
        QCOMPARE(ids, QStringList({"3", "5"}));
    }

    void leavingDropsAnUnchangedNewRow()
    {
        grid->setFocus();
        // The appended row shows in the model at once, as a fourth row.
        tillg->Append();
        QCOMPARE(grid->model()->rowCount(), 4);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(tillg->State(), dsBrowse);
        QCOMPARE(tillg->RecordCount(), 3);
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    // A new row inserted above a row and left untouched is dropped as the user moves on; the row
    // the user went to, not the one below it, becomes current, in the column the user chose, and
    // what is typed there reaches that row.
    void leavingAnInsertedRowForTheRowBelowIt_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click") << true;
        QTest::newRow("Down arrow") << false;
    }
    void leavingAnInsertedRowForTheRowBelowIt()
    {
        QFETCH(bool, click);
        grid->SetOptions(grid->Options() | dgEditing);
        grid->setFocus();
        clickCell(1, 1);
        QCOMPARE(id(), QStringLiteral("4"));
        // The new row goes in at the current position, row 1, and pushes the record with ID 4
        // ("Båt") down to row 2.
        tillg->Insert();
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(cell(2, 0), QStringLiteral("Båt"));
        if (click) {
            // This clicks on the row that shows ID 4 at that moment; once the new row is dropped,
            // that record is row 1 again.
            clickCell(2, 1);
        } else {
            // Right leads to (1, 1), so the inserted row was current in column 0, and Down is then
            // pressed from column 1.
            QTest::keyClick(grid, Qt::Key_Right);
            QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
            QTest::keyClick(grid, Qt::Key_Down);
        }
        // The untouched new row is gone, and the record the user moved to, ID 4, is current in
        // column 1.
        QCOMPARE(tillg->RecordCount(), 3);
        QCOMPARE(id(), QStringLiteral("4"));
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));

        QTest::keyClicks(grid, QStringLiteral("7"));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, QStringLiteral("77"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(tillg->FieldByName(QStringLiteral("Varde"))->AsFloat(), 777.0);
        tillg->Post();
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 4")).toDouble(), 777.0);
        // ID 5 keeps its amount and name, so the typed value did not land on the row below.
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Varde FROM Tillg WHERE ID = 5")).toDouble(),
                 1250000.0);
        QCOMPARE(file->FileValue(QStringLiteral("SELECT Tillgang FROM Tillg WHERE ID = 5")).toString(),
                 QStringLiteral("Hus"));
    }

    void fittingFillsTheGridsRoom()
    {
        // A grid of its own, sized by nothing but the test.
        TDBGrid fitted;
        fitted.SetDataSource(source.get());
        fitted.SetOptions(dgTitles | dgColLines | dgRowLines);
        // Starting widths of 100 and 50, before any fitting.
        fitted.SetColumnWidth(0, 100);
        fitted.SetColumnWidth(1, 50);
        fitted.resize(320, 200);
        fitted.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fitted));
        const TGridFitMetrics metrics = GridFitMetrics(&fitted);
        QCOMPARE(metrics.Width, 320);
        QVERIFY(metrics.ColLines);
        QVERIFY(!metrics.Indicator);
        // FitGridColumns must give the same result as the pure FitColumnWidths on the same widths
        // and metrics. With 1, column 0 keeps its 100.
        FitGridColumns(&fitted, 1);
        QCOMPARE(fitted.ColumnWidth(0), 100);
        QCOMPARE(fitted.ColumnWidth(1), FitColumnWidths({100, 50}, 1, metrics)[1]);
        QCOMPARE(fitted.columnWidth(1), fitted.ColumnWidth(1));
        FitGridColumns(&fitted, -1);
        // The computation is checked on the widths the grid holds after the first fit, because
        // FitGridColumns starts from those.
        const std::vector<int> proportional = FitColumnWidths({100, fitted.ColumnWidth(1)}, -1, metrics);
        QCOMPARE(fitted.ColumnWidth(0), proportional[0]);

        // With the row indicator, as the time log has it, the fitted columns fill the grid without
        // needing a horizontal scroll bar.
        fitted.SetOptions(fitted.Options() | dgIndicator);
        FitGridColumns(&fitted, -1);
        // Lets the view update its scroll bar before the maximum is read.
        QApplication::processEvents();
        QCOMPARE(fitted.horizontalScrollBar()->maximum(), 0);
        // The fitted columns still fill most of the 320-pixel width, more than 270, even with the
        // indicator taking room.
        QVERIFY(fitted.ColumnWidth(0) + fitted.ColumnWidth(1) > 320 - 50);
    }

    void navigatorButtonsFollowTheState()
    {
        // Parented to the window but not placed in the layout; only its buttons' states are
        // checked.
        auto* navigator = new TDBNavigator(window);
        navigator->SetVisibleButtons(
            {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
        // Each hint is split at "|": the part before it becomes the button's tool tip and the part
        // after it the status tip, as the next checks show.
        navigator->SetHints({"Första|Gå till första raden", "Föregående|Gå till föregående rad",
                             "Nästa|Gå till nästa rad", "Sista|Gå till sista raden",
                             "Addera|Lägge till en rad", "Radera|Ta bort en rad", "Redigera|Ändra en rad",
                             "Spara|Spara aktuella ändringar", "Ångra|Ångra ej sparade ändringar"});
        navigator->SetDataSource(source.get());
        QCOMPARE(navigator->Button(nbPost)->toolTip(), QStringLiteral("Spara"));
        QCOMPARE(navigator->Button(nbPost)->statusTip(), QStringLiteral("Spara aktuella ändringar"));
        // Refresh is not in the visible list, so its button is hidden.
        QVERIFY(!navigator->Button(nbRefresh)->isVisibleTo(navigator));

        // Builds one '1' or '0' per visible button in VisibleButtons order: First, Prior, Next,
        // Last, Insert, Delete, Edit, Post, Cancel.
        auto enabled = [&] {
            QString states;
            for (TNavigateBtn b : navigator->VisibleButtons())
                states += navigator->Button(b)->isEnabled() ? u'1' : u'0';
            return states;
        };
        // On the first record First and Prior are off, and so are Post and Cancel, because nothing
        // is being edited.
        QCOMPARE(enabled(), QStringLiteral("001111100"));
        navigator->Button(nbNext)->click();
        QCOMPARE(tillg->RecNo(), 2);
        QCOMPARE(enabled(), QStringLiteral("111111100"));
        navigator->Button(nbEdit)->click();
        QCOMPARE(tillg->State(), dsEdit);
        // While editing, Edit is off and Post and Cancel are on; the move buttons stay on.
        QCOMPARE(enabled(), QStringLiteral("111111011"));
        navigator->Button(nbCancel)->click();
        QCOMPARE(tillg->State(), dsBrowse);
        // A deletion that the dataset declines silently leaves the row and shows nothing.
        tillg->BeforeDelete = [](TDataSet*) {
            Abort();
        };
        navigator->Button(nbDelete)->click();
        QCOMPARE(tillg->RecordCount(), 3);
        tillg->BeforeDelete = nullptr;
        // Delete asks nothing; insert puts the new row at the current position.
        navigator->Button(nbDelete)->click();
        QCOMPARE(dialogs->Calls.size(), 0);
        QCOMPARE(tillg->RecordCount(), 2);
        navigator->Button(nbInsert)->click();
        QCOMPARE(tillg->State(), dsInsert);
        // The grid's current row is RecNo − 1, so the new row sits where the cursor was.
        QCOMPARE(grid->currentIndex().row(), tillg->RecNo() - 1);
        navigator->Button(nbCancel)->click();
        navigator->Button(nbLast)->click();
        // On the last record Next and Last are off, the mirror of the first-record state.
        QCOMPARE(enabled(), QStringLiteral("110011100"));

        tillg->Close();
        // A closed table turns off every button.
        QCOMPARE(enabled(), QStringLiteral("000000000"));
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test
// function.
QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
