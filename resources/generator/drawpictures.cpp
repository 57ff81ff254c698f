// Draws the program's pictures: the program picture of the splash and About windows, the
// window icon and the toolbar glyphs. The PNG files it writes are committed beside it, so the
// build never runs it; run it again after changing a drawing:
//   g++ -std=c++20 -fPIC drawpictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawpictures
//   QT_QPA_PLATFORM=offscreen /tmp/drawpictures <resources folder>
#include <functional>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Colours shared by the house drawing and the glyphs: navy frames the icons, maroon marks the
// document and note glyphs, and gold draws the balance and the plus sign of the new-file glyph.
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Gold(214, 162, 38);

// Premultiplied ARGB filled with transparent, so only what is painted shows in the written PNG and
// the background stays clear.
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A house cut down the middle, the two halves drawn apart: the division of one home into two lots.
void drawHouse(QPainter& p, QRectF r, bool withScale)
{
    // Every measure is a fraction of r, so one drawing serves both the 160-wide program picture
    // and the small icons; with w = 160 the gap is 9.6 and the walls start 22.4 in from each side
    // of r.
    const qreal w = r.width(), h = r.height();
    const qreal gap = w * 0.06;
    const qreal baseY = r.top() + h * 0.92;
    const qreal wallTop = r.top() + h * 0.45;
    const qreal roofTop = r.top() + h * 0.12;
    const qreal left = r.left() + w * 0.14, right = r.right() - w * 0.14;
    const qreal mid = (left + right) / 2;

    // Side 0 is the left half moved left by half the gap and side 1 the right half moved right, so
    // each keeps its width between left and mid or mid and right while the two stand gap apart.
    for (int side = 0; side < 2; ++side) {
        const qreal shift = side == 0 ? -gap / 2 : gap / 2;
        const qreal x0 = side == 0 ? left : mid;
        const qreal x1 = side == 0 ? mid : right;
        QPainterPath wall;
        wall.addRect(QRectF(x0 + shift, wallTop, x1 - x0, baseY - wallTop));
        QLinearGradient g(0, wallTop, 0, baseY);
        g.setColorAt(0, side == 0 ? QColor(70, 110, 200) : QColor(200, 80, 70));
        g.setColorAt(1, side == 0 ? QColor(20, 40, 140) : QColor(130, 20, 20));
        p.fillPath(wall, g);

        // Each half gets a right-angled triangle whose upright edge lies on its own shifted mid
        // line and whose outer corner reaches eave past the wall, so the two triangles make one
        // gable split at the ridge.
        QPainterPath roof;
        const qreal eave = w * 0.07;
        if (side == 0) {
            roof.moveTo(left - eave + shift, wallTop);
            roof.lineTo(mid + shift, roofTop);
            roof.lineTo(mid + shift, wallTop);
        } else {
            roof.moveTo(mid + shift, roofTop);
            roof.lineTo(right + eave + shift, wallTop);
            roof.lineTo(mid + shift, wallTop);
        }
        roof.closeSubpath();
        p.fillPath(roof, QColor(60, 60, 70));

        // One window per half, and a door on the left half.
        const qreal ww = (x1 - x0) * 0.32;
        // The window starts centred in its half; on the left half a centred window would span 0.34
        // to 0.66 of the width and cover the door at 0.58, so it is moved to 0.12.
        QRectF win(x0 + shift + (x1 - x0 - ww) / 2, wallTop + (baseY - wallTop) * 0.18, ww, ww);
        if (side == 0)
            win.moveLeft(x0 + shift + (x1 - x0) * 0.12);
        p.fillRect(win, QColor(255, 240, 170));
        // The glazing bars are w/160 wide but never under one pixel: 1 for the 160-wide picture,
        // and for a 32-pixel icon w/160 is about 0.18, which the floor raises to 1.
        p.setPen(QPen(Qt::white, qMax<qreal>(1, w / 160)));
        p.drawLine(QPointF(win.center().x(), win.top()), QPointF(win.center().x(), win.bottom()));
        p.drawLine(QPointF(win.left(), win.center().y()), QPointF(win.right(), win.center().y()));
        if (side == 0) {
            QRectF door(x0 + shift + (x1 - x0) * 0.58, baseY - (baseY - wallTop) * 0.62, (x1 - x0) * 0.26,
                        (baseY - wallTop) * 0.62);
            p.fillRect(door, QColor(245, 245, 245));
        }
    }
    // The pen is cleared so that the ground strip, 92% of w wide and 3% of h tall on baseY, is not
    // outlined with the white bar pen.
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(r.left() + w * 0.04, baseY, w * 0.92, h * 0.03), QColor(90, 140, 60));

    if (withScale) {
        // A small balance above the gap between the halves.
        const qreal cx = mid, cy = r.top() + h * 0.06;
        p.setPen(QPen(Gold, w / 90, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - w * 0.16, cy), QPointF(cx + w * 0.16, cy));
        p.drawLine(QPointF(cx, cy), QPointF(cx, cy + h * 0.05));
        for (int s : {-1, 1}) {
            const qreal px = cx + s * w * 0.16;
            p.drawLine(QPointF(px, cy), QPointF(px - w * 0.04, cy + h * 0.06));
            p.drawLine(QPointF(px, cy), QPointF(px + w * 0.04, cy + h * 0.06));
            // Qt arc angles are in sixteenths of a degree; starting at 180 degrees and sweeping
            // 180 draws the lower half, a pan under each end of the beam.
            p.drawArc(QRectF(px - w * 0.05, cy + h * 0.03, w * 0.10, h * 0.06), 180 * 16, 180 * 16);
        }
        // The gold pen is still set, so the pivot dot at the beam's middle is filled and outlined
        // in gold.
        p.setBrush(Gold);
        p.drawEllipse(QPointF(cx, cy), w / 70, w / 70);
    }
}

