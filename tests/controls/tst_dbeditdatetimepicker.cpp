// The data-aware date picker on a real case file: the mask given to the field, typing, the
// calendar opened from the keyboard, picked days, emptied dates and where the focus ends.
#include "controls/DBEditDateTimePicker.h"
#include "platform/data/DataSource.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/DateEditMask.h"
#include "platform/format/Format.h"
#include "platform/sql/Sql.h"
#include "tests/platform/dbctrls/CaseFixture.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QtTest>
#include <QVBoxLayout>

// Each test slot gets a fresh window holding a plain edit, the picker and another plain edit, in
// that order, so that Tab and Backtab move focus through the picker from one neighbour to the
// other.
class TestDBEditDateTimePicker : public QObject, public TCaseWindowFixture
{
    Q_OBJECT

    TTable* skf = nullptr;
    // The neighbours give focus a real place to come from and go to; moving focus to after is what
    // makes the picker check and store its text, as the tests that expect dialogs on leaving show.
    QLineEdit* before = nullptr;
    TDBEditDateTimePicker* picker = nullptr;
    QLineEdit* after = nullptr;

    // Looks the field up on skf at each call, so after skf is replaced by a reopened table the
    // tests read the new table's field.
    TField* field(const char* name) const { return skf->FieldByName(QString::fromLatin1(name)); }
    void bind(const char* name)
    {
        picker->SetDataSource(source.get());
        picker->SetDataField(QString::fromLatin1(name));
    }
    // Uses TabFocusReason as a user tabbing in would, which the focus test shows puts the caret in
    // the inner edit.
    void enter() { picker->setFocus(Qt::TabFocusReason); }
    void leave() { after->setFocus(Qt::TabFocusReason); }
    // Reads the column straight from the file with SQL, so a test sees what Post really wrote
    // rather than the field's value; a stored date and time reads back as "2001-06-15T14:30:00".
    QString fileText(const char* column)
    {
        return file->FileValue(QStringLiteral("SELECT %1 FROM Skf").arg(QString::fromLatin1(column)))
            .toString();
    }
    // The wait's result is ignored: the calendar window, or null after five seconds, is returned
    // and each caller checks it.
    QCalendarWidget* waitForCalendar()
    {
        (void)QTest::qWaitFor([this] { return picker->CalendarWindow() != nullptr; }, 5000);
        return picker->CalendarWindow();
    }
    // Picks the day right of the selected one with the keyboard, as a user would.
    void pickNextDay()
    {
        // The keys below go to whatever widget has focus, so the helper first waits until focus is
        // inside the calendar; otherwise Right and Return would land in the edit.
        QCalendarWidget* calendar = waitForCalendar();
        QVERIFY(calendar);
        QTRY_VERIFY(QApplication::focusWidget() && calendar->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The pick is only complete once the popup has closed, which can happen after the key
        // click returns.
        QTRY_VERIFY(!picker->DroppedDown());
    }

private slots:
    void init()
    {
        // The fixture's table named "Skf" holds one record; the tests rely on its GiftDatum being
        // 2001-06-15 14:30 and its AnsokanDatum being empty.
        setUp(QStringLiteral("Skf"));
        skf = table.get();
        before = new QLineEdit(window);
        picker = new TDBEditDateTimePicker(window);
        after = new QLineEdit(window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        QVERIFY(showWindow());
        // Focus starts outside the picker, so that enter() is a real focus change into it.
        before->setFocus();
    }

    void cleanup()
    {
        tearDown();
        // AppFormatSettings is global and some tests set it from another locale, so each test
        // restores the Swedish settings for the next.
        AppFormatSettings = TFormatSettings::Swedish();
    }

    void maskIsGivenToTheFieldOnce_data()
    {
        QTest::addColumn<QString>("ownMask");
        QTest::addColumn<bool>("autoApply");
        QTest::addColumn<QString>("maskAfterEntering");
        // Without a mask of its own, the field takes the default date mask on entry; a mask of its
        // own is kept; with auto apply off no mask is set at all.
        QTest::newRow("field without a mask") << "" << true << DefaultDateEditMask;
        QTest::newRow("field with its own mask") << "0000/00/00;1;*" << true << "0000/00/00;1;*";
        QTest::newRow("auto apply off") << "" << false << "";
    }
    void maskIsGivenToTheFieldOnce()
    {
        QFETCH(QString, ownMask);
        QFETCH(bool, autoApply);
        QFETCH(QString, maskAfterEntering);
        field("GiftDatum")->SetEditMask(ownMask);
        picker->SetAutoApplyEditMask(autoApply);
        bind("GiftDatum");
        // The picker's default mask is the same in every row, whatever the field or the auto-apply
        // flag.
        QCOMPARE(picker->DefaultEditMask(), DefaultDateEditMask);
        enter();
        QCOMPARE(field("GiftDatum")->EditMask(), maskAfterEntering);
        QCOMPARE(picker->DBEdit()->EditMask(), maskAfterEntering);
        // Under any mask the stored 2001-06-15 14:30 shows as its first ten characters, the date
        // alone.
        if (!maskAfterEntering.isEmpty())
            QCOMPARE(picker->DBEdit()->displayText().left(10), QStringLiteral("2001-06-15"));
    }

    void visitWithoutTypingKeepsTheStoredTimeOfDay()
    {
        bind("GiftDatum");
        enter();
        // The edit shows only the date, yet the time of day must survive a visit with no typing.
        QCOMPARE(picker->DBEdit()->displayText(), QStringLiteral("2001-06-15"));
        QTest::keyClick(picker->DBEdit(), Qt::Key_Right);
        leave();
        skf->Edit();
        skf->Post();
        QCOMPARE(fileText("GiftDatum"), QStringLiteral("2001-06-15T14:30:00"));
    }

    void enteringByTabOrSetFocusPutsTheCaretInTheEdit()
    {
        bind("GiftDatum");
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(picker->DBEdit()->hasFocus());
        QVERIFY(picker->Focused());
        QTest::keyClick(picker->DBEdit(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QVERIFY(!picker->Focused());
        // Back again, and on past the picker.
        QTest::keyClick(after, Qt::Key_Backtab);
        QVERIFY(picker->Focused());
        QTest::keyClick(picker->DBEdit(), Qt::Key_Backtab);
        QVERIFY(before->hasFocus());
        picker->SetFocus();
        QVERIFY(picker->Focused());
    }

    void digitOnAnEmptyDateStartsEditingWithoutAutoEdit()
    {
        source->SetAutoEdit(false);
        bind("AnsokanDatum");
        enter();
        // With auto edit off, entering alone does not start editing; the first typed digit does.
        QCOMPARE(skf->State(), dsBrowse);
        QTest::keyClick(picker->DBEdit(), Qt::Key_Home);
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("2"));
        QCOMPARE(skf->State(), dsEdit);
        // Only the first of the eight digits is filled; the mask's blanks show as underscores.
        QCOMPARE(picker->DBEdit()->displayText(), QStringLiteral("2___-__-__"));
    }

    void typedDateIsReadInTheMasksOrderWhateverTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        // The eight digits are always typed year, month, day; the locale only changes the
        // separator shown (a slash for en_GB and en_US), never the order in which the digits are
        // read.
        QTest::newRow("Swedish") << "sv_SE"
                                 << "2024-03-05";
        QTest::newRow("day first") << "en_GB"
                                   << "2024/03/05";
        QTest::newRow("month first") << "en_US"
                                     << "2024/03/05";
    }
    void typedDateIsReadInTheMasksOrderWhateverTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        AppFormatSettings = TFormatSettings::FromLocale(QLocale(locale));
        bind("AnsokanDatum");
        enter();
        QTest::keyClick(picker->DBEdit(), Qt::Key_Home);
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("20240305"));
        QCOMPARE(picker->DBEdit()->displayText(), shown);
        leave();
        // No dialog may appear on leaving, which would mean the typed date was refused.
        QCOMPARE(dialogs->Calls.size(), 0);
        QCOMPARE(field("AnsokanDatum")->AsDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(picker->DBEdit()->text(), shown);
        skf->Post();
        QCOMPARE(fileText("AnsokanDatum"), QStringLiteral("2024-03-05"));
    }

    void altDownOnAnEmptyDateStoresTodayAndOpensOnToday()
    {
        bind("AnsokanDatum");
        enter();
        QTest::keyClick(picker->DBEdit(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(skf->State(), dsEdit);
        // Alt+Down on an empty date stores today at midnight and starts editing before the
        // calendar opens.
        QCOMPARE(field("AnsokanDatum")->AsDateTime(), QDate::currentDate().startOfDay());
        QCalendarWidget* calendar = waitForCalendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QCOMPARE(picker->Date(), QDate::currentDate());
    }

    void altDownOnAValidDateOnlyOpensTheCalendar_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("autoApply");
        QTest::newRow("under the mask") << "sv_SE" << true;
        // Without a mask the edit shows the date in the locale's own short format.
        QTest::newRow("month first without a mask") << "en_US" << false;
    }
    void altDownOnAValidDateOnlyOpensTheCalendar()
    {
        QFETCH(QString, locale);
        QFETCH(bool, autoApply);
        AppFormatSettings = TFormatSettings::FromLocale(QLocale(locale));
        picker->SetAutoApplyEditMask(autoApply);
        bind("GiftDatum");
        enter();
        QCOMPARE(picker->DBEdit()->EditMask().isEmpty(), !autoApply);
        QTest::keyClick(picker->DBEdit(), Qt::Key_F5);
        QCalendarWidget* calendar = waitForCalendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2001, 6, 15));
        // Opening the calendar on a valid date neither starts editing nor changes the stored date
        // and time.
        QCOMPARE(skf->State(), dsBrowse);
        QCOMPARE(field("GiftDatum")->AsDateTime(), QDateTime(QDate(2001, 6, 15), QTime(14, 30)));
    }

