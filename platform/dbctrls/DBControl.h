// What the data-aware controls share: the link to their field with its accessors, when a focus
// change counts as leaving a control, and how a control writes its pending value when it is left.
#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <memory>

class QChar;
class QKeyEvent;
class QObject;
class QWidget;
class TDataLink;
class TDataSource;
class TField;
class TFieldDataLink;

// The data-aware part of a control: the link to one field and the accessors the forms bind it with.
// A control derives from its widget first and from this second, shows the field in DataChange and
// writes its value into the field in UpdateData. A control that hosts a data-aware control and
// stands for it (a picker around its edit) owns no link: it passes its field on to the hosted one.
class TDBFieldControl
{
public:
    TDBFieldControl(const TDBFieldControl&) = delete;
    TDBFieldControl& operator=(const TDBFieldControl&) = delete;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& name);
    // Read-only means the link never puts the record into editing.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // The link's current field, or nullptr.
    TField* Field() const;

protected:
    // A control with a link of its own; control is the widget the link belongs to.
    explicit TDBFieldControl(QObject* control);
    // A control that passes its field on; it names the hosted control with HostFieldControl.
    TDBFieldControl() = default;
    virtual ~TDBFieldControl();

    void HostFieldControl(TDBFieldControl* hosted) { FHosted = hosted; }

    // Shows the field: the row moved, the value changed, the dataset opened or closed, or the
    // control was bound anew. A control that passes its field on has nothing of its own to show.
    virtual void DataChange() {}
    // Writes the control's value into the field.
    virtual void UpdateData() {}
    // The field refused the control's value, whatever wrote it (leaving the control, or a post of
    // the record by a save): the control takes the focus where the user can reach it.
    virtual void ValueRefused() {}

    // The control's own link; null for a control that passes its field on.
    const std::unique_ptr<TFieldDataLink> FDataLink;

private:
    const TDBFieldControl& Bound() const { return FHosted ? *FHosted : *this; }
    TDBFieldControl& Bound() { return FHosted ? *FHosted : *this; }

    TDBFieldControl* FHosted = nullptr;
};

// The name under which the user knows a control's field, for messages about its value: the
// control's accessible name, else the text of the label that names it (its buddy), else the
// field's display label. A control hosted by another (a picker's edit) is named like its host.
QString FieldCaption(const QWidget* control, const TField* field);

// Leaving a control means the focus moved to another control of the same window. A popup, a menu
// or another window taking the focus is not leaving: the focus comes back to the control.
bool IsLeavingReason(Qt::FocusReason reason);

// Writes the control's pending value into its field (the link's UpdateRecord). When that fails the
// control selects its text (selectAll), takes the focus back where the user can reach it, and the
// error is shown by the application's error handler. Returns whether the value was written.
bool CommitOnLeave(QWidget* control, TDataLink& link, const std::function<void()>& selectAll = {});

// Asks the link to put the record into editing; an error (a new row that could not be started,
// for instance) is shown and counts as not editing.
bool TryEdit(TDataLink& link);

// Shows the exception being handled (call inside a catch block) through the application's handler;
// a silent abort (EAbort) shows nothing.
void ReportDataError();

// Whether the key is a shortcut that changes a text: paste, cut, undo, redo and the deleting ones.
bool IsTextChangingShortcut(const QKeyEvent* event);

// Whether a typed character can belong to the field's value: digits and signs for whole numbers,
// and the decimal separator and an exponent for other numbers; any character for other fields.
bool IsValidFieldChar(const TField* field, QChar c);
