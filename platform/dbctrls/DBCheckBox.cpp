/*
 * Keeps the tick in step with the field: DataChange ticks the box only when the field's text
 * equals ValueChecked, ignoring case, and UpdateData writes ValueChecked or ValueUnchecked back as
 * text. A click toggles the box only after the link has put the record into editing, then marks
 * the link modified. Escape resets the link, and leaving the box commits it.
 */
#include "platform/dbctrls/DBCheckBox.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBCheckBox::TDBCheckBox(QWidget* owner) : TDBCheckBox(QString(), owner) {}

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* owner)
    : QCheckBox(caption, owner), TDBFieldControl(this)
{
    // stateChanged also fires when DataChange calls setChecked, so OnClick follows field changes
    // as well as clicks.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit OnClick(); });
}

void TDBCheckBox::SetValueChecked(const QString& value)
{
    FValueChecked = value;
    // Shown again at once, since which value counts as ticked has changed.
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& value)
{
    FValueUnchecked = value;
    DataChange();
}

void TDBCheckBox::DataChange()
{
    TField* field = Field();
    // A null field, or a value that is neither of the two, shows an empty box.
    const bool ticked =
        field && !field->IsNull() && field->AsString().compare(FValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(ticked);
}

void TDBCheckBox::UpdateData()
{
    if (TField* field = Field())
        field->SetText(isChecked() ? FValueChecked : FValueUnchecked);
}

void TDBCheckBox::nextCheckState()
{
    bool editing = false;
    try {
        editing = FDataLink->Edit();
    } catch (...) {
        ReportDataError();
        return;
    }
    // A read-only link, or a record that cannot be edited, leaves the state untouched.
    if (!editing)
        return;
    QCheckBox::nextCheckState();
    FDataLink->Modified();
}

void TDBCheckBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && Field()) {
        FDataLink->Reset();
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event)
{
    if (IsLeavingReason(event->reason()) && !CommitOnLeave(this, *FDataLink))
        return;
    QCheckBox::focusOutEvent(event);
}
