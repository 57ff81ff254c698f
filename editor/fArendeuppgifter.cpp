/*
 * Builds the divorce case-details frame and the helpers that the other case-details frames share.
 * SetUpDetailsFrame gives each frame a data source on the case table, and NewDatePicker and
 * AddDetailsRow build its rows. IsDerivingChange, AddCalendarMonths and SetDerivedDate carry the
 * date rule from a data change into the two completion-date fields. The reflection-period panel is
 * shown only while its check box is checked, and the served-date row only for the disputed reason.
 * Both are set at construction and again on each click, each change of reason and each ShowFrame.
 * The frame deletes its child controls before the data source it owns.
 */
#include "editor/fArendeuppgifter.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "controls/Dbnumcom.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBCheckBox.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBRadioGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The reason "Tvistlig äktenskapsskillnad", the only one with a date of service.
const int ReasonDisputed = 2;

} // namespace

bool IsDerivingChange(const QWidget* Frame, const TDataSource* Source, const TField* Field)
{
    // A null frame, source or field, a hidden frame, or a field with no value all answer false. So
    // clearing AnsokanDatum leaves both completion dates as they were.
    if (!Frame || Frame->isHidden() || !Source || !Field || Field->IsNull())
        return false;
    const TDataSetState state = Source->State();
    // In any other state, such as browsing, nothing is derived.
    return state == dsEdit || state == dsInsert;
}

QDateTime AddCalendarMonths(const QDateTime& Date, int Months)
{
    // QDate::addMonths takes the last day of a shorter target month; setDate keeps the time of day.
    QDateTime result = Date;
    // For example, 30 November 2023 plus 6 gives 30 May 2024, and 31 December 2023 plus 6 gives 30
    // June 2024.
    result.setDate(Date.date().addMonths(Months));
    return result;
}

void SetDerivedDate(TField* Field, const QDateTime& Date)
{
    // Only the year is checked. For 1 March 9999, six months gives 1 September 9999, which is
    // stored; twelve months gives a date in 10000, which is skipped.
    if (Date.date().year() > 9999)
        return;
    Field->SetAsDateTime(Date);
}

void AddDetailsRow(QGridLayout* Grid, int Row, const QString& Caption, QWidget* Control)
{
    auto* label = new QLabel(Caption, Grid->parentWidget());
    // The label names the field in messages about its value.
    label->setBuddy(Control);
    Grid->addWidget(label, Row, 0);
    // The control is left-aligned in column 1, so it keeps its own width instead of filling the
    // column.
    Grid->addWidget(Control, Row, 1, Qt::AlignLeft);
}

TDBEditDateTimePicker* NewDatePicker(const char* Name, TDataSource* Source, const char* Field, QWidget* Owner)
{
    auto* picker = new TDBEditDateTimePicker(Owner);
    picker->setObjectName(QLatin1String(Name));
    picker->SetDefaultEditMask(QStringLiteral("!0000/00/00;1;_"));
    picker->SetAutoApplyEditMask(true);
    picker->SetDataSource(Source);
    picker->SetDataField(QLatin1String(Field));
    // Every date picker gets the same minimum width of 120.
    picker->setMinimumWidth(120);
    return picker;
}

QGridLayout* SetUpDetailsFrame(QWidget* Frame, const char* Name, TDataSource*& Source)
{
    Frame->setObjectName(QLatin1String(Name));
    SetHelpContext(Frame, 2);
    // Without a data module the source gets no data set, so building a frame does not depend on
    // one. The caller receives the new source through Source and must delete it.
    Source = new TDataSource(DM ? DM->TableSkf : nullptr);
    auto* layout = new QVBoxLayout(Frame);
    auto* grid = new QGridLayout;
    // Column 2 takes all spare width, which keeps the label and control columns at their natural
    // widths.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    return grid;
}

