/*
 * Expands a two-digit year to a full year, using the current century or a sliding window of
 * hundred years that starts a set number of years back.
 */
#include "platform/format/TwoDigitYear.h"

#include <QDate>

int ExpandTwoDigitYear(int year, int window, int currentYear)
{
    if (year < 0 || year > 99)
        return year;
    if (window <= 0)
        return currentYear / 100 * 100 + year;
    const int base = currentYear - window;
    int full = base / 100 * 100 + year;
    // Window 50 in 2026 gives base 1976: year 75 first gives 1975, which lies before the base and
    // so becomes 2075, while 80 stays 1980.
    if (full < base)
        full += 100;
    return full;
}

int ExpandTwoDigitYear(int year, const TFormatSettings& fs)
{
    return ExpandTwoDigitYear(year, fs.TwoDigitYearCenturyWindow, QDate::currentDate().year());
}
