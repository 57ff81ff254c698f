// The persons page and the three case-details frames on real case files made from the program's
// case template: the dates that follow from others, the reflection-period panel, the relation and
// the box "Skiftra under äktenskap", the call name taken from a typed name, and the tab orders.
#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "controls/Dbnumcom.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fArendeuppgifterI.h"
#include "editor/fArendeuppgifterS.h"
#include "editor/fPersonuppgifter.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/dbctrls/DBRadioGroup.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/format/Format.h"
#include "platform/sql/Sql.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

#include <memory>

// Qt Test fixture whose private slots run in a fixed order: initTestCase once, then init and
// cleanup around each test function, then cleanupTestCase. The fields below carry the open case
// file and the widgets from init through each test to cleanup.
class TestCasePages : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Path of the case file now open. Each openCase makes a new one inside dir, so no test reads
    // rows that an earlier test wrote.
    QString file;
    // Numbers the case files. It is incremented before use, so the first file is case1.skf and the
    // third call gives case3.skf.
    int cases = 0;
    // Recorder for the program's dialogs. init clears its calls and cleanup requires none, so any
    // dialog recorded during a test fails that test.
    std::unique_ptr<TRecordingDialogs> dialogs;
    // Top window built afresh by init and deleted in cleanup. The page stack, the pages and the
    // frames below are its children, so deleting it frees them all.
    QWidget* window = nullptr;
    QStackedWidget* pages = nullptr;
    TFramePersonuppgifter* persons = nullptr;
    // Second page of the stack, holding the three case-details frames; choose keeps just one of
    // them visible.
    QWidget* details = nullptr;
    TFrameArendeuppgifter* divorce = nullptr;
    TFrameArendeuppgifterI* during = nullptr;
    TFrameArendeuppgifterS* cohabitants = nullptr;

    // The four data sets that open and close together on the current case file.
    static QList<TDataSet*> tables()
    {
        return {DM->TableSystem, DM->TableSkf, DM->TablePerson1, DM->TablePerson2};
    }

    // A new case file from the template, changed by sql, opened as the program opens a case.
    void openCase(const QString& sql = QString())
    {
        // Closes the previous case's tables before the connection is pointed at a different file.
        closeCase();
        // A fresh name per call matters because QFile::copy does not overwrite an existing file.
        file = dir.filePath(QStringLiteral("case%1.skf").arg(++cases));
        QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was"), file));
        // Makes the copy owner-writable whatever the template's permissions are, so the script and
        // the data sets can write to it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // The script runs on the file itself before the tables open, so the data sets find its
        // rows when they open.
        if (!sql.isEmpty()) {
            TSqlDatabase db;
            db.Open(file);
            db.ExecScript(sql);
            db.Close();
        }
        // The connection must name the new file before any table opens.
        DM->ADOConnection->SetFileName(file);
        for (TDataSet* table : tables())
            table->Open();
    }
    void closeCase()
    {
        for (TDataSet* table : tables())
            table->Close();
    }
    // A case row of a divorce with the given values after the ID.
    void openDivorce(const QString& columns = QString(), const QString& values = QString())
    {
        // For example, columns "BetanketidOrsakID" and values "3" give INSERT INTO Skf (ID,
        // CivilID, UnderAktenskap, Betanketid, BetanketidOrsakID) VALUES (1, 1, 0, 1, 3). Empty
        // arguments leave only the four fixed columns.
        openCase(QStringLiteral(
                     "INSERT INTO Skf (ID, CivilID, UnderAktenskap, Betanketid%1) VALUES (1, 1, 0, 1%2);")
                     .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns,
                          values.isEmpty() ? QString() : QStringLiteral(", ") + values));
    }

    // Reads one value through a separate connection, so it sees only what the data sets have
    // posted to the file, not unposted edits.
    QString fileText(const QString& sql) const
    {
        TSqlDatabase db;
        db.Open(file);
        const QVariant v = db.SelectValue(sql);
        db.Close();
        // A null comes back as the text "NULL", which lets expected values such as
        // "FullfoljdSenast=NULL" name an empty field.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    static TField* skf(const QString& name) { return DM->TableSkf->FieldByName(name); }

    // Makes one case-details frame the shown one, as the navigation does.
    void choose(QWidget* frame)
    {
        // Every frame that is not the chosen one is hidden; a frame outside the three would hide
        // all of them.
        for (QWidget* f : {static_cast<QWidget*>(divorce), static_cast<QWidget*>(during),
                           static_cast<QWidget*>(cohabitants)})
            f->setVisible(f == frame);
        // Only the divorce frame gets ShowFrame here. reflectionPeriodPanel relies on it to set
        // the panel from the stored flag.
        if (frame == divorce)
            divorce->ShowFrame();
    }
    void showPage(QWidget* page)
    {
        // Processing events lets the page switch and the show and hide events settle before a test
        // checks visibility or focus.
        pages->setCurrentWidget(page);
        QCoreApplication::processEvents();
    }

    // Types a date into a picker's field and leaves it with Tab.
    static void typeDate(TDBEditDateTimePicker* picker, const QString& digits)
    {
        // Focusing the picker puts the keyboard focus in its edit field; the check below requires
        // that.
        picker->SetFocus();
        QVERIFY(picker->DBEdit()->hasFocus());
        // Select all, delete and Home clear any text and put the cursor at the start. With empty
        // digits the field is left cleared, which resultsUnchanged uses.
        QTest::keyClick(picker->DBEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(picker->DBEdit(), Qt::Key_Delete);
        QTest::keyClick(picker->DBEdit(), Qt::Key_Home);
        QTest::keyClicks(picker->DBEdit(), digits);
        // Tab leaves the field, which is when the typed date is taken. The check that follows
        // makes sure the focus really moved.
        QTest::keyClick(picker->DBEdit(), Qt::Key_Tab);
        QVERIFY(!picker->DBEdit()->hasFocus());
    }
    // The text as the picker shows it, e.g. "2015-02-28", rather than the field value.
    static QString shown(TDBEditDateTimePicker* picker) { return picker->DBEdit()->text(); }
    // Clicks a check box or radio button on its indicator, which answers the mouse wherever the
    // layout has stretched the button.
    static void click(QAbstractButton* button)
    {
        // x = 5 stays near the left edge, where the indicator sits, while y is the button's
        // vertical middle.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }

    // The name of the control that has the focus: a picker for its typed field, a radio group for
    // its buttons.
    static QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QString();
        // Steps up from the inner widget to the picker or radio group that contains it, so the
        // name matches the lists in tabOrder_data.
        if (qobject_cast<TDBEditDateTimePicker*>(w->parentWidget()) ||
            qobject_cast<TDBRadioGroup*>(w->parentWidget()))
            w = w->parentWidget();
        return w->objectName();
    }

private slots:
    // Runs once before all tests; a missing temporary directory or template stops the run here.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QFile::exists(QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was")));
        // The shown-text comparisons below, such as "2015-02-28", depend on these format settings.
        AppFormatSettings = TFormatSettings::Swedish();
        dialogs = std::make_unique<TRecordingDialogs>();
        // One data module serves all tests; openCase reopens its tables on each new file.
        DM = new TDM();
    }

    void init()
    {
        window = new QWidget;
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window);
        pages = new QStackedWidget(window);
        layout->addWidget(pages);
        persons = new TFramePersonuppgifter;
        pages->addWidget(persons);
        details = new QWidget;
        auto* detailsLayout = new QVBoxLayout(details);
        divorce = new TFrameArendeuppgifter(details);
        during = new TFrameArendeuppgifterI(details);
        cohabitants = new TFrameArendeuppgifterS(details);
        detailsLayout->addWidget(divorce);
        detailsLayout->addWidget(during);
        detailsLayout->addWidget(cohabitants);
        pages->addWidget(details);
        // Key clicks and hasFocus checks need an active window, so the test waits for activation
        // before going on.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Drops any calls recorded before the test itself starts, so cleanup counts only the
        // test's own.
        dialogs->Calls.clear();
    }

    void cleanup()
    {
        // Closes the tables before the frames bound to them are deleted with the window.
        closeCase();
        delete window;
        window = nullptr;
        QCOMPARE(dialogs->Calls.size(), 0);
    }

    void cleanupTestCase()
    {
        // The data module is deleted before the dialog recorder.
        delete DM;
        DM = nullptr;
        dialogs.reset();
    }

    // The dates that follow from a changed date, also while another page is shown: the frame the
    // navigation chose stays in force.
    void derivedDates_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected"); // field=value as the file holds it

        // The expected values follow month ends: 2014-08-31 plus six months falls in a 28-day
        // February, giving 2015-02-28, and plus twelve months gives 2015-08-31.
        QTest::newRow("application date at a month's end")
            << "divorce"
            << "AnsokanDatum"
            << "2014-08-31" << QStringList{"FullfoljdTidigast=2015-02-28", "FullfoljdSenast=2015-08-31"};
        // 2016 is a leap year, so six months after 2015-08-31 is 2016-02-29.
        QTest::newRow("into a leap-year February")
            << "divorce"
            << "AnsokanDatum"
            << "2015-08-31" << QStringList{"FullfoljdTidigast=2016-02-29", "FullfoljdSenast=2016-08-31"};
        // The date of service is a source in its own right: 2014-10-15 gives 2015-04-15 and
        // 2015-10-15.
        QTest::newRow("date of service")
            << "divorce"
            << "MakeDelgivenDatum"
            << "2014-10-15" << QStringList{"FullfoljdTidigast=2015-04-15", "FullfoljdSenast=2015-10-15"};
        // A time of day on the source is carried into both results unchanged.
        QTest::newRow("time of day kept")
            << "divorce"
            << "AnsokanDatum"
            << "2014-08-31T13:45:00"
            << QStringList{"FullfoljdTidigast=2015-02-28T13:45:00", "FullfoljdSenast=2015-08-31T13:45:00"};
        // On the cohabitants frame, DomDatum plus one year gives AnsokanDatum: 2013-05-20 gives
        // 2014-05-20.
        QTest::newRow("end of the cohabitation") << "cohabitants"
                                                 << "DomDatum"
                                                 << "2013-05-20" << QStringList{"AnsokanDatum=2014-05-20"};
        // A four-digit year is the most a date field holds: a result past it is not written.
        QTest::newRow("past the last year a date holds")
            << "divorce"
            << "AnsokanDatum"
            << "9999-06-30" << QStringList{"FullfoljdTidigast=9999-12-30", "FullfoljdSenast=NULL"};
        // 9999-06-30 plus one year would need year 10000, so AnsokanDatum stays NULL.
        QTest::newRow("cohabitation ended in the last year a date holds")
            << "cohabitants"
            << "DomDatum"
            << "9999-06-30" << QStringList{"AnsokanDatum=NULL"};
        // 2013 has no 29 February, so one year after 2012-02-29 is 2013-02-28.
        QTest::newRow("cohabitation ended on a leap day")
            << "cohabitants"
            << "DomDatum"
            << "2012-02-29" << QStringList{"AnsokanDatum=2013-02-28"};
    }
    void derivedDates()
    {
        QFETCH(QString, frame);
        QFETCH(QString, source);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        // Each row starts from a divorce case with Betanketid 1 and BetanketidOrsakID 3.
        openDivorce(QStringLiteral("BetanketidOrsakID"), QStringLiteral("3"));
        choose(frame == QLatin1String("divorce") ? static_cast<QWidget*>(divorce) : cohabitants);
        // The persons page is shown, so the details frames are off screen. The results must come
        // from the frame that choose picked, not from what is on screen.
        showPage(persons);
        // The source is set through the field, not typed, so only the data-set side of the
        // derivation is exercised.
        DM->TableSkf->Edit();
        skf(source)->SetAsDateTime(QDateTime::fromString(value, Qt::ISODate));
        DM->TableSkf->Post();
        // The source is stored as ISO text, including a time when one is given.
        QCOMPARE(fileText(QStringLiteral("SELECT %1 FROM Skf").arg(source)), value);
        // Each pair is split at its first '=', so "FullfoljdSenast=NULL" checks that the field is
        // null.
        for (const QString& pair : expected) {
            const QString field = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(fileText(QStringLiteral("SELECT %1 FROM Skf").arg(field)),
                     pair.section(QLatin1Char('='), 1));
        }
    }

    // Typed on the page: whichever source date was changed last decides both dates, and a date
    // typed into a result stays until a source changes again.
    void lastChangedSourceDecides()
    {
        // Reason 2 keeps the date of service hidden until the third button is clicked.
        openDivorce(QStringLiteral("BetanketidOrsakID"), QStringLiteral("2"));
        choose(divorce);
        showPage(details);
        // The date is typed as eight digits with no separators.
        typeDate(divorce->DateTimePickerAnsokanDatum, QStringLiteral("20140831"));
        QCOMPARE(shown(divorce->DateTimePickerFullfoljdTidigast), QStringLiteral("2015-02-28"));
        QCOMPARE(shown(divorce->DateTimePickerFullfoljdSenast), QStringLiteral("2015-08-31"));

        // The third button stores reason 3, as the query below shows, and makes the date of
        // service visible.
        click(divorce->DBRadioGroup1->Button(2));
        QVERIFY(divorce->DateTimePickerMakeDelgivenDatum->isVisible());
        // The date of service is now the source changed last, so both results follow it instead of
        // the application date.
        typeDate(divorce->DateTimePickerMakeDelgivenDatum, QStringLiteral("20141015"));
        QCOMPARE(shown(divorce->DateTimePickerFullfoljdTidigast), QStringLiteral("2015-04-15"));
        QCOMPARE(shown(divorce->DateTimePickerFullfoljdSenast), QStringLiteral("2015-10-15"));

        // A date typed into a result replaces only that result; FullfoljdSenast keeps 2015-10-15.
        typeDate(divorce->DateTimePickerFullfoljdTidigast, QStringLiteral("20150102"));
        DM->TableSkf->Post();
        QCOMPARE(
            fileText(QStringLiteral("SELECT FullfoljdTidigast || ' ' || FullfoljdSenast || ' ' || "
                                    "AnsokanDatum || ' ' || MakeDelgivenDatum || ' ' || BetanketidOrsakID "
                                    "FROM Skf")),
            QStringLiteral("2015-01-02 2015-10-15 2014-08-31 2014-10-15 3"));

        // Changing a source again overwrites the typed result: 2014-09-30 gives 2015-03-30 and
        // 2015-09-30.
        typeDate(divorce->DateTimePickerAnsokanDatum, QStringLiteral("20140930"));
        DM->TableSkf->Post();
        QCOMPARE(fileText(QStringLiteral("SELECT FullfoljdTidigast || ' ' || FullfoljdSenast FROM Skf")),
                 QStringLiteral("2015-03-30 2015-09-30"));
    }

    // A new case has no case row yet: the first typed date starts it, with its identifier from the
    // counter, and the dates still follow.
    void newCaseRowTakesDerivedDates()
    {
        // Without a script the template has no Skf row, so there is no flag to show the panel.
        openCase();
        choose(divorce);
        showPage(details);
        QVERIFY(!divorce->PanelBetanketid->isVisible());
        typeDate(divorce->DateTimePickerAnsokanDatum, QStringLiteral("20140831"));
        // Typing the first date has started an insert of a new row.
        QCOMPARE(DM->TableSkf->State(), dsInsert);
        DM->TableSkf->Post();
        // In SQLite, (ID > 0) concatenates as 1. The new row has Betanketid 0, yet its results
        // were still derived.
        QCOMPARE(fileText(QStringLiteral("SELECT count(*) || ' ' || (ID > 0) || ' ' || Betanketid || ' ' || "
                                         "FullfoljdTidigast || ' ' || FullfoljdSenast FROM Skf")),
                 QStringLiteral("1 1 0 2015-02-28 2015-08-31"));
    }

    // A cleared source, or a source changed while its frame is hidden, leaves the results alone.
    void resultsUnchanged_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("digits"); // empty: every digit of the date removed

        QTest::newRow("application date cleared") << "divorce"
                                                  << "DateTimePickerAnsokanDatum"
                                                  << "";
        QTest::newRow("application date on the during-marriage frame") << "during"
                                                                       << "DateTimePickerAnsokanDatum"
                                                                       << "20140831";
        QTest::newRow("judgment date on the divorce frame") << "divorce"
                                                            << "DateTimePickerDomDatum"
                                                            << "20130520";
        QTest::newRow("end of cohabitation cleared") << "cohabitants"
                                                     << "DateTimePickerDomDatum"
                                                     << "";
    }
    void resultsUnchanged()
    {
        QFETCH(QString, frame);
        QFETCH(QString, picker);
        QFETCH(QString, digits);
        // The stored results cannot come from these sources: 2014-01-10 plus six months would give
        // 2014-07-10. Any recalculation would therefore change them and show up in the comparison
        // below.
        openDivorce(QStringLiteral("AnsokanDatum, DomDatum, FullfoljdTidigast, FullfoljdSenast"),
                    QStringLiteral("'2014-01-10', '2014-02-10', '2015-01-01', '2015-06-01'"));
        QWidget* shownFrame = frame == QLatin1String("divorce")  ? static_cast<QWidget*>(divorce)
                              : frame == QLatin1String("during") ? static_cast<QWidget*>(during)
                                                                 : cohabitants;
        choose(shownFrame);
        showPage(details);
        // The search stays inside the chosen frame, because the divorce and during frames both
        // have a picker named DateTimePickerAnsokanDatum.
        auto* control = shownFrame->findChild<TDBEditDateTimePicker*>(picker);
        QVERIFY(control);
        typeDate(control, digits);
        // The existing row is being edited, not a new one inserted.
        QCOMPARE(DM->TableSkf->State(), dsEdit);
        // Removing every digit leaves the field null; typed digits leave it set.
        QCOMPARE(skf(control->DataField())->IsNull(), digits.isEmpty());
        DM->TableSkf->Post();
        QCOMPARE(fileText(QStringLiteral("SELECT FullfoljdTidigast || ' ' || FullfoljdSenast FROM Skf")),
                 QStringLiteral("2015-01-01 2015-06-01"));
        // When DomDatum is the changed field, for instance when it is cleared on the cohabitants
        // frame, AnsokanDatum must also keep its stored value.
        if (control->DataField() != QLatin1String("AnsokanDatum"))
            QCOMPARE(fileText(QStringLiteral("SELECT AnsokanDatum FROM Skf")), QStringLiteral("2014-01-10"));
    }

    // The panel follows the box and matches the stored flag whenever the frame is shown; the date
    // of service belongs to the third reason only. Hiding keeps the stored values.
    void reflectionPeriodPanel()
    {
        // Reason 3 together with a stored date of service makes Label5 and the picker visible on
        // showing.
        openDivorce(QStringLiteral("BetanketidOrsakID, MakeDelgivenDatum"),
                    QStringLiteral("3, '2014-10-15'"));
        choose(divorce);
        showPage(details);
        QVERIFY(divorce->PanelBetanketid->isVisible());
        QVERIFY(divorce->Label5->isVisible());
        QVERIFY(divorce->DateTimePickerMakeDelgivenDatum->isVisible());

        // The first and second buttons hide the date of service and its label; the third shows
        // them again.
        click(divorce->DBRadioGroup1->Button(0));
        QVERIFY(!divorce->Label5->isVisible());
        QVERIFY(!divorce->DateTimePickerMakeDelgivenDatum->isVisible());
        click(divorce->DBRadioGroup1->Button(1));
        QVERIFY(!divorce->Label5->isVisible());
        click(divorce->DBRadioGroup1->Button(2));
        QVERIFY(divorce->Label5->isVisible());
        QVERIFY(divorce->DateTimePickerMakeDelgivenDatum->isVisible());

        // The check box clears the flag and hides the whole panel. The stored reason and date of
        // service stay as they were, as the query below shows.
        QTest::mouseClick(divorce->DBCheckBox1, Qt::LeftButton, {},
                          QPoint(5, divorce->DBCheckBox1->height() / 2));
        QVERIFY(!divorce->PanelBetanketid->isVisible());
        DM->TableSkf->Post();
        QCOMPARE(fileText(QStringLiteral(
                     "SELECT Betanketid || ' ' || BetanketidOrsakID || ' ' || MakeDelgivenDatum "
                     "FROM Skf")),
                 QStringLiteral("0 3 2014-10-15"));
        // A second click sets the flag again and the panel reappears; this edit is never posted.
        QTest::mouseClick(divorce->DBCheckBox1, Qt::LeftButton, {},
                          QPoint(5, divorce->DBCheckBox1->height() / 2));
        QVERIFY(divorce->PanelBetanketid->isVisible());

        // The next case has no reflection period: showing the frame hides the panel.
        openDivorce();
        DM->TableSkf->Edit();
        skf(QStringLiteral("Betanketid"))->SetAsInteger(0);
        DM->TableSkf->Post();
        choose(divorce);
        QVERIFY(!divorce->PanelBetanketid->isVisible());
    }

    void emptyApplicationKindStoresNull()
    {
        // AnsokanID 2 is shown as "Enskild ansökan".
        openDivorce(QStringLiteral("AnsokanID"), QStringLiteral("2"));
        choose(divorce);
        showPage(details);
        QCOMPARE(divorce->DBNumCombo1->currentText(), QStringLiteral("Enskild ansökan"));
        divorce->DBNumCombo1->setFocus(Qt::TabFocusReason);
        // End selects the last of the entries, at index 2, and leaving with Tab stores NULL for
        // it.
        QTest::keyClick(divorce->DBNumCombo1, Qt::Key_End);
        QCOMPARE(divorce->DBNumCombo1->currentIndex(), 2);
        QTest::keyClick(divorce->DBNumCombo1, Qt::Key_Tab);
        DM->TableSkf->Post();
        QCOMPARE(fileText(QStringLiteral("SELECT AnsokanID FROM Skf")), QStringLiteral("NULL"));
    }

    // The box "Skiftra under äktenskap" is offered for every relation but cohabitation: at once
    // for the user's choice, and from the stored relation for each case that is opened, whatever
    // the previous case showed.
    void underMarriageBoxFollowsTheRelation()
    {
        // CivilID 1 is a relation that shows the box.
        openCase(QStringLiteral("INSERT INTO Skf (ID, CivilID, UnderAktenskap) VALUES (1, 1, 0);"));
        showPage(persons);
        QVERIFY(persons->DBCheckBox1->isVisible());
        persons->DBComboBoxCivilID->setFocus(Qt::TabFocusReason);
        // End picks the last entry, "Sambo", which hides the box at once. Home picks the first
        // entry and brings it back.
        QTest::keyClick(persons->DBComboBoxCivilID, Qt::Key_End);
        QCOMPARE(persons->DBComboBoxCivilID->currentText(), QStringLiteral("Sambo"));
        QVERIFY(!persons->DBCheckBox1->isVisible());
        QTest::keyClick(persons->DBComboBoxCivilID, Qt::Key_Home);
        QVERIFY(persons->DBCheckBox1->isVisible());
        QTest::keyClick(persons->DBComboBoxCivilID, Qt::Key_End);
        QTest::keyClick(persons->DBComboBoxCivilID, Qt::Key_Tab);
        DM->TableSkf->Post();
        // "Sambo" is stored as CivilID 3.
        QCOMPARE(fileText(QStringLiteral("SELECT CivilID FROM Skf")), QStringLiteral("3"));
        QVERIFY(!persons->DBCheckBox1->isVisible());

        // Each stored CivilID with whether the box should show. Putting 3 between other values
        // checks that each opened case sets the box anew instead of keeping the previous case's
        // state; NULL and 4 both show it.
        const struct
        {
            const char* civil;
            bool visible;
        } cases[] = {{"1", true}, {"3", false}, {"2", true}, {"3", false}, {"NULL", true}, {"4", true}};
        for (const auto& c : cases) {
            openCase(QStringLiteral("INSERT INTO Skf (ID, CivilID, UnderAktenskap) VALUES (1, %1, 0);")
                         .arg(QLatin1String(c.civil)));
            QVERIFY2(persons->DBCheckBox1->isVisible() == c.visible, c.civil);
        }
        // A case without a case row shows no relation.
        openCase();
        QVERIFY(persons->DBCheckBox1->isVisible());
    }

    // A typed name fills an empty call name with its first word, before the name edit's exit
    // hook runs (which shows the call names in the tree); a call name that is there stays.
    void typedNameFillsAnEmptyCallName_data()
    {
        QTest::addColumn<int>("party");
        QTest::addColumn<QString>("callName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("party 1, several words") << 1 << ""
                                                << "  Anna Maria Berg "
                                                << "Anna";
        QTest::newRow("party 2, one word") << 2 << ""
                                           << "Bo"
                                           << "Bo";
        QTest::newRow("call name kept") << 2 << "Kalle"
                                        << "Karl Berg"
                                        << "Kalle";
    }
    void typedNameFillsAnEmptyCallName()
    {
        QFETCH(int, party);
        QFETCH(QString, callName);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Party 2's row exists only when it already has a call name; party 1's is always new.
        openCase(callName.isEmpty()
                     ? QString()
                     : QStringLiteral("INSERT INTO Person2 (ID, Tilltal) VALUES (7, '%1');").arg(callName));
        showPage(persons);
        // Party 1 uses DBEdit2 and DBEdit23, party 2 uses DBEdit9 and DBEdit24. In the tab order
        // each call name directly follows its name, so Tab lands in it, as checked below.
        TDBEdit* name = party == 1 ? persons->DBEdit2 : persons->DBEdit9;
        TDBEdit* call = party == 1 ? persons->DBEdit23 : persons->DBEdit24;
        TField* tilltal = party == 1 ? DM->TablePerson1Tilltal : DM->TablePerson2Tilltal;
        // The placeholder shows whether the exit hook ran at all.
        QString atExit = QStringLiteral("not left");
        // The lambda captures by reference, so the hook is disconnected before these locals go out
        // of scope. It records Tilltal at the moment the hook runs, which proves the call name was
        // filled before it.
        const QMetaObject::Connection hook =
            connect(name, &TDBEdit::OnExit, this, [&] { atExit = tilltal->AsString(); });
        name->setFocus(Qt::TabFocusReason);
        // "  Anna Maria Berg " yields "Anna"; the leading and trailing spaces stay in the stored
        // name, since the query compares against the text exactly as typed.
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Tab);
        disconnect(hook);
        QCOMPARE(atExit, expected);
        QCOMPARE(call->text(), expected);
        QVERIFY(call->hasFocus());
        // Posts whichever person table the call-name field belongs to.
        tilltal->DataSet()->Post();
        QCOMPARE(fileText(QStringLiteral("SELECT Namn || '|' || Tilltal FROM Person%1").arg(party)),
                 typed + QLatin1Char('|') + expected);
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("order");
        // Object names in the order Tab is expected to visit them on each page.
        QTest::newRow("persons") << "persons"
                                 << QStringList{"DBComboBoxCivilID", "DBCheckBox1", "DBEdit1",  "DBEdit2",
                                                "DBEdit23",          "DBEdit15",    "DBEdit16", "DBEdit17",
                                                "DBEdit18",          "DBEdit3",     "DBEdit7",  "DBEdit4",
                                                "DBEdit5",           "DBEdit6",     "DBMemo2",  "DBEdit8",
                                                "DBEdit9",           "DBEdit24",    "DBEdit19", "DBEdit20",
                                                "DBEdit21",          "DBEdit22",    "DBEdit13", "DBEdit14",
                                                "DBEdit10",          "DBEdit11",    "DBEdit12", "DBMemo4"};
        QTest::newRow("divorce") << "divorce"
                                 << QStringList{"DateTimePickerGiftDatum",
                                                "DBNumCombo1",
                                                "EditTingsratt",
                                                "DateTimePickerAnsokanDatum",
                                                "EditMalnummer",
                                                "DateTimePickerDomDatum",
                                                "DBCheckBox1",
                                                "DBRadioGroup1",
                                                "DateTimePickerMakeDelgivenDatum",
                                                "DateTimePickerFullfoljdTidigast",
                                                "DateTimePickerFullfoljdSenast"};
        QTest::newRow("during the marriage")
            << "during"
            << QStringList{"DateTimePickerGiftDatum", "DateTimePickerAnsokanDatum", "EditMalnummer"};
        QTest::newRow("cohabitants") << "cohabitants"
                                     << QStringList{"DateTimePickerGiftDatum", "DateTimePickerDomDatum",
                                                    "DateTimePickerAnsokanDatum"};
    }
    void tabOrder()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, order);
        // Reason 3 keeps the date of service visible, so it takes part in the tab chain.
        openDivorce(QStringLiteral("BetanketidOrsakID"), QStringLiteral("3"));
        QWidget* frame = persons;
        if (page != QLatin1String("persons")) {
            frame = page == QLatin1String("divorce")  ? static_cast<QWidget*>(divorce)
                    : page == QLatin1String("during") ? static_cast<QWidget*>(during)
                                                      : cohabitants;
            choose(frame);
        }
        showPage(frame == persons ? static_cast<QWidget*>(persons) : details);
        // A picker takes the focus through SetFocus, which puts it in its edit field; other
        // controls take it directly.
        QWidget* first = frame->findChild<QWidget*>(order.first());
        if (auto* picker = qobject_cast<TDBEditDateTimePicker*>(first))
            picker->SetFocus();
        else
            first->setFocus(Qt::TabFocusReason);
        // The buttons of a radio group each take the focus in turn; they count as the group once.
        QStringList seen{focusName()};
        // Names are added only when they change, so the radio buttons and a picker's inner widgets
        // count once. The limit of three presses per entry ends a chain that never reaches every
        // name, and the comparison then shows the partial list.
        for (int presses = 0; seen.size() < order.size() && presses < 3 * order.size(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (focusName() != seen.last())
                seen << focusName();
        }
        QCOMPARE(seen, order);
    }
};

// QTEST_MAIN creates the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCasePages)
#include "tst_casepages.moc"
