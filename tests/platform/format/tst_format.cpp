/*
 * Tests the number text routines: FormatFloat's format strings under Swedish and English
 * separators, reading with TryStrToFloat, half-even rounding, currency text, settings built from a
 * QLocale, and the Windows-1252 code page. English() starts from the Swedish settings and changes
 * only the separators and currency, so each pair of expected texts differs in those parts alone.
 * Expected Swedish texts write '_' where Nb puts back the no-break space. FormatFloat and
 * FormatCurrency round halves away from zero, while RoundHalfEven rounds them to the even
 * neighbour.
 */
#include "platform/format/Cp1252.h"
#include "platform/format/Format.h"

#include <QRandomGenerator>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Keeps every Swedish field except the separators, the currency symbol and its two formats, whose
// 0 values give the '$1,234.50' and '($1,234.50)' texts checked in currency.
TFormatSettings English()
{
    TFormatSettings fs = TFormatSettings::Swedish();
    fs.ThousandSeparator = u',';
    fs.DecimalSeparator = u'.';
    fs.CurrencyString = QStringLiteral("$");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    return fs;
}

// Test texts write the Swedish thousands separator as "_" for readability.
QString Nb(QString s)
{
    // U+00A0 is the no-break space that the Swedish settings group thousands with.
    return s.replace(u'_', QChar(0x00A0));
}

} // namespace

class TstFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatTable_data();
    void formatTable();
    void formatDetails_data();
    void formatDetails();
    void anyFormatGivesText();
    void readNumber_data();
    void readNumber();
    void roundHalfEven();
    void currency();
    void settingsFromLocale();
    void codePage();
};

// Every format in use against the values that show rounding, signs and grouping, under Swedish and
// English separators.
// The tests run where users run: under sv_SE.UTF-8 the C library itself must be Swedish (it writes
// a decimal comma), or a number text that leans on it would pass here and fail on every Swedish
// desktop.
void TstFormat::initTestCase()
{
    // Only a run started with a Swedish LC_ALL is checked; under any other locale this passes
    // without checks.
    const QByteArray wanted = qgetenv("LC_ALL");
    // Passing null to setlocale only queries the current LC_NUMERIC setting and changes nothing.
    const QByteArray numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (wanted.startsWith("sv_SE")) {
        QCOMPARE(numeric, wanted);
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    }
}

void TstFormat::formatTable_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("swedish");
    QTest::addColumn<QStringList>("english");
    // Values: 0, 0.4, -0.4, 2.5, 1234.6, -1234.5, 1234567.4
    QTest::newRow(",0") << ",0" << QStringList{"0", "0", "0", "3", "1_235", "-1_235", "1_234_567"}
                        << QStringList{"0", "0", "0", "3", "1,235", "-1,235", "1,234,567"};
    QTest::newRow("#,##0") << "#,##0" << QStringList{"0", "0", "0", "3", "1_235", "-1_235", "1_234_567"}
                           << QStringList{"0", "0", "0", "3", "1,235", "-1,235", "1,234,567"};
    QTest::newRow("0") << "0" << QStringList{"0", "0", "0", "3", "1235", "-1235", "1234567"}
                       << QStringList{"0", "0", "0", "3", "1235", "-1235", "1234567"};
    // With '#' a zero integer part shows no digit, so 0 and the two values that round to zero give
    // empty text.
    QTest::newRow("#") << "#" << QStringList{"", "", "", "3", "1235", "-1235", "1234567"}
                       << QStringList{"", "", "", "3", "1235", "-1235", "1234567"};
    QTest::newRow("#,##0.00") << "#,##0.00" << QStringList{"0,00",     "0,40",      "-0,40",       "2,50",
                                                           "1_234,60", "-1_234,50", "1_234_567,40"}
                              << QStringList{"0.00",     "0.40",      "-0.40",       "2.50",
                                             "1,234.60", "-1,234.50", "1,234,567.40"};
    // A trailing point with no decimal places after it is dropped, giving the same texts as
    // '#,##0'.
    QTest::newRow("#,##0.") << "#,##0." << QStringList{"0", "0", "0", "3", "1_235", "-1_235", "1_234_567"}
                            << QStringList{"0", "0", "0", "3", "1,235", "-1,235", "1,234,567"};
    // With '#.##' there is no leading zero and trailing zeros are dropped, so -0.4 gives '-,4';
    // with no comma in the format, 1234.6 stays ungrouped.
    QTest::newRow("#.##") << "#.##" << QStringList{"", ",4", "-,4", "2,5", "1234,6", "-1234,5", "1234567,4"}
                          << QStringList{"", ".4", "-.4", "2.5", "1234.6", "-1234.5", "1234567.4"};
}

