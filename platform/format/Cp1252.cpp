/*
 * Converts between Windows-1252 bytes and QString, and tells whether a byte sequence is valid
 * UTF-8 so that a reader can choose the decoding. Bytes below 0x80 and from 0xA0 to 0xFF stand for
 * the code point of the same value. Only the bytes 0x80 to 0x9F go through High, in both
 * directions.
 */
#include "platform/format/Cp1252.h"

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool IsWholeUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        // The lowest and highest second byte each lead byte allows: this refuses overlong forms,
        // surrogates and code points above U+10FFFF in one place.
        unsigned char lo = 0x80, hi = 0xBF;
        // A lead byte outside these three ranges fails here: a stray continuation byte (0x80 to
        // 0xBF), the overlong leads 0xC0 and 0xC1, and anything from 0xF5 up.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // Checked before any continuation byte is read, so a sequence cut off at the end of the
        // data fails without reading past it.
        if (n - i - 1 < more)
            return false;
        // For example, "E0 80 80" fails here, because after 0xE0 the second byte must be at least
        // 0xA0.
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        text += QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b));
    }
    return text;
}

int Windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A character from 0x80 to 0x9F or above 0xFF is looked up in High. The undefined bytes decode
    // to control characters of the same value, so they encode back to the byte they came from.
    for (int k = 0; k < 32; ++k) {
        if (High[k] == c)
            return 0x80 + k;
    }
    return -1;
}

bool EncodeWindows1252(const QString& text, QByteArray& bytes)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = Windows1252Byte(c.unicode());
        if (b < 0) {
            // The output is cleared on failure, so a caller never gets a partial encoding.
            bytes.clear();
            return false;
        }
        out.append(char(b));
    }
    bytes = out;
    return true;
}
