/*
 * Builds lookup tables that turn RTF bytes of one code page into UTF-16 characters and back. The
 * constructor starts from an identity table. For Symbol it stops there; for 1252 it overlays the
 * built-in high range. For any other number it decodes each high byte alone through iconv, marks
 * lead bytes on double-byte pages and, for single-byte pages, builds a 65536-entry reverse table
 * for Encode. Get hands out one cached instance per known number, and FromCharset turns a font's
 * \fcharset into a number for Get. DecodePair calls iconv again on every call and does not use the
 * tables.
 */
#include "platform/rtf/RtfCodePage.h"

#include <cerrno>
#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace {

// Windows-1252 in the range 0x80..0x9F; the five unassigned bytes stand for themselves.
const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A few numbers take converter names of their own; every other number becomes "CP" followed by its
// digits, so 1251 gives "CP1251". Whether such a converter exists is only found out when the
// constructor calls iconv_open.
QByteArray IconvName(int cp)
{
    switch (cp) {
    case 932:
        return "CP932";
    case 936:
        return "GBK";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 10000:
        return "MACINTOSH";
    default:
        return "CP" + QByteArray::number(cp);
    }
}

// Only these four numbers get FDoubleByte, and with it lead-byte marks and DecodePair; every other
// page is treated as one byte per character.
bool IsDoubleByteNumber(int cp)
{
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// Converts bytes to UTF-16 through the C library; empty when it cannot.
QString IconvDecode(const QByteArray& name, const char* bytes, size_t len, bool* incomplete = nullptr)
{
    // A converter is opened and closed on each call. The eight-unit output buffer is enough for
    // the one or two input bytes that callers in this file pass.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1))
        return QString();
    char16_t out[8];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = len;
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // EINVAL from iconv means the input ends inside a multi-byte sequence. The constructor uses
    // this to spot a byte that cannot stand alone, which is a lead byte.
    const bool inc = r == size_t(-1) && errno == EINVAL;
    iconv_close(cd);
    if (incomplete)
        *incomplete = inc;
    if (r == size_t(-1))
        return QString();
    // The bytes written, halved, give the count of UTF-16 units: one character leaves outLeft at
    // 14 of 16 and yields one unit.
    return QString(reinterpret_cast<const QChar*>(out), int((sizeof(out) - outLeft) / 2));
}

} // namespace

// Bytes below 0x80 and in 0xA0..0xFF equal their code points. A character in the 0x80..0x9F range
// is found by searching the table, and its index plus 0x80 is the byte. Anything else gives -1.
int EncodeWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

TRtfCodePage::TRtfCodePage(int number) : FNumber(number)
{
    // The identity start already serves Symbol pages and every byte below 0x80, so later steps
    // only overwrite the high bytes.
    for (int b = 0; b < 256; ++b)
        FTable[size_t(b)] = QChar(char16_t(b));
    if (number == Symbol)
        return;
    // The 1252 overlay is also what remains when iconv lacks the requested page.
    for (int i = 0; i < 32; ++i)
        FTable[size_t(0x80 + i)] = QChar(Cp1252High[i]);
    if (number == 1252)
        return;
    FIconvName = IconvName(number);
    iconv_t probe = iconv_open("UTF-16LE", FIconvName.constData());
    // When the system has no converter, the object becomes a 1252 page. FNumber is changed so that
    // Number() and Encode follow the 1252 branch, and FDoubleByte stays false.
    if (probe == iconv_t(-1)) {
        FNumber = 1252;
        return;
    }
    iconv_close(probe);
    FDoubleByte = IsDoubleByteNumber(number);
    // A high byte that does not decode to exactly one UTF-16 unit reads as '?'. On double-byte
    // pages a lead byte fails as incomplete and is also marked in FLead.
    for (int b = 0x80; b < 256; ++b) {
        const char byte = char(b);
        bool incomplete = false;
        const QString s = IconvDecode(FIconvName, &byte, 1, &incomplete);
        if (incomplete && FDoubleByte)
            FLead[size_t(b)] = true;
        FTable[size_t(b)] = s.size() == 1 ? s.at(0) : QChar(u'?');
    }
    if (!FDoubleByte) {
        FReverse = std::make_unique<std::array<int16_t, 65536>>();
        FReverse->fill(-1);
        // The table is filled from 255 down, so when two bytes decode to the same character the
        // lower byte is written last and wins. Every undecodable byte reads as '?', yet '?' still
        // encodes as 0x3F, because 0x3F is lower than all of them.
        for (int b = 255; b >= 0; --b)
            (*FReverse)[FTable[size_t(b)].unicode()] = int16_t(b);
    }
}

// Each call runs a fresh iconv conversion of the two bytes. The result is "?" when the converter
// is missing or rejects the pair.
QString TRtfCodePage::DecodePair(uint8_t lead, uint8_t trail) const
{
    const char bytes[2] = {char(lead), char(trail)};
    const QString s = IconvDecode(FIconvName, bytes, 2);
    return s.isEmpty() ? QStringLiteral("?") : s;
}

// Symbol pages take any character below 256 as its own byte. 1252 uses the built-in function.
// Single-byte iconv pages use the reverse table. Double-byte pages have no reverse table and
// encode ASCII only.
int TRtfCodePage::Encode(char16_t c) const
{
    if (FNumber == Symbol)
        return c < 256 ? c : -1;
    if (FNumber == 1252)
        return EncodeWindows1252(c);
    if (FReverse)
        return (*FReverse)[c];
    return c < 0x80 ? c : -1;
}

const TRtfCodePage* TRtfCodePage::Get(int codePage)
{
    // The tables live for the whole run; there are only a handful of code pages.
    static std::map<int, std::unique_ptr<TRtfCodePage>> pages;
    // Only the code pages word processors write are looked up; any other number reads as 1252,
    // which also keeps a hostile file from filling this cache.
    static const int known[] = {Symbol, 437,  850,  852,  866,  874,  932,  936,  949,  950,
                                1250,   1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000};
    // Numbers outside the list are mapped to 1252 before the cache lookup, so the cache never
    // holds more than the twenty listed pages.
    if (std::find(std::begin(known), std::end(known), codePage) == std::end(known))
        codePage = 1252;
    auto it = pages.find(codePage);
    if (it == pages.end())
        it = pages.emplace(codePage, std::make_unique<TRtfCodePage>(codePage)).first;
    return it->second.get();
}

int TRtfCodePage::FromCharset(int charset)
{
    // Values not in the switch give -1, which callers take to mean the document's own code page.
    // Both 254 and 255 lead to 437.
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return Symbol;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
    case 255:
        return 437;
    default:
        return -1;
    }
}
