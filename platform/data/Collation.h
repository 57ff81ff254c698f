// Text order for sorting: Swedish, without regard to case.
#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <bit>
#include <vector>

// Negative, zero or positive as a sorts before, with or after b: the Swedish alphabet (... X Y Z
// Å Ä Ö), upper and lower case alike.
int CompareTextSwedish(const QString& a, const QString& b);

// The texts of one sort, compared in that order. Most comparisons are decided by the blanks,
// common punctuation, digits and letters the texts begin with, whose order against the system's
// collation is checked once; the others by the collation's full key, computed at most once a text
// and only for the texts that need it. A sort of many rows so compares without copying a text and
// without running the collation at every comparison.
class TSwedishSortTexts
{
public:
    // Adds a text (UTF-8, kept by the caller until the sort is done) and returns its number.
    size_t Add(const char* utf8, qsizetype size);
    // Negative, zero or positive as text a sorts before, with or after text b.
    int Compare(size_t a, size_t b);

    // A text's first eight leading weights, the first in the highest byte, and how many leading
    // weights it has: kept beside each row by a sort, so that most comparisons read nothing else.
    struct THead
    {
        quint64 Bits = 0;
        size_t Size = 0;
    };
    THead Head(size_t text) const { return {FTexts[text].Head, FTexts[text].PrefixSize}; }
    // -1 or 1 when the heads decide the order, 0 when the texts must be compared.
    static int CompareHeads(const THead& a, const THead& b)
    {
        if (a.Bits == b.Bits)
            return 0;
        const size_t first = size_t(std::countl_zero(a.Bits ^ b.Bits) / 8);
        return first < std::min(a.Size, b.Size) ? (a.Bits < b.Bits ? -1 : 1) : 0;
    }

private:
    struct TText
    {
        const char* Utf8;
        qsizetype Size;
        quint64 Head;      // its first eight leading weights, the first in the highest byte
        size_t Prefix;     // where its leading weights begin in FWeights
        size_t PrefixSize; // how many
        int Key = -1;      // its full key in FKeys, once computed
    };
    // Makes the text's key, once; OwnKey when the system has no Swedish collation.
    void FullKey(TText& text);
    void OwnKey(TText& text);
    std::vector<TText> FTexts;
    std::vector<quint8> FWeights;
    std::vector<QCollatorSortKey> FKeys;
    std::vector<QByteArray> FFallbackKeys;
};
