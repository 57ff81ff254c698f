#include "platform/rtf/WPSuperMerge.h"

namespace {

const QChar ObjectChar(0xFFFC);

bool IsBand(const TRtfParagraph* p)
{
    const TParagraphType t = p->ParagraphType();
    return t == wpIsReportHeaderBand || t == wpIsReportDataBand || t == wpIsReportFooterBand;
}

} // namespace

void TWPSuperMerge::SetSourceDest(TRtfDocument* source, TRtfDocument* dest)
{
    FSource = source;
    FDest = dest;
}

void TWPSuperMerge::Execute()
{
    if (!FSource || !FDest)
        throw ERtfError(QStringLiteral("Sammanfogningen saknar mall eller mål."));
    CarrySetup();
    // The main text is a group printed once: its header bands first, its footer bands last.
    TRtfParagraph* root = FSource->Body()->Root();
    if (FDest->Body()->IsEmpty())
        FDest->Body()->Clear();
    PrintBands(root, wpIsReportHeaderBand);
    RunChildren(root->FirstChild(), 1);
    PrintBands(root, wpIsReportFooterBand);
}

// A destination that holds nothing yet takes the template's page, sections, styles and lists, so
// that the merged text keeps the look the template gave it.
void TWPSuperMerge::CarrySetup()
{
    if (!FDest->Body()->IsEmpty() || FDest == FSource)
        return;
    FDest->Page = FSource->Page;
    FDest->FirstSection = FSource->FirstSection;
    FDest->FacingPages = FSource->FacingPages;
    FDest->AnsiCodePage = FSource->AnsiCodePage;
    if (FDest->Styles.empty())
        for (const TRtfStyle& st : FSource->Styles) {
            FDest->Styles.push_back(st);
            FDest->Styles.back().Rtf = FDest->TranslateRaw(st.Rtf, FSource);
        }
    if (FDest->ListTables.isEmpty())
        for (const QByteArray& t : FSource->ListTables)
            FDest->ListTables << FDest->TranslateRaw(t, FSource);
}

void TWPSuperMerge::RunChildren(TRtfParagraph* first, int count)
{
    bool printing = true;
    for (TRtfParagraph* p = first; p; p = p->NextSibling()) {
        switch (p->ParagraphType()) {
        case wpIsReportGroup:
            printing = true;
            RunGroup(p);
            break;
        case wpIsReportHeaderBand:
        case wpIsReportFooterBand:
            // Printed once around the repetitions, never inside them.
            printing = false;
            break;
        case wpIsReportDataBand: {
            bool abort = false;
            if (OnPrepareText)
                OnPrepareText(this, p->Band(), count, &p->Props, abort);
            printing = !abort;
            break;
        }
        default:
            if (printing)
                Emit(p);
            break;
        }
    }
}

void TWPSuperMerge::RunGroup(TRtfParagraph* group)
{
    TWPBand* band = group->Band();
    bool printed = false;
    for (int count = 1;; ++count) {
        if (count > MaxGroupRepetitions)
            throw ERtfError(QStringLiteral("Gruppen \"%1\" i mallen tar aldrig slut.").arg(band->Name));
        bool process = true, last = false;
        if (BeforeProcessGroup)
            BeforeProcessGroup(this, band, count, nullptr, process, last);
        if (!process)
            break;
        if (!printed)
            PrintBands(group, wpIsReportHeaderBand);
        printed = true;
        RunChildren(group->FirstChild(), count);
        bool abort = false;
        if (AfterProcessGroup)
            AfterProcessGroup(this, band, nullptr, abort);
        if (last || abort)
            break;
    }
    if (printed)
        PrintBands(group, wpIsReportFooterBand);
}

void TWPSuperMerge::PrintBands(TRtfParagraph* container, TParagraphType kind)
{
    for (TRtfParagraph* p = container->FirstChild(); p; p = p->NextSibling()) {
        // A band switched off ("HEADER_OFF") stays in the template and prints nothing.
        const TWPBand* band = p->BandIfAny();
        if (p->ParagraphType() == kind && !(band && band->ShowOnPage == wpmHide))
            PrintBandContent(p);
    }
}

