#include "platform/dbctrls/DBControl.h"

#include "platform/data/DataSource.h"
#include "platform/data/DB.h"
#include "platform/desktop/Application.h"

#include <QWidget>

bool IsLeavingReason(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

void ReportDataError()
{
    try {
        throw;
    } catch (const EAbort&) {
        // A refusal that was meant to be silent, such as a declined deletion.
    } catch (...) {
        TApplication::HandleException();
    }
}

bool CommitOnLeave(QWidget* control, TDataLink& link, const std::function<void()>& selectAll)
{
    try {
        link.UpdateRecord();
        return true;
    } catch (...) {
        if (selectAll)
            selectAll();
        if (control->isVisible() && control->isEnabled())
            control->setFocus(Qt::OtherFocusReason);
        ReportDataError();
        return false;
    }
}
