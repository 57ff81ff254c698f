#include "foundation/FormsEx.h"

#include "foundation/Settings.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

TPosition FormPosition = poDefaultPosOnly;
int FormScale = 100;

void SetFormPosition(int Index)
{
    switch (Index) {
    case 0:
        FormPosition = poDefaultPosOnly;
        break;
    case 1:
        FormPosition = poScreenCenter;
        break;
    case 2:
        FormPosition = poMainFormCenter;
        break;
    default:
        break;
    }
}

void SetFormScale(int Index)
{
    switch (Index) {
    case 1:
        FormScale = 125;
        break;
    case 2:
        FormScale = 133;
        break;
    default:
        FormScale = 100;
        break;
    }
}

namespace {

bool EnterAsTab()
{
    return AppSettings && AppSettings->GetEnterAsTab();
}

// A multi-line text field, where Enter makes a new line.
bool IsMemo(const QWidget* widget)
{
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

bool LayoutHolds(const QLayout* layout, const QWidget* widget)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || LayoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

QFont Scaled(QFont font, int M, int D)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * M / D);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * M / D);
    return font;
}

int ScaledInt(int value, int M, int D)
{
    return (value * M + D / 2) / D;
}

QSize ScaledSize(const QSize& size, int M, int D)
{
    return QSize(size.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : ScaledInt(size.width(), M, D),
                 size.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : ScaledInt(size.height(), M, D));
}

// The window everyone else is centred on: the application's main window.
QWidget* MainForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

TFormEx::TFormEx(QWidget* AOwner, Qt::WindowFlags flags) : QDialog(AOwner, flags) {}

TFormEx::~TFormEx()
{
    if (FKeyPreview && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TFormEx::SetKeyPreview(bool value)
{
    if (value == FKeyPreview)
        return;
    FKeyPreview = value;
    if (value)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TFormEx::setVisible(bool visible)
{
    if (visible && !Created) {
        Created = true;
        DoCreate();
    }
    if (!visible) {
        QDialog::setVisible(visible);
        return;
    }
    // Qt makes the first button of a dialog without a default button the default one when it is
    // shown; here only the buttons designed as default (and not cleared) answer Enter.
    QHash<QPushButton*, bool> defaults;
    for (QPushButton* button : findChildren<QPushButton*>())
        defaults.insert(button, button->isDefault());
    QDialog::setVisible(visible);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!it.value() && it.key()->isDefault())
            it.key()->setDefault(false);
    }
}

void TFormEx::DoCreate()
{
    if (OnCreate)
        OnCreate();
    // A window that was never given a size takes it from its layout only when shown; scale and
    // centre that size, not the placeholder a window has until then.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    if (FormScale != 100)
        ScaleBy(FormScale, 100);
    PlaceWindow();
    if (EnterAsTab()) {
        SetKeyPreview(true);
        ClearDefaultButtons();
    }
}

void TFormEx::ClearDefaultButtons()
{
    // Only buttons placed on the window itself lose the flag; those in panels and pages keep it.
    QList<QPushButton*> cleared, kept;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (!button->isDefault())
            continue;
        if (button->parentWidget() == this)
            cleared.append(button);
        else
            kept.append(button);
    }
    if (cleared.isEmpty())
        return;
    // A dialog remembers its designed default button and gives the flag back to it whenever a
    // focused button loses the focus. A passing stand-in takes that place and, once gone, leaves
    // the dialog with no designed default but the ones kept.
    {
        QPushButton passing(this);
        passing.setDefault(true); // takes the flag from every other button
    }
    for (QPushButton* button : kept)
        button->setDefault(true);
    // Nor may a button that once had the focus make itself the window's default for good.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() == this && !kept.contains(button))
            button->setAutoDefault(false);
    }
}

void TFormEx::ScaleBy(int M, int D)
{
    // Taken first: a larger minimum size below enlarges the window on its own.
    const QSize designed = size();
    // Children with a font of their own keep their proportion to the window's.
    QList<QPair<QPointer<QWidget>, QFont>> ownFonts;
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->testAttribute(Qt::WA_SetFont) && !child->isWindow())
            ownFonts.append({child, Scaled(child->font(), M, D)});
    }
    setFont(Scaled(font(), M, D));
    for (const auto& own : ownFonts) {
        if (own.first)
            own.first->setFont(own.second);
    }
    // Sizes and the positions of children that no layout places.
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        if (child->minimumSize() != QSize(0, 0))
            child->setMinimumSize(ScaledSize(child->minimumSize(), M, D));
        if (child->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            child->setMaximumSize(ScaledSize(child->maximumSize(), M, D));
        QWidget* parent = child->parentWidget();
        if (parent && !LayoutHolds(parent->layout(), child)) {
            const QRect r = child->geometry();
            child->setGeometry(ScaledInt(r.x(), M, D), ScaledInt(r.y(), M, D), ScaledInt(r.width(), M, D),
                               ScaledInt(r.height(), M, D));
        }
    }
    if (minimumSize() != QSize(0, 0))
        setMinimumSize(ScaledSize(minimumSize(), M, D));
    if (maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        setMaximumSize(ScaledSize(maximumSize(), M, D));
    resize(ScaledSize(designed, M, D));
}

void TFormEx::PlaceWindow()
{
    if (FormPosition == poDefaultPosOnly)
        return;
    QRect area;
    QWidget* main = FormPosition == poMainFormCenter ? MainForm() : nullptr;
    if (main && main != this) {
        area = main->frameGeometry();
    } else {
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

bool TFormEx::eventFilter(QObject* watched, QEvent* event)
{
    KeyTravel.Watch(event);
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this || KeyTravel.Passing(widget, event))
        return QDialog::eventFilter(watched, event);
    // A key travels up from the focused control; the window sees it once, before that control.
    QWidget* focused = QApplication::focusWidget();
    if (widget != (focused && focused->window() == this ? focused : static_cast<QWidget*>(this)))
        return QDialog::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    KeyDown(key, keyEvent->modifiers());
    if (key == 0)
        return true;
    KeyTravel.Handled(widget, event);
    return false;
}

void TFormEx::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown)
        OnKeyDown(Key, Shift);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && EnterAsTab() && !IsMemo(focusWidget())) {
        focusNextChild();
        Key = 0;
    }
}
