/*
 * Turns a TRtfDocument into RTF text, either returned whole or streamed in chunks to a file.
 * TOut::Run drives the order: it first copies lists for sections that restart their numbering,
 * then writes the header (fonts, colours, styles, list tables, page), then the first section's
 * properties and its headers and footers, then the body. WriteUnits walks the body and, at each
 * section start, ends the paragraph with \sect and writes the next section's properties and
 * blocks. Paragraphs, tables and text all append to one TBuf. WriteAttr sets FCodePage, and
 * WriteText reads it right after, so that call order matters. FListMap is set per section and read
 * by every paragraph's properties.
 */
#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfLists.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

// Nibble to lowercase hex digit, for \'hh escapes and picture data.
const char Hex[] = "0123456789abcdef";

// The output buffer: appends without the bookkeeping of a shared byte array. With a sink it hands
// its bytes on whenever a chunk has gathered, so that a large document is never held twice (as a
// model and as its text) on its way to the file.
class TBuf
{
public:
    using TSink = std::function<void(const char* data, size_t size)>;
    // The 1 MiB threshold at which an append hands the gathered bytes to the sink.
    static constexpr size_t Chunk = size_t(1) << 20;

    TBuf& operator+=(const char* s)
    {
        FData.append(s);
        Spill();
        return *this;
    }
    TBuf& operator+=(char c)
    {
        FData.push_back(c);
        Spill();
        return *this;
    }
    TBuf& operator+=(const QByteArray& b)
    {
        FData.append(b.constData(), size_t(b.size()));
        Spill();
        return *this;
    }
    // Does not spill, so the buffer may sit past Chunk until the next append. Sixteen bytes hold
    // any int, since the longest is eleven characters with its sign.
    void Number(int v)
    {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof(buf), v);
        FData.append(buf, size_t(r.ptr - buf));
    }
    void Reserve(size_t n) { FData.reserve(n); }
    // Copies the bytes; after a Flush to a sink the buffer is empty, so this returns an empty
    // array.
    QByteArray Take() const { return QByteArray(FData.data(), qsizetype(FData.size())); }
    void SetSink(TSink sink)
    {
        FSink = std::move(sink);
        // Room for a chunk and a quarter, so the appends that carry the buffer past the threshold
        // rarely make it grow.
        FData.reserve(Chunk + (Chunk >> 2));
    }
    // Hands what has gathered to the sink.
    void Flush()
    {
        // Without a sink this does nothing and the bytes stay for Take.
        if (FSink && !FData.empty()) {
            FSink(FData.data(), FData.size());
            FData.clear();
        }
    }

private:
    void Spill()
    {
        if (FSink && FData.size() >= Chunk)
            Flush();
    }
    std::string FData;
    TSink FSink;
};

