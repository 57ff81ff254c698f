// Text order for sorting: Swedish, without regard to case.
#pragma once

#include <QString>

// Negative, zero or positive as a sorts before, with or after b: the Swedish alphabet (... X Y Z
// Å Ä Ö), upper and lower case alike.
int CompareTextSwedish(const QString& a, const QString& b);
