/*
 * Formats and parses numbers for display under TFormatSettings. FormatFloat splits a format into
 * up to three ";"-separated sections for positive, negative and zero values. It turns the value
 * into a TDecimal of at most 15 significant digits, rounds it in decimal as the section asks, and
 * lays out its digits placeholder by placeholder; an empty format uses the general form.
 * TryStrToFloat builds an ASCII copy of typed text and reads it with from_chars. FromLocale
 * derives separators and currency layout codes from a QLocale, FormatCurrency turns those codes
 * back into text, and RoundHalfEven rounds exact halves to the even neighbour.
 */
#include "platform/format/Format.h"

#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>

// The settings other code passes when it has none of its own. It starts as the Swedish set.
TFormatSettings AppFormatSettings = TFormatSettings::Swedish();

namespace {

// A non-negative number as decimal digits: value = 0.d1d2d3... * 10^Exponent. Digits holds no
// trailing zeros; an empty Digits is zero.
struct TDecimal
{
    // ASCII '0' to '9'. For example, 1234.5 is Digits "12345" with Exponent 4, and 0.05 is "5"
    // with Exponent -1.
    QByteArray Digits;
    int Exponent = 0;

    bool IsZero() const { return Digits.isEmpty(); }

    // The digit at position index counted from the first digit; zeros beyond both ends.
    char DigitAt(qsizetype index) const
    {
        // This lets a layout ask for digits before the first one or after the last one. For
        // example, 0.05 laid out with two decimals asks for positions -1 and 0 and gets "05".
        return index >= 0 && index < Digits.size() ? Digits.at(index) : '0';
    }
};

void StripTrailingZeros(TDecimal& d)
{
    qsizetype n = d.Digits.size();
    while (n > 0 && d.Digits.at(n - 1) == '0')
        --n;
    d.Digits.truncate(n);
    // Resetting the exponent gives zero a single form: no digits and Exponent 0.
    if (d.Digits.isEmpty())
        d.Exponent = 0;
}

// The magnitude of a finite value with 15 significant digits: the precision a double holds, so
// that 1.005 counts as the 1.005 the user typed and not as 1.00499999999999989.
TDecimal ToDecimal(double value)
{
    TDecimal d;
    value = std::fabs(value);
    if (value == 0)
        return d;
    // Written with to_chars, never through the C library's locale: under sv_SE, printf writes a
    // decimal comma.
    char buf[64];
    // Precision 14 in scientific form gives 15 significant digits. For example, 1.005 becomes
    // "1.00500000000000e+00", which is read as Digits "1005".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return d;
    // buf reads "d.dddddddddddddde+XX".
    const char* p = buf;
    d.Digits.append(*p++);
    if (p < end && *p == '.')
        ++p;
    while (p < end && *p >= '0' && *p <= '9')
        d.Digits.append(*p++);
    int exp = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exp);
    }
    // The text has one digit before its point while TDecimal has none before it, so the exponent
    // grows by one: 1.005e+00 is 0.1005 * 10^1.
    d.Exponent = exp + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first keep digits, rounding the rest half away from zero.
void RoundAtDigit(TDecimal& d, qsizetype keep)
{
    if (d.Digits.size() <= keep)
        return;
    // A cut before the first digit leaves less than half a unit of the kept place, so the result
    // is zero. For example, 0.0006 rounded to two decimals has keep -1.
    if (keep < 0) {
        d = TDecimal();
        return;
    }
    // Only the first dropped digit decides, which works because the digits already are the decimal
    // value. For example, 0.004 rounded to two decimals loses its only digit and becomes zero.
    const bool up = d.Digits.at(keep) >= '5';
    d.Digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        // The carry runs through trailing 9s, and past the first digit a new leading 1 is added
        // with a larger exponent. For example, 0.006 to two decimals has keep 0 and becomes Digits
        // "1" with Exponent -1, that is 0.01; 0.995 gives "1" with Exponent 1, that is 1.
        while (i >= 0 && d.Digits.at(i) == '9') {
            d.Digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.Digits.prepend('1');
            ++d.Exponent;
        } else {
            d.Digits[i] = char(d.Digits.at(i) + 1);
        }
    }
    StripTrailingZeros(d);
}

// Rounds to the given number of digits after the decimal point.
void RoundToDecimals(TDecimal& d, int decimals)
{
    if (d.IsZero())
        return;
    // The digits kept are the integer digits plus the decimals. For example, 1234.567 to two
    // decimals keeps 4 + 2 = 6 digits.
    RoundAtDigit(d, qsizetype(d.Exponent) + decimals);
}

