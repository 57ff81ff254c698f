// Text order for sorting: Swedish, without regard to case.
#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>

#include <optional>

// Negative, zero or positive as a sorts before, with or after b: the Swedish alphabet (... X Y Z
// Å Ä Ö), upper and lower case alike.
int CompareTextSwedish(const QString& a, const QString& b);

// A text's place in that order, computed once, so that a sort of many rows compares keys rather
// than running the collation on both texts at every comparison. Two keys compare as their texts do.
class TSwedishSortKey
{
public:
    explicit TSwedishSortKey(const QString& text);
    int Compare(const TSwedishSortKey& other) const;

private:
    std::optional<QCollatorSortKey> FKey; // from the system's collation
    QByteArray FFallback;                 // our own table's weights, three bytes a character
};
