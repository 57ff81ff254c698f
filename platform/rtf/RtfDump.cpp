/*
 * Renders a document model as indented text lines, one per paragraph, so that two models can be
 * compared as strings. DumpDocument writes optional page and section lines, then the body through
 * DumpParagraphs and, when Blocks is set, each header, footer or extra body block under a heading
 * line of its own. DumpOne writes a paragraph's kind, flags, section start, band record,
 * properties, quoted text and mark attribute, then recurses into its children one level deeper.
 * DumpText walks a paragraph's characters. It shows attribute changes in brackets, objects as
 * angle-bracket tags and control characters as escapes, and the TRtfDumpOptions flags decide which
 * parts appear.
 */
#include "platform/rtf/RtfDump.h"

#include <QCryptographicHash>

namespace {

// Each paragraph type maps to a fixed word; a value outside the switch prints as "?".
QString KindName(TParagraphType t)
{
    switch (t) {
    case wpIsSTDPar:
        return QStringLiteral("par");
    case wpIsTable:
        return QStringLiteral("table");
    case wpIsTableRow:
        return QStringLiteral("row");
    case wpIsTableCell:
        return QStringLiteral("cell");
    case wpIsReportGroup:
        return QStringLiteral("group");
    case wpIsReportHeaderBand:
        return QStringLiteral("header-band");
    case wpIsReportDataBand:
        return QStringLiteral("data-band");
    case wpIsReportFooterBand:
        return QStringLiteral("footer-band");
    }
    return QStringLiteral("?");
}

// The font is looked up by its index in the document's font table, and an index outside the table
// prints as "?". Size, style flags, underline, colours, character style and language follow. For
// example, font 0 named Arial at size 24 with Style bits 0 and 1 set gives "Arial 24 b i".
QString AttrText(const TRtfDocument& doc, const TCharAttr& a)
{
    QString s;
    s += (a.Font >= 0 && size_t(a.Font) < doc.Fonts.size()) ? doc.Fonts[size_t(a.Font)].Name
                                                            : QStringLiteral("?");
    s += QStringLiteral(" %1").arg(a.Size);
    // Bit i of Style prints names[i]; only the low nine bits are looked at.
    static const char* names[] = {"b", "i", "s", "sup", "sub", "caps", "scaps", "v", "ss"};
    for (int i = 0; i < 9; ++i)
        if (a.Style & (1u << i))
            s += QLatin1Char(' ') + QLatin1String(names[i]);
    if (a.Underline)
        s += QStringLiteral(" ul%1").arg(a.Underline);
    // Index 0, an index past the colour table and a colour marked Auto all print "auto". Any other
    // colour prints as six hex digits: R 255, G 0, B 16 gives "#ff0010".
    auto color = [&](int idx) {
        if (idx <= 0 || size_t(idx) >= doc.Colors.size() || doc.Colors[size_t(idx)].Auto)
            return QStringLiteral("auto");
        const TRtfColor& c = doc.Colors[size_t(idx)];
        return QStringLiteral("#%1%2%3")
            .arg(c.R, 2, 16, QLatin1Char('0'))
            .arg(c.G, 2, 16, QLatin1Char('0'))
            .arg(c.B, 2, 16, QLatin1Char('0'));
    };
    // A zero Color or Highlight is left out altogether, so "fg=auto" appears only for a nonzero
    // index that is out of range or Auto.
    if (a.Color)
        s += QStringLiteral(" fg=") + color(a.Color);
    if (a.Highlight)
        s += QStringLiteral(" hl=") + color(a.Highlight);
    if (a.CharStyle >= 0)
        s += QStringLiteral(" cs%1").arg(a.CharStyle);
    if (a.Lang >= 0)
        s += QStringLiteral(" lang%1").arg(a.Lang);
    return s;
}

// Each object type prints one tag. A merge field has an opening form with its attributes and a
// closing form, and the two are paired by Tag.
QString ObjText(const TRtfTextObject* o)
{
    switch (o->ObjType) {
    case wpobjMergeField:
        if (o->IsEnd)
            return QStringLiteral("</F%1>").arg(o->Tag);
        // Line breaks in Extra are shown as '|' so that each paragraph stays on one dump line.
        return QStringLiteral("<F%1 name=\"%2\" params=\"%3\" source=\"%4\"%5>")
            .arg(o->Tag)
            .arg(o->Name, o->Params, o->Source,
                 o->Extra.isEmpty()
                     ? QString()
                     : QStringLiteral(" extra=\"%1\"").arg(QString(o->Extra).replace('\n', '|')));
    case wpobjImage:
        // A picture is shown by its format, its byte count and the first 12 hex digits of its MD5.
        // Equal pictures thus print equal text without the bytes being dumped.
        return QStringLiteral("<picture %1 %2 bytes %3>")
            .arg(QString::fromLatin1(o->PictFormat))
            .arg(o->PictData.size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(o->PictData, QCryptographicHash::Md5).toHex().left(12)));
    case wpobjFormField:
        return QStringLiteral("<input %1 source=\"%2\" params=\"%3\">").arg(o->Name, o->Source, o->Params);
    case wpobjForeign:
        return QStringLiteral("<foreign %1 bytes %2>")
            .arg(o->Raw.size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(o->Raw, QCryptographicHash::Md5).toHex().left(12)));
    }
    return QString();
}

