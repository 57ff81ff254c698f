#include "editor/Fabout.h"

#include "editor/Fsplash.h"
#include "foundation/DirUtils.h"
#include "foundation/Global.h"
#include "platform/desktop/VersionInfo.h"
#include "platform/format/Format.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringList>
#include <QTextBlock>
#include <QToolButton>

namespace {

constexpr int ClientWidth = 316;
constexpr int ClientHeight = 312;
constexpr int LowerHeight = 192;

QFont Bold(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

// Two overlapping sheets: the copy picture of the button.
QIcon CopyPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 9, 10);
    painter.drawRect(5, 4, 9, 10);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (int y = 7; y <= 11; y += 2)
        painter.drawLine(7, y, 12, y);
    return QIcon(picture);
}

} // namespace

TFormAbout::TFormAbout(QWidget* AOwner) : QDialog(AOwner)
{
    InitProgramPictures();
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Om"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(ClientWidth, ClientHeight);
    SetHelpContext(this, 40);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);

    AppImage = new QLabel(Panel1);
    AppImage->setObjectName(QStringLiteral("AppImage"));
    AppImage->setGeometry(0, 0, ClientWidth, ClientHeight - LowerHeight);
    AppImage->setAlignment(Qt::AlignCenter);
    const QPixmap picture(QStringLiteral(":/skiftra/program.png"));
    if (!picture.isNull())
        AppImage->setPixmap(picture.scaled(AppImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setGeometry(0, ClientHeight - LowerHeight, ClientWidth, LowerHeight);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
    Panel2->setPalette(panel);
    Panel2->setAutoFillBackground(true);

    HarnokLabelApp = new QLabel(QStringLiteral("Veltrano Skiftra"), Panel2);
    HarnokLabelApp->setObjectName(QStringLiteral("HarnokLabelApp"));
    HarnokLabelApp->setGeometry(8, 10, ClientWidth - 16, 16);
    HarnokLabelApp->setAlignment(Qt::AlignCenter);
    HarnokLabelApp->setFont(Bold(font()));
    HarnokLabelApp->setStyleSheet(QStringLiteral("color: #000080;"));

    BitBtn1 = new QToolButton(Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(ClientWidth - 34, 6, 24, 24);
    BitBtn1->setIcon(CopyPicture());
    BitBtn1->setToolTip(QStringLiteral("Kopiera"));
    connect(BitBtn1, &QToolButton::clicked, this, &TFormAbout::BitBtn1Click);

    LabelVersion = new QLabel(Panel2);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setGeometry(8, 30, ClientWidth - 16, 16);
    LabelVersion->setAlignment(Qt::AlignCenter);
    LabelVersion->setFont(Bold(font()));
    LabelVersion->setStyleSheet(QStringLiteral("color: black;"));

    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 52, ClientWidth - 16, 92);
    Memo1->setReadOnly(true);
    // Each line centred in the memo. A line wider than the memo (a long data folder) goes on in
    // the next line rather than out of sight behind a scroll bar; copied, it is still one line.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption centred = Memo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo1->document()->setDefaultTextOption(centred);
    Memo1->setFrameStyle(QFrame::NoFrame);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, panel.color(QPalette::Window));
    Memo1->setPalette(memo);

    ButtonOK = new QPushButton(QStringLiteral("OK"), Panel2);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry((ClientWidth - 75) / 2, 154, 75, 25);
    // Both the default and the cancel button: Enter and Esc close the window as it does.
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(ButtonOK, BitBtn1);
    setTabOrder(BitBtn1, Memo1);
    ButtonOK->setFocus();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormAbout::FormShow()
{
    LabelVersion->setText(QStringLiteral("1.2"));
    // The window is made anew for each showing; the lines replace whatever it held, so that they
    // are four whenever it is shown.
    const QString format = AppFormatSettings.ShortDateFormat;
    const QStringList lines{
        QStringLiteral("(") + GetFileVersion() + QStringLiteral(")"),
        format,
        GetUserDataDir(),
        QDateTime::currentDateTime().toString(format),
    };
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    FitMemoToLines();
}

// The window was laid out for four lines in the usual desktop font. A taller font, or a data folder
// that goes on in a second line, needs more: the memo and the window grow by what the lines need,
// so that every line stays in sight.
void TFormAbout::FitMemoToLines()
{
    // The memo's own layout, so that the height is that of the fonts its lines are set in, a
    // fallback font for a character included.
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(Memo1->document()->documentLayout());
    if (!layout)
        return;
    Memo1->document()->setTextWidth(Memo1->viewport()->width());
    qreal linesHeight = 0;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next())
        linesHeight += layout->blockBoundingRect(block).height();
    const int needed = int(std::ceil(linesHeight + 2 * Memo1->document()->documentMargin())) + 2;
    Grow(needed - Memo1->height());
    // The memo counts what is in sight by whole lines; a line it still leaves out gets its room.
    for (int i = 0; i < 8 && Memo1->verticalScrollBar()->maximum() > 0; ++i)
        Grow(Memo1->fontMetrics().lineSpacing());
}

void TFormAbout::Grow(int grow)
{
    if (grow <= 0)
        return;
    Memo1->resize(Memo1->width(), Memo1->height() + grow);
    ButtonOK->move(ButtonOK->x(), ButtonOK->y() + grow);
    Panel2->resize(Panel2->width(), Panel2->height() + grow);
    Panel1->resize(Panel1->width(), Panel1->height() + grow);
    setFixedSize(width(), height() + grow);
    // Still in the middle of the screen, where the window was placed.
    move(x(), y() - grow / 2);
}

void TFormAbout::BitBtn1Click()
{
    Memo1->selectAll();
    Memo1->copy();
}

QString TFormAbout::GetFileVersion()
{
    QString result = QStringLiteral("no info");
    const QString file = QCoreApplication::applicationFilePath();
    const quint32 size = GetFileVersionInfoSize(file);
    if (size == 0)
        return result;
    QByteArray buffer;
    QString value;
    if (GetFileVersionInfo(file, size, buffer) &&
        VerQueryValue(buffer, QStringLiteral("\\StringFileInfo\\041D04E4\\FileVersion"), value))
        result = value;
    return result;
}