void TstFormat::formatTable()
{
    QFETCH(QString, format);
    QFETCH(QStringList, swedish);
    QFETCH(QStringList, english);
    // These values are in the same order as the table's lists, and the loop bound 7 must match the
    // lists' length.
    const double values[] = {0, 0.4, -0.4, 2.5, 1234.6, -1234.5, 1234567.4};
    const TFormatSettings sv = TFormatSettings::Swedish();
    const TFormatSettings en = English();
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(FormatFloat(format, values[k], sv), Nb(swedish.at(k)));
        QCOMPARE(FormatFloat(format, values[k], en), english.at(k));
    }
}

void TstFormat::formatDetails_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Halves go away from zero on the decimal digits the value stands for.
    QTest::newRow("half up") << "0" << 0.5 << "1";
    QTest::newRow("half down") << "0" << -0.5 << "-1";
    // As doubles, 1.005 and 2.675 are stored slightly below the half, yet these rows expect the
    // text to round up.
    QTest::newRow("1.005") << "0.00" << 1.005 << "1,01";
    QTest::newRow("2.675") << "0.00" << 2.675 << "2,68";
    // Rounding 999.5 up to 1000 adds a digit, and with it a group separator.
    QTest::newRow("carry into group") << "#,##0" << 999.5 << "1_000";
    QTest::newRow("half of one grouped") << "#,##0" << 0.5 << "1";
    QTest::newRow("negative half grouped") << "#,##0" << -1.5 << "-2";
    QTest::newRow("amount with decimals") << "#,##0.00" << 150000.5 << "150_000,50";
    QTest::newRow("amount whole") << "#,##0" << 4131300.0 << "4_131_300";
    // 9.995 carries through both decimals into the integer part.
    QTest::newRow("carry into integer") << "0.00" << 9.995 << "10,00";
    // The sign of negative zero is not shown.
    QTest::newRow("negative zero") << "0.00" << -0.0 << "0,00";
    // A value that rounds to zero loses its minus sign.
    QTest::newRow("tiny negative") << "#,##0" << -1e-9 << "0";
    QTest::newRow("min digits") << "000" << 7.0 << "007";
    QTest::newRow("min decimals") << "0.0#" << 2.0 << "2,0";
    QTest::newRow("decimals dropped") << "0.##" << 2.0 << "2";
    // 1e20 is written out in full with grouping, not in exponent form.
    QTest::newRow("big") << "#,##0" << 1e20 << "100_000_000_000_000_000_000";
    QTest::newRow("literal quoted") << "#,##0 'kr'" << 1234.0 << "1_234 kr";
    QTest::newRow("literal plain") << "0 st" << 3.0 << "3 st";
    // A '#' inside double quotes is a literal, not a placeholder.
    QTest::newRow("literal double quoted") << "\"#\"0" << 3.0 << "#3";
    // The sections are positive;negative;zero, and the negative section shows the value without a
    // sign of its own.
    QTest::newRow("sections positive") << "0;(0);'noll'" << 5.0 << "5";
    QTest::newRow("sections negative") << "0;(0);'noll'" << -5.0 << "(5)";
    QTest::newRow("sections zero") << "0;(0);'noll'" << 0.0 << "noll";
    // -0.4 rounds to zero, so the zero section is used even though the value is negative.
    QTest::newRow("sections rounds to zero") << "0;(0);'noll'" << -0.4 << "noll";
    // An empty negative section falls back to the first section with a minus sign added.
    QTest::newRow("empty negative section") << "0;;z" << -5.0 << "-5";
    QTest::newRow("scientific") << "0.00E+00" << 1234.5 << "1,23E+03";
    // With 'E-' a positive exponent shows no sign and a negative one does, so 0.05 gives 5E-2.
    QTest::newRow("scientific small") << "0E-0" << 0.05 << "5E-2";
    QTest::newRow("scientific zero") << "0.0E+0" << 0.0 << "0,0E+0";
    // An empty format gives the general form with the settings' decimal separator, switching to
    // exponent form for large values such as 1E20.
    QTest::newRow("general") << "" << 1234.5 << "1234,5";
    QTest::newRow("general small") << "" << 0.1 << "0,1";
    QTest::newRow("general large") << "" << 1e20 << "1E20";
    // NaN and infinity ignore the format and give fixed words.
    QTest::newRow("nan") << "#,##0" << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("inf") << "#,##0" << -std::numeric_limits<double>::infinity() << "-INF";
}

