#pragma once

// Number formats of the user's locale, and the number texts the program shows, writes and reads.
//
// Every number text of the program is built here, from the separators of a TFormatSettings record,
// so that the screens, the documents and the parsing of typed numbers agree with one another
// whatever Qt's own locale formatting would do (the minus sign is always the ASCII "-").

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtGlobal>

struct TFormatSettings
{
    QChar ThousandSeparator; // Swedish: U+00A0 no-break space as the locale gives it
    QChar DecimalSeparator;  // Swedish: ','
    QChar DateSeparator;     // Swedish: '-'
    QString ShortDateFormat; // pattern with y, M and d, e.g. "yyyy-MM-dd"
    QString LongDateFormat;
    QString CurrencyString; // "kr"
    // Position of the currency string for positive amounts: 0 "kr1", 1 "1kr", 2 "kr 1", 3 "1 kr".
    int CurrencyFormat = 0;
    // Form of negative amounts, 0..15:
    //  0 (kr1)   1 -kr1   2 kr-1   3 kr1-   4 (1kr)   5 -1kr   6 1-kr   7 1kr-
    //  8 -1 kr   9 -kr 1 10 1 kr- 11 kr 1- 12 kr -1  13 1- kr 14 (kr 1) 15 (1 kr)
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    // Two-digit years are read in the hundred years that begin this many years before the current
    // year; 0 reads them in the current century.
    int TwoDigitYearCenturyWindow = 0;

    static TFormatSettings FromLocale(const QLocale& locale);
    static TFormatSettings Swedish(); // what tests pin
};

// The process-wide format settings. Until the program fills them from the user's locale at start
// they hold TFormatSettings::Swedish().
extern TFormatSettings AppFormatSettings;

// Formats value with a numeric format string: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point (its first occurrence), "," before the decimal point turns
// on grouping of thousands, "E+"/"E-" (or "e+"/"e-") followed by zeros a scientific exponent, text
// in single or double quotes and every other character copied as it stands. Up to three sections
// separated by ";" apply to positive, negative and zero values. The last shown digit is rounded
// half away from zero (on the value's 15 significant decimal digits); a value that rounds to zero
// is shown as zero, never as "-0". An empty format gives the general form with up to 15
// significant digits. Any format text gives some text.
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs = AppFormatSettings);

// Reads a typed number: optional blanks, an optional sign "+" or "-", digits with an optional
// fraction after the locale's decimal separator, an optional exponent ("E" or "e", optional sign,
// digits), optional blanks. No thousands separators, no "inf" or "nan", no value beyond the range
// of a double. On failure value is left unchanged and false is returned.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs = AppFormatSettings);

// Rounds to a whole number, a half going to the even neighbour (500.5 gives 500, 501.5 gives 502).
double RoundHalfEven(double value);
// The same, clamped to the 32-bit signed range; NaN gives 0.
qint32 RoundHalfEven32(double value);

// The amount in the locale's currency format: CurrencyDecimals decimals, thousands grouped, the
// currency string placed as CurrencyFormat and NegCurrFormat say.
QString FormatCurrency(double value, const TFormatSettings& fs = AppFormatSettings);