// Tab, vertical tab, form feed and backslash get two-character escapes. Other characters below
// 0x20 become \x with two hex digits, so 0x01 prints as \x01. The backslash is doubled so that a
// literal backslash in the text cannot be read as an escape.
QString Escape(QChar c)
{
    switch (c.unicode()) {
    case '\t':
        return QStringLiteral("\\t");
    case 0x0B:
        return QStringLiteral("\\v");
    case 0x0C:
        return QStringLiteral("\\f");
    case '\\':
        return QStringLiteral("\\\\");
    default:
        if (c.unicode() < 0x20)
            return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        return QString(c);
    }
}

// Only properties that differ from zero or from their default are listed, joined by blanks. When
// none differ the result is empty, and DumpOne then leaves out the parentheses. The three indents
// print together once any of them is nonzero: left 360, right 0 and first -180 give
// "ind360/0/-180".
QString ParPropsText(const TParProps& p)
{
    QStringList l;
    if (p.Align)
        l << QStringLiteral("align%1").arg(p.Align);
    if (p.LeftIndent || p.RightIndent || p.FirstIndent)
        l << QStringLiteral("ind%1/%2/%3").arg(p.LeftIndent).arg(p.RightIndent).arg(p.FirstIndent);
    if (p.SpaceBefore || p.SpaceAfter)
        l << QStringLiteral("sp%1/%2").arg(p.SpaceBefore).arg(p.SpaceAfter);
    // An "m" is added after the spacing value when LineMulti is set.
    if (p.LineSpacing)
        l << QStringLiteral("sl%1%2").arg(p.LineSpacing).arg(p.LineMulti ? "m" : "");
    if (p.Style)
        l << QStringLiteral("s%1").arg(p.Style);
    if (p.KeepTogether)
        l << QStringLiteral("keep");
    if (p.KeepNext)
        l << QStringLiteral("keepn");
    if (p.PageBreakBefore)
        l << QStringLiteral("pagebb");
    if (p.ListOverride)
        l << QStringLiteral("ls%1.%2").arg(p.ListOverride).arg(p.ListLevel);
    // A negative OutlineLevel means none; level 0 is printed.
    if (p.OutlineLevel >= 0)
        l << QStringLiteral("ol%1").arg(p.OutlineLevel);
    for (const TTabStop& t : p.Tabs)
        l << QStringLiteral("tab%1:%2:%3").arg(t.Pos).arg(t.Kind).arg(t.Leader);
    if (!p.Extra.isEmpty())
        l << QString::fromLatin1(p.Extra);
    return l.join(QLatin1Char(' '));
}

