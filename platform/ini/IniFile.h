#pragma once

// A Windows-style INI file: "[Section]" lines, "Key=Value" lines, ";" comment lines.
//
// Every call reads or writes the file itself; nothing is kept between calls, so a change made by
// another program is seen at the next read. Section and key names are matched without regard to
// case. A value is the rest of its line after the first "=", blanks and tabs around it removed;
// commas, semicolons, quotes and backslashes in it are data. A write changes or adds the one line
// of its key and leaves every other line of the file as it was, byte for byte, and replaces the
// file in one step, so that a crash leaves the old file or the new one and never half a file.
//
// Files are written as UTF-8. A line that is not valid UTF-8 is read as Windows-1252 so that
// nothing is lost; a file with such lines stays in that code page while the written values fit
// it, and becomes UTF-8 as a whole when one does not.

#include <QString>

#include <stdexcept>

// A write that failed. what() is "Unable to write to " followed by the file name.
class EIniFileException : public std::runtime_error
{
public:
    explicit EIniFileException(const QString& fileName);
    QString FileName() const { return FFileName; }
    QString Message() const;

private:
    QString FFileName;
};

class TIniFile
{
public:
    // Binds the object to a file; the file is not touched until the first call.
    explicit TIniFile(const QString& FileName);

    QString FileName() const { return FFileName; }

    // The key's text, or Default when the file, the section or the key is missing. Values arrive
    // through a buffer of 2048 characters: at most 2047 characters are returned.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;

    // Writes at once, creating the file and the section when missing. A line break in Value is
    // written as a blank, so that a value never spills into lines of its own. Raises
    // EIniFileException when the file cannot be written (read-only, missing folder, full disk) or
    // when Section or Ident cannot be a name in the file.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);

    // The key's text as a whole number: decimal with an optional sign, or hexadecimal after
    // "0x"/"0X" (a text of at least three characters; up to 32 bits, read as a signed number).
    // Default when the key is missing or its text is no whole number in the 32-bit range.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;

    // Writes the decimal text through WriteString.
    void WriteInteger(const QString& Section, const QString& Ident, int Value);

private:
    QString FFileName;
};
