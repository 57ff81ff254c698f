/*
 * Builds the start page from fixed-position widgets: a navy band on the left with five bold white
 * links, and a gradient box with a grey heading, three underlined links for recent cases and two
 * flat tool buttons. TStartLink turns a label's mouse events into Click, MouseEnter and MouseLeave
 * signals and copies its hint into the status tip. The frame wires only the three recent-case
 * links to its hover handlers, which swap their text colour. The band and the gradient get their
 * geometry only from resizeEvent.
 */
#include "editor/fStart.h"

#include "controls/GradBox.h"

#include <QMouseEvent>
#include <QToolButton>

namespace {

// An empty family keeps the default font's family, so the band links differ from the Arial texts
// on the gradient.
QFont LinkFont(int pixels, bool bold, bool underline, const QString& family = QString())
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Changes WindowText on a copy of this label's palette, so only this label is recoloured.
void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

TStartLink::TStartLink(const QString& caption, QWidget* owner) : QLabel(caption, owner)
{
    setCursor(Qt::PointingHandCursor);
    // Like every hint of the window, the balloon hides after two seconds.
    setToolTipDuration(2000);
}

bool TStartLink::event(QEvent* event)
{
    // A link's hint (a recent case's full path) is also the status text while the mouse is on it.
    if (event->type() == QEvent::ToolTipChange)
        setStatusTip(toolTip());
    return QLabel::event(event);
}

void TStartLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The click fires only for a left-button release inside the label, so a press dragged off the
    // link does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void TStartLink::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void TStartLink::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit MouseLeave();
}

TFrameStart::TFrameStart(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameStart1"));

    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // Without auto-fill the navy Window colour would not be painted.
    Shape1->setAutoFillBackground(true);
    QPalette band = Shape1->palette();
    band.setColor(QPalette::Window, QColor(0, 0, 128));
    Shape1->setPalette(band);

    // Band links sit 24 pixels apart: 24, 48, 72, 96 and 120.
    auto makeBandLink = [this](const char* name, const QString& caption, int y) {
        auto* link = new TStartLink(caption, Shape1);
        link->setObjectName(QLatin1String(name));
        link->setFont(LinkFont(13, true, false));
        SetTextColor(link, Qt::white);
        link->move(12, y);
        link->adjustSize();
        return link;
    };
    Label103 = makeBandLink("Label103", QStringLiteral("Nyheter"), 24);
    Label105 = makeBandLink("Label105", QStringLiteral("Hjälp"), 48);
    Label106 = makeBandLink("Label106", QStringLiteral("Inställningar"), 72);
    Label109 = makeBandLink("Label109", QStringLiteral("Support"), 96);
    Label26 = makeBandLink("Label26", QStringLiteral("Om"), 120);

    GradientBox1 = new TGradientBox(this);
    GradientBox1->setObjectName(QStringLiteral("GradientBox1"));
    GradientBox1->SetColor(QColor(0, 0, 255));

    StartLabelHead = new QLabel(QStringLiteral("Tidigare öppnade skiftraar"), GradientBox1);
    StartLabelHead->setObjectName(QStringLiteral("StartLabelHead"));
    StartLabelHead->setFont(LinkFont(16, true, false, QStringLiteral("Arial")));
    SetTextColor(StartLabelHead, QColor(192, 192, 192));
    StartLabelHead->move(32, 40);
    StartLabelHead->adjustSize();

    // The recent-case links start with no text, so they get a fixed 420 by 20 box instead of
    // adjustSize; 76 + i * 24 puts them at 76, 100 and 124.
    TStartLink* labels[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* label = new TStartLink(QString(), GradientBox1);
        label->setObjectName(QStringLiteral("StartLabel%1").arg(i + 1));
        label->setFont(LinkFont(13, false, true, QStringLiteral("Arial")));
        SetTextColor(label, Qt::white);
        label->setGeometry(48, 76 + i * 24, 420, 20);
        // Each lambda passes its own label as the sender; the band links get no hover recolouring.
        connect(label, &TStartLink::MouseEnter, this, [this, label] { StartLabelMouseEnter(label); });
        connect(label, &TStartLink::MouseLeave, this, [this, label] { StartLabelMouseLeave(label); });
        labels[i] = label;
    }
    StartLabel1 = labels[0];
    StartLabel2 = labels[1];
    StartLabel3 = labels[2];

    auto makeButton = [this](const char* name, const QString& caption, int y) {
        auto* button = new QToolButton(GradientBox1);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(LinkFont(13, true, false, QStringLiteral("Arial")));
        // #A6CAF0 is 166, 202, 240, the same colour as HoverColor, so the buttons and the recent
        // links share one hover colour.
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: white; } QToolButton:hover { color: #A6CAF0; }"));
        button->adjustSize();
        button->move(44, y);
        return button;
    };
    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("Öppna skiftra"), 170);
    SpeedButton2 = makeButton("SpeedButton2", QStringLiteral("Ny skiftra"), 200);
}

void TFrameStart::StartLabelMouseEnter(QObject* Sender)
{
    // A sender that is not a QLabel is ignored.
    if (auto* label = qobject_cast<QLabel*>(Sender))
        SetTextColor(label, HoverColor());
}

void TFrameStart::StartLabelMouseLeave(QObject* Sender)
{
    if (auto* label = qobject_cast<QLabel*>(Sender))
        SetTextColor(label, Qt::white);
}

void TFrameStart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The band keeps its width along the left edge; the gradient takes the rest.
    Shape1->setGeometry(0, 0, 121, height());
    // qMax keeps the width from going negative: at a width of 100 the gradient gets 0, not -21.
    GradientBox1->setGeometry(121, 0, qMax(0, width() - 121), height());
}
