/*
 * Every key event in the application passes through eventFilter, which gives it to the main menu's
 * shortcut, to the main window's OnKeyDown, or lets it go on to its receiver. TargetOf decides
 * whether the key belongs to the main window, a guest window or neither. FindShortcut and Search
 * walk the menu tree for the key, and RunItem runs the handlers that SetMenuClick registered for
 * the enclosing submenus before triggering the item. FKeyTravel sees each event first and keeps
 * track of keys that are passed on to parents. SendToControl sets FBypass so that its own key
 * events go past the filter untouched.
 */
#include "editor/KeyDispatch.h"

#include "platform/desktop/Application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// Presses of a modifier alone, or with no key code, are never looked up in the menu: they can only
// be the start of a shortcut.
bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
           key == Qt::Key_unknown || key == 0;
}

// Depth-first in item order: a submenu is searched where it stands, before the items after it.
QAction* Search(const QList<QAction*>& items, const QKeySequence& key, QList<QMenu*>* path)
{
    for (QAction* item : items) {
        // A submenu is pushed onto path while it is searched and popped when nothing is found in
        // it. So path ends holding exactly the chain above the item found: for an item two
        // submenus deep, the outer submenu and then the inner one.
        if (QMenu* menu = item->menu()) {
            if (path)
                path->append(menu);
            if (QAction* found = Search(menu->actions(), key, path))
                return found;
            if (path)
                path->removeLast();
            continue;
        }
        if (item->isSeparator())
            continue;
        // An item may carry several shortcuts, and any one equal to the key matches, modifiers
        // included.
        for (const QKeySequence& shortcut : item->shortcuts()) {
            if (shortcut == key)
                return item;
        }
    }
    return nullptr;
}

} // namespace

TKeyDispatch::TKeyDispatch(QWidget* mainWindow, QMenuBar* menu)
    : QObject(mainWindow), FMainWindow(mainWindow), FMenu(menu)
{
    // Installed on the application, so it sees the keys of every window, guests included, before
    // their widgets do. The destructor removes it again.
    qApp->installEventFilter(this);
}

TKeyDispatch::~TKeyDispatch()
{
    qApp->removeEventFilter(this);
}

void TKeyDispatch::SetMenuClick(QMenu* menu, std::function<void()> handler)
{
    FMenuClicks.insert(menu, std::move(handler));
}

void TKeyDispatch::AddGuestWindow(QWidget* window)
{
    // Null windows and windows already listed are ignored. A guest that is destroyed becomes a
    // null QPointer in the list and then matches no window.
    if (window && !FGuests.contains(window))
        FGuests.append(window);
}

void TKeyDispatch::RemoveGuestWindow(QWidget* window)
{
    FGuests.removeAll(window);
}

QKeySequence TKeyDispatch::KeyOf(const QKeyEvent* event)
{
    // Dropping the keypad flag lets a keypad key match a shortcut defined with the same key code
    // on the main keyboard.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(event->key())));
}

QAction* TKeyDispatch::FindShortcut(const QKeySequence& key, QList<QMenu*>* path) const
{
    // Once the menu bar is gone (FMenu is a QPointer), nothing is ever found.
    if (path)
        path->clear();
    return FMenu ? Search(FMenu->actions(), key, path) : nullptr;
}

bool TKeyDispatch::ClaimedByOwnMenu(QWidget* window, const QKeySequence& key) const
{
    // findChildren searches recursively, so a menu bar nested anywhere inside the guest window
    // counts.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (Search(bar->actions(), key, nullptr))
            return true;
    }
    return false;
}

void TKeyDispatch::SendToControl(QWidget* control, int key, Qt::KeyboardModifiers modifiers)
{
    if (!control)
        return;
    // The previous value is restored rather than cleared, so a nested call leaves the outer call's
    // bypass on. Both a press and a release are sent, as a real keystroke would be.
    const bool bypass = FBypass;
    FBypass = true;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(control, &release);
    FBypass = bypass;
}

TKeyDispatch::TTarget TKeyDispatch::TargetOf(QObject* receiver) const
{
    if (!FMainWindow || !receiver->isWidgetType())
        return tgNone;
    // A key is looked at once, where it first arrives: at the focused control, or at the active
    // window when nothing has the focus. Keys the control passes on to its parents are not seen
    // again.
    auto* widget = static_cast<QWidget*>(receiver);
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus ? focus : QApplication::activeWindow()))
        return tgNone;
    // While a popup or a modal dialog is up, or the main window is disabled, keys are left
    // entirely to Qt.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || !FMainWindow->isEnabled())
        return tgNone;
    QWidget* window = widget->window();
    if (window == FMainWindow)
        return tgMain;
    for (const QPointer<QWidget>& guest : FGuests) {
        if (guest == window)
            return tgGuest;
    }
    return tgNone;
}

void TKeyDispatch::RunItem(QAction* item, const QList<QMenu*>& path)
{
    try {
        // The submenu handlers run first, outermost first, even when the item is disabled. The
        // item's enabled state is read only after they have run.
        for (QMenu* menu : path) {
            const auto click = FMenuClicks.constFind(menu);
            if (click != FMenuClicks.constEnd() && *click)
                (*click)();
        }
        if (item->isEnabled())
            item->trigger();
    } catch (...) {
        // An exception from a handler or from the item goes to the application's handler instead
        // of unwinding through Qt's event dispatch; the key still counts as used.
        TApplication::HandleException();
    }
}

bool TKeyDispatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // FKeyTravel watches every event, of any type, before any of the checks below.
    FKeyTravel.Watch(event);
    // Ctrl+S arrives first as ShortcutOverride: it is found, accepted and consumed, without
    // running the item. The KeyPress that follows finds the same item again and runs it.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || FBypass)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsModifierKey(key->key()) || FKeyTravel.Passing(watched, event))
        return false;
    const TTarget target = TargetOf(watched);
    if (target == tgNone)
        return false;
    const QKeySequence sequence = KeyOf(key);
    // A guest window's own menus have first claim: when one of them has the key, the event goes on
    // untouched.
    if (target == tgGuest && ClaimedByOwnMenu(static_cast<QWidget*>(watched)->window(), sequence))
        return false;

    QList<QMenu*> path;
    if (QAction* item = FindShortcut(sequence, &path)) {
        // The menu's keys are ours: no control may take them as its own shortcut, and the
        // platform's shortcuts (which would find Ctrl+S twice) never see them.
        event->accept();
        if (type == QEvent::KeyPress)
            RunItem(item, path);
        return true;
    }
    // Keys the menu does not take reach OnKeyDown only as a KeyPress and only in the main window.
    if (type != QEvent::KeyPress || target != tgMain || !OnKeyDown)
        return false;
    // used starts true, so an OnKeyDown that throws still consumes the key.
    bool used = true;
    try {
        used = OnKeyDown(key);
    } catch (...) {
        TApplication::HandleException();
    }
    // A key that OnKeyDown declines is handed to FKeyTravel before it goes on to the control.
    if (!used)
        FKeyTravel.Handled(watched, event);
    return used;
}
