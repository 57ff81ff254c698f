#pragma once

#include <QColor>
#include <QWidget>

// A box painted as a vertical gradient: its colour at the top, each lower band one step darker in
// every colour channel, 256 bands at most. The start page shows one behind its links.
class TGradientBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)

public:
    explicit TGradientBox(QWidget* AOwner = nullptr);

    // The top colour. Setting it turns ParentColor off.
    QColor GetColor() const;
    void SetColor(const QColor& value);
    // When on, the top colour is the parent's background colour.
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // The height of one band: 1 up to 256 pixels, 2 up to 512, and so on; 0 for no height.
    static int BandHeight(int height) { return height > 0 ? (height + 255) / 256 : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void Paint();

private:
    QColor FColor;
    bool FParentColor = false;
};