// One section of a format string, scanned for what the layout needs.
struct TSectionInfo
{
    int IntPlaces = 0;  // placeholders before the decimal point
    int FracPlaces = 0; // placeholders after it
    int MinInt = 0;     // integer digits always shown (from the first "0" on)
    int MinFrac = 0;    // decimals always shown (up to the last "0")
    bool Grouping = false;
    bool Scientific = false;
    int ExpPos = -1; // index of the exponent marker in the section
};

// The exponent marker at i: "E+" or "E-" (either case). Returns the number of exponent digits
// ("0"s) that follow, or -1 when there is no marker at i.
int ExponentMarkerAt(const QString& s, qsizetype i)
{
    // For example, "E+00" gives 2, "E-" with no zeros after it gives 0, and an "E" at the end of
    // the string gives -1.
    if (i + 1 >= s.size())
        return -1;
    const QChar c = s.at(i);
    const QChar sign = s.at(i + 1);
    if ((c != u'E' && c != u'e') || (sign != u'+' && sign != u'-'))
        return -1;
    int zeros = 0;
    for (qsizetype j = i + 2; j < s.size() && s.at(j) == u'0'; ++j)
        ++zeros;
    return zeros;
}

TSectionInfo ScanSection(const QString& s)
{
    TSectionInfo info;
    bool afterPoint = false;
    int firstIntZero = -1; // index among the integer placeholders
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Quoted text is skipped whole. An unclosed quote hides the rest of the section.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = s.indexOf(c, i + 1);
            i = end < 0 ? s.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++info.FracPlaces;
                // MinFrac is the position of the last "0", so "0.#0" still shows two decimals.
                if (c == u'0')
                    info.MinFrac = info.FracPlaces;
            } else {
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = info.IntPlaces;
                ++info.IntPlaces;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            // A comma anywhere before the point turns grouping on, wherever it stands. After the
            // point it does nothing.
            if (!afterPoint)
                info.Grouping = true;
        } else if (!info.Scientific) {
            const int zeros = ExponentMarkerAt(s, i);
            // "E+" or "E-" starts the exponent only once a digit placeholder came before it, so
            // one at the start of a section is plain text.
            if (zeros >= 0 && info.IntPlaces + info.FracPlaces > 0) {
                info.Scientific = true;
                info.ExpPos = int(i);
                // The rest of the section is copied as text, so stop counting here.
                break;
            }
        }
    }
    // For example, "#,##0.0#" gives IntPlaces 4 and MinInt 1, since its first integer "0" is
    // placeholder 3; it also gives FracPlaces 2 and MinFrac 1.
    if (firstIntZero >= 0)
        info.MinInt = info.IntPlaces - firstIntZero;
    return info;
}