// The controls of a paragraph's properties, after its \pard; list numbers are taken through
// listMap where a section numbers its lists anew.
void PutParProps(TBuf& out, const TParProps& p, const std::map<int, int>* listMap)
{
    const auto Num = [&](const char* word, int v) {
        out += word;
        out.Number(v);
    };
    // Style 0 is left out, so the paragraph takes the default style.
    if (p.Style != 0)
        Num("\\s", p.Style);
    // Readers take the numbering's indents from the controls that follow it.
    out += p.OldNumbering;
    static const char* align[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    const auto given = [&](uint32_t bit) {
        return (p.Given & bit) != 0;
    };
    // Align 1 to 3 picks \qc, \qr or \qj; 0 and out-of-range values write \ql only when the
    // alignment bit is set in Given, so an explicit left overrides a style.
    if (p.Align > 0 && p.Align < 4)
        out += align[p.Align];
    else if (given(pgAlign))
        out += align[0];
    // A zero value is written only when its Given bit is set, so an explicit 0 still overrides the
    // style's value.
    if (p.LeftIndent || given(pgLeftIndent))
        Num("\\li", p.LeftIndent);
    if (p.RightIndent || given(pgRightIndent))
        Num("\\ri", p.RightIndent);
    if (p.FirstIndent || given(pgFirstIndent))
        Num("\\fi", p.FirstIndent);
    if (p.SpaceBefore || given(pgSpaceBefore))
        Num("\\sb", p.SpaceBefore);
    if (p.SpaceAfter || given(pgSpaceAfter))
        Num("\\sa", p.SpaceAfter);
    // \slmult always follows \sl, 1 when the spacing is a multiple and 0 when it is exact.
    if (p.LineSpacing || given(pgLineSpacing)) {
        Num("\\sl", p.LineSpacing);
        Num("\\slmult", p.LineMulti ? 1 : 0);
    }
    // The 0 forms switch off a keep or break that a style would turn on.
    if (p.KeepTogether)
        out += "\\keep";
    else if (given(pgKeepTogether))
        out += "\\keep0";
    if (p.KeepNext)
        out += "\\keepn";
    else if (given(pgKeepNext))
        out += "\\keepn0";
    if (p.PageBreakBefore)
        out += "\\pagebb";
    else if (given(pgPageBreakBefore))
        out += "\\pagebb0";
    // In a section that restarts numbering, the list number is swapped for its copy: with the map
    // {1→3}, \ls1 becomes \ls3. Numbers missing from the map are written as they are.
    if (p.ListOverride) {
        int ls = p.ListOverride;
        if (listMap) {
            const auto it = listMap->find(ls);
            if (it != listMap->end())
                ls = it->second;
        }
        Num("\\ls", ls);
        Num("\\ilvl", p.ListLevel);
    }
    if (p.OutlineLevel >= 0)
        Num("\\outlinelevel", p.OutlineLevel);
    // Index 0 of each table writes nothing, so a left tab with no leader is a bare \tx.
    static const char* kinds[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
    static const char* leaders[] = {"", "\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq"};
    for (const TTabStop& t : p.Tabs) {
        if (t.Kind > 0 && t.Kind < 4)
            out += kinds[t.Kind];
        if (t.Leader > 0 && t.Leader < 6)
            out += leaders[t.Leader];
        Num("\\tx", t.Pos);
    }
    // Extra raw controls come last, after every control built from fields.
    out += p.Extra;
}

// One pass of output for one document: the reference, the buffer and the per-section list state
// live only as long as one Run.
class TOut
{
public:
    explicit TOut(const TRtfDocument& doc, bool noMerge) : FDoc(doc), FNoMerge(noMerge) {}
    // The document's text; with a sink it goes there in chunks and nothing is returned.
    QByteArray Run(TBuf::TSink sink = {});

private:
    void WriteHeader();
    void WriteFonts();
    void WriteColors();
    void WriteSectionProps(const TRtfSection& sec, int index);
    void WriteBlocks(int section);
    void WriteUnits(const TRtfParagraph* first, bool body);
    void CollectUnits(const TRtfParagraph* first, std::vector<const TRtfParagraph*>& units);
    void WriteParagraph(const TRtfParagraph* p, int level, const char* end);
    void WriteParProps(const TParProps& p);
    void WriteAttr(const TCharAttr& a);
    void WriteText(const TRtfParagraph* p);
    void WriteObject(const TRtfTextObject* o);
    void WriteTable(const TRtfParagraph* table, int level);
    // One written row: count cells of row from first on.
    void WriteRowCells(const TRtfParagraph* row, const TRtfParagraph* first, int count, int level);
    // The row's properties and the boundaries of its cells from first, count of them.
    void WriteRowDef(const TRtfParagraph* row, const TRtfParagraph* first, int count);
    void PrepareListRestarts();
    void Num(const char* word, int v)
    {
        FOut += word;
        FOut.Number(v);
    }

    // Held by reference, so the document must outlive this object.
    const TRtfDocument& FDoc;
    bool FNoMerge;
    TBuf FOut;
    // Code page of the font in the last WriteAttr; 1252 when the font names none.
    int FCodePage = 1252;
    // Sections that start their numbering anew get copies of the lists they use: the list tables
    // as written, and per section the list numbers that take the place of the document's.
    QList<QByteArray> FListTables;
    std::map<int, std::map<int, int>> FListRestart;
    // Points into FListRestart for the current body section; null keeps the document's own list
    // numbers.
    const std::map<int, int>* FListMap = nullptr;
};

// An empty family writes \fnil; otherwise the family word follows a backslash. Negative charset or
// pitch values and a code page of 0 or less are left out.
void TOut::WriteFonts()
{
    FOut += "{\\fonttbl";
    for (const TRtfFont& f : FDoc.Fonts) {
        FOut += "{";
        Num("\\f", f.Number);
        FOut += f.Family.isEmpty() ? QByteArray("\\fnil") : "\\" + f.Family;
        if (f.Charset >= 0)
            Num("\\fcharset", f.Charset);
        if (f.CodePage > 0)
            Num("\\cpg", f.CodePage);
        if (f.Pitch >= 0)
            Num("\\fprq", f.Pitch);
        FOut += ' ';
        QString name = f.Name;
        // A semicolon ends a font entry in \fonttbl, so it is removed from the name before
        // escaping.
        name.remove(QLatin1Char(';'));
        FOut += TRtfWriter::EscapeUnicode(name);
        FOut += ";}";
    }
    FOut += "}\r\n";
}

// An automatic colour is a bare ';', which keeps the numbers of the colours after it in place.
void TOut::WriteColors()
{
    FOut += "{\\colortbl";
    for (const TRtfColor& c : FDoc.Colors) {
        if (!c.Auto) {
            Num("\\red", c.R);
            Num("\\green", c.G);
            Num("\\blue", c.B);
        }
        FOut += ';';
    }
    FOut += "}\r\n";
}

void TOut::WriteHeader()
{
    FOut += "{\\rtf1\\ansi\\ansicpg1252";
    // The control takes the font's number rather than its index. A negative index turns huge as
    // size_t, so it falls back to 0 like any index out of range.
    const int deff =
        size_t(FDoc.DefaultFont) < FDoc.Fonts.size() ? FDoc.Fonts[size_t(FDoc.DefaultFont)].Number : 0;
    Num("\\deff", deff);
    FOut += "\\uc1\r\n";
    WriteFonts();
    WriteColors();
    if (!FDoc.Styles.empty()) {
        FOut += "{\\stylesheet";
        for (const TRtfStyle& s : FDoc.Styles)
            FOut += s.Rtf;
        FOut += "}\r\n";
    }
    for (const QByteArray& l : FListTables) {
        FOut += l;
        FOut += "\r\n";
    }
    const TPageSetup& pg = FDoc.Page;
    Num("\\paperw", pg.PaperW);
    Num("\\paperh", pg.PaperH);
    Num("\\margl", pg.MarginL);
    Num("\\margr", pg.MarginR);
    Num("\\margt", pg.MarginT);
    Num("\\margb", pg.MarginB);
    if (pg.Landscape)
        FOut += "\\landscape";
    // Odd- or even-page headers and footers require \facingp even when the document does not ask
    // for it.
    bool facing = FDoc.FacingPages;
    for (const auto& b : FDoc.Blocks())
        if (b->Range == wpraOnOddPages || b->Range == wpraOnEvenPages)
            facing = true;
    if (facing)
        FOut += "\\facingp";
    FOut += "\r\n";
}

void TOut::WriteSectionProps(const TRtfSection& sec, int index)
{
    FOut += "\\sectd";
    // Raw section controls come right after \sectd, before those built from fields.
    FOut += sec.Extra;
    if (!sec.NewPage)
        FOut += "\\sbknone";
    if (sec.HasPage) {
        Num("\\pgwsxn", sec.Page.PaperW);
        Num("\\pghsxn", sec.Page.PaperH);
        Num("\\marglsxn", sec.Page.MarginL);
        Num("\\margrsxn", sec.Page.MarginR);
        Num("\\margtsxn", sec.Page.MarginT);
        Num("\\margbsxn", sec.Page.MarginB);
        if (sec.Page.Landscape)
            FOut += "\\lndscpsxn";
    }
    if (sec.Select & wpsec_ResetPageNumber) {
        FOut += "\\pgnrestart";
        Num("\\pgnstarts", sec.PageNumberStart);
    }
    // The header and footer distances come from the document page for every section.
    Num("\\headery", FDoc.Page.HeaderY);
    Num("\\footery", FDoc.Page.FooterY);
    // A section without header or footer blocks of its own shows those of the section before it;
    // when it also starts its page numbering anew, it is a document of its own (a letter of a
    // series) and starts with the first page's header too.
    int own = -1;
    bool firstPage = false;
    // Finds the last section at or before this one that has header or footer blocks (own), and
    // whether any of that section's blocks is for the first page. Blocks may come in any order; a
    // higher section resets the flag.
    for (const auto& b : FDoc.Blocks()) {
        if (b->Section > index || b->Kind == wpIsBody || b->Section < own)
            continue;
        if (b->Section > own) {
            own = b->Section;
            firstPage = false;
        }
        firstPage = firstPage || b->Range == wpraOnFirstPage;
    }
    // Example: section 2 has no blocks and section 1 has a first-page header. Section 2 gets
    // \titlepg only if it restarts its page numbers.
    if (own < index && !(sec.Select & wpsec_ResetPageNumber))
        firstPage = false;
    if (firstPage)
        FOut += "\\titlepg";
    if (sec.Select & wpsec_ResetOutlineNums)
        FOut += "{\\*\\outlinerestart}";
    FOut += "\r\n";
}

// Writes each header and footer of the section. Even pages give {\headerl, odd pages {\headerr,
// the first page {\headerf. Their text goes through WriteUnits with body false, so no section
// breaks are written inside them.
void TOut::WriteBlocks(int section)
{
    for (const auto& b : FDoc.Blocks()) {
        if (b->Section != section || b->Kind == wpIsBody)
            continue;
        const bool header = b->Kind == wpIsHeader;
        FOut += header ? "{\\header" : "{\\footer";
        switch (b->Range) {
        case wpraOnAllPages:
            break;
        case wpraOnOddPages:
            FOut += 'r';
            break;
        case wpraOnEvenPages:
            FOut += 'l';
            break;
        case wpraOnFirstPage:
            FOut += 'f';
            break;
        }
        FOut += ' ';
        WriteUnits(b->FirstPar(), false);
        FOut += "}\r\n";
    }
}

// Depth first: a report group is listed before its children, and once its last child is done, the
// walk goes on with the group's next sibling, taken from the stack.
void TOut::CollectUnits(const TRtfParagraph* first, std::vector<const TRtfParagraph*>& units)
{
    // Report groups are written as the paragraphs they hold; an explicit stack keeps deep
    // nesting off the call stack.
    std::vector<const TRtfParagraph*> stack;
    const TRtfParagraph* p = first;
    while (p || !stack.empty()) {
        if (!p) {
            p = stack.back()->NextSibling();
            stack.pop_back();
            continue;
        }
        units.push_back(p);
        if (p->ParagraphType() == wpIsReportGroup && p->FirstChild()) {
            stack.push_back(p);
            p = p->FirstChild();
            continue;
        }
        p = p->NextSibling();
    }
}

void TOut::WriteUnits(const TRtfParagraph* first, bool body)
{
    std::vector<const TRtfParagraph*> units;
    // The body's units are at most its paragraphs: room for them at once, rather than the list
    // of a long document growing in copies at the moment it takes most memory.
    if (body)
        units.reserve(size_t(FDoc.ParagraphCount()));
    CollectUnits(first, units);
    int section = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const TRtfParagraph* p = units[i];
        // Only the body splits into sections; a unit that starts one makes the unit before it end
        // the section.
        const bool nextStartsSection = body && i + 1 < units.size() && units[i + 1]->SectionStart;
        if (p->ParagraphType() == wpIsTable) {
            WriteTable(p, 1);
            if (nextStartsSection)
                FOut += "\\pard\\plain\\sect\r\n";
        } else {
            WriteParagraph(p, 0, nextStartsSection ? "\\sect" : "\\par");
        }
        if (nextStartsSection) {
            ++section;
            WriteSectionProps(*units[i + 1]->SectionStart, section);
            // Cleared while the section's blocks are written, then set to the section's copies, if
            // it has any, for the body paragraphs that follow.
            FListMap = nullptr; // headers and footers keep the document's lists
            WriteBlocks(section);
            const auto it = FListRestart.find(section);
            FListMap = it != FListRestart.end() ? &it->second : nullptr;
        }
    }
}

void TOut::WriteParProps(const TParProps& p)
{
    PutParProps(FOut, p, FListMap);
}

// \plain clears everything, then each set attribute is added. A font index out of range falls back
// to the document's first font.
void TOut::WriteAttr(const TCharAttr& a)
{
    FOut += "\\plain";
    const bool known = a.Font >= 0 && size_t(a.Font) < FDoc.Fonts.size();
    const TRtfFont& f = FDoc.Fonts[known ? size_t(a.Font) : size_t(0)];
    Num("\\f", f.Number);
    Num("\\fs", a.Size);
    if (a.Style & afsBold)
        FOut += "\\b";
    if (a.Style & afsItalic)
        FOut += "\\i";
    // Underline 0 means none; 1 to 7 pick the kind, and other values write nothing.
    static const char* ul[] = {"", "\\ul", "\\uldb", "\\uld", "\\ulw", "\\ulth", "\\uldash", "\\ulwave"};
    if (a.Underline > 0 && a.Underline < 8)
        FOut += ul[a.Underline];
    if (a.Style & afsStrikeOut)
        FOut += "\\strike";
    if (a.Style & afsDoubleStrike)
        FOut += "\\striked1";
    if (a.Style & afsSuperscript)
        FOut += "\\super";
    if (a.Style & afsSubscript)
        FOut += "\\sub";
    if (a.Style & afsCaps)
        FOut += "\\caps";
    if (a.Style & afsSmallCaps)
        FOut += "\\scaps";
    if (a.Style & afsHidden)
        FOut += "\\v";
    if (a.Color > 0)
        Num("\\cf", a.Color);
    if (a.Highlight > 0)
        Num("\\highlight", a.Highlight);
    if (a.CharStyle >= 0)
        Num("\\cs", a.CharStyle);
    if (a.Lang >= 0)
        Num("\\lang", a.Lang);
    FOut += ' ';
    // The font's \cpg wins; otherwise the charset gives the code page, with charset 1 taken as no
    // charset. Without either, 1252 is used.
    int cp = f.CodePage > 0 ? f.CodePage
                            : (f.Charset >= 0 && f.Charset != 1 ? TRtfCodePage::FromCharset(f.Charset) : -1);
    FCodePage = cp < 0 ? 1252 : cp;
}

void AppendUnicode(QByteArray& out, char16_t c)
{
    out += "\\u";
    out += QByteArray::number(int(int16_t(c)));
    out += '?';
}

void AppendUnicode(TBuf& out, char16_t c)
{
    out += "\\u";
    out.Number(int(int16_t(c)));
    out += '?';
}

void TOut::WriteText(const TRtfParagraph* p)
{
    const QString& text = p->Text();
    const int n = int(text.size());
    uint32_t attr = UINT32_MAX;
    const TRtfCodePage* cp = nullptr;
    for (int i = 0; i < n; ++i) {
        const uint32_t a = p->CharAttrIndex(i);
        if (a != attr) {
            // Each run is a group of its own: some readers lose text when \plain follows
            // \super at one level.
            if (attr != UINT32_MAX)
                FOut += '}';
            FOut += '{';
            attr = a;
            WriteAttr(FDoc.Attr(a));
            cp = (FCodePage == 1252 || FCodePage == TRtfCodePage::Symbol) ? TRtfCodePage::Get(FCodePage)
                                                                          : nullptr;
        }
        const char16_t c = text.at(i).unicode();
        // An object marker without an object falls through and is written as the character itself.
        if (c == 0xFFFC) {
            if (const TRtfTextObject* o = p->ObjectAt(i)) {
                WriteObject(o);
                continue;
            }
        }
        // Printable ASCII goes out as it is, with the three RTF specials escaped: '{' gives "\{".
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}')
                FOut += '\\';
            FOut += char(c);
            continue;
        }
        switch (c) {
        case u'\t':
            FOut += "\\tab ";
            continue;
        case 0x0B:
            FOut += "\\line ";
            continue;
        case u'\r':
        case u'\n':
            // Inserted text may carry its own line breaks (a heading printed once starts on a
            // line of its own); CR LF is one break.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            FOut += "\\line ";
            continue;
        case 0x0C:
            FOut += "\\page ";
            continue;
        case 0x0E:
            FOut += "\\column ";
            continue;
        case 0x00A0:
            FOut += "\\~";
            continue;
        case 0x00AD:
            FOut += "\\-";
            continue;
        case 0x2011:
            FOut += "\\_";
            continue;
        default:
            break;
        }
        // Other control characters are dropped.
        if (c < 0x20 || c == 0x7F)
            continue;
        const int b = cp ? cp->Encode(c) : -1;
        if (b >= 0x80) {
            FOut += "\\'";
            FOut += Hex[b >> 4];
            FOut += Hex[b & 15];
        } else {
            AppendUnicode(FOut, c);
        }
    }
    if (attr != UINT32_MAX)
        FOut += '}';
}

