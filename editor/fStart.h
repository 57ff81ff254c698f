#pragma once

#include <QLabel>
#include <QWidget>

class QPushButton;
class QToolButton;
class TGradientBox;

// A link on the start page: a label that answers a click and tells when the mouse enters or leaves.
class TStartLink : public QLabel
{
    Q_OBJECT

public:
    explicit TStartLink(const QString& caption, QWidget* owner);

signals:
    void Click();
    void MouseEnter();
    void MouseLeave();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The start page: a navy band of links on the left, and on a blue gradient the recently opened
// cases and the buttons that open or create one.
class TFrameStart : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameStart(QWidget* owner = nullptr);

    QWidget* Shape1 = nullptr;
    TStartLink* Label103 = nullptr; // Nyheter
    TStartLink* Label105 = nullptr; // Hjälp
    TStartLink* Label106 = nullptr; // Inställningar
    TStartLink* Label109 = nullptr; // Support
    TStartLink* Label26 = nullptr;  // Om
    TGradientBox* GradientBox1 = nullptr;
    QLabel* StartLabelHead = nullptr;
    TStartLink* StartLabel1 = nullptr;
    TStartLink* StartLabel2 = nullptr;
    TStartLink* StartLabel3 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // Öppna skiftra
    QToolButton* SpeedButton2 = nullptr; // Ny skiftra

    // The recent-file labels' hover colours.
    void StartLabelMouseEnter(QObject* Sender);
    void StartLabelMouseLeave(QObject* Sender);

    static QColor HoverColor() { return QColor(166, 202, 240); }

protected:
    void resizeEvent(QResizeEvent* event) override;
};
