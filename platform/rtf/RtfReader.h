#pragma once

#include "platform/rtf/RtfModel.h"

#include <QByteArray>
#include <QString>

// The letters and digits of RTF control words: ASCII only, whatever the C library's locale says.
inline bool IsRtfLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsRtfDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads RTF into a document. Damaged or hostile input raises ERtfError with a clear message;
// nesting depth, table depth, picture sizes, the paragraphs and the file size are bounded.
class TRtfReader
{
public:
    struct TLimits
    {
        int MaxGroupDepth = 512;
        int MaxTableDepth = 32;
        qint64 MaxInputSize = qint64(1) << 30;
        qint64 MaxPictureSize = qint64(256) << 20;
        int MaxParagraphs = 1'000'000; // paragraphs a file may add
    };

    TRtfReader() = default;
    explicit TRtfReader(const TLimits& limits) : FLimits(limits) {}

    // Reads into an empty document.
    void Read(const QByteArray& data, TRtfDocument& doc) const;
    // Reads a file; into a document that already holds text, the file's text is added to it.
    void ReadFile(const QString& fileName, TRtfDocument& doc) const;

private:
    TLimits FLimits;
};

// True when every group of the text is closed and none is closed twice, reading control words,
// escaped braces and \bin data as RTF does.
bool RtfGroupsBalanced(const QByteArray& rtf);

// Where the control word or symbol that starts at rtf[pos] (a backslash) ends: after its
// parameter and the blank that delimits it, and after the binary data of \binN, whose bytes may
// be braces and backslashes that are no RTF.
int RtfControlEnd(const QByteArray& rtf, int pos);
