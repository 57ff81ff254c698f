/*
 * Keeps one notes window for the run, with a memo that fills it and edits the note field of the
 * case's note table through the window's own data source. ShowNote makes the window on first use,
 * registers it for the main window's keys and brings it forward. Esc hides it. The global pointer
 * is cleared when the window is destroyed, so the next ShowNote makes a new one.
 */
#include "editor/Fnote.h"

#include "casedb/fDataModule.h"
#include "editor/fMain.h"
#include "editor/KeyDispatch.h"
#include "foundation/Global.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBMemo.h"

#include <QVBoxLayout>

TFormNote* FormNote = nullptr;

TFormNote::TFormNote(QWidget* AOwner) : TFormEx(AOwner), DataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormNote"));
    setWindowTitle(QStringLiteral("Anteckningsblock"));
    SetHelpContext(this, 11001);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(269, 262);
    // The memo shows and edits the Anteckningar field of whatever row the note table stands on.
    DataSource->SetDataSet(DM->TableAnt);
    DBMemo = new TDBMemo(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->SetDataSource(DataSource.get());
    DBMemo->SetDataField(QStringLiteral("Anteckningar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBMemo);
    // With key preview the window sees Esc before the memo does.
    SetKeyPreview(true);
    OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
}

TFormNote::~TFormNote()
{
    // Cleared only when the pointer still names this window.
    if (FormNote == this)
        FormNote = nullptr;
}

void TFormNote::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    // Esc only hides the window: the memo keeps what was typed, and the next save of the case
    // stores it.
    if (Key == Qt::Key_Escape) {
        hide();
        // Zeroing the key keeps the memo and the dialog from handling Esc again.
        Key = 0;
    }
}

void ShowNote(TFormMain* Main)
{
    if (!FormNote) {
        FormNote = new TFormNote(Main);
        // The main menu's keys (F5 for the date, Ctrl+S for the case) work here too.
        if (Main && Main->KeyDispatch)
            Main->KeyDispatch->AddGuestWindow(FormNote);
    }
    if (FormNote->isMinimized())
        FormNote->showNormal();
    FormNote->show();
    FormNote->raise();
    FormNote->activateWindow();
}