void TstFormat::formatDetails()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(format, value, TFormatSettings::Swedish()), Nb(expected));
}

// A user may store any text as the document number format: every text gives some text. Run under
// the sanitizers, this walks many odd formats and values for out-of-range access.
void TstFormat::anyFormatGivesText()
{
    // These are the characters that carry meaning in a format, plus a letter and a blank.
    const QString alphabet = QStringLiteral("0#.,;Ee+-'\"k ");
    const double values[] = {0,
                             -0.0,
                             0.4,
                             -0.5,
                             1234567.891,
                             -98765.4321,
                             1e300,
                             -1e-300,
                             1e-20,
                             5e-324,
                             1.7e308,
                             123.0,
                             std::numeric_limits<double>::infinity()};
    // A fixed seed makes every run walk the same formats, so a failure can be repeated.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 4000; ++round) {
        QString format;
        // Lengths run from 0 to 13, and length 0 gives the empty, general format.
        const int len = rng.bounded(14);
        for (int k = 0; k < len; ++k)
            format += alphabet.at(rng.bounded(int(alphabet.size())));
        for (const double v : values) {
            const QString text = FormatFloat(format, v, TFormatSettings::Swedish());
            // The bound catches runaway output, and the failing format is printed.
            QVERIFY2(text.size() < 2000, qPrintable(format));
        }
    }
    // Long runs of placeholders are laid out in full.
    QCOMPARE(FormatFloat(QString(400, u'0'), 1.0).size(), 400);
    // 0.5 gives '0', the separator and 400 decimals, which makes 402 characters.
    QCOMPARE(FormatFloat(QStringLiteral("0.") + QString(400, u'0'), 0.5).size(), 402);
}