TFrameArendeuppgifter::TFrameArendeuppgifter(QWidget* owner) : QWidget(owner)
{
    QGridLayout* grid = SetUpDetailsFrame(this, "FrameArendeuppgifter", DataSource1);
    // This is the column layout SetUpDetailsFrame installed on the frame. The stretch added to it
    // at the end keeps the rows at the top.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());

    DateTimePickerGiftDatum = NewDatePicker("DateTimePickerGiftDatum", DataSource1, "GiftDatum", this);
    AddDetailsRow(grid, 0, QStringLiteral("Äktenskaped ingånget"), DateTimePickerGiftDatum);

    DBNumCombo1 = new TDBNumCombo(this);
    DBNumCombo1->setObjectName(QStringLiteral("DBNumCombo1"));
    // The empty third item has no value: choosing it clears the kind of application.
    DBNumCombo1->SetItems({QStringLiteral("Gemensam ansökan"), QStringLiteral("Enskild ansökan"), QString()});
    DBNumCombo1->SetValues({QStringLiteral("1"), QStringLiteral("2")});
    DBNumCombo1->SetDataSource(DataSource1);
    DBNumCombo1->SetDataField(QStringLiteral("AnsokanID"));
    DBNumCombo1->setMinimumWidth(160);
    AddDetailsRow(grid, 1, QStringLiteral("Äktenskapsskillnad"), DBNumCombo1);

    EditTingsratt = new TDBEdit(this);
    EditTingsratt->setObjectName(QStringLiteral("EditTingsratt"));
    EditTingsratt->SetDataSource(DataSource1);
    EditTingsratt->SetDataField(QStringLiteral("Tingsratt"));
    EditTingsratt->setMinimumWidth(160);
    auto* court = new QHBoxLayout;
    court->setContentsMargins(0, 0, 0, 0);
    court->addWidget(EditTingsratt);
    court->addWidget(new QLabel(QStringLiteral("tingsrätt"), this));
    court->addStretch();
    // The court row has no buddy label. Its field, trailing word and stretch span columns 1 and 2
    // together, so AddDetailsRow is not used.
    grid->addWidget(new QLabel(QStringLiteral("Ansökan har inkommit till "), this), 2, 0);
    grid->addLayout(court, 2, 1, 1, 2);

    DateTimePickerAnsokanDatum =
        NewDatePicker("DateTimePickerAnsokanDatum", DataSource1, "AnsokanDatum", this);
    AddDetailsRow(grid, 3, QStringLiteral("Ansökan inkom den"), DateTimePickerAnsokanDatum);

    EditMalnummer = new TDBEdit(this);
    EditMalnummer->setObjectName(QStringLiteral("EditMalnummer"));
    EditMalnummer->SetDataSource(DataSource1);
    EditMalnummer->SetDataField(QStringLiteral("Malnummer"));
    EditMalnummer->setMinimumWidth(160);
    AddDetailsRow(grid, 4, QStringLiteral("Målnummer"), EditMalnummer);

    DateTimePickerDomDatum = NewDatePicker("DateTimePickerDomDatum", DataSource1, "DomDatum", this);
    AddDetailsRow(grid, 5, QStringLiteral("Dom har meddelats den"), DateTimePickerDomDatum);

    DBCheckBox1 = new TDBCheckBox(QStringLiteral("Betänketid"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // The flag is stored as "1" or "0".
    DBCheckBox1->SetValueChecked(QStringLiteral("1"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));
    DBCheckBox1->SetDataSource(DataSource1);
    DBCheckBox1->SetDataField(QStringLiteral("Betanketid"));
    // The check box spans columns 0 and 1 of row 6. The panel below takes row 7 across all three
    // columns.
    grid->addWidget(DBCheckBox1, 6, 0, 1, 2);

    PanelBetanketid = new QWidget(this);
    PanelBetanketid->setObjectName(QStringLiteral("PanelBetanketid"));
    auto* panel = new QGridLayout(PanelBetanketid);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setColumnStretch(2, 1);
    DBRadioGroup1 = new TDBRadioGroup(QStringLiteral("Orsak"), PanelBetanketid);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetItems({QStringLiteral("Barn under 16 år är boende hos sökanden"),
                             QStringLiteral("Frivillig betänketid"),
                             QStringLiteral("Tvistlig äktenskapsskillnad")});
    // The stored values start at "1", but ItemIndex counts from 0. So the disputed reason, stored
    // as "3", is index 2, which is ReasonDisputed.
    DBRadioGroup1->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    DBRadioGroup1->SetDataSource(DataSource1);
    DBRadioGroup1->SetDataField(QStringLiteral("BetanketidOrsakID"));
    panel->addWidget(DBRadioGroup1, 0, 0, 1, 3);

    DateTimePickerMakeDelgivenDatum =
        NewDatePicker("DateTimePickerMakeDelgivenDatum", DataSource1, "MakeDelgivenDatum", PanelBetanketid);
    Label5 = new QLabel(QStringLiteral("Make delgiven"), PanelBetanketid);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setBuddy(DateTimePickerMakeDelgivenDatum);
    panel->addWidget(Label5, 1, 0);
    panel->addWidget(DateTimePickerMakeDelgivenDatum, 1, 1, Qt::AlignLeft);

    DateTimePickerFullfoljdTidigast =
        NewDatePicker("DateTimePickerFullfoljdTidigast", DataSource1, "FullfoljdTidigast", PanelBetanketid);
    panel->addWidget(new QLabel(QStringLiteral("Fullföljdsansökan"), PanelBetanketid), 2, 0);
    auto* earliest = new QHBoxLayout;
    earliest->setContentsMargins(0, 0, 0, 0);
    auto* earliestLabel = new QLabel(QStringLiteral("tidigast"), PanelBetanketid);
    earliest->addWidget(earliestLabel);
    earliest->addWidget(DateTimePickerFullfoljdTidigast);
    earliest->addStretch();
    panel->addLayout(earliest, 2, 1, 1, 2);

    DateTimePickerFullfoljdSenast =
        NewDatePicker("DateTimePickerFullfoljdSenast", DataSource1, "FullfoljdSenast", PanelBetanketid);
    // Their labels ("tidigast", "senast") name them only beside the row's caption.
    DateTimePickerFullfoljdTidigast->setAccessibleName(QStringLiteral("Fullföljdsansökan tidigast"));
    DateTimePickerFullfoljdSenast->setAccessibleName(QStringLiteral("Fullföljdsansökan senast"));
    auto* latest = new QHBoxLayout;
    latest->setContentsMargins(0, 0, 0, 0);
    auto* latestLabel = new QLabel(QStringLiteral("senast"), PanelBetanketid);
    // The two dates line up under each other.
    latestLabel->setMinimumWidth(earliestLabel->sizeHint().width());
    latest->addWidget(latestLabel);
    latest->addWidget(DateTimePickerFullfoljdSenast);
    latest->addStretch();
    panel->addLayout(latest, 3, 1, 1, 2);

    grid->addWidget(PanelBetanketid, 7, 0, 1, 3);
    layout->addStretch();
    // The panel's fields line up with the fields above it.
    int labelWidth = 0;
    // The widest label in either grid sets column 0 in both. For example, labels 140 and 110
    // pixels wide make both columns 140. The check box also starts in column 0, but it is not a
    // QLabel, so its width does not count.
    for (QGridLayout* g : {grid, panel})
        for (int r = 0; r < g->rowCount(); ++r)
            if (QLayoutItem* item = g->itemAtPosition(r, 0);
                item && item->widget() && qobject_cast<QLabel*>(item->widget()))
                labelWidth = qMax(labelWidth, item->widget()->sizeHint().width());
    grid->setColumnMinimumWidth(0, labelWidth);
    panel->setColumnMinimumWidth(0, labelWidth);

    const QList<QWidget*> order{DateTimePickerGiftDatum,
                                DBNumCombo1,
                                EditTingsratt,
                                DateTimePickerAnsokanDatum,
                                EditMalnummer,
                                DateTimePickerDomDatum,
                                DBCheckBox1,
                                DBRadioGroup1,
                                DateTimePickerMakeDelgivenDatum,
                                DateTimePickerFullfoljdTidigast,
                                DateTimePickerFullfoljdSenast};
    // Each widget in the list is followed in tab order by the next one.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(DBCheckBox1, &TDBCheckBox::OnClick, this, [this] { DBCheckBox1Click(DBCheckBox1); });
    connect(DBRadioGroup1, &TDBRadioGroup::OnChange, this, [this] { DBRadioGroup1Change(DBRadioGroup1); });
    DataSource1->OnDataChange = [this](TDataSource* Sender, TField* Field) {
        DataSource1DataChange(Sender, Field);
    };
    // These direct calls make the panel and the served-date row match the controls' state when the
    // frame is built.
    DBCheckBox1Click(DBCheckBox1);
    DBRadioGroup1Change(DBRadioGroup1);
}

TFrameArendeuppgifter::~TFrameArendeuppgifter()
{
    // The hook is cleared first, so no change during teardown reaches the handler of a frame being
    // destroyed.
    DataSource1->OnDataChange = nullptr;
    // The controls leave the data source before it goes.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete DataSource1;
}

void TFrameArendeuppgifter::ShowFrame()
{
    DBCheckBox1Click(DBCheckBox1);
}

void TFrameArendeuppgifter::DataSource1DataChange(TDataSource* Sender, TField* Field)
{
    if (!IsDerivingChange(this, Sender, Field))
        return;
    const QString name = Field->FieldName();
    // Only the application date and the served date derive. For example, AnsokanDatum 15 January
    // 2024 gives FullfoljdTidigast 15 July 2024 and FullfoljdSenast 15 January 2025.
    if (name != QLatin1String("AnsokanDatum") && name != QLatin1String("MakeDelgivenDatum"))
        return;
    const QDateTime from = Field->AsDateTime();
    // Each assignment reports a change of its own field, which derives nothing.
    TDataSet* dataSet = Field->DataSet();
    SetDerivedDate(dataSet->FieldByName(QStringLiteral("FullfoljdTidigast")), AddCalendarMonths(from, 6));
    SetDerivedDate(dataSet->FieldByName(QStringLiteral("FullfoljdSenast")), AddCalendarMonths(from, 12));
}

void TFrameArendeuppgifter::DBCheckBox1Click(QObject*)
{
    // The check box's own state decides; ShowFrame takes the same path.
    PanelBetanketid->setVisible(DBCheckBox1->isChecked());
}

void TFrameArendeuppgifter::DBRadioGroup1Change(QObject*)
{
    Label5->setVisible(DBRadioGroup1->ItemIndex() == ReasonDisputed);
    // The picker follows the label's own hidden flag rather than isVisible. This keeps the two
    // matched even while the panel or the frame is hidden.
    DateTimePickerMakeDelgivenDatum->setVisible(!Label5->isHidden());
}
