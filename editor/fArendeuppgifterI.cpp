#include "editor/fArendeuppgifterI.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "editor/fArendeuppgifter.h"
#include "foundation/Global.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBEdit.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrameArendeuppgifterI::TFrameArendeuppgifterI(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameArendeuppgifterI"));
    SetHelpContext(this, 2);
    DataSource1 = new TDataSource(DM ? DM->TableSkf : nullptr);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();

    DateTimePickerGiftDatum = NewDatePicker("DateTimePickerGiftDatum", DataSource1, "GiftDatum", this);
    AddDetailsRow(grid, 0, QStringLiteral("Äktenskaped ingånget"), DateTimePickerGiftDatum);
    DateTimePickerAnsokanDatum =
        NewDatePicker("DateTimePickerAnsokanDatum", DataSource1, "AnsokanDatum", this);
    AddDetailsRow(grid, 1, QStringLiteral("Anmälan om skiftra har inkommit till skatteverket"),
                  DateTimePickerAnsokanDatum);
    EditMalnummer = new TDBEdit(this);
    EditMalnummer->setObjectName(QStringLiteral("EditMalnummer"));
    EditMalnummer->SetDataSource(DataSource1);
    EditMalnummer->SetDataField(QStringLiteral("Malnummer"));
    EditMalnummer->setMinimumWidth(160);
    AddDetailsRow(grid, 2, QStringLiteral("Ärendenummer"), EditMalnummer);

    setTabOrder(DateTimePickerGiftDatum, DateTimePickerAnsokanDatum);
    setTabOrder(DateTimePickerAnsokanDatum, EditMalnummer);
}

TFrameArendeuppgifterI::~TFrameArendeuppgifterI()
{
    // The controls leave the data source before it goes.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete DataSource1;
}
