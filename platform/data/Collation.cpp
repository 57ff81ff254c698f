#include "platform/data/Collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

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

namespace {

// The characters whose order decides most comparisons of a sort, in the Swedish order, capitals
// alike: each is one weight of its own at the collation's first level (no contraction, not
// ignorable), which is checked against the system's collation before it is relied on.
constexpr std::u16string_view LeadingOrder = u" -,.0123456789abcdefghijklmnopqrstuvwxyz\u00e5\u00e4\u00f6";

struct TLeadingWeights
{
    std::array<quint8, 256> Weight{}; // by Latin-1 code; 0 for a character not among them
    bool Usable = false;

    TLeadingWeights()
    {
        std::vector<char16_t> chars;
        for (size_t i = 0; i < LeadingOrder.size(); ++i) {
            const char16_t c = LeadingOrder[i];
            const char16_t upper = QChar(c).toUpper().unicode();
            Weight[c] = Weight[upper] = quint8(i + 1);
            chars.push_back(c);
            if (upper != c)
                chars.push_back(upper);
        }
        const TSwedishCollator& swedish = Swedish();
        if (!swedish.Usable)
            return;
        // A character of lower weight sorts first whatever follows it; characters of one weight
        // (a letter and its capital) leave the order to what follows.
        for (const char16_t x : chars) {
            for (const char16_t y : chars) {
                const QString xa = QString(QChar(x)) + QLatin1Char('a');
                const QString xz = QString(QChar(x)) + QLatin1Char('z');
                const QString ya = QString(QChar(y)) + QLatin1Char('a');
                const QString yz = QString(QChar(y)) + QLatin1Char('z');
                const bool holds = Weight[x] < Weight[y]   ? swedish.Collator.compare(xz, ya) < 0
                                   : Weight[x] > Weight[y] ? swedish.Collator.compare(xa, yz) > 0
                                                           : swedish.Collator.compare(xa, yz) < 0 &&
                                                                 swedish.Collator.compare(xz, ya) > 0;
                if (!holds)
                    return;
            }
        }
        Usable = true;
    }
};

const TLeadingWeights& Leading()
{
    static const TLeadingWeights leading;
    return leading;
}

} // namespace

size_t TSwedishSortTexts::Add(const char* utf8, qsizetype size)
{
    const TLeadingWeights& leading = Leading();
    const size_t start = FWeights.size();
    if (leading.Usable) {
        qsizetype i = 0;
        while (i < size) {
            const auto b = quint8(utf8[i]);
            char16_t c;
            qsizetype length = 1;
            if (b < 0x80) {
                c = b;
            } else if (b == 0xC3 && i + 1 < size &&
                       (quint8(utf8[i + 1]) & 0xC0) == 0x80) { // U+00C0 .. U+00FF
                c = char16_t(0xC0 + (quint8(utf8[i + 1]) & 0x3F));
                length = 2;
            } else {
                break;
            }
            const quint8 weight = leading.Weight[c];
            if (weight == 0)
                break;
            FWeights.push_back(weight);
            i += length;
        }
        // What stops the run may combine with the character before it (a combining diaeresis
        // makes an "a" an "ä"): that character then counts only in the full key.
        if (i < size && FWeights.size() > start)
            FWeights.pop_back();
    }
    const size_t count = FWeights.size() - start;
    quint64 head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < count ? FWeights[start + i] : 0);
    FTexts.push_back({utf8, size, head, start, count});
    return FTexts.size() - 1;
}

void TSwedishSortTexts::FullKey(TText& text)
{
    if (text.Key < 0) {
        text.Key = int(FKeys.size());
        FKeys.push_back(Swedish().Collator.sortKey(QString::fromUtf8(text.Utf8, text.Size)));
    }
}

void TSwedishSortTexts::OwnKey(TText& text)
{
    if (text.Key < 0) {
        text.Key = int(FFallbackKeys.size());
        FFallbackKeys.push_back(FallbackKey(QString::fromUtf8(text.Utf8, text.Size)));
    }
}

int TSwedishSortTexts::Compare(size_t a, size_t b)
{
    TText& x = FTexts[a];
    TText& y = FTexts[b];
    const size_t n = std::min(x.PrefixSize, y.PrefixSize);
    if (const int c = CompareHeads({x.Head, x.PrefixSize}, {y.Head, y.PrefixSize}))
        return c;
    const quint8* p = FWeights.data() + x.Prefix;
    const quint8* q = FWeights.data() + y.Prefix;
    // Eight weights at a time: texts of a long list often begin alike ("Tillgång 1", "Tillgång 2").
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 u, v;
        std::memcpy(&u, p + i, 8);
        std::memcpy(&v, q + i, 8);
        if (u != v)
            break;
    }
    for (; i < n; ++i)
        if (p[i] != q[i])
            return p[i] < q[i] ? -1 : 1;
    // Alike as far as the leading characters go: the full collation decides.
    // Both keys are made before either is read: making one may move the other.
    if (Swedish().Usable) {
        FullKey(x);
        FullKey(y);
        return FKeys[size_t(x.Key)].compare(FKeys[size_t(y.Key)]);
    }
    OwnKey(x);
    OwnKey(y);
    const QByteArray& kx = FFallbackKeys[size_t(x.Key)];
    const QByteArray& ky = FFallbackKeys[size_t(y.Key)];
    const int c = std::memcmp(kx.constData(), ky.constData(), size_t(std::min(kx.size(), ky.size())));
    if (c != 0)
        return c;
    return kx.size() < ky.size() ? -1 : (kx.size() > ky.size() ? 1 : 0);
}