// Object types not named in the switch write nothing.
void TOut::WriteObject(const TRtfTextObject* o)
{
    switch (o->ObjType) {
    case wpobjMergeField:
        // With NoMergeFields set, the start and end markers are left out, so only the text between
        // them stays.
        if (FNoMerge)
            return;
        if (o->IsEnd) {
            FOut += "{\\*\\mfend";
            Num("\\mftag", o->Tag);
            FOut += "}";
        } else {
            FOut += "{\\*\\mfstart";
            Num("\\mftag", o->Tag);
            FOut += "{\\*\\mfname " + TRtfWriter::EscapeUnicode(o->Name) + "}";
            FOut += "{\\*\\mfparams " + TRtfWriter::EscapeUnicode(o->Params) + "}";
            FOut += "{\\*\\mfsource " + TRtfWriter::EscapeUnicode(o->Source) + "}";
            if (!o->Extra.isEmpty())
                FOut += "{\\*\\mfextra " + TRtfWriter::EscapeUnicode(o->Extra) + "}";
            FOut += "}";
        }
        return;
    // The header is copied raw; the data follows as hex, with a line break after every 64 bytes
    // (128 digits).
    case wpobjImage: {
        FOut += "{\\pict";
        FOut += o->PictHeader;
        FOut += "\r\n";
        const QByteArray& data = o->PictData;
        TBuf& hex = FOut;
        for (qsizetype i = 0; i < data.size(); ++i) {
            const uint8_t b = uint8_t(data[i]);
            hex += Hex[b >> 4];
            hex += Hex[b & 15];
            if ((i & 63) == 63)
                hex += "\r\n";
        }
        FOut += "}";
        return;
    }
    case wpobjFormField: {
        // A checkbox form field: Params equal to "true" in any case checks it, and Source gives
        // the field's name.
        const bool checked = o->Params.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        FOut +=
            "{\\field{\\*\\fldinst {FORMCHECKBOX }{\\*\\formfield{\\fftype1\\ffres25\\fftypetxt0\\ffhps20";
        FOut += checked ? "\\ffdefres1" : "\\ffdefres0";
        FOut += "{\\*\\ffname " + TRtfWriter::EscapeUnicode(o->Source) + "}}}}{\\fldrslt }}";
        return;
    }
    // Foreign objects are copied back byte for byte.
    case wpobjForeign:
        FOut += o->Raw;
        return;
    }
}