    // DropDownCalendar is called with no focus and no keys, so nothing is stored until a day is
    // picked.
    void emptyDateOpensOnTodayAndStaysEmptyUntilADayIsPicked()
    {
        bind("AnsokanDatum");
        picker->DropDownCalendar();
        QCalendarWidget* calendar = picker->CalendarWindow();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QVERIFY(field("AnsokanDatum")->IsNull());
        QCOMPARE(skf->State(), dsBrowse);
        picker->CloseUpCalendar();
        QTRY_VERIFY(!picker->DroppedDown());
        QVERIFY(field("AnsokanDatum")->IsNull());
    }

    void pickedDayKeepsTheTimeOfDayAndTheCaretReturns()
    {
        bind("GiftDatum");
        enter();
        QTest::keyClick(picker->DBEdit(), Qt::Key_Down, Qt::AltModifier);
        pickNextDay();
        // The next day after 2001-06-15 is the 16th; the 14:30 time of day carries over unchanged.
        QCOMPARE(field("GiftDatum")->AsDateTime(), QDateTime(QDate(2001, 6, 16), QTime(14, 30)));
        QCOMPARE(picker->DBEdit()->displayText(), QStringLiteral("2001-06-16"));
        QTRY_VERIFY(picker->DBEdit()->hasFocus());
        skf->Post();
        QCOMPARE(fileText("GiftDatum"), QStringLiteral("2001-06-16T14:30:00"));
    }

