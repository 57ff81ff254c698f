// Reads any text as the user types numbers and dates: a number in the Swedish and in an English
// form, a date through the date edit's mask, a date and time as stored in a case file, and uses the
// text's lines as number and date formats. A number read is a finite one; a date the mask reads
// shows as a text that the mask reads as the same date.

#include "platform/data/Field.h"
#include "platform/format/DateEditMask.h"
#include "platform/format/Format.h"
#include "platform/format/TwoDigitYear.h"
#include "platform/sql/Sql.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    TFormatSettings english = TFormatSettings::Swedish();
    english.DecimalSeparator = u'.';
    english.ThousandSeparator = u',';
    english.DateSeparator = u'/';
    english.ShortDateFormat = QStringLiteral("M/d/yyyy");
    english.TwoDigitYearCenturyWindow = 50;

    for (const TFormatSettings& fs : {TFormatSettings::Swedish(), english}) {
        for (const QString& line : lines) {
            double value = 0;
            if (TryStrToFloat(line, value, fs)) {
                if (!std::isfinite(value))
                    __builtin_trap();
                (void)FormatFloat(QStringLiteral("#,##0.00"), value, fs);
                (void)FormatCurrency(value, fs);
                (void)RoundHalfEven32(value);
            }
            const TDateEditMask mask(DefaultDateEditMask, fs);
            QDate date;
            if (mask.Read(line, date) == TDateEditMask::TReadResult::Date) {
                QDate again;
                if (mask.Read(mask.TextForDate(date), again) != TDateEditMask::TReadResult::Date ||
                    again != date)
                    __builtin_trap();
            }
            // A line as a mask of its own: it reads nothing or reads its own texts.
            const TDateEditMask own(line, fs);
            if (own.IsValid()) {
                (void)own.QtInputMask();
                (void)own.Read(own.EmptyText(), date);
                (void)own.Read(line, date);
            }
            (void)ExpandTwoDigitYear(int(line.size() % 200), fs);
        }
        // Each line as a number format and as a date format.
        for (const QString& format : lines.mid(0, 8)) {
            for (double value : {0.0, -1234567.891, 0.5, 1e300, -1e-300})
                (void)FormatFloat(format, value, fs);
            (void)FormatDateTimeText(format, QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7)));
        }
    }
    for (const QString& line : lines)
        (void)IsoTextToDateTime(line);
    return 0;
}