// end is \par, \sect, \cell or \nestcell, chosen by the caller. Inside a table (level > 0), \intbl
// and \itap give the nesting depth.
void TOut::WriteParagraph(const TRtfParagraph* p, int level, const char* end)
{
    FOut += "\\pard\\plain";
    if (level > 0) {
        FOut += "\\intbl";
        Num("\\itap", level);
    }
    WriteParProps(p->Props);
    FOut += ' ';
    WriteText(p);
    // The paragraph mark in a group with its own attribute.
    FOut += '{';
    WriteAttr(FDoc.Attr(p->MarkAttrIndex()));
    FOut += end;
    FOut += "}\r\n";
}

// RowProps and every cell's CellProps are dereferenced, so rows and cells must have them. A cell
// whose right edge is not past the one before gets an even share of the text width. With paper
// 12240, margins 1440 each and 3 such cells from left 0, the edges are 3120, 6240 and 9360. Each
// share is at least 1 and every edge stops at INT_MAX.
void TOut::WriteRowDef(const TRtfParagraph* row, const TRtfParagraph* first, int count)
{
    const TRowProps& r = *row->RowProps;
    FOut += "\\trowd";
    Num("\\trgaph", r.Gap);
    Num("\\trleft", r.Left);
    if (r.Align == paCenter)
        FOut += "\\trqc";
    else if (r.Align == paRight)
        FOut += "\\trqr";
    if (r.Height)
        Num("\\trrh", r.Height);
    if (r.HeaderRow)
        FOut += "\\trhdr";
    if (r.KeepTogether)
        FOut += "\\trkeep";
    FOut += r.Extra;
    const qint64 width = qint64(FDoc.Page.PaperW) - FDoc.Page.MarginL - FDoc.Page.MarginR;
    int last = r.Left;
    const TRtfParagraph* c = first;
    for (int i = 0; i < count; ++i, c = c->NextSibling()) {
        const TCellProps& cp = *c->CellProps;
        if (cp.VAlign == 1)
            FOut += "\\clvertalc";
        else if (cp.VAlign == 2)
            FOut += "\\clvertalb";
        FOut += cp.Extra;
        int right = cp.Right;
        if (right <= last) // a cell made without a width shares the line evenly
            right = int(std::min<qint64>(std::numeric_limits<int>::max(),
                                         qint64(last) + std::max<qint64>(1, width / std::max(1, count))));
        Num("\\cellx", right);
        last = right;
    }
}