QStringList SplitSections(const QString& format)
{
    // A ";" inside quotes does not split, and the quotes stay in the section for the later scan
    // and layout. A section may be empty, as the middle one of "0;;0" is, and FormatFloat then
    // treats it as absent.
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype end = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format into the current section.
            if (end < 0)
                end = format.size() - 1;
            current += format.mid(i, end - i + 1);
            i = end;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Appends the integer digits with thousands grouping.
void AppendGrouped(QString& out, const QByteArray& digits, qsizetype from, qsizetype to, bool grouping,
                   const TFormatSettings& fs)
{
    const qsizetype len = digits.size();
    for (qsizetype p = from; p < to; ++p) {
        out += QLatin1Char(digits.at(p));
        // remaining counts the digits after p in the whole number. A separator therefore follows
        // every digit that has a multiple of three digits after it, wherever the call starts, so
        // "1234567" becomes 1 234 567. A null ThousandSeparator turns grouping off.
        const qsizetype remaining = len - 1 - p;
        if (grouping && remaining > 0 && remaining % 3 == 0 && !fs.ThousandSeparator.isNull())
            out += fs.ThousandSeparator;
    }
}

QString CopyLiteralsFrom(const QString& s, qsizetype from)
{
    // Copies the text after the exponent digits with the quotes removed. Placeholder characters
    // there are copied as they stand.
    QString out;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

// Lays out d (already rounded for the section) in section s.
QString ApplySection(const QString& s, const TSectionInfo& info, TDecimal d, bool minus,
                     const TFormatSettings& fs)
{
    QByteArray intDigits;
    QByteArray fracDigits;
    int exponent = 0;
    // In scientific form, the first IntPlaces + FracPlaces digits fill the placeholders, and the
    // exponent is chosen so the integer placeholders hold the first IntPlaces digits. For example,
    // "0.00E+00" with 1234.5, rounded to "123" with Exponent 4, gets exponent 3, integer "1" and
    // fraction "23", shown as 1,23E+03.
    if (info.Scientific) {
        const int places = info.IntPlaces + info.FracPlaces;
        if (!d.IsZero())
            exponent = d.Exponent - info.IntPlaces;
        for (int k = 0; k < places; ++k)
            (k < info.IntPlaces ? intDigits : fracDigits).append(d.DigitAt(k));
        qsizetype lead = 0;
        while (lead < intDigits.size() && intDigits.at(lead) == '0')
            ++lead;
        // Leading zeros are dropped so that MinInt alone decides how many show. This matters for
        // zero, whose digits are all zeros.
        intDigits.remove(0, lead);
    } else {
        // In fixed notation every integer digit is kept (there are none for values below 1), plus
        // exactly FracPlaces decimals, with zeros filling past the end of the digits.
        for (int k = 0; k < d.Exponent; ++k)
            intDigits.append(d.DigitAt(k));
        for (int k = 0; k < info.FracPlaces; ++k)
            fracDigits.append(d.DigitAt(qsizetype(d.Exponent) + k));
    }
    // For example, 0.5 under "0.00" gets its leading "0" here.
    while (intDigits.size() < info.MinInt)
        intDigits.prepend('0');
    qsizetype shownFrac = fracDigits.size();
    // Optional decimals that are zero are dropped from the right, but never below MinFrac. For
    // example, 1.5 under "0.0#" shows one decimal.
    while (shownFrac > info.MinFrac && fracDigits.at(shownFrac - 1) == '0')
        --shownFrac;

    const bool grouping = info.Grouping && !info.Scientific;
    // Digits beyond the placeholders are all written at the first integer placeholder; for
    // example, 12345 under "0" has extra 4. A negative extra means fewer digits than placeholders,
    // and the leading placeholders then print nothing: 5 under "#,##0" prints only at the last
    // placeholder.
    const qsizetype extra = intDigits.size() - info.IntPlaces; // digits beyond the placeholders
    QString out;
    if (minus)
        out += u'-';
    bool intDone = false;
    bool pointSeen = false;
    int intIndex = 0;
    int fracIndex = 0;
    // Writes the integer digits at once if no placeholder has written them. For example, under
    // ".00" the value 12.5 has its "12" written when the point is reached.
    const auto flushInt = [&] {
        if (!intDone) {
            AppendGrouped(out, intDigits, 0, intDigits.size(), grouping, fs);
            intDone = true;
        }
    };
    // The exponent part and what follows it are written after the loop.
    const qsizetype end = info.Scientific ? info.ExpPos : s.size();
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype close = s.indexOf(c, i + 1);
            if (close < 0)
                close = s.size();
            out += s.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'0' || c == u'#') {
            if (!pointSeen) {
                if (intIndex == 0 && extra > 0)
                    AppendGrouped(out, intDigits, 0, extra, grouping, fs);
                const qsizetype p = intIndex + extra;
                if (p >= 0)
                    AppendGrouped(out, intDigits, p, p + 1, grouping, fs);
                ++intIndex;
                if (intIndex == info.IntPlaces)
                    intDone = true;
            } else {
                flushInt();
                if (fracIndex < shownFrac)
                    out += QLatin1Char(fracDigits.at(fracIndex));
                ++fracIndex;
            }
        } else if (c == u'.') {
            if (!pointSeen) {
                pointSeen = true;
                flushInt();
                // The decimal separator appears only when a decimal will follow it. For example, 3
                // under "0.##" shows as "3".
                if (shownFrac > 0)
                    out += fs.DecimalSeparator;
            }
        } else if (c == u',') {
            // grouping only; nothing is shown here
        } else {
            // Any other character is copied as it is and leaves the value unchanged; for example,
            // a "%" does not scale it.
            out += c;
        }
    }
    if (info.Scientific) {
        flushInt();
        const QChar marker = s.at(info.ExpPos);
        const QChar signMode = s.at(info.ExpPos + 1);
        const int zeros = ExponentMarkerAt(s, info.ExpPos);
        out += marker;
        // A negative exponent always gets "-". A positive one gets "+" only under "E+".
        if (exponent < 0)
            out += u'-';
        else if (signMode == u'+')
            out += u'+';
        QString digits = QString::number(std::abs(exponent));
        // The exponent has at least as many digits as there are zeros after the marker, counted as
        // 1 to 4, and is never cut. For example, "E+0" with exponent 12 shows "12".
        const int width = qBound(1, zeros, 4);
        while (digits.size() < width)
            digits.prepend(u'0');
        out += digits;
        out += CopyLiteralsFrom(s, info.ExpPos + 2 + zeros);
    }
    return out;
}

