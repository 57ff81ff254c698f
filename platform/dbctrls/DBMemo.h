#pragma once

#include "platform/dbctrls/DBControl.h"

#include <QPlainTextEdit>
#include <QString>

// A multi-line text bound to one field. Typing puts the record into editing (a record that cannot
// be edited keeps the text as it is), the text is limited to the field's size for sized text
// fields, and it reaches the field when the memo is left or the record is posted. Esc shows the
// field's value again. Tab moves to the next control.
class TDBMemo : public QPlainTextEdit, public TDBFieldControl
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBMemo(QWidget* owner = nullptr);

    // The most characters the memo takes; 0 for no limit.
    int MaxLength() const { return FMaxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void DataChange() override;
    void UpdateData() override;
    void UserChanged();
    bool StartEdit();

    int FMaxLength = 0;
    bool FShowing = false;
};
