#pragma once

// The merge component: walks a converted template's groups, bands and fields and writes the
// merged text into a destination document, asking its owner through four handlers for each
// field's text, whether each group repetition and each data band is printed, and telling it
// when a group repetition has been printed.

#include "platform/rtf/RtfModel.h"

#include <QString>

#include <cstdint>
#include <functional>

enum TWPMMInsertOption : uint32_t
{
    mmIgnoreLoadedFonts = 1,
    mmIgnoreLoadedFontSize = 2,
};

// What a field handler hands back: the text to insert in place of the field's content.
class TWPMMInsertTextContents
{
public:
    QString StringValue;
    uint32_t Options = 0; // TWPMMInsertOption
};

enum TWPMergeMode : uint32_t
{
    wpIgnorePageHeightMode = 1,
};

class TWPSuperMerge
{
public:
    using TGetTextEvent = std::function<void(TWPSuperMerge* Sender, const QString& inspname,
                                             TWPMMInsertTextContents& Contents)>;
    using TBeforeProcessGroupEvent =
        std::function<void(TWPSuperMerge* Sender, TWPBand* Band, int Count, void* CustomData,
                           bool& ProcessGroup, bool& IsLastRun)>;
    using TAfterProcessGroupEvent =
        std::function<void(TWPSuperMerge* Sender, TWPBand* Band, void* CustomData, bool& Abort)>;
    using TPrepareTextEvent = std::function<void(TWPSuperMerge* Sender, TWPBand* Band, int Count,
                                                 TParProps* ParProps, bool& Abort)>;

    TGetTextEvent OnMailMergeGetText;
    TBeforeProcessGroupEvent BeforeProcessGroup;
    TAfterProcessGroupEvent AfterProcessGroup;
    TPrepareTextEvent OnPrepareText;
    uint32_t Mode = wpIgnorePageHeightMode;
    // False for a document that is saved without its merge fields: a filled field's start and end
    // objects are then left out of the merged text wherever the text written from it stays the
    // same, so that a long document does not hold them (most of its memory) to no purpose.
    bool KeepMergeFields = true;

    // A group that its handler never ends stops the merge after this many repetitions, rather
    // than filling memory with copies.
    int MaxGroupRepetitions = 1'000'000;

    void SetSourceDest(TRtfDocument* source, TRtfDocument* dest);
    // Runs the merge: appends the merged body to the destination. Raises ERtfError for a group
    // that does not end, and lets whatever a handler raises pass.
    void Execute();

private:
    void RunChildren(TRtfParagraph* first, int count);
    void RunGroup(TRtfParagraph* group);
    void PrintBands(TRtfParagraph* container, TParagraphType kind);
    void PrintBandContent(TRtfParagraph* marker);
    void Emit(const TRtfParagraph* p);
    void FillFields(TRtfParagraph* p);
    void FillFieldsBelow(TRtfParagraph* container);
    void CarrySetup();

    TRtfDocument* FSource = nullptr;
    TRtfDocument* FDest = nullptr;
};