void TstFormat::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    QTest::newRow("digits") << "5" << true << 5.0;
    // Only spaces may surround the number; a tab, below, is rejected.
    QTest::newRow("blanks") << "  5  " << true << 5.0;
    QTest::newRow("plus") << "+5" << true << 5.0;
    QTest::newRow("minus") << "-5" << true << -5.0;
    QTest::newRow("decimals") << "1234,56" << true << 1234.56;
    // The mantissa may start or end at the decimal separator, but it must hold a digit.
    QTest::newRow("leading separator") << ",5" << true << 0.5;
    QTest::newRow("trailing separator") << "5," << true << 5.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("exponent signs") << "-1,5E-2" << true << -0.015;
    QTest::newRow("exponent plus") << "2E+2" << true << 200.0;
    QTest::newRow("leading zeros") << "0012" << true << 12.0;
    // Underflow reads as zero and succeeds, while overflow, below, fails.
    QTest::newRow("underflow is zero") << "1e-400" << true << 0.0;
    QTest::newRow("largest") << "1,7976931348623157e308" << true << 1.7976931348623157e308;

    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("only blanks") << "   " << false << 0.0;
    QTest::newRow("sign after") << "5-" << false << 0.0;
    // Under Swedish settings the point is not the decimal separator, so '1.5' fails.
    QTest::newRow("point not separator") << "1.5" << false << 0.0;
    // Grouped input is refused, whether grouped with a space or with the no-break space.
    QTest::newRow("grouped with blank") << "1 000" << false << 0.0;
    QTest::newRow("grouped with nbsp") << "1\u00a0000" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("letter after") << "12a" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("infinity") << "-Infinity" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("bare exponent") << "1e" << false << 0.0;
    QTest::newRow("exponent sign only") << "1e+" << false << 0.0;
    QTest::newRow("no mantissa") << "e5" << false << 0.0;
    QTest::newRow("separator alone") << "," << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("two signs") << "+-5" << false << 0.0;
    QTest::newRow("two separators") << "1,5,3" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    // 401 nines exceed the double range even without an exponent.
    QTest::newRow("long overflow") << "9" + QString(400, u'9') << false << 0.0;
    QTest::newRow("huge exponent") << "1e99999999999999999999" << false << 0.0;
    QTest::newRow("inner blank") << "5 5" << false << 0.0;
    QTest::newRow("tab") << "\t5" << false << 0.0;
    // Non-ASCII digits and the Unicode minus sign are refused.
    QTest::newRow("other digits") << "\u0665" << false << 0.0;
    QTest::newRow("unicode minus") << "\u22125" << false << 0.0;
}

void TstFormat::readNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    // -42 must survive every failed read, showing that failure leaves the output untouched.
    double value = -42;
    QCOMPARE(TryStrToFloat(text, value, TFormatSettings::Swedish()), ok);
    QCOMPARE(value, ok ? expected : -42.0);
}

void TstFormat::roundHalfEven()
{
    // 0.49999999999999994 is the largest double below 0.5 and must not round up.
    // 4503599627370495.5 is a half just below 2^52, where doubles still hold halves, and it goes
    // to the even 4503599627370496.
    const struct
    {
        double in;
        double out;
    } cases[] = {{500.5, 500},
                 {501.5, 502},
                 {2.5, 2},
                 {3.5, 4},
                 {-2.5, -2},
                 {-3.5, -4},
                 {2.4, 2},
                 {2.6, 3},
                 {-0.5, 0},
                 {0, 0},
                 {1e300, 1e300},
                 {0.49999999999999994, 0},
                 {4503599627370495.5, 4503599627370496}};
    // Halves go to the even neighbour: 2.5 goes to 2, 3.5 to 4, and -2.5 to -2.
    for (const auto& c : cases)
        QCOMPARE(RoundHalfEven(c.in), c.out);
    // The 32-bit form rounds the same way and then clamps: values beyond the int range give its
    // limits, and NaN gives 0.
    QCOMPARE(RoundHalfEven32(2.5), 2);
    QCOMPARE(RoundHalfEven32(-3.5), -4);
    QCOMPARE(RoundHalfEven32(3e10), std::numeric_limits<qint32>::max());
    QCOMPARE(RoundHalfEven32(-3e10), std::numeric_limits<qint32>::min());
    // -2147483648.5 rounds to the even -2147483648, which is exactly the minimum.
    QCOMPARE(RoundHalfEven32(2147483647.4), std::numeric_limits<qint32>::max());
    QCOMPARE(RoundHalfEven32(-2147483648.5), std::numeric_limits<qint32>::min());
    QCOMPARE(RoundHalfEven32(std::numeric_limits<double>::quiet_NaN()), 0);
    QCOMPARE(RoundHalfEven32(std::numeric_limits<double>::infinity()), std::numeric_limits<qint32>::max());
}