// A row of MaxRowCells + 5 cells is written as one row of MaxRowCells cells and one of 5. A row
// with no cells still makes one call with count 0, so an empty \trowd ... \row is written.
void TOut::WriteTable(const TRtfParagraph* table, int level)
{
    for (const TRtfParagraph* row = table->FirstChild(); row; row = row->NextSibling()) {
        // A row of more cells than a reader takes goes on in rows of its own, with the same
        // properties, so that every cell and its text is kept.
        const TRtfParagraph* first = row->FirstChild();
        do {
            int count = 0;
            const TRtfParagraph* after = first;
            for (; after && count < TRtfDocument::MaxRowCells; after = after->NextSibling())
                ++count;
            WriteRowCells(row, first, count, level);
            first = after;
        } while (first);
    }
}

// A top-level row puts its definition before its cells. A nested row puts it after them, in
// \nesttableprops, followed by a {\nonesttables\par} group for readers that skip nested tables.
void TOut::WriteRowCells(const TRtfParagraph* row, const TRtfParagraph* first, int count, int level)
{
    if (level == 1) {
        WriteRowDef(row, first, count);
        FOut += "\r\n";
    }
    const TRtfParagraph* cell = first;
    for (int i = 0; i < count; ++i, cell = cell->NextSibling()) {
        const char* cellEnd = level == 1 ? "\\cell" : "\\nestcell";
        const TRtfParagraph* c = cell->FirstChild();
        // An empty cell still needs a paragraph to end it, or the cell count of the row would be
        // short.
        if (!c) {
            FOut += "\\pard\\plain\\intbl";
            Num("\\itap", level);
            FOut += cellEnd;
            FOut += "\r\n";
        }
        for (; c; c = c->NextSibling()) {
            const bool last = !c->NextSibling();
            if (c->ParagraphType() == wpIsTable) {
                WriteTable(c, level + 1);
                // A cell ending in a nested table gets an empty paragraph to close the cell at
                // this level.
                if (last) {
                    FOut += "\\pard\\plain\\intbl";
                    Num("\\itap", level);
                    FOut += cellEnd;
                    FOut += "\r\n";
                }
            } else {
                WriteParagraph(c, level, last ? cellEnd : "\\par");
            }
        }
    }
    if (level == 1) {
        FOut += "\\row\r\n";
    } else {
        FOut += "{\\*\\nesttableprops";
        WriteRowDef(row, first, count);
        FOut += "\\nestrow}{\\nonesttables\\par}\r\n";
    }
}