void TWPSuperMerge::PrintBandContent(TRtfParagraph* marker)
{
    for (TRtfParagraph* p = marker->NextSibling(); p && !IsBand(p) && p->ParagraphType() != wpIsReportGroup;
         p = p->NextSibling())
        Emit(p);
}

void TWPSuperMerge::Emit(const TRtfParagraph* p)
{
    auto copy = p->CloneInto(FDest);
    TRtfParagraph* raw = copy.get();
    FDest->Body()->Root()->AppendChild(std::move(copy));
    if (raw->ParagraphType() == wpIsSTDPar) {
        FillFields(raw);
        return;
    }
    // A table: the fields of its cells.
    FillFieldsBelow(raw);
}

void TWPSuperMerge::FillFieldsBelow(TRtfParagraph* container)
{
    for (TRtfParagraph* q = container->FirstChild(); q; q = q->NextSibling()) {
        if (q->ParagraphType() == wpIsSTDPar)
            FillFields(q);
        else
            FillFieldsBelow(q);
    }
}

// Rebuilds the paragraph once, from its start: each merge field keeps its start and end objects
// and gets the handler's text between them, in the attribute of the text it replaces.
//
// Without KeepMergeFields an object is left out where that changes nothing written without merge
// fields: where its attribute is that of the character before or after it in the text as it
// stands at that point (the writer would only have continued or started that character's run),
// and never after a carriage return, which the writer joins with a line feed that follows it.
void TWPSuperMerge::FillFields(TRtfParagraph* p)
{
    if (!p->HasObjects())
        return;
    const QString& text = p->Text();
    const int n = p->CharCount();
    TRtfParagraph out(p->Document());
    // Whether the object at pos can be left out, the character after it having the attribute next.
    const auto canDrop = [&](int pos, const uint32_t* next) {
        if (KeepMergeFields)
            return false;
        const uint32_t attr = p->CharAttrIndex(pos);
        const int last = out.CharCount() - 1;
        if (last >= 0 && out.CharItem(last) == QLatin1Char('\r'))
            return false;
        return (last >= 0 && out.CharAttrIndex(last) == attr) || (next && *next == attr);
    };
    bool dropped = false;
    int from = 0;
    for (int i = 0; i < n; ++i) {
        TRtfTextObject* o = text.at(i) == ObjectChar ? p->ObjectAt(i) : nullptr;
        if (!o || !o->IsMergeStart())
            continue;
        int end = -1;
        for (int j = i + 1; j < n; ++j)
            if (text.at(j) == ObjectChar) {
                TRtfTextObject* e = p->ObjectAt(j);
                if (e && e->IsMergeEnd() && e->Tag == o->Tag) {
                    end = j;
                    break;
                }
            }
        if (end < 0)
            continue;
        TWPMMInsertTextContents contents;
        if (OnMailMergeGetText)
            OnMailMergeGetText(this, o->Name, contents);
        const uint32_t attr = end > i + 1 ? p->CharAttrIndex(i + 1) : p->CharAttrIndex(i);
        const QString& value = contents.StringValue;
        // The old content is dropped below: its objects move rather than being copied.
        out.TakeRange(*p, from, i);
        // After the start object comes the value, or the end object when there is none.
        const uint32_t afterStart = value.isEmpty() ? p->CharAttrIndex(end) : attr;
        if (canDrop(i, &afterStart))
            dropped = true;
        else
            out.TakeRange(*p, i, i + 1);
        out.AppendRun(reinterpret_cast<const char16_t*>(value.utf16()), value.size(), attr);
        const uint32_t afterEnd = end + 1 < n ? p->CharAttrIndex(end + 1) : 0;
        if (canDrop(end, end + 1 < n ? &afterEnd : nullptr))
            dropped = true;
        else
            out.TakeRange(*p, end, end + 1);
        from = end + 1;
        i = end;
    }
    out.TakeRange(*p, from, n);
    p->SwapContent(out);
    if (dropped)
        p->AddState(wpstMergedFields);
    // A long merge holds many such paragraphs: none keeps room it will not use.
    p->Squeeze();
}
