// The time log on real case files: the pricing of each row at the hourly rate, the total, the rate
// applied to the rows marked by clicks and keys, today's date, the deletion question, an undone edit,
// numbers that cannot be priced, and the rate kept from one opening to the next.
#include "EditorFixture.h"

#include "casedb/fDataModule.h"
#include "controls/Numedit.h"
#include "editor/fTid.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>

class TestTimeLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TEditorFixture> Fx;
    std::unique_ptr<TRecordingDialogs> dialogs;
    QString file;
    TFormTid* form = nullptr;

    // Three logged rows priced at 600 an hour.
    static QString threeRows()
    {
        return QStringLiteral(
            "INSERT INTO Tid (ID, Datum, Atgard, Minuter, Utlagg, Summa) VALUES "
            "(11, '2024-03-01', 'Möte', 60, NULL, 600), (12, '2024-03-02', 'Brev', 30, NULL, 300), "
            "(13, '2024-03-03', 'Samtal', 90, NULL, 900);");
    }

    // A case with the given rows, its counter at 20, and the time log open on it at the rate.
    void openLog(int rate, const QString& sql = QString())
    {
        TEditorFixture::MakeCase(file, QStringLiteral("UPDATE System SET SenasteID = 20;") + sql);
        DM->ADOConnection->SetFileName(file);
        DM->TableSystem->Open();
        AppSettings->SetTimtaxa(rate);
        showLog();
    }

    // A new time-log window on the case opened, shown and active.
    void showLog()
    {
        form = new TFormTid;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    double fileValue(const QString& sql) const { return TEditorFixture::Value(file, sql).toDouble(); }
    int rows() const
    {
        return TEditorFixture::Value(file, QStringLiteral("SELECT COUNT(*) FROM Tid")).toInt();
    }
    double total() const { return form->EditSumma->GetValue(); }
    TDBGrid* grid() const { return form->DBGridTid; }
    QModelIndex cell(int row, int column) const { return grid()->model()->index(row, column); }

    // Types into a cell of the grid as the user does and leaves the cell with Tab.
    void typeCell(int row, int column, const QString& text)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(cell(row, column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, "the cell's editor is open");
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& call : dialogs->Calls)
            if (call.Kind == TRecordingDialogs::TKind::Message)
                texts.append(call.Text);
        return texts;
    }

    // Four rows priced at 600 an hour, each with other minutes.
    static QString fourRows()
    {
        return threeRows() + QStringLiteral("INSERT INTO Tid (ID, Datum, Atgard, Minuter, Utlagg, Summa) "
                                            "VALUES (14, '2024-03-04', 'Resa', 15, NULL, 150);");
    }
    // A click on a cell as the user makes it: on the open editor when it covers the cell.
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = grid()->visualRect(cell(row, column)).center();
        QWidget* target = grid()->viewport()->childAt(at);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(grid()->viewport(), at));
        else
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, at);
    }
    // The text the current cell shows: its editor's when one is open.
    QString shownText(int row, int column) const
    {
        if (auto* editor = qobject_cast<QLineEdit*>(grid()->indexWidget(cell(row, column))))
            return editor->text();
        return cell(row, column).data().toString();
    }
    QList<int> markedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->selectionModel()->isRowSelected(row, QModelIndex()))
                rows.append(row);
        return rows;
    }

