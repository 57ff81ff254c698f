#pragma once

// The Windows-1252 code page: older settings files and templates were written in it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// True when the bytes are whole, well-formed UTF-8: no stray continuation byte, no sequence cut
// short (also at the very end), no overlong form, no surrogate, nothing above U+10FFFF. Text that
// fails is taken to be Windows-1252.
bool IsWholeUtf8(QByteArrayView bytes);

// Every byte has a character: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, so decoding loses nothing.
QString DecodeWindows1252(const QByteArray& bytes);

// The byte of one character, or -1 when the code page has none for it.
int Windows1252Byte(char16_t c);

// The bytes of a whole text; false (and an empty result) when a character has no byte.
bool EncodeWindows1252(const QString& text, QByteArray& bytes);
