#pragma once

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// A key press goes to the focused control and, while no one takes it, on to each parent up to the
// window; a filter on the whole application sees it at every step. A window's key preview must act
// on it once, where it arrives. Comparing the receiver with the focused control does not tell the
// steps apart once the preview has shown a box: when the box is gone the focus may not be back
// yet, and the window itself, reached by the same press, then looks like the control it arrived
// at. This remembers the press the preview handled and where, while it travels: until a key is
// released or the event loop runs again.
class TKeyTravel
{
public:
    TKeyTravel()
    {
        FEnd.setSingleShot(true);
        FEnd.setInterval(0);
        QObject::connect(&FEnd, &QTimer::timeout, [this] { Forget(); });
    }
    TKeyTravel(const TKeyTravel&) = delete;
    TKeyTravel& operator=(const TKeyTravel&) = delete;

    // Whether the press is the one handled last, now passing a parent of the control it arrived at.
    bool Passing(const QObject* receiver, const QEvent* event) const
    {
        return event == FEvent && FArrivedAt && receiver != FArrivedAt && receiver->isWidgetType() &&
               static_cast<const QWidget*>(receiver)->isAncestorOf(FArrivedAt);
    }
    // Called once the preview has handled the press and passes it on: a box it showed has been
    // answered by now, so the keys of that answer cannot end the travel before it begins.
    void Handled(QObject* receiver, const QEvent* event)
    {
        FEvent = event;
        FArrivedAt = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
        FEnd.start();
    }
    // Every event the filter sees: a released key ends the travel of the press before it, whose
    // memory the next press may take.
    void Watch(const QEvent* event)
    {
        if (event->type() == QEvent::KeyRelease)
            Forget();
    }
    void Forget()
    {
        FEvent = nullptr;
        FArrivedAt = nullptr;
    }

private:
    const QEvent* FEvent = nullptr;
    QPointer<QWidget> FArrivedAt;
    QTimer FEnd;
};