// The general form: up to 15 significant digits, fixed notation for ordinary magnitudes and an
// exponent for very large or very small ones.
QString FormatGeneral(double value, const TFormatSettings& fs)
{
    const TDecimal d = ToDecimal(value);
    if (d.IsZero())
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out += u'-';
    // The exponent form is used from 16 integer digits up and below 0.0001. For example, 1e15
    // shows as 1E15, 0.0001 as 0,0001 and 0.00001 as 1E-5.
    if (d.Exponent > 15 || d.Exponent < -3) {
        out += QLatin1Char(d.Digits.at(0));
        if (d.Digits.size() > 1) {
            out += fs.DecimalSeparator;
            out += QLatin1String(d.Digits.mid(1));
        }
        out += u'E';
        // Exponent counts from a point before the first digit, so the d.ddd form shown needs one
        // less.
        out += QString::number(d.Exponent - 1);
        return out;
    }
    if (d.Exponent <= 0) {
        out += u'0';
    } else {
        for (int k = 0; k < d.Exponent; ++k)
            out += QLatin1Char(d.DigitAt(k));
    }
    if (d.Digits.size() > d.Exponent) {
        out += fs.DecimalSeparator;
        for (qsizetype k = d.Exponent; k < d.Digits.size(); ++k)
            out += QLatin1Char(d.DigitAt(k));
    }
    return out;
}

// Formats the magnitude of value with section s; returns false when it rounds to zero.
bool FormatWithSection(const QString& s, double value, bool minus, const TFormatSettings& fs, QString& out)
{
    const TSectionInfo info = ScanSection(s);
    TDecimal d = ToDecimal(value);
    if (info.Scientific) {
        // A scientific section rounds to its total number of placeholders, at least one. A fixed
        // section rounds to its number of decimals.
        RoundAtDigit(d, qMax(1, info.IntPlaces + info.FracPlaces));
    } else {
        RoundToDecimals(d, info.FracPlaces);
    }
    // A value rounded to zero gets no minus sign and reports false, so FormatFloat lays it out
    // again as zero.
    out = ApplySection(s, info, d, minus && !d.IsZero(), fs);
    return !d.IsZero();
}

} // namespace

