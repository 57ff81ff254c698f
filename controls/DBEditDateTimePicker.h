#pragma once

#include "platform/dbctrls/DateTimePicker.h"
#include "platform/dbctrls/DBEdit.h"

class TDBEditDateTimePicker;

// The typed date field that the picker hosts over the left part of its display. It is bound to
// the picker's field, carries the typing and the focus, and writes typed dates into the field.
class TDateTimePickerDBEdit : public TDBEdit
{
    Q_OBJECT

public:
    explicit TDateTimePickerDBEdit(QWidget* owner = nullptr);

    bool AutoApplyEditMask() const { return FAutoApplyEditMask; }
    void SetAutoApplyEditMask(bool value) { FAutoApplyEditMask = value; }
    QString DefaultEditMask() const { return FDefaultEditMask; }
    void SetDefaultEditMask(const QString& value) { FDefaultEditMask = value; }

    // The picker hosting this edit, or nullptr.
    TDBEditDateTimePicker* Picker() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool LeaveEdit() override;
    // Before the mask reaches the field (when the edit is first entered), a date is already shown
    // through it: every picker of a page shows its date alike, in a text that fits the edit.
    QString DateDisplayMask() const override { return FAutoApplyEditMask ? FDefaultEditMask : QString(); }

private:
    bool FAutoApplyEditMask = true;
    QString FDefaultEditMask;
};

// A date picker bound to a date field: the user types the date into the hosted edit, or drops
// down the month calendar (the button, F5 or Alt+Down in the edit) and picks a day, which replaces
// the date part of the field at once and keeps its time of day. Its field is the hosted edit's.
class TDBEditDateTimePicker : public TDateTimePicker, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString DefaultEditMask READ DefaultEditMask WRITE SetDefaultEditMask)
    Q_PROPERTY(bool AutoApplyEditMask READ AutoApplyEditMask WRITE SetAutoApplyEditMask)

public:
    explicit TDBEditDateTimePicker(QWidget* owner = nullptr);
    ~TDBEditDateTimePicker() override;

    // The mask given to a field that has none when the edit is entered.
    QString DefaultEditMask() const { return FDefaultEditMask; }
    void SetDefaultEditMask(const QString& mask);
    bool AutoApplyEditMask() const { return FAutoApplyEditMask; }
    void SetAutoApplyEditMask(bool value);

    TDateTimePickerDBEdit* DBEdit() const { return FDBEdit; }

    // Focuses the hosted edit; Focused tells whether it has the focus.
    void SetFocus();
    bool Focused() const;

    // From the hosted edit's F5 or Alt+Down: a date that cannot be read puts today into a field
    // that can be modified; then the calendar drops down, after the key has been handled.
    void DropDownFromEdit();

protected:
    void Change() override;
    void DropDown() override;
    void CloseUp() override;

private:
    bool CanModifyField() const;
    void SyncCalendar();
    void UpdateField();

    TDateTimePickerDBEdit* FDBEdit = nullptr;
    QString FDefaultEditMask;
    bool FAutoApplyEditMask = true;
    bool IgnoreChange = false;
};
