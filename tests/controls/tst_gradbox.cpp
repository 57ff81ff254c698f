/*
 * Paints TGradientBox off screen and reads its pixels back to check several things: its defaults,
 * and how each row darkens by one per colour channel for every band of rows. It also checks that a
 * box of zero height draws nothing over its parent, and that the parent-colour option takes its
 * starting colour from the parent's window colour. Paint grabs the widget into an RGB32 image, so
 * the pixel comparisons are between opaque colours.
 */
#include "controls/GradBox.h"

#include <QImage>
#include <QTest>

// The gradient read back from the painted box.
class TestGradBox : public QObject
{
    Q_OBJECT

    static QImage Paint(TGradientBox& box)
    {
        return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void NewBox()
    {
        TGradientBox box;
        QCOMPARE(box.size(), QSize(185, 121));
        QCOMPARE(box.GetColor(), QColor(0, 0, 255));
        QVERIFY(!box.GetParentColor());
        // WA_OpaquePaintEvent tells Qt that the box paints every pixel itself, so nothing behind
        // it is drawn first.
        QVERIFY(box.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    void RowsFallOneStepPerBand_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("band");         // rows per band
        QTest::addColumn<QColor>("bottomRow"); // the colour of the last row
        // In the 100-row case with one-row bands, the last row is y 99, step 99, so 200-99, 150-99
        // and 50-99 clamped give (101, 51, 0). With 498 rows and two-row bands, the last step is
        // 497/2 = 248, giving blue 255-248 = 7. 257 rows already take two-row bands, so step 128
        // gives blue 127.
        QTest::newRow("100, one-pixel bands") << 100 << QColor(200, 150, 50) << 1 << QColor(101, 51, 0);
        QTest::newRow("256 ends black") << 256 << QColor(255, 255, 255) << 1 << QColor(0, 0, 0);
        QTest::newRow("256 blue ends black") << 256 << QColor(0, 0, 255) << 1 << QColor(0, 0, 0);
        QTest::newRow("498, two-pixel bands") << 498 << QColor(0, 0, 255) << 2 << QColor(0, 0, 7);
        QTest::newRow("red") << 300 << QColor(255, 0, 0) << 2 << QColor(106, 0, 0);
        QTest::newRow("1") << 1 << QColor(10, 20, 30) << 1 << QColor(10, 20, 30);
        QTest::newRow("257 starts bands of two") << 257 << QColor(0, 0, 255) << 2 << QColor(0, 0, 127);
    }
    void RowsFallOneStepPerBand()
    {
        QFETCH(int, height);
        QFETCH(QColor, color);
        QFETCH(int, band);
        QFETCH(QColor, bottomRow);
        TGradientBox box;
        box.SetColor(color);
        box.resize(40, height);
        // Band height depends only on the height: one row at 1, 100 and 256 rows, and two rows at
        // 257, 300 and 498.
        QCOMPARE(TGradientBox::BandHeight(height), band);
        const QImage image = Paint(box);
        QCOMPARE(image.height(), height);
        for (int y = 0; y < height; ++y) {
            // Each channel drops by one per band and stops at 0.
            const int step = y / band;
            const QColor expected(std::max(color.red() - step, 0), std::max(color.green() - step, 0),
                                  std::max(color.blue() - step, 0));
            // Each row is one colour across the whole width, with no outline at its edges.
            for (int x : {0, 20, 39}) {
                if (image.pixelColor(x, y) != expected)
                    QFAIL(qPrintable(QString("row %1, column %2: %3, expected %4")
                                         .arg(y)
                                         .arg(x)
                                         .arg(image.pixelColor(x, y).name(), expected.name())));
            }
        }
        QCOMPARE(image.pixelColor(20, height - 1), bottomRow);
    }

    void NoHeightPaintsNothing()
    {
        QWidget parent;
        parent.resize(50, 50);
        parent.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::green);
        parent.setPalette(palette);
        TGradientBox box(&parent);
        // A zero-height box inside a green, self-filling parent must leave every row of the
        // parent's column green.
        box.setGeometry(0, 10, 50, 0);
        const QImage image = parent.grab().toImage();
        for (int y = 0; y < 50; ++y)
            QCOMPARE(image.pixelColor(25, y), QColor(Qt::green));
    }

    void ParentColorFollowsTheParent()
    {
        QWidget parent;
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0, 128, 0));
        parent.setPalette(palette);
        TGradientBox box(&parent);
        box.SetParentColor(true);
        box.resize(10, 10);
        // With one-row bands, the top row is the parent's (0, 128, 0) and row 9 is 128 - 9 = 119.
        QCOMPARE(Paint(box).pixelColor(5, 0), QColor(0, 128, 0));
        QCOMPARE(Paint(box).pixelColor(5, 9), QColor(0, 119, 0));
        // Setting an explicit colour turns the parent option off.
        box.SetColor(Qt::red);
        QVERIFY(!box.GetParentColor());
    }
};

QTEST_MAIN(TestGradBox)
#include "tst_gradbox.moc"
