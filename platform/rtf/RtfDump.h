#pragma once

#include "platform/rtf/RtfModel.h"

#include <QString>

// A readable, stable text form of a document's structure: paragraph kinds, marks, band records,
// text with its objects and, when asked, attribute runs and properties. Two documents whose
// dumps are equal hold the same model.
struct TRtfDumpOptions
{
    bool Attributes = true;
    bool Properties = true;
    bool Blocks = true;
};

QString DumpDocument(const TRtfDocument& doc, const TRtfDumpOptions& options = TRtfDumpOptions());
// The paragraphs of a block, from the first, with their children.
QString DumpParagraphs(const TRtfParagraph* first, const TRtfDumpOptions& options = TRtfDumpOptions());
// The text of one paragraph with its objects shown inline.
QString DumpText(const TRtfParagraph* p, bool attributes = false);
