/*
 * Shows a number on a right-aligned label through a display format. It keeps the exact value and
 * its rounded integer in step, and each setter stores the number first and then renders the
 * caption.
 */
#include "controls/Numlabel.h"

#include "platform/format/Format.h"

#include <cmath>

TNumericLabel::TNumericLabel(QWidget* owner) : QLabel(owner), FDisplayFormat(QStringLiteral(",0"))
{
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setText(QStringLiteral("0"));
    resize(60, height());
}

TNumericLabel::~TNumericLabel() = default;

void TNumericLabel::SetNumber(int number)
{
    FRoundNumber = number;
    FNumber = number;
    setText(FormatFloat(FDisplayFormat, FNumber));
}

void TNumericLabel::SetValue(double number)
{
    FNumber = number;
    // NaN has no integer, so Number falls to 0 while Value keeps the NaN.
    FRoundNumber = std::isnan(number) ? 0 : RoundHalfEven32(number);
    setText(FormatFloat(FDisplayFormat, FNumber));
}

void TNumericLabel::SetDisplayFormat(const QString& format)
{
    FDisplayFormat = format;
    SetValue(FNumber);
}