TFormatSettings TFormatSettings::Swedish()
{
    TFormatSettings fs;
    fs.ThousandSeparator = QChar(0x00A0);
    fs.DecimalSeparator = u',';
    fs.DateSeparator = u'-';
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.LongDateFormat = QStringLiteral("d MMMM yyyy");
    fs.CurrencyString = QStringLiteral("kr");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 0;
    return fs;
}

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale)
{
    TFormatSettings fs;
    const QString group = locale.groupSeparator();
    // An empty group separator becomes a null QChar, which turns grouping off in every layout.
    fs.ThousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    const QString point = locale.decimalPoint();
    fs.DecimalSeparator = point.isEmpty() ? QChar(u'.') : point.at(0);
    fs.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    fs.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
    fs.DateSeparator = u'/';
    // The date separator is the first character of the short date format that is not a letter,
    // quote or space, such as "." for "dd.MM.yyyy". When there is none, it is "/".
    for (const QChar c : fs.ShortDateFormat) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) {
            fs.DateSeparator = c;
            break;
        }
    }
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);

    // The currency layout as the locale writes one unit: the symbol's side and spacing, the place
    // of the minus sign, and the number of decimals.
    static const QRegularExpression number(QStringLiteral("\\d+(?:\\D(\\d+))?"));
    // Reduces the locale's text for an amount to a pattern. The number becomes "1", the symbol
    // "$", any kind of space a plain space and either minus sign "-"; everything else is dropped.
    // For example, a Swedish "1,00 kr" becomes "1 $", which is code 3.
    const auto shape = [&](double v, int* decimals) {
        QString text = locale.toCurrencyString(v);
        if (decimals) {
            // The digits after the first non-digit inside the number count as decimals. For
            // example, "1,00" gives 2, a plain "1" gives 0, and text with no number gives 2.
            const QRegularExpressionMatch m = number.match(text);
            *decimals = m.hasMatch() ? int(m.captured(1).size()) : 2;
        }
        text.replace(number, QStringLiteral("1"));
        if (!fs.CurrencyString.isEmpty())
            text.replace(fs.CurrencyString, QStringLiteral("$"));
        QString norm;
        for (const QChar c : text) {
            if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
                norm += u' ';
            else if (c == QChar(0x2212) || c == u'-')
                norm += u'-';
            else if (c == u'$' || c == u'1' || c == u'(' || c == u')')
                norm += c;
        }
        return norm;
    };
    int decimals = 2;
    const QString positive = shape(1.0, &decimals);
    fs.CurrencyDecimals = qBound(0, decimals, 4);
    // A positive shape that matches none of the four patterns keeps code 3.
    static const char* const pos[] = {"$1", "1$", "$ 1", "1 $"};
    fs.CurrencyFormat = 3;
    for (int k = 0; k < 4; ++k) {
        if (positive == QLatin1String(pos[k]))
            fs.CurrencyFormat = k;
    }
    static const char* const neg[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                      "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // When the negative shape matches none of the sixteen patterns, the default follows the
    // positive code. For example, "1 $" gives 8, which is "-1 $".
    static const int negDefault[] = {1, 5, 9, 8};
    const QString negative = shape(-1.0, nullptr);
    fs.NegCurrFormat = negDefault[fs.CurrencyFormat];
    for (int k = 0; k < 16; ++k) {
        if (negative == QLatin1String(neg[k]))
            fs.NegCurrFormat = k;
    }
    fs.TwoDigitYearCenturyWindow = 0;
    return fs;
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs)
{
    // NaN and the infinities get fixed texts, whatever the format.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (format.isEmpty())
        return FormatGeneral(value, fs);

    const QStringList sections = SplitSections(format);
    const auto usable = [&](int k) {
        return k < sections.size() && !sections.at(k).isEmpty();
    };
    QString out;
    // Zero uses the third section when that section is non-empty, else the first, and it never
    // shows a minus sign.
    if (value == 0) {
        if (usable(2))
            FormatWithSection(sections.at(2), 0, false, fs, out);
        else if (usable(0))
            FormatWithSection(sections.at(0), 0, false, fs, out);
        else
            out = FormatGeneral(0, fs);
        return out;
    }
    bool nonZero;
    // A negative value with a second section of its own is laid out as a magnitude, and the
    // section writes any sign itself: "0;(0)" shows -5 as (5). Without such a section, the first
    // one is used with a leading "-".
    if (value < 0 && usable(1)) {
        nonZero = FormatWithSection(sections.at(1), value, false, fs, out);
    } else if (usable(0)) {
        nonZero = FormatWithSection(sections.at(0), value, value < 0, fs, out);
    } else {
        // A format with no usable first section, such as ";0", shows positive values in the
        // general form.
        return FormatGeneral(value, fs);
    }
    // A value that rounds to zero is shown as zero, in the zero section when there is one.
    if (!nonZero)
        return FormatFloat(format, 0.0, fs);
    return out;
}

