// The numeric label: defaults, rounding of its number against the rounding of its caption, and the
// format changes.
#include "controls/Numlabel.h"
#include "platform/format/Format.h"

#include <QtTest>

#include <climits>

// Tests TNumericLabel, a label that keeps a double Value, an int Number and a caption drawn in its
// display format. Each test builds its own label and sets the format before the value, except
// where a later format change is itself under test. The expected captions assume the Swedish
// settings chosen in initTestCase.
class TestNumericLabel : public QObject
{
    Q_OBJECT

private slots:
    // Swedish settings are set once before every test, so captions group thousands with a no-break
    // space and use a decimal comma.
    void initTestCase() { AppFormatSettings = TFormatSettings::Swedish(); }

    void newLabel()
    {
        TNumericLabel label;
        QCOMPARE(label.text(), QStringLiteral("0"));
        QCOMPARE(label.width(), 60);
        QVERIFY(label.alignment() & Qt::AlignRight);
        QCOMPARE(label.Value(), 0.0);
        QCOMPARE(label.Number(), 0);
        QCOMPARE(label.GetDisplayFormat(), QStringLiteral(",0"));
    }

    void values_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::newRow("grouped") << ",0" << 98765.4 << 98765 << QStringLiteral("98\u00A0765");
        // Number rounds halves to even while the caption rounds them away from zero: 2.5 gives 2
        // and "3", 3.5 gives 4 and "4", -2.5 gives -2 and "-3".
        QTest::newRow("2.5: even number, caption away from zero") << ",0" << 2.5 << 2 << "3";
        QTest::newRow("3.5") << ",0" << 3.5 << 4 << "4";
        QTest::newRow("-2.5") << ",0" << -2.5 << -2 << "-3";
        QTest::newRow("calculation page format")
            << "#,##0." << 1234.0 << 1234 << QStringLiteral("1\u00A0234");
        // Number saturates at INT_MAX or INT_MIN, while Value and the caption keep the full 5e9.
        QTest::newRow("beyond the 32-bit range") << "0" << 5e9 << INT_MAX << "5000000000";
        QTest::newRow("below the 32-bit range") << "0" << -5e9 << INT_MIN << "-5000000000";
    }
    void values()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(int, number);
        QFETCH(QString, caption);
        TNumericLabel label;
        label.SetDisplayFormat(format);
        label.SetValue(value);
        QCOMPARE(label.Value(), value);
        QCOMPARE(label.Number(), number);
        QCOMPARE(label.text(), caption);
    }

    void incAndDec()
    {
        TNumericLabel label;
        label.Inc(1.5);
        // 0 + 1.5 - 0.5 is exactly 1.0, so no rounding separates Value, Number and caption.
        label.Dec(0.5);
        QCOMPARE(label.Value(), 1.0);
        QCOMPARE(label.Number(), 1);
        QCOMPARE(label.text(), QStringLiteral("1"));
    }

    void setNumberSetsValueToo()
    {
        TNumericLabel label;
        label.SetDisplayFormat(QStringLiteral("#,##0"));
        label.SetNumber(-4321);
        QCOMPARE(label.Value(), -4321.0);
        QCOMPARE(label.text(), QStringLiteral("-4\u00A0321"));
    }

    void newFormatRendersTheSameValue()
    {
        TNumericLabel label;
        label.SetValue(1234.5);
        // Under the default ",0" format, 1234.5 shows as "1 235", while Number below stays 1234 by
        // rounding to even.
        QCOMPARE(label.text(), QStringLiteral("1\u00A0235"));
        // A new format redraws the stored Value rather than the old caption, so the decimals come
        // back.
        label.SetDisplayFormat(QStringLiteral("#,##0.00"));
        QCOMPARE(label.text(), QStringLiteral("1\u00A0234,50"));
        QCOMPARE(label.Value(), 1234.5);
        QCOMPARE(label.Number(), 1234);
    }
};

QTEST_MAIN(TestNumericLabel)
#include "tst_numlabel.moc"
