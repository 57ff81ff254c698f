/*
 * A group box of radio buttons bound to one field: Rebuild makes one TDBRadioButton per item, and
 * the group keeps the chosen index (FItemIndex) and its stored value (FValue), reading the field
 * through DataChange and writing it through UpdateData. A click first reaches the button's
 * nextCheckState, which asks the group through CanModify to put the record into editing, and only
 * then does ButtonChosen move the check mark, take the value and mark the link modified. The check
 * marks are set by ShowIndex rather than by Qt's exclusivity. Focus leaving the group, from the
 * box or from one of its buttons, commits through CommitOnLeave.
 */
#include "platform/dbctrls/DBRadioGroup.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

// A radio button that asks its group before it is chosen.
class TDBRadioButton : public QRadioButton
{
public:
    TDBRadioButton(const QString& caption, TDBRadioGroup* group, int index)
        : QRadioButton(caption, group), FGroup(group), FIndex(index)
    {
        // The group decides which button is checked, through ShowIndex; with auto-exclusive on, Qt
        // would uncheck the other buttons by itself.
        setAutoExclusive(false);
    }

protected:
    // Qt calls this on a click instead of toggling. A checked button stays as it is. If the record
    // cannot go into editing, every button stays unchanged.
    void nextCheckState() override
    {
        if (isChecked() || !FGroup->CanModify())
            return;
        FGroup->ButtonChosen(FIndex);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // A button that gets the focus, by a click or an arrow key, becomes the group's one Tab
        // stop, so Tab back into the group lands here.
        FGroup->SetTabStop(FIndex);
        QRadioButton::focusInEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The arrow keys move inside the group and choose the button they reach, as Tab leaves it.
        const int key = event->key();
        // Arrow keys with Ctrl or Alt go on to the base handler.
        if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            bool back = key == Qt::Key_Up || key == Qt::Key_Left;
            // In a right-to-left layout Left moves forward and Right moves back; Up and Down are
            // not swapped.
            if ((key == Qt::Key_Left || key == Qt::Key_Right) && layoutDirection() == Qt::RightToLeft)
                back = !back;
            // The key is consumed even when no other button can take the focus.
            if (QRadioButton* next = FGroup->NeighbourButton(FIndex, back)) {
                next->setFocus(Qt::OtherFocusReason);
                // click() goes through nextCheckState, so a choice made by arrow key also asks
                // CanModify and can be refused after the focus has already moved.
                if (!next->isChecked())
                    next->click();
            }
            event->accept();
            return;
        }
        QRadioButton::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // The buttons carry the group's focus: leaving the last of them leaves the group.
        QWidget* next = QApplication::focusWidget();
        // Moving to another button of the same group is not a leave and commits nothing.
        const bool stays = next && FGroup->isAncestorOf(next);
        // When CommitOnLeave returns false, the base focus-out handling is skipped.
        if (!stays && IsLeavingReason(event->reason()) && !CommitOnLeave(this, *FGroup->FDataLink))
            return;
        QRadioButton::focusOutEvent(event);
    }

private:
    TDBRadioGroup* FGroup;
    int FIndex;
};

TDBRadioGroup::TDBRadioGroup(QWidget* owner) : TDBRadioGroup(QString(), owner) {}

TDBRadioGroup::TDBRadioGroup(const QString& caption, QWidget* owner)
    : QGroupBox(caption, owner), TDBFieldControl(this)
{
    FLayout = new QVBoxLayout(this);
}

// Clearing FValue before DataChange stops SetValue's equality check from skipping the field. For
// example, if the field holds "B" and FValue was "B", the button for "B" is still checked again.
void TDBRadioGroup::Rebuild()
{
    qDeleteAll(FButtons);
    FButtons.clear();
    for (int i = 0; i < FItems.size(); ++i) {
        auto* button = new TDBRadioButton(FItems[i], this, i);
        FLayout->addWidget(button);
        // Shown with the group, also when the items change while the group is on screen.
        button->show();
        FButtons.append(button);
    }
    FItemIndex = -1;
    FValue.clear();
    SetTabStop(0);
    DataChange();
}

