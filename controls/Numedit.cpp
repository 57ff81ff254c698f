#include "controls/Numedit.h"

#include "platform/desktop/Dialogs.h"
#include "platform/format/Format.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace {

// The format shown while typing: the bare number, nothing for 0.
const QString EditingFormat = QStringLiteral("#");

// Focus that goes to a popup, a menu or another window comes back to the field by itself; only a
// move to another control of the same window leaves it.
bool IsLeaving(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

int ClampedRound(double value)
{
    if (std::isnan(value))
        return 0;
    return RoundHalfEven32(value);
}

} // namespace

TNumericEdit::TNumericEdit(QWidget* owner)
    : QLineEdit(owner), FDisplayFormat(QStringLiteral(",0")), FErrorStr(QStringLiteral("Felaktigt värde"))
{
    resize(65, sizeHint().height());
    UpdateMargins();
}

TNumericEdit::~TNumericEdit() = default;

void TNumericEdit::SetDisplayFormat(const QString& format)
{
    FDisplayFormat = format;
    SetValue(FNumber);
}

double TNumericEdit::GetValue()
{
    if (FHasFocus && isModified()) {
        double number = 0;
        if (!TryStrToFloat(text(), number))
            number = 0;
        FNumber = number;
        if (FMinValue < FMaxValue) {
            if (FNumber < FMinValue)
                FNumber = FMinValue;
            if (FNumber > FMaxValue)
                FNumber = FMaxValue;
        }
    }
    return FNumber;
}

void TNumericEdit::SetValue(double number)
{
    FNumber = number;
    setText(FormatFloat(FDisplayFormat, FNumber));
    setModified(false);
    update();
}

int TNumericEdit::GetNumber()
{
    return ClampedRound(GetValue());
}

void TNumericEdit::SetNumber(int number)
{
    SetValue(number);
}

void TNumericEdit::Inc(double number)
{
    SetValue(FNumber + number);
}

void TNumericEdit::Dec(double number)
{
    SetValue(FNumber - number);
}

void TNumericEdit::focusInEvent(QFocusEvent* event)
{
    // A field that was never left (the window lost the focus, or a refused text took the focus
    // back) keeps what the user typed.
    const bool entering = !FHasFocus;
    if (entering) {
        setText(FormatFloat(EditingFormat, FNumber));
        FHasFocus = true;
        update();
    }
    QLineEdit::focusInEvent(event);
    // The number is selected for typing over however the field is entered, also when the program
    // puts the focus there; a mouse click puts the caret where it points instead.
    if (entering && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

bool TNumericEdit::AcceptTypedText()
{
    const QString typed = text();
    if (typed.isEmpty()) {
        FNumber = 0;
    } else {
        double number = 0;
        if (!TryStrToFloat(typed, number))
            return false;
        FNumber = number;
    }
    return WithinBounds(FNumber);
}

bool TNumericEdit::WithinBounds(double number) const
{
    // A bound of 0 holds only when the other bound lies on its far side, so the default 0 and 0
    // tests nothing.
    if (number < FMinValue && (FMinValue != 0 || FMinValue < FMaxValue))
        return false;
    if (number > FMaxValue && (FMaxValue != 0 || FMaxValue > FMinValue))
        return false;
    return true;
}

bool TNumericEdit::TypedTextRefused() const
{
    const QString typed = text().trimmed();
    if (!FHasFocus || !isModified() || typed.isEmpty())
        return false;
    double number = 0;
    return !TryStrToFloat(typed, number) || !WithinBounds(number);
}

bool TNumericEdit::RefuseTypedText(const QString& caption)
{
    if (!TypedTextRefused())
        return false;
    ReportRefused(caption);
    return true;
}

void TNumericEdit::ReportRefused(const QString& caption)
{
    Dialogs().MessageDlg(this, caption, FErrorStr, TMsgDlgType::Error, mbOK);
    // The field stays in editing with the typed text; it takes the focus back only where the user
    // can reach it.
    if (isVisible() && isEnabled()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void TNumericEdit::DropTypedText()
{
    setText(FormatFloat(EditingFormat, FNumber));
    setModified(false);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event)
{
    if (!FHasFocus || !IsLeaving(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (isModified() && !AcceptTypedText()) {
        ReportRefused(QStringLiteral("Error"));
        return;
    }
    SetValue(FNumber);
    FHasFocus = false;
    update();
    QLineEdit::focusOutEvent(event);
}

bool TNumericEdit::IsAllowedChar(QChar c) const
{
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
        return true;
    return c == AppFormatSettings.DecimalSeparator || c == AppFormatSettings.ThousandSeparator;
}

void TNumericEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Undo the typing; the key goes no further (not to a dialog's cancel button).
        DropTypedText();
        event->accept();
        return;
    }
    // With Ctrl held the key is a command (cut, copy, paste), whatever text the platform attaches.
    const bool command =
        (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
    const QString typed = command ? QString() : event->text();
    for (const QChar c : typed) {
        // Control characters (Backspace, cut, copy, paste) and characters beyond Latin-1 pass
        // unexamined, as they always have. X11 attaches DEL to the Delete key: that is an editing
        // key, not a typed character.
        if (c.unicode() < 32 || c.unicode() == 0x7F || c.unicode() > 255)
            continue;
        if (!IsAllowedChar(c)) {
            Dialogs().Beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumericEdit::paintEvent(QPaintEvent* event)
{
    if (FHasFocus) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The resting field paints its number in the normal colours, also when disabled.
    const QColor base = palette().color(QPalette::Active, QPalette::Base);
    const QColor ink = palette().color(QPalette::Active, QPalette::Text);
    panel.palette.setColor(QPalette::Disabled, QPalette::Base, base);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(r);
    painter.fillRect(r, base);
    painter.setFont(font());
    painter.setPen(ink);
    const QFontMetrics fm(font());
    const QString shown = text();
    const int x = r.right() + 1 - fm.horizontalAdvance(shown) - FXMargin;
    const int y = r.top() + FYMargin;
    painter.drawText(QRect(x, y, fm.horizontalAdvance(shown), r.height() - FYMargin),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TNumericEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMargins();
}

void TNumericEdit::UpdateMargins()
{
    const int systemHeight = QFontMetrics(QApplication::font()).height();
    const int ownHeight = QFontMetrics(font()).height();
    FXMargin = std::min(systemHeight, ownHeight) / 4;
    FYMargin = hasFrame() ? 1 : 0;
}
