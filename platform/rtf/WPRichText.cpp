/*
 * Wraps an RtfModel document as an editor: default attributes, attribute changes on a selection, a
 * text finder, load, save and clear, input-field insertion, and removal of paragraphs that hold
 * only empty merge fields. The selection (FSelAll, FSelPar, FSelPos, FSelLen) and the finder's
 * paragraph pointers are state shared across these classes, so every method that reads, clears or
 * deletes paragraphs resets them first. The finder is driven as ToStart, then repeated Next calls,
 * then MoveToFoundPositionStart or SelectText. Empty-field removal walks the body tree
 * recursively, with tables handled row by row.
 */
#include "platform/rtf/WPRichText.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QRegularExpression>

// ---------------------------------------------------------------------------------------------

QString TWPDefaultAttr::FontName() const
{
    // A negative or out-of-range font index gives an empty name rather than an indexing error.
    const int f = FDoc->DefaultAttr.Font;
    return (f >= 0 && size_t(f) < FDoc->Fonts.size()) ? FDoc->Fonts[size_t(f)].Name : QString();
}

void TWPDefaultAttr::Assign(const TWPDefaultAttr& other)
{
    // The other document's attribute is passed through TranslateAttr with that document, because
    // its font index points into the other document's Fonts table.
    FDoc->DefaultAttr = FDoc->TranslateAttr(other.FDoc->DefaultAttr, other.FDoc);
    // DefaultFont is kept equal to DefaultAttr.Font.
    FDoc->DefaultFont = FDoc->DefaultAttr.Font;
}

// ---------------------------------------------------------------------------------------------

template <typename F> void TWPRichText::ForEachSelectedAttr(F f)
{
    // The callback edits a copy of each attribute, and the changed copy is handed to the setter.
    auto change = [&](const TCharAttr& old) {
        TCharAttr a = old;
        f(a);
        return a;
    };
    if (FSelAll) {
        // The paragraph marks change with the text, so that empty lines follow it.
        for (TRtfParagraph* p = FDoc->Body()->FirstPar(); p; p = p->Next(true)) {
            for (int i = 0; i < p->CharCount(); ++i)
                p->SetCharAttr(i, change(p->CharAttr(i)));
            p->SetMarkAttr(change(p->MarkAttr()));
        }
    } else if (FSelPar) {
        // The range is clamped to the paragraph: FSelPos 3 and FSelLen 10 on a 5-character
        // paragraph touches only characters 3 and 4. With no selection at all, nothing changes.
        for (int i = FSelPos; i < FSelPos + FSelLen && i < FSelPar->CharCount(); ++i)
            FSelPar->SetCharAttr(i, change(FSelPar->CharAttr(i)));
    }
}

void TWPSelectedTextAttr::ASetAdd(uint32_t style)
{
    FEditor->ForEachSelectedAttr([&](TCharAttr& a) { a.Style |= style; });
}

void TWPSelectedTextAttr::SetFontName(const QString& name)
{
    if (name.isEmpty())
        return;
    const int font = FEditor->FDoc->FontIndex(name);
    FEditor->ForEachSelectedAttr([&](TCharAttr& a) { a.Font = font; });
}

// ---------------------------------------------------------------------------------------------

void TWPTextFinder::ToStart()
{
    FPar = FEditor->FDoc->Body()->FirstPar();
    FPos = 0;
    FFoundPar = nullptr;
    FStarted = true;
}

bool TWPTextFinder::Next(const QString& text)
{
    if (!FStarted)
        ToStart();
    while (FPar) {
        // Table, row and cell paragraphs are not searched themselves; the walk moves on past them
        // with Next(true).
        if (FPar->ParagraphType() != wpIsTable && FPar->ParagraphType() != wpIsTableRow &&
            FPar->ParagraphType() != wpIsTableCell) {
            const int at = FPar->Find(text, FPos);
            if (at >= 0) {
                FFoundPar = FPar;
                FFoundPos = at;
                FFoundLen = int(text.size());
                // The search resumes after the match, so occurrences never overlap: "aa" in "aaaa"
                // is found at 0, then at 2.
                FPos = at + int(text.size());
                return true;
            }
        }
        FPar = FPar->Next(true);
        FPos = 0;
    }
    // After the end, the found paragraph is null, so SelectText then gives an empty selection on
    // no paragraph.
    FFoundPar = nullptr;
    return false;
}

void TWPTextFinder::MoveToFoundPositionStart()
{
    FEditor->FSelAll = false;
    FEditor->FSelPar = FFoundPar;
    FEditor->FSelPos = FFoundPos;
    FEditor->FSelLen = 0;
}

void TWPTextFinder::SelectText()
{
    FEditor->FSelAll = false;
    FEditor->FSelPar = FFoundPar;
    FEditor->FSelPos = FFoundPos;
    FEditor->FSelLen = FFoundPar ? FFoundLen : 0;
}

// ---------------------------------------------------------------------------------------------

TWPRichText::TWPRichText()
    : FDoc(std::make_unique<TRtfDocument>()), FDefaultAttr(FDoc.get()), FSelectedTextAttr(this), FFinder(this)
{}

TWPRichText::~TWPRichText() = default;

void TWPRichText::LoadFromFile(const QString& fileName, bool WithClear)
{
    // Without WithClear, the file is read into the document already held.
    if (WithClear)
        Clear();
    // The selection and finder are dropped because the paragraphs they point at may change.
    FSelAll = false;
    FSelPar = nullptr;
    FFinder.FStarted = false;
    TRtfReader().ReadFile(fileName, *FDoc);
}

