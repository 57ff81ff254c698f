/*
 * Maps declared column types to field types and converts a field's value, read from its dataset as
 * a QVariant, to and from integers, floats, text and date-times. The As readers throw
 * EDatabaseError through InvalidValue when a stored value cannot be read as the wanted kind.
 * FormatValue, behind DisplayText and Text, falls back to the raw text instead. Every setter goes
 * through SetValue, which normalises the value with ConvertValue and hands it to the dataset's
 * SetFieldValue. Date-times are stored as ISO text, and numeric date values are read as serial day
 * counts.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/format/Format.h"
#include "platform/format/TwoDigitYear.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

// The substring tests run in order, so a type naming DATE or TIME is always a date-time, and INT
// wins over CHAR. Size is zeroed first and set only for a sized text type. Examples: "varchar(40)"
// gives ftString of size 40, "TEXT" gives ftMemo, "DOUBLE PRECISION" gives ftFloat, and "BLOB" or
// an empty type gives ftUnknown.
TFieldType FieldTypeFromDeclType(const QString& declType, int* size)
{
    const QString t = declType.trimmed().toUpper();
    if (size)
        *size = 0;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return ftDateTime;
    if (t.contains(QLatin1String("INT")))
        return ftInteger;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB"))) {
        // Built once; takes the first parenthesised digit count, and spaces are allowed, as in
        // "CHAR( 8 )".
        static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch m = sizePattern.match(t);
        if (m.hasMatch()) {
            if (size)
                *size = m.captured(1).toInt();
            return ftString;
        }
        return ftMemo;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return ftFloat;
    return ftUnknown;
}

// Names used in messages; ftUnknown and any other value fall through to the last return.
QString FieldTypeName(TFieldType type)
{
    switch (type) {
    case ftInteger:
        return QStringLiteral("heltal");
    case ftFloat:
        return QStringLiteral("flyttal");
    case ftString:
        return QStringLiteral("text");
    case ftMemo:
        return QStringLiteral("lång text");
    case ftDateTime:
        return QStringLiteral("datum");
    case ftUnknown:
        break;
    }
    return QStringLiteral("okänd typ");
}

namespace {

// Days between the serial-date origin 1899-12-30 and a date; older files hold dates as numbers.
const QDate SerialOrigin(1899, 12, 30);

QDateTime SerialToDateTime(double serial)
{
    // Non-finite values and those beyond 3e6 days give an invalid QDateTime, which callers treat
    // as a bad date.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
        return {};
    // floor keeps the fraction non-negative for negative serials. For example, 1.5 gives
    // 1899-12-31 12:00, and -0.25 gives day -1 plus 0.75, that is 1899-12-29 18:00.
    const double days = std::floor(serial);
    // The fraction of a day is rounded to whole milliseconds.
    const qint64 msecs = qint64(std::llround((serial - days) * 86400000.0));
    return QDateTime(SerialOrigin.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

QString FloatToText(double value)
{
    return FormatFloat(QString(), value);
}

bool IsFloating(const QVariant& v)
{
    // Only floating types; integer variants take the separate IsNumericVariant paths.
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A date typed in the locale's short form, or as ISO text; optionally followed by a time of day.
QDateTime ParseDateText(const QString& text)
{
    const QString t = text.trimmed();
    // ISO text is tried first, so stored values read back the same whatever the locale's short
    // date form.
    QDateTime iso = IsoTextToDateTime(t);
    if (iso.isValid())
        return iso;
    // Everything before the first space is the date and the rest is the time.
    const QString datePart = t.section(QLatin1Char(' '), 0, 0);
    const QString timePart = t.section(QLatin1Char(' '), 1).trimmed();
    QDate date = QDate::fromString(datePart, AppFormatSettings.ShortDateFormat);
    // With a two-letter year only the last two digits are kept, and ExpandTwoDigitYear chooses the
    // century.
    if (date.isValid() && !AppFormatSettings.ShortDateFormat.contains(QLatin1String("yyyy")))
        date = QDate(ExpandTwoDigitYear(date.year() % 100), date.month(), date.day());
    if (!date.isValid())
        date = QDate::fromString(datePart, Qt::ISODate);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        // The form with seconds is tried before the one without. A time that fits neither makes
        // the whole text invalid instead of being dropped.
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!time.isValid())
            return {};
    }
    return QDateTime(date, time);
}

} // namespace

// Quoted passages are copied as they stand, and an unclosed quote runs to the end. Letters are
// matched in case-insensitive runs. For y, one or two letters give a two-digit year and three or
// more give four digits. For d, h, n and s, two or more letters pad to two digits. "/" becomes the
// locale's date separator, and any other character is copied. For example, "h:mm" at 9:05 gives
// "9:05".
QString FormatDateTimeText(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Separators do not clear this flag, so the m in "hh:mm" still means minutes. Any other letter
    // group clears it, so "mm" elsewhere is the month.
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        const auto digits = [&](int v, qsizetype width) {
            out += QString::number(v).rightJustified(width, QLatin1Char('0'));
        };
        if (lower == QLatin1Char('y')) {
            if (run <= 2)
                digits(date.year() % 100, 2);
            else
                digits(date.year(), 4);
            lastWasHour = false;
        } else if (lower == QLatin1Char('m')) {
            if (lastWasHour)
                digits(time.minute(), run >= 2 ? 2 : 1);
            else
                digits(date.month(), run >= 2 ? 2 : 1);
            lastWasHour = false;
        } else if (lower == QLatin1Char('d')) {
            digits(date.day(), run >= 2 ? 2 : 1);
            lastWasHour = false;
        } else if (lower == QLatin1Char('h')) {
            digits(time.hour(), run >= 2 ? 2 : 1);
            lastWasHour = true;
        } else if (lower == QLatin1Char('n')) {
            digits(time.minute(), run >= 2 ? 2 : 1);
            lastWasHour = false;
        } else if (lower == QLatin1Char('s')) {
            digits(time.second(), run >= 2 ? 2 : 1);
            lastWasHour = false;
        } else {
            for (qsizetype k = 0; k < run; ++k)
                out += c == QLatin1Char('/') ? AppFormatSettings.DateSeparator : c;
        }
        i += run;
    }
    return out;
}

QString DateTimeToText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString text = value.date().toString(AppFormatSettings.ShortDateFormat);
    // The time is added only when it is not midnight, so plain dates show as a date alone.
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

// ---------------------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size)
    : FDataSet(dataSet), FFieldName(fieldName), FDataType(dataType), FSize(dataType == ftString ? size : 0)
{}

// An explicit width wins, then a sized text's size, else 10.
int TField::DisplayWidth() const
{
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    if (FDataType == ftString && FSize > 0)
        return FSize;
    return 10;
}

bool TField::CanModify() const
{
    return !FReadOnly && FDataSet && FDataSet->CanModify();
}

QVariant TField::Raw() const
{
    // Without a dataset every read sees a null value.
    return FDataSet ? FDataSet->CurrentValue(FIndex) : QVariant();
}

bool TField::IsNull() const
{
    return IsNullVariant(Raw());
}

QVariant TField::Value() const
{
    const QVariant raw = Raw();
    if (IsNullVariant(raw))
        return {};
    switch (FDataType) {
    case ftInteger:
        return AsInteger();
    case ftFloat:
        return AsFloat();
    case ftDateTime: {
        const QDateTime dt = AsDateTime();
        return dt.isValid() ? QVariant(dt) : raw;
    }
    default:
        return raw;
    }
}

void TField::InvalidValue(const QString& text, const QString& kind) const
{
    // Always throws, so callers never go on past it with a bad value.
    throw EDatabaseError(
        QStringLiteral("\"%1\" är inte ett giltigt %2 för fältet %3.").arg(text, kind, DisplayLabel()),
        dbeInvalidValue);
}

qint32 TField::AsInteger() const
{
    const QVariant raw = Raw();
    if (IsNullVariant(raw))
        return 0;
    double v = 0;
    if (IsFloating(raw)) {
        v = std::nearbyint(raw.toDouble()); // the default rounding mode: a half to the even neighbour
    } else if (IsNumericVariant(raw)) {
        v = double(raw.toLongLong());
    } else {
        const QString text = raw.toString().trimmed();
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            InvalidValue(text, QStringLiteral("heltal"));
        v = double(n);
    }
    // Also rejects NaN, since the comparisons fail. For example, 3e9 throws, and so does the text
    // "12.0", which toLongLong does not accept.
    if (!(v >= double(std::numeric_limits<qint32>::min()) && v <= double(std::numeric_limits<qint32>::max())))
        InvalidValue(raw.toString(), QStringLiteral("heltal"));
    return qint32(v);
}

double TField::AsFloat() const
{
    const QVariant raw = Raw();
    if (IsNullVariant(raw))
        return 0;
    if (IsNumericVariant(raw))
        return raw.toDouble();
    const QString text = raw.toString();
    double v = 0;
    if (!TryStrToFloat(text, v))
        InvalidValue(text, QStringLiteral("tal"));
    return v;
}

QString TField::AsString() const
{
    const QVariant raw = Raw();
    if (IsNullVariant(raw))
        return {};
    if (FDataType == ftDateTime) {
        const QDateTime dt = AsDateTime();
        // Date-time fields are shown in the short form, and byte arrays are decoded as UTF-8.
        return dt.isValid() ? DateTimeToText(dt) : raw.toString();
    }
    if (IsFloating(raw))
        return FloatToText(raw.toDouble());
    if (raw.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(raw.toByteArray());
    return raw.toString();
}

QDateTime TField::AsDateTime() const
{
    const QVariant raw = Raw();
    if (IsNullVariant(raw))
        return {};
    if (IsNumericVariant(raw)) {
        const QDateTime dt = SerialToDateTime(raw.toDouble());
        if (!dt.isValid())
            InvalidValue(raw.toString(), QStringLiteral("datum"));
        return dt;
    }
    const QDateTime dt = ParseDateText(raw.toString());
    if (!dt.isValid())
        InvalidValue(raw.toString(), QStringLiteral("datum"));
    return dt;
}

QString TField::FormatValue(const QVariant& raw, bool display) const
{
    if (IsNullVariant(raw))
        return {};
    // Display uses DisplayFormat and editing uses EditFormat; an empty format means the default
    // forms below.
    const QString format = display ? FDisplayFormat : (FEditFormat.isEmpty() ? QString() : FEditFormat);
    switch (FDataType) {
    case ftInteger:
    case ftFloat: {
        if (!IsNumericVariant(raw))
            return raw.toString(); // text in a number column: shown as the file holds it
        const double v = raw.toDouble();
        if (!format.isEmpty())
            return FormatFloat(format, v);
        // An integer variant in an integer column is printed exactly, without passing through
        // float formatting.
        if (FDataType == ftInteger && !IsFloating(raw))
            return QString::number(raw.toLongLong());
        return FloatToText(v);
    }
    case ftDateTime: {
        QDateTime dt =
            IsNumericVariant(raw) ? SerialToDateTime(raw.toDouble()) : ParseDateText(raw.toString());
        if (!dt.isValid())
            return raw.toString(); // show what a damaged file holds rather than fail while painting
        // Edit text always uses the short date form, which ParseDateText reads back.
        return display && !FDisplayFormat.isEmpty() ? FormatDateTimeText(FDisplayFormat, dt)
                                                    : DateTimeToText(dt);
    }
    default:
        if (IsFloating(raw))
            return FloatToText(raw.toDouble());
        if (raw.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(raw.toByteArray());
        return raw.toString();
    }
}

QString TField::DisplayText() const
{
    return FormatValue(Raw(), true);
}

QString TField::Text() const
{
    return FormatValue(Raw(), false);
}

void TField::CheckRange(double value) const
{
    // When both bounds are zero, no range is checked.
    if (FMinValue == 0 && FMaxValue == 0)
        return;
    if (value < FMinValue || value > FMaxValue)
        throw EDatabaseError(
            QStringLiteral("Värdet %1 för fältet %2 ligger utanför det tillåtna intervallet %3 till %4.")
                .arg(FloatToText(value), DisplayLabel(), FloatToText(FMinValue), FloatToText(FMaxValue)),
            dbeInvalidValue);
}

QVariant TField::ConvertValue(const QVariant& value, qsizetype room) const
{
    if (IsNullVariant(value))
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // Empty text becomes null like a null value, so clearing a control stores null for every type.
    if (isText && value.toString().isEmpty())
        return {};
    switch (FDataType) {
    case ftInteger: {
        double v = 0;
        if (IsFloating(value)) {
            v = std::nearbyint(value.toDouble());
        } else if (IsNumericVariant(value)) {
            v = double(value.toLongLong());
        } else if (isText) {
            bool ok = false;
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                InvalidValue(value.toString(), QStringLiteral("heltal"));
            v = double(n);
        } else {
            InvalidValue(value.toString(), QStringLiteral("heltal"));
        }
        if (!(v >= double(std::numeric_limits<qint32>::min()) &&
              v <= double(std::numeric_limits<qint32>::max())))
            InvalidValue(value.toString(), QStringLiteral("heltal"));
        // The range is checked after rounding, and the value is stored as a 64-bit integer.
        CheckRange(v);
        return QVariant(qlonglong(v));
    }
    case ftFloat: {
        double v = 0;
        if (IsNumericVariant(value)) {
            v = value.toDouble();
        } else if (isText) {
            if (!TryStrToFloat(value.toString(), v))
                InvalidValue(value.toString(), QStringLiteral("tal"));
        } else {
            InvalidValue(value.toString(), QStringLiteral("tal"));
        }
        // A non-finite value is rejected whether it was passed in or parsed from text.
        if (!std::isfinite(v))
            InvalidValue(value.toString(), QStringLiteral("tal"));
        CheckRange(v);
        return QVariant(v);
    }
    case ftDateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (IsNumericVariant(value))
            dt = SerialToDateTime(value.toDouble());
        else
            dt = ParseDateText(value.toString());
        // Four-digit years only: the stored ISO text has no form for the others.
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            InvalidValue(value.toString(), QStringLiteral("datum"));
        // Stored as ISO text, which ParseDateText reads first.
        return QVariant(DateTimeToIsoText(dt));
    }
    case ftString:
    case ftMemo: {
        QString text;
        if (IsFloating(value))
            text = FloatToText(value.toDouble());
        else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            text = DateTimeToText(value.toDateTime());
        else if (value.typeId() == QMetaType::QByteArray)
            text = QString::fromUtf8(value.toByteArray());
        else
            text = value.toString();
        // A text field holds at most its size, as the column declares it.
        const qsizetype limit = std::max<qsizetype>(FSize, room);
        // For example, with size 10, a stored 15-character value gives room 15, so a 20-character
        // edit is cut to 15; with a stored 4 characters the cut is at 10. Memo text is never cut.
        if (FDataType == ftString && FSize > 0 && text.size() > limit)
            text.truncate(limit);
        // Text that is empty after conversion is stored as null.
        if (text.isEmpty())
            return {};
        return QVariant(text);
    }
    case ftUnknown:
        break;
    }
    // Unknown types keep numbers and byte arrays, store date-times as ISO text, and turn anything
    // else into text.
    if (IsFloating(value))
        return QVariant(value.toDouble());
    if (IsNumericVariant(value))
        return QVariant(value.toLongLong());
    if (value.typeId() == QMetaType::QByteArray)
        return value;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return QVariant(DateTimeToIsoText(value.toDateTime()));
    return QVariant(value.toString());
}

void TField::SetValue(const QVariant& value)
{
    // A field that belongs to no dataset cannot be written.
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Fältet %1 hör inte till någon datamängd.").arg(FFieldName),
                             dbeNotOpen);
    // A stored text longer than the column declares (an older file, or one written by another
    // program) is not cut shorter than it was by an edit: the user would lose its end unawares.
    const qsizetype room = FDataType == ftString ? Raw().toString().size() : 0;
    FDataSet->SetFieldValue(this, ConvertValue(value, room));
}

void TField::Clear()
{
    // A null value passes through ConvertValue as null.
    SetValue(QVariant());
}

void TField::SetAsInteger(qint32 value)
{
    SetValue(QVariant(qlonglong(value)));
}

void TField::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

void TField::SetAsString(const QString& value)
{
    SetValue(QVariant(value));
}

void TField::SetAsDateTime(const QDateTime& value)
{
    // An invalid date-time clears the field instead of failing conversion.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

void TField::SetText(const QString& value)
{
    SetValue(QVariant(value));
}