// qFatal stops the run, so a picture that cannot be written ends the run instead of leaving the
// old PNG in place unnoticed.
void save(const QImage& img, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    if (!img.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

// Every toolbar glyph is a 20 by 20 antialiased square; coordinates ending in .5 put one-pixel
// lines on pixel centres so they stay sharp.
QImage glyph(const std::function<void(QPainter&)>& draw)
{
    QImage img = blank(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

// A page with its top right corner folded: the outline cuts the corner diagonally and the two last
// lines draw the fold's edges.
void page(QPainter& p, QColor fill)
{
    QPainterPath path;
    path.moveTo(4.5, 1.5);
    path.lineTo(12.5, 1.5);
    path.lineTo(16.5, 5.5);
    path.lineTo(16.5, 18.5);
    path.lineTo(4.5, 18.5);
    path.closeSubpath();
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(70, 70, 90), 1));
    p.drawPath(path);
    p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 5.5));
    p.drawLine(QPointF(12.5, 5.5), QPointF(16.5, 5.5));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // Without an argument the current folder is used; mkpath also succeeds when the pictures
    // folder already exists.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir + QStringLiteral("/pictures"));
    const QString pics = dir + QStringLiteral("/pictures");

    {
        QImage img = blank(240, 150);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The house fills the middle 160 by 142 of the 240 by 150 picture, leaving 40 pixels free
        // on each side.
        drawHouse(p, QRectF(40, 4, 160, 142), true);
        // The painter is ended before saving so that all painting is finished on the image when it
        // is written.
        p.end();
        save(img, pics, QStringLiteral("program.png"));
    }
    // Each icon is a light rounded tile with a navy frame and the house without its balance, drawn
    // once at 32 and once at 64 pixels.
    for (int size : {32, 64}) {
        QImage img = blank(size, size);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(250, 250, 252));
        // Frame width and corner radius scale with size, 1 and about 5.3 at 32 pixels; the 0.5
        // inset keeps the whole frame inside the image.
        p.setPen(QPen(Navy, size / 32.0));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
        drawHouse(p, QRectF(size * 0.04, size * 0.06, size * 0.92, size * 0.9), false);
        p.end();
        save(img, pics, QStringLiteral("icon%1.png").arg(size));
    }

    // A page with a gold plus in its lower right.
    save(glyph([](QPainter& p) {
             page(p, Qt::white);
             p.setPen(QPen(Gold, 2));
             p.drawLine(QPointF(14, 12), QPointF(14, 19));
             p.drawLine(QPointF(10.5, 15.5), QPointF(17.5, 15.5));
         }),
         pics, QStringLiteral("new.png"));
    // A back panel with a slanted front panel laid over its lower part.
    save(glyph([](QPainter& p) {
             QPainterPath back;
             back.addRect(QRectF(1.5, 4.5, 14, 12));
             p.fillPath(back, QColor(230, 190, 90));
             p.setPen(QPen(QColor(120, 90, 20), 1));
             p.drawPath(back);
             QPainterPath front;
             front.moveTo(1.5, 16.5);
             front.lineTo(5.5, 8.5);
             front.lineTo(19.0, 8.5);
             front.lineTo(15.5, 16.5);
             front.closeSubpath();
             p.fillPath(front, QColor(250, 215, 120));
             p.drawPath(front);
         }),
         pics, QStringLiteral("open.png"));
    save(glyph([](QPainter& p) {
             p.setPen(QPen(QColor(10, 20, 80), 1));
             p.setBrush(QColor(40, 70, 160));
             p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(5.5, 2.5, 9, 6));
             p.setBrush(QColor(200, 200, 210));
             p.drawRect(QRectF(5.5, 11.5, 9, 6));
         }),
         pics, QStringLiteral("save.png"));
    save(glyph([](QPainter& p) {
             page(p, Qt::white);
             p.setPen(QPen(QColor(60, 60, 60), 1));
             // Four grey lines on half-pixel rows, then a short maroon stroke below them.
             for (int y : {8, 10, 12, 14})
                 p.drawLine(QPointF(6.5, y + 0.5), QPointF(14.5, y + 0.5));
             p.setPen(QPen(Maroon, 2));
             p.drawLine(QPointF(6, 16.5), QPointF(11, 16.5));
         }),
         pics, QStringLiteral("document.png"));
    save(glyph([](QPainter& p) {
             p.fillRect(QRectF(3, 2, 14, 16), QColor(255, 244, 150));
             p.setPen(QPen(QColor(150, 120, 20), 1));
             p.drawRect(QRectF(3.5, 2.5, 13, 15));
             p.setPen(QPen(QColor(120, 120, 150), 1));
             for (int y : {6, 9, 12, 15})
                 p.drawLine(QPointF(5, y + 0.5), QPointF(15, y + 0.5));
             // A round-capped maroon stroke slanting down across the lined sheet.
             p.setPen(QPen(Maroon, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(17, 4), QPointF(10, 13));
         }),
         pics, QStringLiteral("note.png"));
    save(glyph([](QPainter& p) {
             p.setPen(QPen(QColor(40, 40, 50), 1));
             p.setBrush(QColor(90, 95, 110));
             p.drawRoundedRect(QRectF(3.5, 1.5, 13, 17), 2, 2);
             p.setBrush(QColor(190, 230, 190));
             p.drawRect(QRectF(5.5, 3.5, 9, 4));
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             // A three by three grid of 2-pixel keys under the display, 3.2 apart across and 3
             // apart down.
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     p.drawRect(QRectF(5.5 + c * 3.2, 9.5 + r * 3, 2, 2));
         }),
         pics, QStringLiteral("calculator.png"));
    // Reached only when every picture was written, since save stops the run otherwise.
    return 0;
}
