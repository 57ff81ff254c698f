#pragma once

// The version information of a program file. A Linux program file carries no version resource, so
// the build generates a table of named strings from the project version and links it into the
// program, where it registers itself as the version information of the running program's own
// file. A program built without that table has no version information, and no other file has any.

#include <QByteArray>
#include <QString>

// One value of the table: its path, such as "StringFileInfo\041D04E4\FileVersion", and its text.
struct TVersionValue
{
    const char* Name;
    const char* Value;
};

// Registers the running program's table of Count values (the table must outlive the program's use
// of it); nullptr or 0 takes it away.
void SetOwnVersionInfo(const TVersionValue* Values, int Count);

// The size in bytes of the version information of FileName; 0 when it has none.
quint32 GetFileVersionInfoSize(const QString& FileName);
// Reads the version information of FileName into Data; false when it has none or when it does not
// fit into Size bytes.
bool GetFileVersionInfo(const QString& FileName, quint32 Size, QByteArray& Data);
// Looks a value up by its path in what GetFileVersionInfo read; a leading "\" and the letter case
// of the path do not matter. True and Value set when found.
bool VerQueryValue(const QByteArray& Block, const QString& SubBlock, QString& Value);
