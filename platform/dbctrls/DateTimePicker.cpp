/*
 * A combo-box-like date field drawn through the style. It opens a QCalendarWidget in a popup
 * window when its button is clicked or Alt+Down or F4 is pressed. The popup is created anew for
 * each drop-down and held through a QPointer. An event filter on the popup notices when it hides,
 * whatever closed it; it then drops the popup and calls CloseUp. Picking a valid day calls SetDate
 * and closes the popup. DropDown and CloseUp bracket the popup's life for subclasses.
 */
#include "platform/dbctrls/DateTimePicker.h"

#include "platform/format/Format.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

TDateTimePicker::TDateTimePicker(QWidget* owner) : QWidget(owner), FDate(QDate::currentDate())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(sizeHint());
}

TDateTimePicker::~TDateTimePicker()
{
    // The filter is removed first, so the hide caused by deleting the popup does not run
    // eventFilter and CloseUp while this widget is being destroyed.
    if (FPopup) {
        FPopup->removeEventFilter(this);
        delete FPopup.data();
    }
}

QSize TDateTimePicker::sizeHint() const
{
    const QFontMetrics fm(font());
    // The width is a ten-character date sample, plus the button, plus 16 pixels; the height is one
    // line plus 8.
    return QSize(fm.horizontalAdvance(QStringLiteral("0000-00-00")) + ButtonWidth() + 16, fm.height() + 8);
}

void TDateTimePicker::SetDate(const QDate& date)
{
    FDate = date;
    update();
    Change();
}

void TDateTimePicker::Change()
{
    emit OnChange();
}

int TDateTimePicker::ButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QRect TDateTimePicker::ButtonRect() const
{
    const int w = ButtonWidth();
    // The button area is taken as the right edge with the style's scroll-bar width, not from the
    // style's subControlRect.
    return QRect(width() - w, 0, w, height());
}

void TDateTimePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    // The arrow is drawn pressed while the calendar is open.
    if (FPopup)
        option.state |= QStyle::State_On;
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    if (!FShowDateText)
        return;
    const QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(palette().color(QPalette::Text));
    // An invalid date gives empty text.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     FDate.toString(AppFormatSettings.ShortDateFormat));
}

void TDateTimePicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ButtonRect().contains(event->position().toPoint())) {
        if (FPopup)
            CloseUpCalendar();
        else
            DropDownCalendar();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TDateTimePicker::keyPressEvent(QKeyEvent* event)
{
    // These keys only open the calendar; closing happens inside the popup.
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
        event->key() == Qt::Key_F4) {
        DropDownCalendar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDateTimePicker::DropDownCalendar()
{
    // Asking for a drop-down while one is open does nothing.
    if (FPopup)
        return;
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    FCalendar = new QCalendarWidget(popup);
    FCalendar->setFirstDayOfWeek(Qt::Monday);
    FCalendar->setSelectedDate(FDate);
    layout->addWidget(FCalendar);
    FPopup = popup;
    connect(FCalendar, &QCalendarWidget::clicked, this, &TDateTimePicker::CalendarPicked);
    // activated covers Enter and double-click, clicked covers a single click; both pick the date.
    connect(FCalendar, &QCalendarWidget::activated, this, &TDateTimePicker::CalendarPicked);
    // Watching the popup's Hide catches every way it closes.
    popup->installEventFilter(this);

    DropDown();
    // If the DropDown hook closed or deleted the popup, the QPointer is null and nothing is shown.
    if (!FPopup)
        return;

    popup->adjustSize();
    // The popup goes below the widget, or above it when it would pass the screen's bottom. x is
    // clamped to the screen. For example, with right edge 1919, popup width 300 and x 1800:
    // min(1800, 1619) = 1619.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.y() + popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(std::max(room.left(), std::min(at.x(), room.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
    update();
}

void TDateTimePicker::CloseUpCalendar()
{
    if (FPopup)
        FPopup->close();
}

void TDateTimePicker::CalendarPicked(const QDate& date)
{
    if (!date.isValid())
        return;
    // SetDate runs before the close, so Change comes before CloseUp.
    SetDate(date);
    CloseUpCalendar();
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The members are cleared before CloseUp, so inside CloseUp DroppedDown() is false and
    // CalendarWindow() is null. deleteLater is used because the popup's own event is still being
    // delivered.
    if (watched == FPopup && event->type() == QEvent::Hide) {
        FPopup->removeEventFilter(this);
        FPopup->deleteLater();
        FPopup = nullptr;
        FCalendar = nullptr;
        update();
        CloseUp();
    }
    return QWidget::eventFilter(watched, event);
}