private slots:
    void init()
    {
        AppFormatSettings = TFormatSettings::Swedish();
        Fx = std::make_unique<TEditorFixture>();
        dialogs = std::make_unique<TRecordingDialogs>();
        file = Fx->InData(QStringLiteral("Ek.skf"));
        AppSettings = new TSettings(Fx->InData(QStringLiteral("Skiftra.ini")));
        // The grid never asks the view to open an editor where none can open.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^edit: ")));
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        DM->TableSystem->Close();
        DM->ADOConnection->Close();
        delete AppSettings;
        AppSettings = nullptr;
        dialogs.reset();
        Fx.reset();
    }

    void pricing_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("outlay");
        QTest::addColumn<double>("amount");
        QTest::newRow("45 minutes and an outlay") << 900 << "45"
                                                  << "120" << 795.0;
        QTest::newRow("one minute at 900") << 900 << "1"
                                           << "" << 15.0;
        QTest::newRow("16.67 rounds up") << 1000 << "1"
                                         << "" << 17.0;
        QTest::newRow("1.5 to the even 2") << 90 << "1"
                                           << "" << 2.0;
        QTest::newRow("4.5 to the even 4") << 90 << "3"
                                           << "" << 4.0;
        QTest::newRow("outlay alone, half to even") << 900 << ""
                                                    << "250,5" << 250.0;
        QTest::newRow("decimal minutes") << 600 << "0,5"
                                         << "0,25" << 5.0;
    }
    // Each row's amount is the rate per minute times the minutes plus the outlay, rounded whole
    // with a half to the even neighbour; it is posted and counted in the total at once.
    void pricing()
    {
        QFETCH(int, rate);
        QFETCH(QString, minutes);
        QFETCH(QString, outlay);
        QFETCH(double, amount);
        openLog(rate);
        QCOMPARE(total(), 0.0);
        form->BitBtn2->click();
        QCOMPARE(grid()->SelectedIndex(), 0);
        QCOMPARE(fileValue(QStringLiteral("SELECT SenasteID FROM System")), 21.0);
        typeCell(0, 1, QStringLiteral("Genomgång"));
        if (!minutes.isEmpty())
            typeCell(0, 2, minutes);
        if (!outlay.isEmpty())
            typeCell(0, 3, outlay);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 21")), amount);
        QCOMPARE(total(), amount);
        QCOMPARE(grid()->model()->index(0, 4).data().toString(),
                 FormatFloat(QStringLiteral("#,##0"), amount));
    }

    // The rate goes only to the marked rows, when asked; a typed amount stays until its row's
    // minutes change or the rate is applied to it.
    void rateAppliesToMarkedRowsOnly()
    {
        openLog(600, threeRows());
        QCOMPARE(total(), 1800.0);
        typeCell(1, 4, QStringLiteral("999"));
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 12")), 999.0);
        // The total counts the typed amount at once.
        QCOMPARE(total(), 2499.0);
        // A new rate typed and not yet left changes no row by itself.
        form->NumericEditTimTaxa->setFocus();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("1200"));
        QCOMPARE(fileValue(QStringLiteral("SELECT SUM(Summa) FROM Tid")), 2499.0);
        // Rows 1 and 3 marked; row 2 current but not marked.
        const auto click = [this](int row) {
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid()->visualRect(cell(row, 1)).center());
        };
        click(0);
        click(2);
        form->TableTid->SetRecNo(2);
        QCOMPARE(grid()->SelectedRows().size(), 2);
        QCOMPARE(form->TableTid->RecNo(), 2);
        form->NytimtaxaClick();
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 11")), 1200.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 12")), 999.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 13")), 1800.0);
        QCOMPARE(total(), 3999.0);
        QCOMPARE(form->NumericEditTimTaxa->GetNumber(), 1200);
        // Not stored by the command.
        QCOMPARE(AppSettings->GetTimtaxa(), 600);
        // The minutes of the typed row reprice it at the rate shown.
        typeCell(1, 2, QStringLiteral("15"));
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 12")), 300.0);
        QCOMPARE(total(), 3300.0);
        // Nothing marked: only the rate field is made whole and the total counted again.
        grid()->clearSelection();
        form->NumericEditTimTaxa->SetValue(1500.5);
        form->NytimtaxaClick();
        QCOMPARE(form->NumericEditTimTaxa->GetValue(), 1500.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT SUM(Summa) FROM Tid")), 3300.0);
    }

    // Minutes or an outlay too large to price, and a rate too large to keep, are refused where
    // they are typed; nothing is stored from them, and a good value typed next is taken.
    void numbersThatDoNotFit()
    {
        openLog(900, threeRows());
        typeCell(0, 2, QStringLiteral("1e300"));
        QTRY_COMPARE(messages().size(), 1);
        QVERIFY2(messages().at(0).contains(QStringLiteral("Minuter")), qPrintable(messages().at(0)));
        QCOMPARE(fileValue(QStringLiteral("SELECT Minuter FROM Tid WHERE ID = 11")), 60.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 11")), 600.0);
        QVERIFY(std::isfinite(total()));
        // The editor comes back with the refused text; the next edit is taken.
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                    editor->text() == "1e300");
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("40"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 11")), 600.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Minuter FROM Tid WHERE ID = 11")), 40.0);
        typeCell(0, 3, QStringLiteral("1e200"));
        QTRY_COMPARE(messages().size(), 2);
        QVERIFY(messages().at(1).contains(QStringLiteral("Utlägg")));
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 11")), 600.0);
        form->TableTid->Cancel();

        // A rate beyond the whole numbers the setting keeps: the rate field's own error, when
        // applied while still typed and when left.
        dialogs->Calls.clear();
        form->NumericEditTimTaxa->setFocus();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("99999999999"));
        grid()->selectAll();
        form->NytimtaxaClick();
        QCOMPARE(messages(), QStringList{QStringLiteral("Felaktigt värde")});
        QCOMPARE(fileValue(QStringLiteral("SELECT SUM(Summa) FROM Tid")), 1800.0);
        QTest::keyClick(form->NumericEditTimTaxa, Qt::Key_Tab);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().at(1), QStringLiteral("Felaktigt värde"));
        QCOMPARE(QApplication::focusWidget(), form->NumericEditTimTaxa);
        form->NumericEditTimTaxa->selectAll();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("950"));
        QTest::keyClick(form->NumericEditTimTaxa, Qt::Key_Tab);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(form->NumericEditTimTaxa->GetNumber(), 950);
    }

    // F5 puts today's date into the date column only.
    void todaysDateInTheDateColumnOnly()
    {
        openLog(900, threeRows());
        const QString today = QDate::currentDate().toString(AppFormatSettings.ShortDateFormat);
        grid()->setFocus();
        grid()->setCurrentIndex(cell(1, 1));
        key(Qt::Key_F5);
        QCOMPARE(form->TableTid->State(), dsBrowse);
        QCOMPARE(form->TableTidDatum->AsString(), QStringLiteral("2024-03-02"));
        grid()->setCurrentIndex(cell(1, 0));
        key(Qt::Key_F5);
        QCOMPARE(form->TableTidDatum->AsString(), today);
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(form->TableTid->State(), dsBrowse);
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT Datum FROM Tid WHERE ID = 12")).toString(),
            today);
        // Text typed into the date cell before F5 does not come back over the date.
        grid()->setCurrentIndex(cell(2, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("igår"));
        key(Qt::Key_F5);
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT Datum FROM Tid WHERE ID = 13")).toString(),
            today);
    }

    void todaysDateStartsTheFirstRow()
    {
        openLog(900);
        grid()->setFocus();
        key(Qt::Key_F5);
        QCOMPARE(form->TableTid->State(), dsInsert);
        QCOMPARE(form->TableTidID->AsInteger(), 21);
        QVERIFY(!form->TableTidDatum->AsString().isEmpty());
    }

    // Ctrl+W, the menu item and the navigator ask first; a declined question changes nothing,
    // and while a row is being edited Ctrl+W does nothing at all.
    void deletionQuestion()
    {
        openLog(900, threeRows());
        grid()->setFocus();
        grid()->setCurrentIndex(cell(0, 1));
        dialogs->Answers.enqueue(mrCancel);
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(messages(), QStringList{QStringLiteral("Är du säker på att du vill radera aktiv rad?")});
        QCOMPARE(rows(), 3);
        QCOMPARE(total(), 1800.0);
        dialogs->Answers.enqueue(mrOk);
        form->DBNavigator1->BtnClick(nbDelete);
        QCOMPARE(rows(), 2);
        QCOMPARE(total(), 1200.0);
        dialogs->Answers.enqueue(mrOk);
        form->Radera1->trigger();
        QCOMPARE(rows(), 1);
        QCOMPARE(total(), 900.0);
        // While editing, the item is disabled and its key does nothing.
        dialogs->Calls.clear();
        form->TableTid->Edit();
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(dialogs->Calls.size(), 0);
        key(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(form->TableTid->State(), dsBrowse);
        dialogs->Answers.enqueue(mrOk);
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(rows(), 0);
        QCOMPARE(total(), 0.0);
    }

    void undoDropsTheTypedText_data()
    {
        QTest::addColumn<QString>("undo");
        QTest::addColumn<bool>("newRow");
        for (const char* undo : {"Ctrl+R", "Redigera > Ångra", "navigator", "Esc"}) {
            QTest::addRow("%s, changed row", undo) << undo << false;
            QTest::addRow("%s, new row", undo) << undo << true;
        }
    }
    // Whichever way an edit is undone, the text still typed in the open cell goes with it: the
    // cell shows the stored text again, and leaving the row (a click on another) stores nothing.
    void undoDropsTheTypedText()
    {
        QFETCH(QString, undo);
        QFETCH(bool, newRow);
        openLog(600, threeRows());
        if (newRow) {
            QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
            QCOMPARE(form->TableTid->State(), dsInsert);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else {
            clickCell(0, 1);
        }
        const int row = newRow ? 3 : 0;
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, "the cell's editor has the focus");
        QCOMPARE(grid()->currentIndex(), cell(row, 1));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Fel text"));
        QVERIFY(form->TableTid->State() == dsEdit || form->TableTid->State() == dsInsert);
        if (undo == "Ctrl+R") {
            key(Qt::Key_R, Qt::ControlModifier);
        } else if (undo == "Redigera > Ångra") {
            form->RedigeraClick();
            QVERIFY(form->Angra1->isEnabled());
            form->Angra1->trigger();
        } else if (undo == "navigator") {
            QTest::mouseClick(form->DBNavigator1->Button(nbCancel), Qt::LeftButton);
        } else {
            key(Qt::Key_Escape);
        }
        // Esc drops the cell's text and leaves the row's edit to a second Esc, as a grid does; the
        // commands take the whole edit back at once, and the row indicator says so.
        if (undo != "Esc") {
            QCOMPARE(form->TableTid->State(), dsBrowse);
            QCOMPARE(grid()->model()->rowCount(), 3);
            QCOMPARE(grid()->model()->headerData(form->TableTid->RecNo() - 1, Qt::Vertical).toString(),
                     QStringLiteral("\u25B8"));
        }
        if (!newRow)
            QTRY_COMPARE(shownText(0, 1), QStringLiteral("Möte"));
        clickCell(2, 1);
        QCOMPARE(form->TableTid->RecNo(), 3);
        clickCell(1, 2);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(rows(), 3);
        QCOMPARE(TEditorFixture::Value(file, QStringLiteral("SELECT group_concat(Atgard, ', ') FROM Tid"))
                     .toString(),
                 QStringLiteral("Möte, Brev, Samtal"));
        // The next edit of the row is taken as usual.
        clickCell(0, 1);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Nytt samtal"));
        clickCell(2, 1);
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT Atgard FROM Tid WHERE ID = 11")).toString(),
            QStringLiteral("Nytt samtal"));
    }

    void marksAreTheRowsRepriced_data()
    {
        // Steps: cR,C plain click on row R column C; ^R,C Ctrl+click; +R,C Shift+click; T Tab;
        // B Shift+Tab; D Down; SD Shift+Down; SU Shift+Up. Rows are marked by what the steps chose.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("a row reached by Tab, then Ctrl+click") << "c0,4 T ^3,1" << QList<int>{3};
        QTest::newRow("Ctrl+click on the editor's cell") << "c1,1 ^1,1" << QList<int>{1};
        QTest::newRow("Ctrl+click, Ctrl+click, Ctrl+click on the editor's cell")
            << "^0,1 ^2,1 ^2,1" << QList<int>{0};
        QTest::newRow("Ctrl+click a marked row again") << "^0,1 ^2,1 ^0,2" << QList<int>{2};
        QTest::newRow("Tab within the row keeps the marks") << "^0,1 ^2,1 T T" << QList<int>{0, 2};
        QTest::newRow("Tab to the next row clears them") << "^0,1 ^2,4 T" << QList<int>{};
        QTest::newRow("Shift+Tab to the row above clears them") << "^1,1 ^2,0 B" << QList<int>{};
        QTest::newRow("plain click on another row clears them") << "^0,1 ^2,1 c3,2" << QList<int>{};
        QTest::newRow("Shift+Down twice from a clicked row") << "c1,1 SD SD" << QList<int>{1, 2, 3};
        QTest::newRow("Shift+Down after Tab") << "c0,4 T SD" << QList<int>{1, 2};
        QTest::newRow("Shift+Down, then back up") << "c1,2 SD SD SU" << QList<int>{1, 2};
        QTest::newRow("Down after marking clears") << "c0,1 SD D" << QList<int>{};
        QTest::newRow("Shift+click") << "c0,1 +2,1" << QList<int>{0, 1, 2};
        QTest::newRow("Ctrl+click, then Shift+Up") << "^1,1 ^3,1 SU" << QList<int>{2, 3};
        QTest::newRow("nothing marked") << "c2,1 T T" << QList<int>{};
    }
    // The rows marked on screen are exactly the rows "Uppdatera timtaxa" reprices, whatever mix of
    // clicks, Ctrl+clicks, Shift+arrows and Tab marked them; the current row is not repriced for
    // being current, and the marks stay shown while the rate field has the focus.
    void marksAreTheRowsRepriced()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, marked);
        openLog(600, fourRows());
        grid()->setFocus();
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            const QChar kind = step.at(0);
            if (kind == 'c' || kind == '^' || kind == '+') {
                const QStringList at = step.mid(1).split(QLatin1Char(','));
                clickCell(at[0].toInt(), at[1].toInt(),
                          kind == '^'   ? Qt::ControlModifier
                          : kind == '+' ? Qt::ShiftModifier
                                        : Qt::NoModifier);
            } else if (step == "T") {
                key(Qt::Key_Tab);
            } else if (step == "B") {
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (step == "D" || step == "SD") {
                key(Qt::Key_Down, step == "SD" ? Qt::ShiftModifier : Qt::NoModifier);
            } else if (step == "SU") {
                key(Qt::Key_Up, Qt::ShiftModifier);
            } else {
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(markedRows(), marked);
        QCOMPARE(grid()->SelectedRows().size(), marked.size());

        // The marks show while the rate is typed: a marked row is drawn unlike an unmarked one.
        QTest::mouseClick(form->NumericEditTimTaxa, Qt::LeftButton);
        QTRY_VERIFY(form->NumericEditTimTaxa->hasFocus());
        const int current = form->TableTid->RecNo() - 1;
        const QImage shot = grid()->viewport()->grab().toImage();
        const auto colour = [&](int row) {
            const QRect r = grid()->visualRect(cell(row, 3));
            return shot.pixelColor(r.right() - 2, r.center().y());
        };
        QColor unmarked;
        for (int row = 0; row < 4; ++row)
            if (!marked.contains(row) && row != current)
                unmarked = colour(row);
        for (int row : marked)
            if (unmarked.isValid())
                QVERIFY2(colour(row) != unmarked,
                         qPrintable(QStringLiteral("row %1 not shown marked").arg(row)));

        form->NumericEditTimTaxa->selectAll();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("1200"));
        form->RedigeraClick();
        form->Nytimtaxa->trigger();
        QCOMPARE(messages(), QStringList());
        const double minutes[] = {60, 30, 90, 15};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = %1").arg(11 + row)),
                     minutes[row] * (marked.contains(row) ? 20 : 10));
        QCOMPARE(markedRows(), marked);
    }

    // A stored date or figure entered and left without typing, by Tab or by a click on another
    // row, keeps what the file holds to the last bit once the window has closed; so does the
    // rate entered and left the same way.
    void untouchedValuesKept_data()
    {
        QTest::addColumn<int>("column"); // -1: the rate
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("byClick");
        for (bool byClick : {false, true}) {
            const char* how = byClick ? "click" : "Tab";
            QTest::addRow("date, %s", how) << 0 << "2024-03-05" << byClick;
            QTest::addRow("date with a time, %s", how) << 0 << "2024-03-05T13:45:00" << byClick;
            QTest::addRow("minutes, %s", how) << 2 << "2024-03-05" << byClick;
            QTest::addRow("outlay, %s", how) << 3 << "2024-03-05" << byClick;
            QTest::addRow("amount, %s", how) << 4 << "2024-03-05" << byClick;
            QTest::addRow("rate, %s", how) << -1 << "2024-03-05" << byClick;
        }
    }
    void untouchedValuesKept()
    {
        QFETCH(int, column);
        QFETCH(QString, date);
        QFETCH(bool, byClick);
        // The amount is not the one the rate would give: it was stored so, and stays so.
        openLog(1250,
                QStringLiteral("INSERT INTO Tid (ID, Datum, Atgard, Taxa, Minuter, Utlagg, Summa) VALUES "
                               "(11, '%1', 'Möte', 1234567, 90.5, 150000.5, 2.5), "
                               "(12, '2024-03-06', 'Brev', 0.5, 30, NULL, 1234567);")
                    .arg(date));
        const QString row = QStringLiteral(
            "SELECT group_concat(typeof(Datum) || ':' || quote(Datum) || ' ' || typeof(Taxa) || ':' || "
            "quote(Taxa) || "
            "' ' || typeof(Minuter) || ':' || quote(Minuter) || ' ' || typeof(Utlagg) || ':' || "
            "quote(Utlagg) || ' ' "
            "|| typeof(Summa) || ':' || quote(Summa), '; ') FROM (SELECT * FROM Tid ORDER BY ID)");
        const QString before = TEditorFixture::Value(file, row).toString();
        QWidget* entered = nullptr;
        if (column < 0) {
            entered = form->NumericEditTimTaxa;
            QTest::mouseClick(entered, Qt::LeftButton);
        } else {
            const QRect r = grid()->visualRect(cell(0, column));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            entered = QApplication::focusWidget();
        }
        QTRY_VERIFY(entered->hasFocus());
        if (byClick) {
            const QRect r = grid()->visualRect(cell(1, 1));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            QTest::keyClick(entered, Qt::Key_Tab);
        }
        QTRY_VERIFY(!entered->hasFocus());
        form->Avsluta1->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(messages(), QStringList());
        QCOMPARE(TEditorFixture::Value(file, row).toString(), before);
        QCOMPARE(AppSettings->GetTimtaxa(), 1250);
    }

    // The rate is read when the window opens and stored when it closes, for every case.
    void rateKeptForTheNextOpening()
    {
        openLog(900, threeRows());
        QCOMPARE(form->NumericEditTimTaxa->GetNumber(), 900);
        form->NumericEditTimTaxa->setFocus();
        form->NumericEditTimTaxa->selectAll();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("750"));
        grid()->setFocus();
        // A row being edited is posted as the window closes.
        typeCell(0, 1, QStringLiteral("Nytt"));
        form->TableTid->Edit();
        form->TableTidAtgard->SetAsString(QStringLiteral("Ändrat"));
        form->Avsluta1->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(!form->TableTid->Active());
        QCOMPARE(AppSettings->GetTimtaxa(), 750);
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT Atgard FROM Tid WHERE ID = 11")).toString(),
            QStringLiteral("Ändrat"));
        delete form;
        form = new TFormTid;
        QCOMPARE(form->NumericEditTimTaxa->GetNumber(), 750);
    }

    // What is still being typed in a cell is kept, by Ctrl+S and by the close box, and counts in
    // the total.
    void typedCellKept()
    {
        openLog(600, threeRows());
        grid()->setFocus();
        grid()->setCurrentIndex(cell(2, 4));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("1000"));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(form->TableTid->State(), dsBrowse);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 13")), 1000.0);
        QCOMPARE(total(), 1900.0);

        grid()->setCurrentIndex(cell(1, 2));
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("45"));
        form->close();
        QVERIFY(!form->TableTid->Active());
        QCOMPARE(fileValue(QStringLiteral("SELECT Minuter FROM Tid WHERE ID = 12")), 45.0);
        QCOMPARE(fileValue(QStringLiteral("SELECT Summa FROM Tid WHERE ID = 12")), 450.0);
    }

    // However wide the screen's font, the opened log shows whole dates and amounts: the columns
    // are as wide as their characters and together fill the grid.
    void columnsNotCutWhenOpened()
    {
        openLog(900, threeRows());
        const QFontMetrics fm(grid()->font());
        const int digit = fm.horizontalAdvance(u'0');
        QVERIFY2(grid()->ColumnWidth(0) >= 10 * digit + 4 &&
                     grid()->ColumnWidth(0) > fm.horizontalAdvance(QStringLiteral("2024-03-01")),
                 qPrintable(QString::number(grid()->ColumnWidth(0))));
        for (int column = 2; column < 5; ++column)
            QVERIFY(grid()->ColumnWidth(column) >= 12 * digit + 4);
        int used = 0;
        for (int column = 0; column < grid()->ColumnCount(); ++column)
            used += grid()->ColumnWidth(column) + 1;
        QVERIFY(used <= grid()->viewport()->width());
        // Made narrower by hand, the description gives up the width.
        const int date = grid()->ColumnWidth(0);
        form->resize(form->width() - 60, form->height());
        QTRY_COMPARE(grid()->ColumnWidth(0), date);
    }

    void refusedRateNeverStored_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Stäng") << "Stäng";
        QTest::newRow("report") << "report";
    }
    // A rate still being typed that the field refuses is never stored, nor cut to a rate that
    // nobody typed: the menu's commands refuse it with the field's own error, and the close box
    // drops it for the rate last accepted.
    void refusedRateNeverStored()
    {
        QFETCH(QString, way);
        openLog(600, threeRows());
        form->NumericEditTimTaxa->setFocus();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("1200"));
        QTest::keyClick(form->NumericEditTimTaxa, Qt::Key_Tab);
        form->NumericEditTimTaxa->setFocus();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("99999999999"));
        if (way == "close box") {
            form->close();
            QCOMPARE(messages(), QStringList());
            QCOMPARE(AppSettings->GetTimtaxa(), 1200);
            return;
        }
        (way == "Stäng" ? form->Avsluta1 : form->Genereradokument1)->trigger();
        QCOMPARE(messages(), QStringList{QStringLiteral("Felaktigt värde")});
        QCOMPARE(AppSettings->GetTimtaxa(), 600);
        QVERIFY(form->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->NumericEditTimTaxa);
        // Typed again, the rate is taken.
        form->NumericEditTimTaxa->selectAll();
        QTest::keyClicks(form->NumericEditTimTaxa, QStringLiteral("950"));
        form->Avsluta1->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(AppSettings->GetTimtaxa(), 950);
    }

    void untouchedNewRowNotKept_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("Stäng") << false;
    }
    // A new row that nothing was typed into is not kept as an empty entry when the window
    // closes; one whose cell is still being typed is.
    void untouchedNewRowNotKept()
    {
        QFETCH(bool, closeBox);
        const auto closeLog = [this, closeBox] {
            if (closeBox)
                form->close();
            else
                form->Avsluta1->trigger();
            QVERIFY(!form->isVisible());
        };
        openLog(600, threeRows());
        form->BitBtn2->click();
        QCOMPARE(form->TableTid->State(), dsInsert);
        closeLog();
        QCOMPARE(messages(), QStringList());
        QCOMPARE(rows(), 3);

        delete form;
        showLog();
        form->BitBtn2->click();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("2024-03-04"));
        closeLog();
        QCOMPARE(rows(), 4);
        QCOMPARE(
            TEditorFixture::Value(file, QStringLiteral("SELECT Datum FROM Tid WHERE ID = 22")).toString(),
            QStringLiteral("2024-03-04"));
    }

    // A row the file refuses while the rate is applied keeps its amount, the rows priced before it
    // stay priced, and the total is that of the rows in the file.
    void rateFailingHalfway()
    {
        openLog(600,
                threeRows() + QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tid WHEN NEW.ID = 12 "
                                             "BEGIN SELECT RAISE(ABORT, 'disken är full'); END;"));
        grid()->selectAll();
        form->NumericEditTimTaxa->SetValue(1200);
        form->Nytimtaxa->trigger();
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().at(0).contains(file), qPrintable(messages().at(0)));
        QCOMPARE(form->TableTid->State(), dsBrowse);
        QCOMPARE(TEditorFixture::Value(
                     file, QStringLiteral("SELECT group_concat(ID || ':' || Summa, ' ') FROM Tid"))
                     .toString(),
                 QStringLiteral("11:1200.0 12:300.0 13:900.0"));
        QCOMPARE(total(), 2400.0);
        // Nothing is left pending to fail again as the window closes.
        form->close();
        QCOMPARE(messages().size(), 1);
    }

    void menu()
    {
        openLog(0);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tidredovisning"));
        QStringList items;
        for (QAction* top : form->MainMenu->actions()) {
            items.append(top->text());
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    items.append(a->isSeparator() ? QStringLiteral("-")
                                                  : a->text() + QLatin1Char(' ') + a->shortcut().toString());
        }
        QCOMPARE(items, (QStringList{"&Arkiv", "S&kriv ut... ", "-", "&Stäng ", "&Redigera", "&Addera Ctrl+Q",
                                     "Ra&dera Ctrl+W", "R&edigera Ctrl+E", "&Spara Ctrl+S", "Ång&ra Ctrl+R",
                                     "Nästa Ctrl+Down", "Föregående Ctrl+Up", "-", "&Datum F5", "-",
                                     "&Uppdatera timtaxa ", "&Hjälp"}));
        QCOMPARE(form->DBNavigator1->Button(nbInsert)->toolTip(), QStringLiteral("Addera"));
        QCOMPARE(form->DBNavigator1->Button(nbInsert)->statusTip(), QStringLiteral("Lägge till en rad"));
    }
};

QTEST_MAIN(TestTimeLog)
#include "tst_timelog.moc"