// Accepts only leading spaces, an optional sign, digits with at most one DecimalSeparator, an
// optional exponent and trailing spaces; thousands separators are not accepted. The parts are
// copied into an ASCII string with "." as the point and read with from_chars, so the C locale
// never matters. Under the Swedish settings, "-1,5e3" reads as -1500 and "1.5" is refused.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype k) {
        return k < n && text.at(k) >= u'0' && text.at(k) <= u'9';
    };
    while (i < n && text.at(i) == u' ')
        ++i;
    std::string ascii;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (negative)
        ascii += '-';
    QByteArray intPart;
    QByteArray fracPart;
    while (isDigit(i))
        intPart.append(char(text.at(i++).unicode()));
    const QChar point = fs.DecimalSeparator;
    if (i < n && !point.isNull() && text.at(i) == point) {
        ++i;
        while (isDigit(i))
            fracPart.append(char(text.at(i++).unicode()));
    }
    // At least one digit is needed before or after the separator: ",5" reads as 0.5, and a lone
    // "," is refused.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    ascii += intPart.isEmpty() ? std::string("0") : intPart.toStdString();
    if (!fracPart.isEmpty())
        ascii += '.' + fracPart.toStdString();
    long long exponent = 0;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
            expNegative = text.at(i) == u'-';
            ++i;
        }
        // An exponent marker needs digits after it, so "1e" and "1e+" are refused.
        if (!isDigit(i))
            return false;
        while (isDigit(i)) {
            // Saturates: anything this large is out of range either way.
            if (exponent < 100000000)
                exponent = exponent * 10 + (text.at(i).unicode() - '0');
            ++i;
        }
        if (expNegative)
            exponent = -exponent;
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, exponent);
        ascii += 'e';
        ascii.append(digits, written.ptr);
    }
    while (i < n && text.at(i) == u' ')
        ++i;
    if (i != n)
        return false;

    double result = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (ptr != last)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large is refused.
        qsizetype lead = 0;
        while (lead < intPart.size() && intPart.at(lead) == '0')
            ++lead;
        long long magnitude;
        // magnitude is the decimal exponent of the first nonzero digit in 0.d form. It is the
        // integer digits after leading zeros plus the exponent, or else minus the fraction's
        // leading zeros. For example, "1e400" gives 401 and is refused, while "0,0001e-400" gives
        // -403 and reads as 0.
        if (lead < intPart.size()) {
            magnitude = (intPart.size() - lead) + exponent;
        } else {
            qsizetype zeros = 0;
            while (zeros < fracPart.size() && fracPart.at(zeros) == '0')
                ++zeros;
            magnitude = -zeros + exponent;
        }
        if (magnitude > 0)
            return false;
        result = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(result))
        return false;
    value = result;
    return true;
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1;
    // A value exactly halfway goes to the even neighbour. For example, 2.5 gives 2, 3.5 gives 4,
    // and -2.5 (floor -3, diff 0.5) gives -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

qint32 RoundHalfEven32(double value)
{
    // NaN gives 0. Values beyond the qint32 range clamp to its ends, so 3e9 gives 2147483647.
    if (std::isnan(value))
        return 0;
    const double r = RoundHalfEven(value);
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(r);
}

QString FormatCurrency(double value, const TFormatSettings& fs)
{
    // Decimals are clamped to 0 to 18, and the pattern groups thousands: 2 decimals give
    // "#,##0.00".
    const int decimals = qBound(0, fs.CurrencyDecimals, 18);
    QString pattern = QStringLiteral("#,##0");
    if (decimals > 0)
        pattern += u'.' + QString(decimals, u'0');
    const bool negative = value < 0;
    const QString number = FormatFloat(pattern, std::fabs(value), fs);
    // A negative amount that rounds to zero is shown as zero.
    const bool showNegative = negative && number != FormatFloat(pattern, 0.0, fs);
    const QString& cur = fs.CurrencyString;
    // Without a currency symbol, only a leading "-" marks a negative amount.
    if (cur.isEmpty())
        return showNegative ? u'-' + number : number;
    if (!showNegative) {
        // Code 1 puts the symbol last, 2 puts it first with a space, and 3 puts it last with a
        // space. Any other code puts it first with no space. The Swedish code 3 gives "1 234,50
        // kr".
        switch (fs.CurrencyFormat) {
        case 1:
            return number + cur;
        case 2:
            return cur + u' ' + number;
        case 3:
            return number + u' ' + cur;
        default:
            return cur + number;
        }
    }
    // The codes are the same as the patterns in neg in FromLocale. The Swedish code 8 gives "-1
    // 234,50 kr". Any code outside 1 to 15, 0 included, gives "(" symbol number ")".
    switch (fs.NegCurrFormat) {
    case 1:
        return u'-' + cur + number;
    case 2:
        return cur + u'-' + number;
    case 3:
        return cur + number + u'-';
    case 4:
        return u'(' + number + cur + u')';
    case 5:
        return u'-' + number + cur;
    case 6:
        return number + u'-' + cur;
    case 7:
        return number + cur + u'-';
    case 8:
        return u'-' + number + u' ' + cur;
    case 9:
        return u'-' + cur + u' ' + number;
    case 10:
        return number + u' ' + cur + u'-';
    case 11:
        return cur + u' ' + number + u'-';
    case 12:
        return cur + u' ' + u'-' + number;
    case 13:
        return number + u'-' + u' ' + cur;
    case 14:
        return u'(' + cur + u' ' + number + u')';
    case 15:
        return u'(' + number + u' ' + cur + u')';
    default:
        return u'(' + cur + number + u')';
    }
}
