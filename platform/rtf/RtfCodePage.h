#pragma once

// Single- and double-byte Windows code pages as RTF uses them: Windows-1252 is built in, the
// others come from the C library's converters. A code page the system lacks reads as 1252.

#include <QChar>
#include <QString>

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

class TRtfCodePage
{
public:
    static constexpr int Symbol = 42; // symbol fonts: each byte stands for itself

    // The code page for a code-page number; never null.
    static const TRtfCodePage* Get(int codePage);
    // The code page a font's \fcharset asks for, or -1 to use the document's.
    static int FromCharset(int charset);

    int Number() const { return FNumber; }
    bool IsDoubleByte() const { return FDoubleByte; }
    bool IsLeadByte(uint8_t b) const { return FDoubleByte && FLead[b]; }
    QChar Decode(uint8_t b) const { return FTable[b]; }
    QString DecodePair(uint8_t lead, uint8_t trail) const;
    // The byte for a character, or -1 when the code page lacks it (single-byte pages only).
    int Encode(char16_t c) const;

    explicit TRtfCodePage(int number);

private:
    int FNumber;
    bool FDoubleByte = false;
    std::array<QChar, 256> FTable{};
    std::array<bool, 256> FLead{};
    std::unique_ptr<std::array<int16_t, 65536>> FReverse;
    QByteArray FIconvName;
};

// Windows-1252 of one character, or -1.
int EncodeWindows1252(char16_t c);
