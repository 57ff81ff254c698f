#include "platform/dbctrls/DBEdit.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/desktop/Dialogs.h"
#include "platform/format/DateEditMask.h"

#include <algorithm>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// The value of a field that the user left part way: named, with the ways out.
QString IncompleteText(const QString& caption, bool date)
{
    return date ? QStringLiteral("Datumet i fältet \"%1\" är inte fullständigt. Skriv hela datumet, töm "
                                 "fältet eller tryck Esc för att ångra ändringen.")
                      .arg(caption)
                : QStringLiteral("Fältet \"%1\" är inte fullständigt ifyllt. Fyll i det, töm det eller "
                                 "tryck Esc för att ångra ändringen.")
                      .arg(caption);
}

// Keys that change the text of a line edit.
bool IsModifyingKey(QKeyEvent* event)
{
    if (IsTextChangingShortcut(event))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

QString QtLiteral(QChar c)
{
    static const QString special = QStringLiteral("AaNnXx90DdHhBb#><!\\{}[];");
    if (special.contains(c))
        return QStringLiteral("\\") + c;
    return QString(c);
}

} // namespace

QString QtInputMaskFor(const QString& editMask)
{
    if (editMask.isEmpty())
        return QString();
    const QStringList parts = editMask.split(u';');
    const QString mask = parts.value(0);
    const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    QString qt;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '!':
            break;
        case '>':
        case '<':
            qt += c;
            break;
        case '\\':
            if (i + 1 < mask.size())
                qt += QtLiteral(mask[++i]);
            break;
        case '0':
            qt += u'9';
            break;
        case '9':
            qt += u'0';
            break;
        case '#':
            qt += u'#';
            break;
        case 'L':
            qt += u'A';
            break;
        case 'l':
            qt += u'a';
            break;
        case 'A':
            qt += u'N';
            break;
        case 'a':
            qt += u'n';
            break;
        case 'C':
            qt += u'X';
            break;
        case 'c':
            qt += u'x';
            break;
        case '/':
            qt += QtLiteral(AppFormatSettings.DateSeparator);
            break;
        case ':':
            qt += QtLiteral(u':');
            break;
        default:
            qt += QtLiteral(c);
        }
    }
    return qt + u';' + blank;
}

TDBEdit::TDBEdit(QWidget* owner) : QLineEdit(owner), TDBFieldControl(this)
{
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::UserEdited);
}

void TDBEdit::SetEditMask(const QString& mask)
{
    if (mask == FEditMask)
        return;
    FEditMask = mask;
    setInputMask(QtInputMaskFor(mask));
}

bool TDBEdit::IsDateMask() const
{
    const TField* field = Field();
    return field && field->DataType() == ftDateTime && !FEditMask.isEmpty() &&
           TDateEditMask(FEditMask).IsValid();
}

QString TDBEdit::Caption() const
{
    return FieldCaption(this, Field());
}

void TDBEdit::ValidateEdit() const
{
    if (!FEditMask.isEmpty() && !hasAcceptableInput())
        throw EDatabaseError(IncompleteText(Caption(), IsDateMask()), dbeInvalidValue);
}

void TDBEdit::ShowText(const QString& text)
{
    // The same text shown again (the record went into editing) keeps the caret and the selection,
    // so that the key that started the edit lands where the user put it.
    const QString before = displayText();
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int selectionLength = selectedText().size();
    setText(text);
    if (!FFocused) {
        // At rest a text longer than the field shows its start, as it is read.
        setCursorPosition(0);
    } else if (displayText() == before) {
        if (start >= 0)
            setSelection(start, selectionLength);
        else
            setCursorPosition(cursor);
    }
}