// For each section after the first that resets outline numbering, every list it uses gets a copy
// with a new list id and a new override number. Example: highest listid 5, highest ls 2, and
// section 3 uses ls 1; the list is copied as id 6 and the override as ls 3 pointing to id 6, and
// FListRestart[3][1] becomes 3.
void TOut::PrepareListRestarts()
{
    using namespace RtfLists;
    FListTables = FDoc.ListTables;
    // The sections after the first that start their numbering anew, with the lists they use.
    std::map<int, std::set<int>> used;
    int section = 0;
    bool restart = false;
    for (const TRtfParagraph* p = FDoc.Body()->FirstPar(); p; p = p->Next(true)) {
        if (p->SectionStart) {
            ++section;
            restart = p->SectionStart->Select & wpsec_ResetOutlineNums;
        }
        if (restart && p->Props.ListOverride)
            used[section].insert(p->Props.ListOverride);
    }
    if (used.empty())
        return;
    // If a table kind appears more than once, the last one counts; without both tables nothing is
    // copied.
    int listTable = -1, overrideTable = -1;
    for (int i = 0; i < FListTables.size(); ++i) {
        if (FListTables[i].startsWith("{\\*\\listtable"))
            listTable = i;
        else if (FListTables[i].startsWith("{\\*\\listoverridetable"))
            overrideTable = i;
    }
    if (listTable < 0 || overrideTable < 0)
        return;
    const QByteArray& lists = FListTables[listTable];
    const QByteArray& overrides = FListTables[overrideTable];
    std::map<int, QByteArray> listById;
    int maxId = 0;
    for (const auto& [a, b] : ChildGroups(lists)) {
        const QByteArray g = lists.mid(a, b - a);
        const auto [x, y] = TopLevelNumber(g, "listid");
        if (x < 0)
            continue;
        const int id = g.mid(x, y - x).toInt();
        listById[id] = g;
        maxId = std::max(maxId, id);
    }
    std::map<int, QByteArray> overrideByLs;
    int maxLs = 0;
    for (const auto& [a, b] : ChildGroups(overrides)) {
        const QByteArray g = overrides.mid(a, b - a);
        const auto [x, y] = TopLevelNumber(g, "ls");
        if (x < 0)
            continue;
        const int ls = g.mid(x, y - x).toInt();
        overrideByLs[ls] = g;
        maxLs = std::max(maxLs, ls);
    }
    QByteArray addedLists, addedOverrides;
    for (const auto& [sec, numbers] : used) {
        for (const int ls : numbers) {
            const auto o = overrideByLs.find(ls);
            if (o == overrideByLs.end())
                continue;
            const auto [x, y] = TopLevelNumber(o->second, "listid");
            const auto l = x < 0 ? listById.end() : listById.find(o->second.mid(x, y - x).toInt());
            if (l == listById.end())
                continue;
            // When either number would overflow, no more lists are copied for this section.
            if (maxId >= std::numeric_limits<int>::max() || maxLs >= std::numeric_limits<int>::max())
                break;
            const int id = ++maxId;
            const int newLs = ++maxLs;
            addedLists += WithNumber(l->second, "listid", id);
            addedOverrides += WithNumber(WithNumber(o->second, "listid", id), "ls", newLs);
            FListRestart[sec][ls] = newLs;
        }
    }
    if (addedLists.isEmpty())
        return;
    // The copies go in at one before GroupEnd of each table, so that they join the table's own
    // groups.
    QByteArray& l = FListTables[listTable];
    l.insert(GroupEnd(l, 0) - 1, addedLists);
    QByteArray& o = FListTables[overrideTable];
    o.insert(GroupEnd(o, 0) - 1, addedOverrides);
}

