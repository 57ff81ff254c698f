/*
 * Tests the expansion of two-digit years and the date edit mask, which turns a mask text plus
 * format settings into an empty text, a text for a date, and a reader of typed text. A data table
 * feeds typed texts with the expected read result and date. The other tests change the separator,
 * the locale's order and the mask itself. Read is checked to leave its output date alone unless it
 * reports a whole date.
 */
#include "platform/format/DateEditMask.h"
#include "platform/format/TwoDigitYear.h"

#include <QTest>

using TRead = TDateEditMask::TReadResult;
// Lets the read result be a column of the data table.
Q_DECLARE_METATYPE(TDateEditMask::TReadResult)

class TstDates : public QObject
{
    Q_OBJECT

private slots:
    void twoDigitYear_data();
    void twoDigitYear();
    void maskTexts();
    void readMask_data();
    void readMask();
    void readIgnoresLocaleOrder();
    void otherMasks();
};

void TstDates::twoDigitYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    // Window 89 in 2026: the hundred years from 1937 to 2036.
    QTest::newRow("start of span") << 37 << 89 << 2026 << 1937;
    QTest::newRow("end of span") << 36 << 89 << 2026 << 2036;
    // 89 lies past the span's end at 36, so it falls in the last century: 1989.
    QTest::newRow("last century") << 89 << 89 << 2026 << 1989;
    QTest::newRow("this century") << 5 << 89 << 2026 << 2005;
    QTest::newRow("current year") << 26 << 89 << 2026 << 2026;
    QTest::newRow("zero") << 0 << 89 << 2026 << 2000;
    // In 2000 the span runs from 1911 to 2010, so 10 gives 2010 and 11 gives 1911.
    QTest::newRow("span across 2000") << 10 << 89 << 2000 << 2010;
    QTest::newRow("span start 1911") << 11 << 89 << 2000 << 1911;
    // Window 0 puts the span at 2026 to 2125, so 99 becomes 2099.
    QTest::newRow("no window") << 99 << 0 << 2026 << 2099;
    // Only years 0 to 99 are expanded; 1985 and 100 pass through unchanged.
    QTest::newRow("full year untouched") << 1985 << 89 << 2026 << 1985;
    QTest::newRow("three digits untouched") << 100 << 89 << 2026 << 100;
}

void TstDates::twoDigitYear()
{
    QFETCH(int, year);
    QFETCH(int, window);
    QFETCH(int, current);
    QFETCH(int, expected);
    QCOMPARE(ExpandTwoDigitYear(year, window, current), expected);
}

void TstDates::maskTexts()
{
    const TDateEditMask mask(DefaultDateEditMask, TFormatSettings::Swedish());
    QVERIFY(mask.IsValid());
    QCOMPARE(mask.EmptyText(), "____-__-__");
    QCOMPARE(mask.TextForDate(QDate(2024, 3, 5)), "2024-03-05");
    // Years below 1000 are zero-padded to fill the four year places.
    QCOMPARE(mask.TextForDate(QDate(987, 12, 31)), "0987-12-31");
    QCOMPARE(mask.TextForDate(QDate()), "____-__-__");
    // A five-digit year does not fit the mask, so it gives the empty text, just as an invalid date
    // does.
    QCOMPARE(mask.TextForDate(QDate(12345, 1, 1)), "____-__-__");
    QCOMPARE(mask.Length(), 10);
    // Places 0 to 9 cover the ten characters, 4 holds the first separator, and 10 lies past the
    // end.
    QVERIFY(mask.IsDigitPlace(0) && !mask.IsDigitPlace(4) && mask.IsDigitPlace(9) && !mask.IsDigitPlace(10));
    // In Qt's input mask, 9 is an optional digit, a backslash makes the separator literal, and the
    // part after the semicolon sets the blank to '_'.
    QCOMPARE(mask.QtInputMask(), "9999\\-99\\-99;_");
    QVERIFY(mask.SaveLiterals());
    QCOMPARE(mask.BlankChar(), QChar(u'_'));
}

