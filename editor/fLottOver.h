#pragma once

#include "foundation/FormsEx.h"

class QPlainTextEdit;

// The lot overview: both lots as plain text in a fixed-pitch font, to read and to copy.
class TFormLottOver : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormLottOver(QWidget* owner = nullptr);

    QPlainTextEdit* Memo = nullptr;

    // Ctrl+A selects the whole text; Ctrl+C with nothing selected copies the whole text.
    void FormKeyPress(int& Key, Qt::KeyboardModifiers Shift);
};
