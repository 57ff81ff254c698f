/*
 * Builds the case-details frame for a division during the marriage: three rows made with the
 * shared helpers, bound to the case row through the data source that SetUpDetailsFrame makes. No
 * data-change hook is installed, so no date is derived here. The destructor deletes the child
 * controls before the data source the frame owns.
 */
#include "editor/fArendeuppgifterI.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "editor/fArendeuppgifter.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBEdit.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrameArendeuppgifterI::TFrameArendeuppgifterI(QWidget* owner) : QWidget(owner)
{
    QGridLayout* grid = SetUpDetailsFrame(this, "FrameArendeuppgifterI", DataSource1);
    // The stretch is added before the rows, but the grid was already put into the column layout,
    // so the rows stay above the stretch.
    static_cast<QVBoxLayout*>(layout())->addStretch();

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