void TDBEdit::DataChange()
{
    // Showing the field is no edit by the user.
    FShowing = true;
    TField* field = Field();
    if (field) {
        const bool number = field->DataType() == ftInteger || field->DataType() == ftFloat;
        setAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        SetEditMask(field->EditMask());
        // The limit holds typing only: a stored text longer than the field's size (an older file)
        // is shown and kept whole. Setting the limit sets the text again, which would drop the
        // user's selection.
        const int limit = FEditMask.isEmpty() && field->DataType() == ftString && field->Size() > 0
                              ? std::max(field->Size(), int(field->AsString().size()))
                              : 32767;
        if (maxLength() != limit)
            setMaxLength(limit);
        const QString shownMask = DateDisplayMask();
        if (IsDateMask() ||
            (field->DataType() == ftDateTime && !shownMask.isEmpty() && TDateEditMask(shownMask).IsValid())) {
            // A date under a date mask is always shown, and read back, in the mask's own order of
            // year, month and day, whatever the locale's short date format is.
            const TDateEditMask dateMask(IsDateMask() ? FEditMask : shownMask);
            QString shown;
            if (!field->IsNull()) {
                try {
                    shown = dateMask.TextForDate(field->AsDateTime().date());
                } catch (const EDatabaseError&) {
                    // A value that is no date (a damaged file) is shown as far as the mask takes
                    // it, and stays in the file until the user types a date over it.
                    shown = field->Text();
                }
            }
            ShowText(shown);
        } else if (FFocused && FDataLink->CanModify()) {
            ShowText(field->Text());
        } else {
            ShowText(field->DisplayText());
        }
    } else {
        SetEditMask(QString());
        ShowText(QString());
    }
    FShowing = false;
}

void TDBEdit::UpdateData()
{
    TField* field = Field();
    if (!field)
        return;
    if (IsDateMask()) {
        // Read before any check of the mask: a date whose every digit is empty is no date, however
        // the edit came to be written (left, or its record posted while it still has the focus).
        const TDateEditMask dateMask(FEditMask);
        QDate date;
        switch (dateMask.Read(displayText(), date)) {
        case TDateEditMask::TReadResult::Date:
            field->SetAsDateTime(date.startOfDay());
            break;
        case TDateEditMask::TReadResult::Null:
            field->Clear();
            break;
        case TDateEditMask::TReadResult::Incomplete:
            throw EDatabaseError(IncompleteText(Caption(), true), dbeInvalidValue);
        case TDateEditMask::TReadResult::Invalid:
            throw EDatabaseError(QStringLiteral("\"%1\" i fältet \"%2\" är inget giltigt datum.")
                                     .arg(displayText(), Caption()),
                                 dbeInvalidValue);
        }
        return;
    }
    ValidateEdit();
    field->SetText(FEditMask.isEmpty() ? text() : displayText().remove(inputMask().section(u';', 1, 1)));
}

void TDBEdit::ValueRefused()
{
    // Where the user can reach it, the edit takes the focus with its text selected, so that the
    // next key replaces the value or Esc gives the stored one back.
    if (!isVisible() || !isEnabled())
        return;
    selectAll();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FDataLink->Reset();
        selectAll();
        event->accept();
        return;
    }
    if (IsModifyingKey(event)) {
        const QString typed = (event->modifiers() & Qt::ControlModifier) ? QString() : event->text();
        for (const QChar c : typed) {
            // Control characters are keys, not typed text (X11 attaches DEL to the Delete key).
            if (c.isPrint() && !IsValidFieldChar(Field(), c)) {
                Dialogs().Beep();
                event->accept();
                return;
            }
        }
        // The record goes into editing before the key changes the text; a record that cannot be
        // edited, or no field at all, keeps the text as it is.
        if (!Field() || !TryEdit(*FDataLink)) {
            Dialogs().Beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::UserEdited()
{
    if (FShowing)
        return;
    if (!Field() || !FDataLink->Editing()) {
        // A change that came past the keys (the context menu, a drop): put the record into
        // editing without losing the new text, or show the field again when it cannot be edited.
        const QString changed = text();
        const int cursor = cursorPosition();
        if (!Field() || !TryEdit(*FDataLink)) {
            DataChange();
            Dialogs().Beep();
            return;
        }
        setText(changed);
        setCursorPosition(cursor);
        setModified(true);
    }
    FDataLink->Modified();
}

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    if (!FFocused) {
        FFocused = true;
        FDataLink->Reset();
    }
    QLineEdit::focusInEvent(event);
}

bool TDBEdit::LeaveEdit()
{
    return CommitOnLeave(this, *FDataLink, [this] { selectAll(); });
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    if (!FFocused || !IsLeavingReason(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!LeaveEdit())
        return;
    FFocused = false;
    DataChange();
    QLineEdit::focusOutEvent(event);
    emit OnExit();
}