    void pickingTheStoredDayAgainLeavesTheRecordInEditing()
    {
        bind("GiftDatum");
        picker->DropDownCalendar();
        QVERIFY(picker->CalendarWindow());
        // Emitting activated with the stored day picks it directly, without keys.
        emit picker->CalendarWindow()->activated(QDate(2001, 6, 15));
        QTRY_VERIFY(!picker->DroppedDown());
        QCOMPARE(skf->State(), dsEdit);
        // Picking the same day puts the record into editing but leaves it unmodified, and the time
        // of day is kept.
        QVERIFY(!skf->Modified());
        QCOMPARE(field("GiftDatum")->AsDateTime(), QDateTime(QDate(2001, 6, 15), QTime(14, 30)));
    }

    void emptiedDigitsGiveNullOrAnError_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        // Offsets into "2001-06-15": all ten characters, the two day digits at 8, or the four year
        // digits at 0; only emptying every digit is accepted, as a null date.
        QTest::newRow("every digit") << 0 << 10 << true;
        QTest::newRow("only the day") << 8 << 2 << false;
        QTest::newRow("only the year") << 0 << 4 << false;
    }
    void emptiedDigitsGiveNullOrAnError()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        bind("GiftDatum");
        enter();
        TDBEdit* edit = picker->DBEdit();
        edit->setSelection(from, count);
        QTest::keyClick(edit, Qt::Key_Delete);
        leave();
        if (accepted) {
            QCOMPARE(dialogs->Calls.size(), 0);
            QVERIFY(after->hasFocus());
            QVERIFY(field("GiftDatum")->IsNull());
            QCOMPARE(edit->EditMask(), DefaultDateEditMask);
            skf->Post();
            QVERIFY(file->FileValue(QStringLiteral("SELECT GiftDatum FROM Skf")).isNull());
        } else {
            QCOMPARE(dialogs->Calls.size(), 1);
            // The message names the field (here by its field name: no label names the picker).
            QCOMPARE(dialogs->Calls[0].Text,
                     QStringLiteral("Datumet i fältet \"GiftDatum\" är inte fullständigt. Skriv hela "
                                    "datumet, töm fältet eller tryck Esc för att ångra ändringen."));
            QVERIFY(edit->hasFocus());
            // On refusal the whole text is selected so the next typing replaces it, and the field
            // keeps its stored date.
            QCOMPARE(edit->selectedText().size(), edit->displayText().size());
            QCOMPARE(edit->EditMask(), DefaultDateEditMask);
            QCOMPARE(field("GiftDatum")->AsDateTime().date(), QDate(2001, 6, 15));
            // Esc gives the stored date back, and then the edit can be left.
            QTest::keyClick(edit, Qt::Key_Escape);
            QCOMPARE(edit->displayText(), QStringLiteral("2001-06-15"));
            leave();
            QVERIFY(after->hasFocus());
            // Once Esc has restored the text, leaving raises no second dialog.
            QCOMPARE(dialogs->Calls.size(), 1);
        }
    }

    void completeTextThatIsNoDateIsRefused()
    {
        bind("AnsokanDatum");
        enter();
        QTest::keyClick(picker->DBEdit(), Qt::Key_Home);
        // Month 13 and day 45 fill the mask completely but make no date, so leaving is refused,
        // focus stays and the field stays empty.
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("20241345"));
        leave();
        QCOMPARE(dialogs->Calls.size(), 1);
        QVERIFY(picker->DBEdit()->hasFocus());
        QVERIFY(field("AnsokanDatum")->IsNull());
    }

    void damagedDateIsShownWithoutAnErrorAndKeptOnLeaving()
    {
        // A date column that holds text which is no date, as a file damaged elsewhere may.
        TSqlDatabase db;
        // A separate connection writes the text behind the table's back; the table is then
        // reopened so it reads the damaged value.
        db.Open(file->FileName);
        db.Execute(QStringLiteral("UPDATE Skf SET GiftDatum = 'femtonde juni'"));
        db.Close();
        skf = openTable(QStringLiteral("Skf"));
        bind("GiftDatum");
        enter();
        QVERIFY(picker->DBEdit()->hasFocus());
        leave();
        // Passing through without typing must raise no error, start no editing and leave the text
        // in the file as it was.
        QCOMPARE(dialogs->Calls.size(), 0);
        QCOMPARE(skf->State(), dsBrowse);
        QCOMPARE(fileText("GiftDatum"), QStringLiteral("femtonde juni"));
    }

    void readOnlyPickerChangesNoData()
    {
        bind("AnsokanDatum");
        picker->SetReadOnly(true);
        enter();
        // Neither typing nor a picked day may change a read-only field, though the calendar still
        // opens so the date can be seen.
        QTest::keyClicks(picker->DBEdit(), QStringLiteral("2"));
        QTest::keyClick(picker->DBEdit(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(waitForCalendar());
        QVERIFY(field("AnsokanDatum")->IsNull());
        pickNextDay();
        QVERIFY(field("AnsokanDatum")->IsNull());
        QCOMPARE(skf->State(), dsBrowse);
    }

    void enlargingThePickerKeepsTheEdit()
    {
        const QRect place = picker->DBEdit()->geometry();
        // The inner edit sits at (2, 4) and is at least 59 wide; growing the picker by 100 by 20
        // must neither move it nor resize it.
        QCOMPARE(place.topLeft(), QPoint(2, 4));
        QVERIFY(place.width() >= 59);
        picker->resize(picker->width() + 100, picker->height() + 20);
        QCOMPARE(picker->DBEdit()->geometry(), place);
    }
};

QTEST_MAIN(TestDBEditDateTimePicker)
#include "tst_dbeditdatetimepicker.moc"