void TstFormat::currency()
{
    const TFormatSettings sv = TFormatSettings::Swedish();
    // In Swedish the symbol follows the number after a space, and the minus stays in front.
    QCOMPARE(FormatCurrency(1234.5, sv), Nb("1_234,50 kr"));
    QCOMPARE(FormatCurrency(-1234.5, sv), Nb("-1_234,50 kr"));
    QCOMPARE(FormatCurrency(0, sv), Nb("0,00 kr"));
    // -0.001 rounds to zero and loses its sign.
    QCOMPARE(FormatCurrency(-0.001, sv), Nb("0,00 kr"));
    // 1234567.125 is exact in binary, so it is a true half at the third decimal and gives ,13,
    // away from zero.
    QCOMPARE(FormatCurrency(1234567.125, sv), Nb("1_234_567,13 kr"));

    TFormatSettings en = English();
    QCOMPARE(FormatCurrency(1234.5, en), "$1,234.50");
    // NegCurrFormat 0 wraps a negative amount in parentheses.
    QCOMPARE(FormatCurrency(-1234.5, en), "($1,234.50)");
    en.NegCurrFormat = 1;
    en.CurrencyDecimals = 0;
    // Format 1 puts the minus before the symbol, and with no decimals 1234.5 rounds up to 1,235.
    QCOMPARE(FormatCurrency(-1234.5, en), "-$1,235");
    en.CurrencyString.clear(); // a locale without a currency symbol
    // With no symbol, only the signed number is left.
    QCOMPARE(FormatCurrency(-1234.5, en), "-1,235");
}

void TstFormat::settingsFromLocale()
{
    // Settings built from the Swedish locale must match the fixed Swedish ones field by field.
    const TFormatSettings sv = TFormatSettings::FromLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
    const TFormatSettings pinned = TFormatSettings::Swedish();
    QCOMPARE(sv.ThousandSeparator, pinned.ThousandSeparator);
    QCOMPARE(sv.DecimalSeparator, pinned.DecimalSeparator);
    QCOMPARE(sv.DateSeparator, pinned.DateSeparator);
    QCOMPARE(sv.ShortDateFormat, pinned.ShortDateFormat);
    QCOMPARE(sv.CurrencyString, pinned.CurrencyString);
    QCOMPARE(sv.CurrencyFormat, pinned.CurrencyFormat);
    QCOMPARE(sv.NegCurrFormat, pinned.NegCurrFormat);
    QCOMPARE(sv.CurrencyDecimals, pinned.CurrencyDecimals);

    const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(us.ThousandSeparator, QChar(u','));
    QCOMPARE(us.DecimalSeparator, QChar(u'.'));
    QCOMPARE(us.DateSeparator, QChar(u'/'));
    QCOMPARE(us.CurrencyString, QStringLiteral("$"));
    QCOMPARE(us.CurrencyFormat, 0);
    // The US currency text must agree with what QLocale itself writes.
    QCOMPARE(FormatCurrency(-1234.5, us),
             QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(-1234.5));
    QCOMPARE(FormatFloat("#,##0.00", -1234.5, us), "-1,234.50");

    // Until the program fills them at start, the shared settings are the Swedish ones.
    QCOMPARE(AppFormatSettings.DecimalSeparator, QChar(u','));
}

// Every byte decodes to a character and back to the same byte.
void TstFormat::codePage()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // A byte with no Windows-1252 character, such as 0x81, maps to the code point of the same
    // number, so all 256 bytes decode.
    const QString text = DecodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0xE5), QChar(u'\u00e5'));
    QCOMPARE(text.at(0x81), QChar(0x81));
    QByteArray back;
    // Encoding succeeds only if every character has a byte; U+0101 has none, so the later call
    // fails.
    QVERIFY(EncodeWindows1252(text, back));
    QCOMPARE(back, all);
    QVERIFY(!EncodeWindows1252(QStringLiteral("a\u0101"), back));
    // Windows1252Byte gives the byte for a code point, or -1 when there is none.
    QCOMPARE(Windows1252Byte(0x2122), 0x99);
    QCOMPARE(Windows1252Byte(0x4E2D), -1);
}

QTEST_GUILESS_MAIN(TstFormat)
#include "tst_format.moc"
