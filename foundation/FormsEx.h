#pragma once

// The base window of the program's dialogs and secondary windows: each takes the program-wide
// dialog scale and placement when it is made, and while the setting EnterAsTab is on, Enter moves
// to the next field as Tab does.

#include "platform/desktop/KeyTravel.h"

#include <functional>
#include <QDialog>

// Where a new window is placed.
enum TPosition
{
    poDefaultPosOnly, // where the window system puts it; its designed size is kept
    poScreenCenter,   // centre of the screen
    poMainFormCenter, // centre of the main window
};

// The placement and the size in per cent of the designed size that each new window takes.
extern TPosition FormPosition;
extern int FormScale;

// 0 default position, 1 centre of the screen, 2 centre of the main window; other values leave
// the placement as it is.
void SetFormPosition(int Index);
// 0 100 per cent, 1 125, 2 133; other values 100.
void SetFormScale(int Index);

class TFormEx : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool KeyPreview READ GetKeyPreview WRITE SetKeyPreview)

public:
    explicit TFormEx(QWidget* AOwner = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TFormEx() override;

    // The window sees each key before its focused control does, and its KeyDown handles it.
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value);

    // Fired once, when the window's layout has been built, just before it is first shown.
    std::function<void()> OnCreate;
    // Fired for each key the window sees; setting Key to 0 consumes it.
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Run once, before the window is first shown (its descendants have built their layout by
    // then): OnCreate, then the current dialog scale, dialog placement and Enter-as-Tab
    // preparation.
    virtual void DoCreate();
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);

private:
    void ClearDefaultButtons();
    void ScaleBy(int M, int D);
    void PlaceWindow();

    bool FKeyPreview = false;
    bool Created = false;
    TKeyTravel KeyTravel;
};
