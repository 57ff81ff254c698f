#pragma once

#include <QDateTime>
#include <QWidget>

class QGridLayout;
class QLabel;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBEditDateTimePicker;
class TDBNumCombo;
class TDBRadioGroup;
class TField;

// The case details of a divorce: the marriage, the application, the court and its case number,
// the judgment and the reflection period with the dates that follow from it. The earliest and the
// latest date to complete the application follow six and twelve months after the application
// date, or after the date the other spouse was served, whichever of the two was changed last.
class TFrameArendeuppgifter : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameArendeuppgifter(QWidget* owner = nullptr);
    ~TFrameArendeuppgifter() override;

    TDataSource* DataSource1 = nullptr; // the case row

    TDBEditDateTimePicker* DateTimePickerGiftDatum = nullptr;
    TDBNumCombo* DBNumCombo1 = nullptr; // kind of application
    TDBEdit* EditTingsratt = nullptr;
    TDBEditDateTimePicker* DateTimePickerAnsokanDatum = nullptr;
    TDBEdit* EditMalnummer = nullptr;
    TDBEditDateTimePicker* DateTimePickerDomDatum = nullptr;
    TDBCheckBox* DBCheckBox1 = nullptr; // Betänketid
    QWidget* PanelBetanketid = nullptr;
    TDBRadioGroup* DBRadioGroup1 = nullptr; // Orsak
    QLabel* Label5 = nullptr;               // Make delgiven
    TDBEditDateTimePicker* DateTimePickerMakeDelgivenDatum = nullptr;
    TDBEditDateTimePicker* DateTimePickerFullfoljdTidigast = nullptr;
    TDBEditDateTimePicker* DateTimePickerFullfoljdSenast = nullptr;

    // Called each time the navigation makes this frame the one shown: the reflection-period panel
    // then matches the stored flag.
    void ShowFrame();

    void DataSource1DataChange(TDataSource* Sender, TField* Field);
    void DBCheckBox1Click(QObject* Sender);
    void DBRadioGroup1Change(QObject* Sender);
};

// Whether a data change reported to a case-details frame is one that derives dates: the frame is
// not hidden (it is the one the navigation chose, also while another page is shown), the change
// concerns one field that holds a value, and the case row is being edited or inserted into.
bool IsDerivingChange(const QWidget* Frame, const TDataSource* Source, const TField* Field);

// Months calendar months after Date, with the time of day kept; a day past the end of a shorter
// month becomes its last day (31 August and six months is 28 or 29 February).
QDateTime AddCalendarMonths(const QDateTime& Date, int Months);

// Stores a derived date in Field. A date past the year 9999 cannot be stored as a date: the field
// then keeps what it holds.
void SetDerivedDate(TField* Field, const QDateTime& Date);

// What every case-details frame starts with: its name and help context, a data source on the case
// row, and the grid of its rows (in a column layout the frame may add to below the grid).
QGridLayout* SetUpDetailsFrame(QWidget* Frame, const char* Name, TDataSource*& Source);
// The label and the control of one row of a case-details frame.
void AddDetailsRow(QGridLayout* Grid, int Row, const QString& Caption, QWidget* Control);
// A date picker on the case row's field.
TDBEditDateTimePicker* NewDatePicker(const char* Name, TDataSource* Source, const char* Field,
                                     QWidget* Owner);
