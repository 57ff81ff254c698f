/*
 * Wires a control's field link to its DataChange and UpdateData, and runs every accessor through
 * Bound, so a host control reads and rebinds the link of the control it hosts. The free helpers
 * share one error path: ReportDataError rethrows the current exception and hands it to the
 * application's handler. CommitOnLeave and TryEdit catch what the link throws and report it there,
 * returning false.
 */
#include "platform/dbctrls/DBControl.h"

#include "platform/data/DataSource.h"
#include "platform/data/DB.h"
#include "platform/data/Field.h"
#include "platform/desktop/Application.h"
#include "platform/format/Format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

TDBFieldControl::TDBFieldControl(QObject* control) : FDataLink(std::make_unique<TFieldDataLink>())
{
    FDataLink->SetControl(control);
    FDataLink->OnDataChange = [this] {
        DataChange();
    };
    FDataLink->OnActiveChange = [this] {
        DataChange();
    };
    // ValueRefused runs before the exception goes on to whoever asked for the update, so the
    // control takes the focus whether leaving it or a post wrote the value.
    FDataLink->OnUpdateData = [this] {
        try {
            UpdateData();
        } catch (...) {
            ValueRefused();
            throw;
        }
    };
}

TDBFieldControl::~TDBFieldControl()
{
    // The control is gone but for this part: letting go of the data source must not reach it.
    if (FDataLink) {
        FDataLink->OnDataChange = nullptr;
        FDataLink->OnActiveChange = nullptr;
        FDataLink->OnUpdateData = nullptr;
    }
}

TDataSource* TDBFieldControl::DataSource() const
{
    return Bound().FDataLink->DataSource();
}

void TDBFieldControl::SetDataSource(TDataSource* source)
{
    // DataChange runs on the bound control after the rebinding, so the newly named field is shown
    // at once.
    TDBFieldControl& bound = Bound();
    bound.FDataLink->SetDataSource(source);
    bound.DataChange();
}

QString TDBFieldControl::DataField() const
{
    return Bound().FDataLink->FieldName();
}

void TDBFieldControl::SetDataField(const QString& name)
{
    TDBFieldControl& bound = Bound();
    bound.FDataLink->SetFieldName(name);
    bound.DataChange();
}

bool TDBFieldControl::ReadOnly() const
{
    return Bound().FDataLink->ReadOnly();
}

void TDBFieldControl::SetReadOnly(bool readOnly)
{
    // Read-only changes no shown value, so no DataChange follows.
    Bound().FDataLink->SetReadOnly(readOnly);
}

TField* TDBFieldControl::Field() const
{
    return Bound().FDataLink->Field();
}

QString FieldCaption(const QWidget* control, const TField* field)
{
    // Each step tries the widget's accessible name, then a label of its window whose buddy it is,
    // with mnemonic ampersands removed. It climbs to the parent only while the parent's focus
    // proxy is this widget: an edit that a picker proxies for is named by the picker's label.
    for (const QWidget* named = control; named; named = named->parentWidget()) {
        if (!named->accessibleName().isEmpty())
            return named->accessibleName();
        // A widget that is its own window has no window around it to search for labels.
        if (const QWidget* window = named->window(); window != named) {
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (label->buddy() == named)
                    return label->text().remove(u'&').trimmed();
            }
        }
        // Only a host that stands for its control names it; a page or a frame does not.
        if (!named->parentWidget() || named->parentWidget()->focusProxy() != named)
            break;
    }
    return field ? field->DisplayLabel() : QString();
}

bool IsLeavingReason(Qt::FocusReason reason)
{
    // Tab, a click or any other reason counts as leaving; only another window, a popup or the menu
    // bar taking the focus does not.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

void ReportDataError()
{
    try {
        // Rethrows the exception under handling, so this is only valid inside a catch block: with
        // no current exception a bare throw calls std::terminate.
        throw;
    } catch (const EAbort&) {
        // A refusal that was meant to be silent, such as a declined deletion.
    } catch (...) {
        TApplication::HandleException();
    }
}

bool TryEdit(TDataLink& link)
{
    try {
        return link.Edit();
    } catch (...) {
        ReportDataError();
        return false;
    }
}

bool CommitOnLeave(QWidget* control, TDataLink& link, const std::function<void()>& selectAll)
{
    try {
        link.UpdateRecord();
        return true;
    } catch (...) {
        // The text is selected and the focus taken back before the error is reported, so the
        // refused value is marked when the report runs. A hidden or disabled control is not given
        // the focus.
        if (selectAll)
            selectAll();
        if (control->isVisible() && control->isEnabled())
            control->setFocus(Qt::OtherFocusReason);
        ReportDataError();
        return false;
    }
}

bool IsTextChangingShortcut(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord) ||
           event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine);
}

bool IsValidFieldChar(const TField* field, QChar c)
{
    // A control without a field accepts any character.
    if (!field)
        return true;
    switch (field->DataType()) {
    // Each character is checked alone, so a text such as "1-2" passes here and must be refused
    // when it is converted.
    case ftInteger:
        return c.isDigit() || c == u'+' || c == u'-';
    case ftFloat:
        return c.isDigit() || c == u'+' || c == u'-' || c == u'E' || c == u'e' ||
               c == AppFormatSettings.DecimalSeparator;
    default:
        return true;
    }
}
