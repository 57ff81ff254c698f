#pragma once

// The rich-text editor as the document producer uses it: a document with load, clear and save,
// its header and footer blocks, a selection over the whole text, a text finder, input fields
// and the appending of one document to another as a new section.

#include "platform/rtf/RtfModel.h"

#include <QString>

#include <memory>

class TWPRichText;

enum TWPAppendMode : uint32_t
{
    wpCreateNewPage = 1,
};

// The editor's default character attributes.
class TWPDefaultAttr
{
public:
    explicit TWPDefaultAttr(TRtfDocument* doc) : FDoc(doc) {}
    TCharAttr Attr() const { return FDoc->DefaultAttr; }
    QString FontName() const;
    void Assign(const TWPDefaultAttr& other);

private:
    TRtfDocument* FDoc;
};

// Attribute changes on the editor's selection.
class TWPSelectedTextAttr
{
public:
    explicit TWPSelectedTextAttr(TWPRichText* editor) : FEditor(editor) {}
    void ASetAdd(uint32_t style); // TCharStyleBit
    void SetFontName(const QString& name);

private:
    TWPRichText* FEditor;
};

// Finds text in the body, in document order, table cells included.
class TWPTextFinder
{
public:
    explicit TWPTextFinder(TWPRichText* editor) : FEditor(editor) {}
    void ToStart();
    // True while the text is found further on; the found position is then remembered.
    bool Next(const QString& text);
    void MoveToFoundPositionStart();
    void SelectText();

private:
    friend class TWPRichText;
    TWPRichText* FEditor;
    TRtfParagraph* FPar = nullptr;
    int FPos = 0;
    TRtfParagraph* FFoundPar = nullptr;
    int FFoundPos = 0;
    int FFoundLen = 0;
    bool FStarted = false;
};

class TWPRichText
{
public:
    TWPRichText();
    ~TWPRichText();

    TRtfDocument* RTFDataCollection() const { return FDoc.get(); }
    TWPHeaderFooter& HeaderFooter() { return FDoc->HeaderFooter(); }

    // Reads an RTF file; into an editor that already holds a document, the file's text is
    // added to it. Raises ERtfError.
    void LoadFromFile(const QString& fileName, bool WithClear = false);
    // Saves as RTF, atomically; "-nomergefields" in TextLoadSaveOptions leaves merge fields out.
    void SaveToFile(const QString& fileName, bool OnlySelection = false);
    QString TextLoadSaveOptions;

    void Clear();
    // Removes the paragraphs that hold a merge field and nothing but white space; returns how many.
    int DeleteParWithEmptyFields();
    TWPDefaultAttr& DefaultAttr() { return FDefaultAttr; }

    void SelectAll();
    TWPSelectedTextAttr& SelectedTextAttr() { return FSelectedTextAttr; }
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate()
    {
        if (FUpdating > 0)
            --FUpdating;
    }
    void DelayedReformat() {}

    // Appends another editor's document; as a new section it starts on a new page with mode
    // wpCreateNewPage. Returns the new section's properties (none when not a new section).
    TRtfSection* FastAppendText(TWPRichText& source, bool AsNewSection, uint32_t Mode);

    TWPTextFinder& Finder() { return FFinder; }
    // The attribute at the start of the selection (or of the document).
    TCharAttr GetCharAttr() const;
    // Inserts an input field in place of the selection and returns its object.
    TRtfTextObject* InputTextFieldName(const QString& FieldName, const QString& FieldMask);

private:
    friend class TWPSelectedTextAttr;
    friend class TWPTextFinder;
    template <typename F> void ForEachSelectedAttr(F f);

    std::unique_ptr<TRtfDocument> FDoc;
    TWPDefaultAttr FDefaultAttr;
    TWPSelectedTextAttr FSelectedTextAttr;
    TWPTextFinder FFinder;
    int FUpdating = 0;
    // Selection: the whole body, or a stretch of one paragraph.
    bool FSelAll = false;
    TRtfParagraph* FSelPar = nullptr;
    int FSelPos = 0;
    int FSelLen = 0;
};

// Removes, from a block, the paragraphs that hold a merge field and only white space; a cell
// keeps its last paragraph emptied, a row whose cells all held only such paragraphs goes, and
// so does a table left without rows. Returns how many paragraphs went.
int DeleteParWithEmptyFields(TRtfTextBlock* block);
