#include "controls/GradBox.h"

#include <algorithm>
#include <QPainter>

TGradientBox::TGradientBox(QWidget* AOwner) : QWidget(AOwner), FColor(0, 0, 255)
{
    // Every pixel is painted, so nothing needs to be drawn behind the box.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 121);
}

QColor TGradientBox::GetColor() const
{
    if (FParentColor && parentWidget())
        return parentWidget()->palette().color(parentWidget()->backgroundRole());
    return FColor;
}

void TGradientBox::SetColor(const QColor& value)
{
    FColor = value.toRgb();
    FParentColor = false;
    update();
}

void TGradientBox::SetParentColor(bool value)
{
    FParentColor = value;
    update();
}

void TGradientBox::paintEvent(QPaintEvent*)
{
    Paint();
}

void TGradientBox::Paint()
{
    const int h = BandHeight(height());
    if (h == 0)
        return;
    const QColor top = GetColor().toRgb();
    const int r = top.red(), g = top.green(), b = top.blue();
    QPainter painter(this);
    // 256 fills at most whatever the size; bands below the box are clipped away.
    for (int i = 0; i < 256; ++i) {
        const int y = i * h;
        if (y >= height())
            break;
        painter.fillRect(0, y, width(), h,
                         QColor(std::max(r - i, 0), std::max(g - i, 0), std::max(b - i, 0)));
    }
}