void TDBRadioGroup::SetItems(const QStringList& items)
{
    FItems = items;
    Rebuild();
}

void TDBRadioGroup::SetValues(const QStringList& values)
{
    FValues = values;
    // The same stored value may stand for another button now.
    FValue.clear();
    ShowIndex(-1);
    DataChange();
}

// Example: with Items {"Ja","Nej"} and Values {"J"}, index 0 gives "J", index 1 gives "Nej" and
// index 2 gives "".
QString TDBRadioGroup::ButtonValue(int index) const
{
    if (index < 0 || index >= FItems.size())
        return QString();
    if (index < FValues.size() && !FValues[index].isEmpty())
        return FValues[index];
    return FItems[index];
}

void TDBRadioGroup::ShowIndex(int index)
{
    FItemIndex = index;
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setChecked(i == index);
    // Tab reaches the group at its chosen button, or at the first when none is chosen.
    SetTabStop(index >= 0 ? index : 0);
}

void TDBRadioGroup::SetTabStop(int index)
{
    // The group is one tab stop: only one of its buttons takes the focus from Tab.
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
}

QRadioButton* TDBRadioGroup::NeighbourButton(int index, bool back) const
{
    const int count = int(FButtons.size());
    for (int step = 1; step < count; ++step) {
        // The double modulo keeps the index in range when going back. For example, with count 3,
        // index 0 and step 1: (-1 % 3 + 3) % 3 = 2.
        QRadioButton* button = FButtons[((index + (back ? -step : step)) % count + count) % count];
        if (button->isVisibleTo(this) && button->isEnabled())
            return button;
    }
    return nullptr;
}

void TDBRadioGroup::SetValue(const QString& value)
{
    if (value == FValue)
        return;
    // The search runs from the last button down, so when stored values are duplicated, the highest
    // index wins. With no match, index stays -1 and no button is checked, but FValue still takes
    // the unmatched value.
    int index = FItems.size() - 1;
    while (index >= 0 && ButtonValue(index) != value)
        --index;
    ShowIndex(index);
    FValue = value;
    emit OnChange();
}

void TDBRadioGroup::DataChange()
{
    TField* field = Field();
    // A missing field or a null value gives "", which matches only a button whose ButtonValue is
    // empty.
    SetValue(field && !field->IsNull() ? field->AsString() : QString());
}

void TDBRadioGroup::UpdateData()
{
    if (TField* field = Field())
        field->SetText(FValue);
}

bool TDBRadioGroup::CanModify()
{
    try {
        // Edit may throw; the error is reported and the choice is refused.
        return FDataLink->Edit();
    } catch (...) {
        ReportDataError();
        return false;
    }
}

void TDBRadioGroup::ButtonChosen(int index)
{
    ShowIndex(index);
    const QString value = ButtonValue(index);
    // The check mark moves even when the value is the same. Two buttons that both store "X" raise
    // no OnChange when you switch between them.
    if (value != FValue) {
        FValue = value;
        emit OnChange();
    }
    // Only the record is marked modified here; the field gets the value later, through UpdateData.
    if (FDataLink->Editing())
        FDataLink->Modified();
}

void TDBRadioGroup::keyPressEvent(QKeyEvent* event)
{
    // Without a bound field, Escape goes to the group box as usual.
    if (event->key() == Qt::Key_Escape && Field()) {
        FDataLink->Reset();
        event->accept();
        return;
    }
    QGroupBox::keyPressEvent(event);
}

void TDBRadioGroup::focusOutEvent(QFocusEvent* event)
{
    if (IsLeavingReason(event->reason()) && !CommitOnLeave(this, *FDataLink))
        return;
    QGroupBox::focusOutEvent(event);
}