void TWPRichText::SaveToFile(const QString& fileName, bool OnlySelection)
{
    (void)OnlySelection; // the whole document is always written
    TRtfWriter w;
    // Options may be separated by commas, semicolons or white space, and matching ignores case, so
    // "a; -NoMergeFields" sets NoMergeFields.
    const QStringList options =
        TextLoadSaveOptions.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    w.NoMergeFields = options.contains(QStringLiteral("-nomergefields"), Qt::CaseInsensitive);
    w.WriteFile(*FDoc, fileName);
}

void TWPRichText::Clear()
{
    FSelAll = false;
    FSelPar = nullptr;
    FFinder.FStarted = false;
    // Every paragraph pointer is cleared before the document removes its paragraphs.
    FFinder.FPar = FFinder.FFoundPar = nullptr;
    FDoc->Clear(false, false);
}

void TWPRichText::SelectAll()
{
    FSelAll = true;
    FSelPar = nullptr;
}

TRtfSection* TWPRichText::FastAppendText(TWPRichText& source, bool AsNewSection, uint32_t Mode)
{
    // Only the wpCreateNewPage bit of Mode is read.
    return FDoc->Append(*source.FDoc, AsNewSection, (Mode & wpCreateNewPage) != 0);
}

TCharAttr TWPRichText::GetCharAttr() const
{
    // This falls back to the default attribute when everything is selected, when no paragraph is
    // selected, or when the position is at or past the paragraph's end.
    if (!FSelAll && FSelPar && FSelPos < FSelPar->CharCount())
        return FSelPar->CharAttr(FSelPos);
    return FDoc->DefaultAttr;
}

TRtfTextObject* TWPRichText::InputTextFieldName(const QString& FieldName, const QString& FieldMask)
{
    if (FSelAll || !FSelPar)
        return nullptr;
    const TCharAttr attr = GetCharAttr();
    TRtfParagraph* p = FSelPar;
    const int pos = FSelPos;
    const int len = FSelLen;
    // The selection is replaced by a single object that takes the attribute of the first selected
    // character.
    p->Delete(pos, len);
    auto obj = std::make_unique<TRtfTextObject>();
    obj->ObjType = wpobjFormField;
    obj->Name = FieldName;
    obj->PictFormat.clear();
    (void)FieldMask; // check boxes have no mask
    TRtfTextObject* raw = p->InsertObject(pos, std::move(obj), attr);
    // The finder goes on after the field.
    if (FFinder.FPar == p && FFinder.FPos >= pos + len)
        FFinder.FPos += 1 - len;
    FSelLen = 0;
    // The caret is placed just after the inserted field.
    FSelPos = pos + 1;
    return raw;
}

// ---------------------------------------------------------------------------------------------

namespace {

int ProcessContainer(TRtfParagraph* container, bool isCell, bool* allSuch);

// A paragraph or table that goes hands the section it begins to the one after it, so that the
// section break with its page setup and numbering stays where it was.
void PassSectionOn(TRtfParagraph* p)
{
    // The section start moves only to a next sibling that has none of its own; otherwise it is
    // deleted together with p.
    TRtfParagraph* next = p->NextSibling();
    if (p->SectionStart && next && !next->SectionStart)
        next->SectionStart = std::move(p->SectionStart);
}

int ProcessTable(TRtfParagraph* table)
{
    int removed = 0;
    TRtfParagraph* row = table->FirstChild();
    while (row) {
        TRtfParagraph* nextRow = row->NextSibling();
        // A row with no cells never counts as all-empty, so it stays.
        bool everyCell = row->FirstChild() != nullptr;
        for (TRtfParagraph* cell = row->FirstChild(); cell; cell = cell->NextSibling()) {
            bool such = false;
            removed += ProcessContainer(cell, true, &such);
            everyCell = everyCell && such;
        }
        if (everyCell)
            row->DeleteSelf();
        row = nextRow;
    }
    // A table is removed once all of its rows have gone.
    if (!table->FirstChild()) {
        PassSectionOn(table);
        table->DeleteSelf();
    }
    return removed;
}

int ProcessContainer(TRtfParagraph* container, bool isCell, bool* allSuch)
{
    int removed = 0;
    bool any = false, all = true;
    TRtfParagraph* p = container->FirstChild();
    while (p) {
        TRtfParagraph* next = p->NextSibling();
        if (p->ParagraphType() == wpIsTable) {
            removed += ProcessTable(p);
            all = false;
        } else if (p->IsEmptyFieldParagraph()) {
            any = true;
            // A cell's only paragraph is emptied rather than deleted, so the cell keeps a
            // paragraph; this is not counted in removed.
            const bool only = container->FirstChild() == p && !p->NextSibling();
            if (isCell && only) {
                p->Delete(0, p->CharCount());
            } else {
                PassSectionOn(p);
                p->DeleteSelf();
                ++removed;
            }
        } else {
            all = false;
            // Nested children, not being tables, are processed without the cell rule.
            if (p->FirstChild())
                removed += ProcessContainer(p, false, nullptr);
        }
        p = next;
    }
    // True only if at least one empty-field paragraph was found and nothing else was; an empty
    // cell gives false.
    if (allSuch)
        *allSuch = any && all;
    return removed;
}

} // namespace

int DeleteParWithEmptyFields(TRtfTextBlock* block)
{
    return ProcessContainer(block->Root(), false, nullptr);
}

int TWPRichText::DeleteParWithEmptyFields()
{
    // Deletion can remove the paragraphs that the selection or finder point at.
    FSelPar = nullptr;
    FFinder.FStarted = false;
    return ::DeleteParWithEmptyFields(FDoc->Body());
}
