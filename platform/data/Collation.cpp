#include "platform/data/Collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Used when the system's collation does not know Swedish: the primary weight of a character,
// letters by the Swedish alphabet with the common accented letters on their base letter.
int FallbackWeight(QChar c)
{
    const char16_t u = c.toCaseFolded().unicode();
    if (u >= u'0' && u <= u'9')
        return 0x100 + (u - u'0');
    if (u >= u'a' && u <= u'z')
        return 0x200 + (u - u'a') * 2;
    switch (u) {
    case u'à':
    case u'á':
    case u'â':
    case u'ã':
        return 0x200;
    case u'ç':
        return 0x200 + 2 * 2;
    case u'è':
    case u'é':
    case u'ê':
    case u'ë':
        return 0x200 + 4 * 2;
    case u'ì':
    case u'í':
    case u'î':
    case u'ï':
        return 0x200 + 8 * 2;
    case u'ñ':
        return 0x200 + 13 * 2;
    case u'ò':
    case u'ó':
    case u'ô':
    case u'õ':
        return 0x200 + 14 * 2;
    case u'ù':
    case u'ú':
    case u'û':
        return 0x200 + 20 * 2;
    case u'ü':
    case u'ý':
    case u'ÿ':
        return 0x200 + 24 * 2;
    case u'å':
        return 0x200 + 26 * 2;
    case u'ä':
    case u'æ':
        return 0x200 + 27 * 2;
    case u'ö':
    case u'ø':
        return 0x200 + 28 * 2;
    default:
        // Punctuation and blanks before digits; other letters after the Swedish alphabet.
        return c.isLetter() ? 0x10000 + u : u;
    }
}

int FallbackCompare(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = FallbackWeight(a.at(i)) - FallbackWeight(b.at(i));
        if (d != 0)
            return d;
    }
    return int(a.size() - b.size());
}

// Each weight in three bytes, most significant first: the keys then compare bytewise as the
// texts compare character by character, and a text before any longer text it begins.
QByteArray FallbackKey(const QString& text)
{
    QByteArray key;
    key.reserve(text.size() * 3);
    for (const QChar c : text) {
        const int w = FallbackWeight(c);
        key.append(char((w >> 16) & 0xff));
        key.append(char((w >> 8) & 0xff));
        key.append(char(w & 0xff));
    }
    return key;
}

struct TSwedishCollator
{
    QCollator Collator{QLocale(QLocale::Swedish, QLocale::Sweden)};
    bool Usable = false;

    TSwedishCollator()
    {
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Without ICU the collator falls back on the C library, which may lack a Swedish locale;
        // then the letters after Z come out wrong and our own table is used instead.
        Usable = Collator.compare(QStringLiteral("z"), QStringLiteral("å")) < 0 &&
                 Collator.compare(QStringLiteral("å"), QStringLiteral("Ä")) < 0 &&
                 Collator.compare(QStringLiteral("ä"), QStringLiteral("ö")) < 0 &&
                 Collator.compare(QStringLiteral("Bil"), QStringLiteral("bil")) == 0;
    }
};

const TSwedishCollator& Swedish()
{
    static const TSwedishCollator swedish;
    return swedish;
}

} // namespace

int CompareTextSwedish(const QString& a, const QString& b)
{
    const TSwedishCollator& swedish = Swedish();
    if (swedish.Usable)
        return swedish.Collator.compare(a, b);
    return FallbackCompare(a, b);
}

TSwedishSortKey::TSwedishSortKey(const QString& text)
{
    const TSwedishCollator& swedish = Swedish();
    if (swedish.Usable)
        FKey.emplace(swedish.Collator.sortKey(text));
    else
        FFallback = FallbackKey(text);
}

int TSwedishSortKey::Compare(const TSwedishSortKey& other) const
{
    if (FKey && other.FKey)
        return FKey->compare(*other.FKey);
    const int c = std::memcmp(FFallback.constData(), other.FFallback.constData(),
                              size_t(std::min(FFallback.size(), other.FFallback.size())));
    if (c != 0)
        return c;
    return FFallback.size() < other.FFallback.size() ? -1
                                                     : (FFallback.size() > other.FFallback.size() ? 1 : 0);
}
