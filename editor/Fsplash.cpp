/*
 * Shows a frameless, always-on-top start window with the program picture, its name and a tag line
 * while the program starts. ShowSplash makes it only when none exists, paints it at once and lets
 * pending non-input events run, so it appears before startup goes on. ReleaseSplash hides it,
 * hands it over for deletion and clears the pointer. The global pointer is how the two calls know
 * whether a window exists. InitProgramPictures must run before the picture is loaded from the
 * resources.
 */
#include "editor/Fsplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TFormSplash* FormSplash = nullptr;

void InitProgramPictures()
{
    // The pictures are compiled into this static library; a program that links it must register
    // them before the first use, or the linker may drop them.
    Q_INIT_RESOURCE(pictures);
}

namespace {

// Pixel size, not point size, so the text's height is a fixed number of pixels in the fixed-size
// window.
QFont ArialBold(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

TFormSplash::TFormSplash(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Registered before the picture path below is loaded.
    InitProgramPictures();
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(274, 205);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel2"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setAutoFillBackground(true);
    frame->setPalette(pal);
    Panel2 = frame;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel2);

    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(0);

    SplashImage = new QLabel(Panel2);
    SplashImage->setObjectName(QStringLiteral("SplashImage"));
    SplashImage->setAlignment(Qt::AlignCenter);
    const QPixmap picture(QStringLiteral(":/skiftra/program.png"));
    // Proportionally scaled into the space above the bottom panel (274 x 205 less the panel).
    SplashImage->setPixmap(picture.scaled(266, 153, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Stretch 1 gives the picture all the height the 44-pixel bottom panel leaves.
    inner->addWidget(SplashImage, 1);

    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The 2-pixel margins and the frame's 2-pixel line on each side leave 274 − 4 − 4 = 266 by 205
    // − 44 − 4 − 4 = 153 for the picture, the size it is scaled to.
    Panel1->setFixedHeight(44);
    auto* bottom = new QVBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    AppLabelName = new QLabel(QStringLiteral("Veltrano Skiftra"), Panel1);
    AppLabelName->setObjectName(QStringLiteral("AppLabelName"));
    AppLabelName->setAlignment(Qt::AlignCenter);
    AppLabelName->setFont(ArialBold(19));
    AppLabelName->setFixedHeight(30);
    AppLabelName->setStyleSheet(QStringLiteral("color: #800000;"));
    Label2 = new QLabel(QStringLiteral("Bodelning i ordning"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(ArialBold(11));
    Label2->setStyleSheet(QStringLiteral("color: #000080;"));
    bottom->addWidget(AppLabelName);
    bottom->addWidget(Label2);
    inner->addWidget(Panel1);

    // Centred on the whole screen rather than on the space that excludes task bars.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void ShowSplash()
{
    // A second call while the window exists does nothing.
    if (FormSplash)
        return;
    // No owner: it is a top-level window of its own.
    FormSplash = new TFormSplash();
    FormSplash->show();
    // Painted now rather than when the event loop next runs.
    FormSplash->repaint();
    // User input is held back, so no click or key is handled before startup has finished.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReleaseSplash()
{
    if (!FormSplash)
        return;
    FormSplash->hide();
    // Deleted when control returns to the event loop, not inside this call.
    FormSplash->deleteLater();
    FormSplash = nullptr;
}
