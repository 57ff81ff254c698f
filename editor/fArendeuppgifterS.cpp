/*
 * Builds the cohabitation case-details frame, with the start and end of the cohabitation and the
 * latest date to request division as date pickers on the case row. When the end date, held in
 * DomDatum, changes while the row is being edited or inserted, the request date in AnsokanDatum is
 * set twelve months later. The destructor clears the hook and deletes the controls before the data
 * source the frame owns.
 */
#include "editor/fArendeuppgifterS.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "editor/fArendeuppgifter.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrameArendeuppgifterS::TFrameArendeuppgifterS(QWidget* owner) : QWidget(owner)
{
    QGridLayout* grid = SetUpDetailsFrame(this, "FrameArendeuppgifterS", DataSource1);
    // The grid is already in the column layout, so this stretch stays below the rows added after
    // it.
    static_cast<QVBoxLayout*>(layout())->addStretch();

    DateTimePickerGiftDatum = NewDatePicker("DateTimePickerGiftDatum", DataSource1, "GiftDatum", this);
    AddDetailsRow(grid, 0, QStringLiteral("Samboförhållandet inlett"), DateTimePickerGiftDatum);
    DateTimePickerDomDatum = NewDatePicker("DateTimePickerDomDatum", DataSource1, "DomDatum", this);
    AddDetailsRow(grid, 1, QStringLiteral("Samboförhållandet upphört"), DateTimePickerDomDatum);
    DateTimePickerAnsokanDatum =
        NewDatePicker("DateTimePickerAnsokanDatum", DataSource1, "AnsokanDatum", this);
    AddDetailsRow(grid, 2, QStringLiteral("Begäran om skiftra senast"), DateTimePickerAnsokanDatum);

    setTabOrder(DateTimePickerGiftDatum, DateTimePickerDomDatum);
    setTabOrder(DateTimePickerDomDatum, DateTimePickerAnsokanDatum);

    DataSource1->OnDataChange = [this](TDataSource* Sender, TField* Field) {
        DataSource1DataChange(Sender, Field);
    };
}

TFrameArendeuppgifterS::~TFrameArendeuppgifterS()
{
    DataSource1->OnDataChange = nullptr;
    // The controls leave the data source before it goes.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete DataSource1;
}

void TFrameArendeuppgifterS::DataSource1DataChange(TDataSource* Sender, TField* Field)
{
    // For example, DomDatum 31 August 2023 sets AnsokanDatum to 31 August 2024. Clearing DomDatum
    // derives nothing, and a result past year 9999 is not stored.
    if (!IsDerivingChange(this, Sender, Field) || Field->FieldName() != QLatin1String("DomDatum"))
        return;
    SetDerivedDate(Field->DataSet()->FieldByName(QStringLiteral("AnsokanDatum")),
                   AddCalendarMonths(Field->AsDateTime(), 12));
}
