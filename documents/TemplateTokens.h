#pragma once

// The reader of a template's bracket tokens: it turns field tokens into merge fields, band
// tokens into band paragraphs and group tokens into group paragraphs that hold their contents.

#include "platform/rtf/RtfModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Which passes run.
enum TTemplateTokenOption : uint32_t
{
    ttoFields = 1,
    ttoGroupCheck = 2,
    ttoBands = 4,
    ttoGroups = 8,
    ttoClearMarks = 64,
    ttoBandEnds = 128,
};

// What the reader rejected.
enum TTemplateTokenError : uint32_t
{
    tteGroupNotClosed = 1,
    tteGroupClosedWrong = 2,
    tteBandEnd = 4,
    tteNotFirst = 8,
    tteUnknownBand = 16,
    tteNoClosingString = 32,
};

// The splitter's own complaints; the reader does not look at them.
enum TFieldTokenComplaint : uint32_t
{
    ftcUnclosedQuote = 1,
    ftcPairWithoutValue = 2,
};

enum TFieldTokenMode
{
    ftmField = 0,
    ftmBand = 1,
    ftmGroup = 2,
};

struct TFieldTokenParts
{
    QString Name;
    QString Quoted;
    QString Code;
    QStringList Options;
    uint32_t Complaints = 0;
};

TFieldTokenParts SplitFieldToken(int mode, const QString& text);

// Converts the tokens of a block (none: the document's body) and returns the set of error kinds.
// Raises nothing of its own.
uint32_t ConvertTemplateTokens(TRtfDocument* data, uint32_t options, TRtfTextBlock* block,
                               const QString& openString, const QString& closeString,
                               const QString& bandMarker, const QString& groupMarker);

// Open groups nested deeper than this are rejected as unclosed: the structure they would build
// is not a template any more but an attack on the stack.
constexpr int MaxTemplateGroupNesting = 200;