void TstDates::readMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TRead>("result");
    QTest::addColumn<QDate>("date");
    QTest::newRow("complete") << "2024-03-05" << TRead::Date << QDate(2024, 3, 5);
    QTest::newRow("leap day") << "2024-02-29" << TRead::Date << QDate(2024, 2, 29);
    QTest::newRow("every digit empty") << "____-__-__" << TRead::Null << QDate();
    // Spaces count as empty places, just like the blank character.
    QTest::newRow("blanks for empty") << "    -  -  " << TRead::Null << QDate();
    QTest::newRow("empty text") << "" << TRead::Null << QDate();
    QTest::newRow("day emptied") << "2024-03-__" << TRead::Incomplete << QDate();
    // A blank place inside a group makes the text Incomplete rather than Invalid.
    QTest::newRow("one digit of day") << "2024-03-5_" << TRead::Incomplete << QDate();
    QTest::newRow("short year") << "24__-03-05" << TRead::Incomplete << QDate();
    // 2023 is not a leap year, so all the digits are present but they name no date.
    QTest::newRow("no such day") << "2023-02-29" << TRead::Invalid << QDate();
    QTest::newRow("month 13") << "2024-13-01" << TRead::Invalid << QDate();
    QTest::newRow("day 00") << "2024-01-00" << TRead::Invalid << QDate();
    QTest::newRow("year 0000") << "0000-01-01" << TRead::Invalid << QDate();
    QTest::newRow("letter") << "2024-0a-01" << TRead::Invalid << QDate();
}

void TstDates::readMask()
{
    QFETCH(QString, text);
    QFETCH(TRead, result);
    QFETCH(QDate, date);
    const TDateEditMask mask(DefaultDateEditMask, TFormatSettings::Swedish());
    // Starting from a set date shows whether Read writes its output, which it must do only when it
    // reports Date.
    QDate read(1999, 1, 1);
    QCOMPARE(mask.Read(text, read), result);
    QCOMPARE(read, result == TRead::Date ? date : QDate(1999, 1, 1));
}

// A locale that writes day first still reads the mask as year, month, day.
void TstDates::readIgnoresLocaleOrder()
{
    TFormatSettings us = TFormatSettings::Swedish();
    // The settings' separator replaces '-' both in the empty text and in reading.
    us.DateSeparator = u'/';
    us.ShortDateFormat = QStringLiteral("M/d/yyyy");
    const TDateEditMask mask(DefaultDateEditMask, us);
    QCOMPARE(mask.EmptyText(), "____/__/__");
    QDate date;
    QCOMPARE(mask.Read("2024/03/05", date), TRead::Date);
    QCOMPARE(date, QDate(2024, 3, 5));
    QCOMPARE(mask.TextForDate(date), "2024/03/05");
}

void TstDates::otherMasks()
{
    // A two-digit year follows the locale's order and the two-digit-year window.
    TFormatSettings fs = TFormatSettings::Swedish();
    fs.ShortDateFormat = QStringLiteral("dd.MM.yy");
    fs.DateSeparator = u'.';
    fs.TwoDigitYearCenturyWindow = 89;
    // The mask has three groups of two digits. The '*' after the last semicolon becomes the blank
    // character, and '/' is drawn as the settings' separator.
    const TDateEditMask dmy(QStringLiteral("00/00/00;1;*"), fs);
    QVERIFY(dmy.IsValid());
    QCOMPARE(dmy.EmptyText(), "**.**.**");
    QDate date;
    // The groups are read in the settings' day, month, year order, and 24 is expanded through the
    // window to 2024.
    QCOMPARE(dmy.Read("05.03.24", date), TRead::Date);
    QCOMPARE(date, QDate(2024, 3, 5));
    // Writing drops the century, so 1987 becomes 87.
    QCOMPARE(dmy.TextForDate(QDate(1987, 11, 2)), "02.11.87");

    // Masks with letters or without three digit groups read nothing.
    for (const char* m : {"!LL/00/00;1;_", "0000;1;_", ""}) {
        const TDateEditMask bad(QString::fromLatin1(m), fs);
        QVERIFY2(!bad.IsValid(), m);
        // An invalid mask reads every text as Invalid, even a complete date.
        QCOMPARE(bad.Read("2024-03-05", date), TRead::Invalid);
    }
}

QTEST_GUILESS_MAIN(TstDates)
#include "tst_dates.moc"
