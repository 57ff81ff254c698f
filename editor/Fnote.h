#pragma once

#include "foundation/FormsEx.h"

#include <memory>

class TDataSource;
class TDBMemo;
class TFormMain;

// The notes window "Anteckningsblock": the free-text note of the open case, kept in the case's
// note table. One window for the whole run; it follows whichever case is open, and closing it
// only hides it.
class TFormNote : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormNote(QWidget* AOwner = nullptr);
    ~TFormNote() override;

    TDBMemo* DBMemo = nullptr;
    std::unique_ptr<TDataSource> DataSource;

    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
};

// The one notes window, null until first shown.
extern TFormNote* FormNote;

// Shows the notes window, made on first use with the main window as owner; a minimized window
// comes back at its normal size and is brought forward.
void ShowNote(TFormMain* Main);
