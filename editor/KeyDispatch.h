#pragma once

#include "platform/desktop/KeyTravel.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

// The keyboard of the main window, in one place, so that the order of its rules holds whatever
// control has the focus:
//  1. the main menu: depth-first in item order, the first item with the key wins; the submenus
//     above that item are "opened" first (their handlers run, outermost first), the item runs
//     only when it is enabled, and the key is used up either way;
//  2. the window's own key handler (OnKeyDown), which may use the key up;
//  3. the focused control.
// Windows added as guests (the notes window) offer the main menu every key that no menu of their
// own claims; the window's own handler is the main window's only. Nothing is offered while a
// modal dialog is open or a menu is dropped down.
class TKeyDispatch : public QObject
{
    Q_OBJECT

public:
    TKeyDispatch(QWidget* mainWindow, QMenuBar* menu);
    ~TKeyDispatch() override;

    // Runs when a shortcut of an item under the submenu is pressed, before the item.
    void SetMenuClick(QMenu* menu, std::function<void()> handler);
    // The main window's key preview: true uses the key up.
    std::function<bool(QKeyEvent*)> OnKeyDown;

    void AddGuestWindow(QWidget* window);
    void RemoveGuestWindow(QWidget* window);

    // The item the menu gives the key to, with the submenus above it (outermost first).
    QAction* FindShortcut(const QKeySequence& key, QList<QMenu*>* path = nullptr) const;

    // Hands a key straight to a control, past the menu and the window's handler: the way the
    // Edit menu's commands reach the focused control.
    void SendToControl(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The key of a key event as a menu shortcut: the key with its modifiers, the keypad's aside.
    static QKeySequence KeyOf(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TTarget
    {
        tgNone,
        tgMain,
        tgGuest
    };
    TTarget TargetOf(QObject* receiver) const;
    bool ClaimedByOwnMenu(QWidget* window, const QKeySequence& key) const;
    void RunItem(QAction* item, const QList<QMenu*>& path);

    QPointer<QWidget> FMainWindow;
    QPointer<QMenuBar> FMenu;
    QList<QPointer<QWidget>> FGuests;
    QHash<QMenu*, std::function<void()>> FMenuClicks;
    bool FBypass = false;
    TKeyTravel FKeyTravel;
};
