#pragma once

#include "platform/format/Format.h"

// A year typed with two digits (0 to 99) as a full year. With a window of N > 0 years the year is
// the one, in the hundred years that begin N years before currentYear, that ends in those digits
// (window 89 in 2026: 37 gives 1937, 36 gives 2036). With a window of 0 it lies in the century
// of currentYear. A year outside 0 to 99 is returned unchanged.
int ExpandTwoDigitYear(int year, int window, int currentYear);

// The same with the window of fs and the current year of the clock.
int ExpandTwoDigitYear(int year, const TFormatSettings& fs = AppFormatSettings);
