#pragma once

#include <QWidget>

class TDataSource;
class TDBEditDateTimePicker;
class TField;

// The case details of cohabitants: when the cohabitation began and ended, and the last day to
// request the division, which follows twelve months after its end.
class TFrameArendeuppgifterS : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameArendeuppgifterS(QWidget* owner = nullptr);
    ~TFrameArendeuppgifterS() override;

    TDataSource* DataSource1 = nullptr; // the case row

    TDBEditDateTimePicker* DateTimePickerGiftDatum = nullptr;    // the cohabitation began
    TDBEditDateTimePicker* DateTimePickerDomDatum = nullptr;     // the cohabitation ended
    TDBEditDateTimePicker* DateTimePickerAnsokanDatum = nullptr; // last day to request the division

    // Nothing to prepare: the last day follows the end date as it changes.
    void ShowFrame() {}

    void DataSource1DataChange(TDataSource* Sender, TField* Field);
};
