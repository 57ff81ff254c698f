#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;

// A date display with a drop-down button that opens a month calendar. Picking a day in the
// calendar sets Date and raises Change; the calendar exists only while it is dropped down.
// Descendants hook the moments the calendar drops down and closes up.
class TDateTimePicker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)

public:
    explicit TDateTimePicker(QWidget* owner = nullptr);
    ~TDateTimePicker() override;

    QDate Date() const { return FDate; }
    // Sets the date shown and raises Change, also when the date is the one already shown.
    void SetDate(const QDate& date);

    // The calendar while it is dropped down, else nullptr.
    QCalendarWidget* CalendarWindow() const { return FCalendar; }
    bool DroppedDown() const { return FPopup != nullptr; }

    // Width of the drop-down button at the right edge.
    int ButtonWidth() const;
    QRect ButtonRect() const;

    // Opens and closes the calendar as the button does.
    void DropDownCalendar();
    void CloseUpCalendar();

    QSize sizeHint() const override;

signals:
    void OnChange();

protected:
    // The date changed (picked in the calendar or set); the default raises OnChange.
    virtual void Change();
    // The calendar has been created and is about to show; CalendarWindow() is set.
    virtual void DropDown() {}
    // The calendar has closed, by a pick, Esc or a click elsewhere.
    virtual void CloseUp() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether the picker paints its date itself (a picker that hosts an edit over it does not).
    bool FShowDateText = true;

private:
    void CalendarPicked(const QDate& date);

    QDate FDate;
    QPointer<QWidget> FPopup;
    QCalendarWidget* FCalendar = nullptr;
};
