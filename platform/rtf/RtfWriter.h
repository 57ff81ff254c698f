#pragma once

#include "platform/rtf/RtfModel.h"

#include <QByteArray>
#include <QString>

// Writes a document as RTF that word processors read. Text is escaped so that nothing a
// paragraph or a field carries can become a control word; Windows-1252 characters are written
// as \'hh and all others as \uN?.
class TRtfWriter
{
public:
    // Leaves the merge-field objects out, so that merged values stay as plain text.
    bool NoMergeFields = false;

    QByteArray Write(const TRtfDocument& doc) const;
    // Saves atomically: a temporary file in the same folder, then a rename over the target.
    void WriteFile(const TRtfDocument& doc, const QString& fileName) const;

    // Text escaped for a destination that is read as plain text (names, field parts).
    static QByteArray EscapeUnicode(const QString& text);
    // The controls that give a paragraph these properties, as they follow its \pard.
    static QByteArray ParPropsRtf(const TParProps& props);
};
