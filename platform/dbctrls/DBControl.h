// What the data-aware controls share: when a focus change counts as leaving a control, and how a
// control writes its pending value when it is left.
#pragma once

#include <Qt>

#include <functional>

class QChar;
class QWidget;
class TDataLink;
class TField;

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

// Whether a typed character can belong to the field's value: digits and signs for whole numbers,
// and the decimal separator and an exponent for other numbers; any character for other fields.
bool IsValidFieldChar(const TField* field, QChar c);