QByteArray TOut::Run(TBuf::TSink sink)
{
    // Without a sink the whole text is held at once, so about 96 bytes per paragraph plus 64 KiB
    // is reserved ahead.
    if (sink)
        FOut.SetSink(std::move(sink));
    else
        FOut.Reserve(size_t(FDoc.ParagraphCount()) * 96 + (1 << 16));
    // Must come before WriteHeader, which writes FListTables with the copies in it.
    PrepareListRestarts();
    WriteHeader();
    WriteSectionProps(FDoc.FirstSection, 0);
    WriteBlocks(0);
    WriteUnits(FDoc.Body()->FirstPar(), true);
    FOut += "}\r\n";
    // With a sink, the last partial chunk goes out here and Take returns an empty array.
    FOut.Flush();
    return FOut.Take();
}

} // namespace

QByteArray TRtfWriter::EscapeUnicode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
        } else {
            AppendUnicode(out, c);
        }
    }
    return out;
}

// No list mapping and no sink: the properties exactly as the document holds them.
QByteArray TRtfWriter::ParPropsRtf(const TParProps& props)
{
    TBuf out;
    PutParProps(out, props, nullptr);
    return out.Take();
}

// Holds the whole text in memory; WriteFile streams it instead.
QByteArray TRtfWriter::Write(const TRtfDocument& doc) const
{
    return TOut(doc, NoMergeFields).Run();
}

