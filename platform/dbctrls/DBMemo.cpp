/*
 * Binds a plain-text editor to one field. DataChange copies the field's text in and works out the
 * typing limit, and UpdateData writes the text back. Keystrokes, pastes and other text changes
 * each try to put the record into editing first, and beep and keep or restore the shown text when
 * that fails. FShowing is set around every change the code makes itself, so UserChanged, connected
 * to textChanged, reacts only to the user's changes. Escape resets the link, and leaving the memo
 * goes through CommitOnLeave.
 */
#include "platform/dbctrls/DBMemo.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/desktop/Dialogs.h"

#include <algorithm>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {

// Returns true for shortcuts that IsTextChangingShortcut accepts, for the deleting and line-break
// keys, and for a printable character typed without Ctrl. Other Ctrl combinations (copy, for one)
// and navigation keys return false, so they work without starting an edit.
bool IsModifyingKey(QKeyEvent* event)
{
    if (IsTextChangingShortcut(event))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TDBMemo::TDBMemo(QWidget* owner) : QPlainTextEdit(owner), TDBFieldControl(this)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::UserChanged);
}

void TDBMemo::DataChange()
{
    // Makes UserChanged ignore the textChanged that setPlainText emits below.
    FShowing = true;
    TField* field = Field();
    // For a string field of size 10 holding 15 characters the limit becomes 15. Any other field
    // type, a size of 0 or no field gives 0, which means no limit.
    const QString text = field ? field->AsString() : QString();
    // The limit holds typing only: a stored text longer than the field's size is kept whole.
    FMaxLength = field && field->DataType() == ftString && field->Size() > 0
                     ? std::max(field->Size(), int(text.size()))
                     : 0;
    // Only a differing text is set, since setPlainText moves the caret and clears the undo
    // history.
    if (text != toPlainText())
        setPlainText(text);
    FShowing = false;
}

void TDBMemo::UpdateData()
{
    if (TField* field = Field())
        field->SetAsString(toPlainText());
}

bool TDBMemo::StartEdit()
{
    if (!Field())
        return false;
    // An error from Edit is reported here and turned into false, so callers only beep.
    try {
        return FDataLink->Edit();
    } catch (...) {
        ReportDataError();
        return false;
    }
}

void TDBMemo::UserChanged()
{
    if (FShowing || !Field())
        return;
    if (!FDataLink->Editing()) {
        // A change that came past the keys (the context menu's cut or delete): put the record into
        // editing without losing the new text, or show the field again when it cannot be edited.
        const QString changed = toPlainText();
        const int position = textCursor().position();
        // FShowing stays set through StartEdit and the fallback DataChange, so any text they set
        // does not re-enter this method.
        FShowing = true;
        const bool editing = StartEdit();
        if (!editing)
            DataChange();
        FShowing = false;
        if (!editing) {
            Dialogs().Beep();
            return;
        }
        // If entering editing showed the field again, the user's text is put back and the caret is
        // clamped to its length: position 12 in a 10-character text becomes 10.
        if (toPlainText() != changed) {
            FShowing = true;
            setPlainText(changed);
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(position, int(changed.size())));
            setTextCursor(cursor);
            FShowing = false;
        }
    }
    if (FMaxLength > 0 && toPlainText().size() > FMaxLength) {
        // More than the field holds: the end of the text is cut off, the caret kept where it was.
        FShowing = true;
        QTextCursor cursor = textCursor();
        // With a limit of 10 and a paste that leaves 13 characters and the caret at 13, the text
        // is cut to its first 10 and the caret set to 10.
        const int position = std::min(cursor.position(), FMaxLength);
        setPlainText(toPlainText().left(FMaxLength));
        cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        FShowing = false;
        Dialogs().Beep();
    }
    if (FDataLink->Editing())
        FDataLink->Modified();
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (Field())
            FDataLink->Reset();
        event->accept();
        return;
    }
    if (IsModifyingKey(event)) {
        if (!StartEdit()) {
            Dialogs().Beep();
            event->accept();
            return;
        }
        const QString text = event->text();
        const bool typing =
            !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
        // A printable key at the limit is refused unless text is selected, since the typed
        // character then replaces the selection. Backspace and Delete are not typing and always
        // pass.
        if (typing && FMaxLength > 0 && toPlainText().size() >= FMaxLength && !textCursor().hasSelection()) {
            Dialogs().Beep();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TDBMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void TDBMemo::insertFromMimeData(const QMimeData* source)
{
    // The edit starts before the insert, so the textChanged it causes finds the link already
    // editing.
    if (!StartEdit()) {
        Dialogs().Beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    // When CommitOnLeave returns false, the base handler is skipped; the lambda given to it
    // selects the whole text.
    if (IsLeavingReason(event->reason()) && !CommitOnLeave(this, *FDataLink, [this] { selectAll(); }))
        return;
    QPlainTextEdit::focusOutEvent(event);
}
