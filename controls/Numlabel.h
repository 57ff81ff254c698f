#pragma once

#include <QLabel>
#include <QString>

// A label that shows a number through a display format, right-aligned, and keeps the number both
// as a floating-point value and rounded to a whole number. Every setter renders the caption at once.
class TNumericLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(QString DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(double Value READ Value WRITE SetValue)

public:
    explicit TNumericLabel(QWidget* owner = nullptr);
    ~TNumericLabel() override;

    // The value rounded, a half to the even neighbour; values beyond the 32-bit range give the
    // nearest end of that range.
    int Number() const { return FRoundNumber; }
    void SetNumber(int number);

    double Value() const { return FNumber; }
    void SetValue(double number);

    QString GetDisplayFormat() const { return FDisplayFormat; }
    // Stores the format and renders the current value in it.
    void SetDisplayFormat(const QString& format);

    void Inc(double number) { SetValue(FNumber + number); }
    void Dec(double number) { SetValue(FNumber - number); }

private:
    int FRoundNumber = 0;
    double FNumber = 0;
    QString FDisplayFormat;
};