void DumpOne(const TRtfParagraph* p, int indent, const TRtfDumpOptions& o, QString& out)
{
    // Two blanks per nesting level; top-level paragraphs start at column 0.
    QString line(indent * 2, QLatin1Char(' '));
    line += KindName(p->ParagraphType());
    if (p->HasState(wpstParError))
        line += QStringLiteral(" !error");
    if (p->HasState(wpstParWarning))
        line += QStringLiteral(" !warning");
    // Only a paragraph that starts a section has SectionStart set, so only such paragraphs print
    // this record.
    if (p->SectionStart)
        line += QStringLiteral(" [section newpage=%1 select=%2 start=%3]")
                    .arg(p->SectionStart->NewPage)
                    .arg(p->SectionStart->Select)
                    .arg(p->SectionStart->PageNumberStart);
    // The band record is printed only when BandIfAny returns a band. Its code fields and options
    // are printed only when they are not empty, and the options are joined by '|'.
    if (const TWPBand* b = p->BandIfAny()) {
        line += QStringLiteral(" {name=\"%1\" alias=\"%2\" show=%3 options=%4 cond=%5")
                    .arg(b->Name, b->Alias)
                    .arg(int(b->ShowOnPage))
                    .arg(b->Options)
                    .arg(b->Cond);
        if (!b->PrepareCode.isEmpty())
            line += QStringLiteral(" prepare=\"%1\"").arg(b->PrepareCode);
        if (!b->StartCode.isEmpty())
            line += QStringLiteral(" start=\"%1\"").arg(b->StartCode);
        if (!b->FinishCode.isEmpty())
            line += QStringLiteral(" finish=\"%1\"").arg(b->FinishCode);
        if (!b->BandOptions.isEmpty())
            line += QStringLiteral(" bandoptions=\"%1\"").arg(b->BandOptions.join(QLatin1Char('|')));
        line += QLatin1Char('}');
    }
    // With Properties on, every row paragraph must have RowProps set and every cell paragraph
    // CellProps, because both are read through without a check. A whole table prints no
    // properties.
    if (o.Properties) {
        if (p->ParagraphType() == wpIsTableRow) {
            const TRowProps& r = *p->RowProps;
            line += QStringLiteral(" (gap%1 left%2 align%3 h%4%5%6 %7)")
                        .arg(r.Gap)
                        .arg(r.Left)
                        .arg(r.Align)
                        .arg(r.Height)
                        .arg(r.HeaderRow ? " hdr" : "")
                        .arg(r.KeepTogether ? " keep" : "")
                        .arg(QString::fromLatin1(r.Extra));
        } else if (p->ParagraphType() == wpIsTableCell) {
            line += QStringLiteral(" (x%1 v%2 %3)")
                        .arg(p->CellProps->Right)
                        .arg(p->CellProps->VAlign)
                        .arg(QString::fromLatin1(p->CellProps->Extra));
        } else if (p->ParagraphType() != wpIsTable) {
            const QString pp = ParPropsText(p->Props);
            if (!pp.isEmpty())
                line += QStringLiteral(" (") + pp + QLatin1Char(')');
        }
    }
    // Tables, rows and cells are containers, so only the other kinds print their text and, with
    // Attributes on, their mark attribute.
    if (p->ParagraphType() != wpIsTable && p->ParagraphType() != wpIsTableRow &&
        p->ParagraphType() != wpIsTableCell)
        line += QStringLiteral(" \"") + DumpText(p, o.Attributes) + QLatin1Char('"');
    if (o.Attributes && p->ParagraphType() != wpIsTable && p->ParagraphType() != wpIsTableRow &&
        p->ParagraphType() != wpIsTableCell)
        line += QStringLiteral(" mark[") + AttrText(*p->Document(), p->MarkAttr()) + QLatin1Char(']');
    out += line;
    out += QLatin1Char('\n');
    // Children are printed right after their parent's line, depth first, each one level deeper.
    for (const TRtfParagraph* c = p->FirstChild(); c; c = c->NextSibling())
        DumpOne(c, indent + 1, o, out);
}

} // namespace

// last starts at UINT32_MAX, so the first character always prints its attribute; after that a
// bracket appears only when the run index changes. "ab" with indexes 3 and 3 prints one bracket,
// with 3 and 5 two. An empty paragraph gives an empty string.
QString DumpText(const TRtfParagraph* p, bool attributes)
{
    QString s;
    const TRtfDocument& doc = *p->Document();
    uint32_t last = UINT32_MAX;
    for (int i = 0; i < p->CharCount(); ++i) {
        if (attributes && p->CharAttrIndex(i) != last) {
            last = p->CharAttrIndex(i);
            s += QStringLiteral("[") + AttrText(doc, doc.Attr(last)) + QStringLiteral("]");
        }
        if (const TRtfTextObject* o = p->ObjectAt(i))
            s += ObjText(o);
        else
            s += Escape(p->CharItem(i));
    }
    return s;
}

// Each sibling from first onward is printed at indent 0 with its subtree. A null first gives an
// empty string.
QString DumpParagraphs(const TRtfParagraph* first, const TRtfDumpOptions& options)
{
    QString out;
    for (const TRtfParagraph* p = first; p; p = p->NextSibling())
        DumpOne(p, 0, options, out);
    return out;
}

QString DumpDocument(const TRtfDocument& doc, const TRtfDumpOptions& options)
{
    QString out;
    // The page and first-section lines appear only when Properties is set; the "body" heading
    // below is always written.
    if (options.Properties) {
        const TPageSetup& pg = doc.Page;
        out += QStringLiteral("page %1x%2 margins %3/%4/%5/%6%7\n")
                   .arg(pg.PaperW)
                   .arg(pg.PaperH)
                   .arg(pg.MarginL)
                   .arg(pg.MarginR)
                   .arg(pg.MarginT)
                   .arg(pg.MarginB)
                   .arg(pg.Landscape ? " landscape" : "");
        out += QStringLiteral("section newpage=%1 select=%2 start=%3\n")
                   .arg(doc.FirstSection.NewPage)
                   .arg(doc.FirstSection.Select)
                   .arg(doc.FirstSection.PageNumberStart);
    }
    out += QStringLiteral("body\n");
    out += DumpParagraphs(doc.Body()->FirstPar(), options);
    if (options.Blocks) {
        for (const auto& b : doc.Blocks()) {
            // Any kind other than header or footer prints as "body", and the range prints as its
            // integer value.
            out += QStringLiteral("%1 range=%2 section=%3\n")
                       .arg(b->Kind == wpIsHeader   ? "header"
                            : b->Kind == wpIsFooter ? "footer"
                                                    : "body")
                       .arg(int(b->Range))
                       .arg(b->Section);
            out += DumpParagraphs(b->FirstPar(), options);
        }
    }
    return out;
}
