#pragma once

#include <QWidget>

class TDataSource;
class TDBEdit;
class TDBEditDateTimePicker;

// The case details of a division during the marriage: the marriage and the notice to the tax
// agency with its reference.
class TFrameArendeuppgifterI : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameArendeuppgifterI(QWidget* owner = nullptr);
    ~TFrameArendeuppgifterI() override;

    TDataSource* DataSource1 = nullptr; // the case row

    TDBEditDateTimePicker* DateTimePickerGiftDatum = nullptr;
    TDBEditDateTimePicker* DateTimePickerAnsokanDatum = nullptr;
    TDBEdit* EditMalnummer = nullptr;

    // Nothing to prepare: the frame derives no dates.
    void ShowFrame() {}
};
