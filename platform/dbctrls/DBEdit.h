#pragma once

#include "platform/dbctrls/DBControl.h"

#include <QLineEdit>
#include <QString>

// A single-line edit bound to one field. It shows the field's display text at rest and its edit
// text while it has the focus, takes its length limit from the field's size and its edit mask from
// the field, puts the record into editing when the user changes the text, and writes the text into
// the field when it is left or the record is posted. Esc shows the field's value again. Read-only,
// the text can still be selected and copied.
class TDBEdit : public QLineEdit, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBEdit(QWidget* owner = nullptr);

    TFieldDataLink* DataLink() const { return FDataLink.get(); }

    // The edit mask in force ("!0000/00/00;1;_" and the like), taken from the field.
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& mask);
    // Raises EDatabaseError, with a message that names the field, when a mask is in force and the
    // text leaves a required place empty.
    void ValidateEdit() const;
    // The name of the field in messages (FieldCaption).
    QString Caption() const;

signals:
    // The edit was left and its value has reached the field.
    void OnExit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Shows the field (the row moved, the value changed, the dataset opened or closed).
    void DataChange() override;
    // Writes the text into the field.
    void UpdateData() override;
    void ValueRefused() override;
    // The leaving of the edit: writes a changed text; false when the field refused it (the edit
    // then has the focus back with its text selected).
    virtual bool LeaveEdit();
    // The date mask a date field is shown through while the field has no mask of its own; none
    // here (the field's display format applies).
    virtual QString DateDisplayMask() const { return QString(); }
    bool IsFocused() const { return FFocused; }

private:
    void UserEdited();
    void ShowText(const QString& text);
    bool IsDateMask() const;

    QString FEditMask;
    bool FFocused = false;
    bool FShowing = false;
};

// The edit mask in QLineEdit's syntax for a mask of the "!0000/00/00;1;_" kind: "0" a required
// digit, "9" an optional digit, "L"/"l" a letter, "A"/"a" a letter or digit, "C"/"c" any
// character, "/" and ":" the locale's date and time separators, "\" takes the next character
// literally; after the first ";" whether literals are kept, after the second the blank character.
QString QtInputMaskFor(const QString& editMask);