void TRtfWriter::WriteFile(const TRtfDocument& doc, const QString& fileName) const
{
    // QSaveFile writes a temporary file beside the target and renames it over the target only
    // when everything was written, so a full disk or a crash leaves the old file whole.
    QSaveFile f(fileName);
    // Without the fallback, a folder where no temporary file can be made fails the open rather
    // than writing over the target directly.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw ERtfError(QStringLiteral("Filen %1 kan inte skrivas: %2").arg(fileName, f.errorString()));
    // Throwing from inside the sink stops Run part way; cancelWriting discards the temporary file,
    // so the target is left untouched.
    const auto fail = [&] {
        // A failed write or flush leaves the file's error unspecified; the system's own reason is
        // clearer.
        const QString why = errno != 0 ? qt_error_string(errno) : f.errorString();
        f.cancelWriting();
        throw ERtfError(QStringLiteral("Filen %1 kan inte skrivas: %2").arg(fileName, why));
    };
    // Cleared so that a stale errno from an earlier call is never given as the reason.
    errno = 0;
    // The text goes to the file a chunk at a time as it is made.
    TOut(doc, NoMergeFields).Run([&](const char* data, size_t size) {
        if (f.write(data, qint64(size)) != qint64(size))
            fail();
    });
    // A short document sits in the write buffer until commit, which does not report a failure to
    // flush it: the flush is checked here, so that a full disk never leaves a cut document.
    if (!f.flush())
        fail();
    // Commit renames the temporary file over the target; a failure here throws with the file's own
    // error.
    if (!f.commit())
        throw ERtfError(QStringLiteral("Filen %1 kan inte skrivas: %2").arg(fileName, f.errorString()));
}
