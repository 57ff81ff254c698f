#include "controls/DBEditDateTimePicker.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/format/DateEditMask.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>

// TDateTimePickerDBEdit

TDateTimePickerDBEdit::TDateTimePickerDBEdit(QWidget* owner)
    : TDBEdit(owner), FDefaultEditMask(DefaultDateEditMask)
{}

TDBEditDateTimePicker* TDateTimePickerDBEdit::Picker() const
{
    return qobject_cast<TDBEditDateTimePicker*>(parentWidget());
}

void TDateTimePickerDBEdit::focusOutEvent(QFocusEvent* event)
{
    TDBEdit::focusOutEvent(event);
    // The picker draws the focus frame around the edit: it follows the edit's focus.
    if (QWidget* picker = parentWidget())
        picker->update();
}

void TDateTimePickerDBEdit::focusInEvent(QFocusEvent* event)
{
    if (QWidget* picker = parentWidget())
        picker->update();
    // The mask goes to the field itself, so it holds for every control on that field from now on.
    TField* field = Field();
    if (field && field->EditMask().isEmpty() && FAutoApplyEditMask && !FDefaultEditMask.isEmpty())
        field->SetEditMask(FDefaultEditMask);
    TDBEdit::focusInEvent(event);
}

void TDateTimePickerDBEdit::keyPressEvent(QKeyEvent* event)
{
    const bool dropKey = event->key() == Qt::Key_F5 ||
                         (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (dropKey) {
        if (TDBEditDateTimePicker* picker = Picker())
            picker->DropDownFromEdit();
        TDBEdit::keyPressEvent(event);
        // The picker drops its calendar through the posted click, not through the key again.
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' &&
        !(event->modifiers() & Qt::ControlModifier)) {
        // A digit on an empty date starts the edit directly, also where the data source does not
        // edit by itself.
        TField* field = Field();
        if (field && field->IsNull() && !ReadOnly() && field->CanModify()) {
            try {
                field->DataSet()->Edit();
            } catch (...) {
                ReportDataError();
                event->accept();
                return;
            }
        }
    }
    TDBEdit::keyPressEvent(event);
}

bool TDateTimePickerDBEdit::LeaveEdit()
{
    const QString saved = EditMask();
    // A date whose every digit was emptied is stored as no date rather than refused as incomplete:
    // without its mask the edit holds only the typed digits, here none.
    if (isModified() && !saved.isEmpty()) {
        bool anyDigit = false;
        for (const QChar c : displayText())
            anyDigit = anyDigit || c.isDigit();
        if (!anyDigit) {
            SetEditMask(QString());
            setText(QString());
        }
    }
    const bool written = TDBEdit::LeaveEdit();
    if (EditMask() != saved)
        SetEditMask(saved);
    return written;
}

// TDBEditDateTimePicker

TDBEditDateTimePicker::TDBEditDateTimePicker(QWidget* owner)
    : TDateTimePicker(owner), FDefaultEditMask(DefaultDateEditMask)
{
    FShowDateText = false;
    FDBEdit = new TDateTimePickerDBEdit(this);
    HostFieldControl(FDBEdit);
    FDBEdit->SetDefaultEditMask(FDefaultEditMask);
    FDBEdit->SetAutoApplyEditMask(FAutoApplyEditMask);
    FDBEdit->setFrame(false);
    FDBEdit->setAutoFillBackground(true);
    // Tab passes over a widget that hands its focus on to another, so the tab stop of the picker
    // is carried by its edit.
    FDBEdit->setFocusPolicy(Qt::StrongFocus);
    // The edit's place is fixed now and kept when the picker is resized later. It is as wide as a
    // full date needs in the picker's font, never narrower than 59 pixels.
    const int border = 1;
    const int width = std::max(59, QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000-00-00")) + 6);
    FDBEdit->setGeometry(2, border + 3, width, height() - 6 - border);
    // Entering the picker puts the focus, and the caret, into the edit.
    setFocusProxy(FDBEdit);
}

TDBEditDateTimePicker::~TDBEditDateTimePicker() = default;

void TDBEditDateTimePicker::SetDefaultEditMask(const QString& mask)
{
    FDefaultEditMask = mask;
    FDBEdit->SetDefaultEditMask(mask);
}

void TDBEditDateTimePicker::SetAutoApplyEditMask(bool value)
{
    FAutoApplyEditMask = value;
    FDBEdit->SetAutoApplyEditMask(value);
}

void TDBEditDateTimePicker::SetFocus()
{
    FDBEdit->setFocus(Qt::OtherFocusReason);
}

bool TDBEditDateTimePicker::Focused() const
{
    return FDBEdit->hasFocus();
}

bool TDBEditDateTimePicker::CanModifyField() const
{
    TField* field = Field();
    return field && !ReadOnly() && field->DataSet()->CanModify();
}

namespace {

// Whether the edit's text holds a date: under a date mask as the mask reads it, without a mask in
// the locale's short date format (a time of day after it, as a stored date may have, is allowed).
bool HoldsDate(const TDBEdit* edit)
{
    QDate date;
    if (!edit->EditMask().isEmpty())
        return TDateEditMask(edit->EditMask()).Read(edit->displayText(), date) ==
               TDateEditMask::TReadResult::Date;
    const QString datePart = edit->text().trimmed().section(u' ', 0, 0);
    return QDate::fromString(datePart, AppFormatSettings.ShortDateFormat).isValid();
}

} // namespace

void TDBEditDateTimePicker::DropDownFromEdit()
{
    if (CanModifyField()) {
        if (!HoldsDate(FDBEdit)) {
            try {
                TField* field = Field();
                field->DataSet()->Edit();
                field->SetAsDateTime(QDate::currentDate().startOfDay());
            } catch (...) {
                ReportDataError();
            }
        }
    }
    // A click on the middle of the drop-down button, handled after the key that asked for it.
    const int w = ButtonWidth();
    const QPointF at(width() - w / 2, w / 2);
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonPress, at, mapToGlobal(at),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

void TDBEditDateTimePicker::SyncCalendar()
{
    QCalendarWidget* calendar = CalendarWindow();
    if (!calendar)
        return;
    IgnoreChange = true;
    if (TField* field = Field()) {
        const QDate day = field->IsNull() ? QDate::currentDate() : field->AsDateTime().date();
        SetDate(day);
        calendar->setSelectedDate(day);
    }
    IgnoreChange = false;
}

void TDBEditDateTimePicker::UpdateField()
{
    if (!CanModifyField())
        return;
    TField* field = Field();
    const QTime time = field->IsNull() ? QTime(0, 0) : field->AsDateTime().time();
    field->DataSet()->Edit();
    const QDateTime picked(Date(), time.isValid() ? time : QTime(0, 0));
    // The record is in editing now even when the picked day is the stored one.
    if (field->IsNull() || field->AsDateTime() != picked)
        field->SetAsDateTime(picked);
}

void TDBEditDateTimePicker::Change()
{
    if (IgnoreChange)
        return;
    try {
        UpdateField();
    } catch (...) {
        ReportDataError();
    }
    TDateTimePicker::Change();
}

void TDBEditDateTimePicker::DropDown()
{
    try {
        SyncCalendar();
    } catch (...) {
        IgnoreChange = false;
        ReportDataError();
    }
}

void TDBEditDateTimePicker::CloseUp()
{
    FDBEdit->setFocus(Qt::OtherFocusReason);
}
