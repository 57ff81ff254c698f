#include "editor/fArendeuppgifterS.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "editor/fArendeuppgifter.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrameArendeuppgifterS::TFrameArendeuppgifterS(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameArendeuppgifterS"));
    SetHelpContext(this, 2);
    DataSource1 = new TDataSource(DM ? DM->TableSkf : nullptr);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();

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
    if (!IsDerivingChange(this, Sender, Field) || Field->FieldName() != QLatin1String("DomDatum"))
        return;
    SetDerivedDate(Field->DataSet()->FieldByName(QStringLiteral("AnsokanDatum")),
                   AddCalendarMonths(Field->AsDateTime(), 12));
}
