/*
 * Turns RTF bytes into a TRtfDocument in one pass. TParser keeps a stack of TState: each "{"
 * pushes a copy of the current state and each "}" pops it, so a group's property changes end with
 * the group. Control words go through HandleControl to the character, paragraph, table and section
 * handlers. Decoded text collects in a run that becomes paragraphs of the body or of a header or
 * footer block, each reached through its own TTarget. Pictures, fields, stylesheet entries, list
 * tables and foreign objects are read whole up to the "}" found by FindGroupEnd, and groups kept
 * as written pass through KeptGroup. After the main loop, Run closes open groups, finishes every
 * target and calls FinishBlocks; TRtfReader::Read caps paragraphs only while that runs.
 */
#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfCodePage.h"
#include "platform/rtf/RtfWriter.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Tags read from a file stay far below the integer limit, so that new fields can always be tagged.
constexpr int MaxReadTag = 1 << 30;

// One message shared by the \cellx limit in HandleTableProp and the cell-end limit in CellAt, so
// both ways of overfilling a row fail alike.
QString TooManyCells()
{
    return QStringLiteral("En tabellrad i RTF-filen har för många celler.");
}

enum class TDest
{
    Normal,
    FontTable,
    ColorTable,
    Capture, // decoded text into a string of an object being read
    Object,  // the controls of a merge-field object; its text is not document text
    Skip,
};

// A table row definition built from \trowd up to the \cellx words. Pending collects one cell's
// properties until \cellx gives it its right edge and appends it to Cells. EndRow copies the
// definition onto the row that was read.
struct TRowDef
{
    TRowProps Row;
    std::vector<TCellProps> Cells;
    TCellProps Pending;
};

// Where paragraphs go: the body or a header or footer block, with the paragraph being read and
// the tables open around it.
struct TTarget
{
    // The block whose root receives top-level paragraphs and tables.
    TRtfTextBlock* Block = nullptr;
    // The paragraph collecting runs and objects until \par, \cell or the end of the target;
    // PendingPar and FlushRun create it when it is needed.
    std::unique_ptr<TRtfParagraph> Pending;
    // One open table per nesting level, with its current row and cell. A null Row or Cell means
    // the next content starts a new one in CellAt.
    struct TLevel
    {
        TRtfParagraph* Table = nullptr;
        TRtfParagraph* Row = nullptr;
        TRtfParagraph* Cell = nullptr;
    };
    // Index level - 1; the size is the nesting depth reached so far, and EnsureLevel trims or
    // grows it to the level of each attached paragraph.
    std::vector<TLevel> Tables;
};

// Which of the paragraph, the row definition or the pending cell the following \brdr* and \brsp
// words belong to. \brdrt-like words, \trbrdr* and \clbrdr* set it; \pard, \trowd and \cellx reset
// it to None, and with None those words are dropped.
enum class TBorderOwner
{
    None,
    Par,
    Row,
    Cell,
};

// The reader's state for one group; Push copies it into each new group, so whatever a group
// changes is undone when Pop discards its copy.
struct TState
{
    TDest Dest = TDest::Normal;
    TCharAttr Attr;
    int64_t AttrIndex = 0; // -1 when Attr changed since it was last looked up
    TParProps Par;
    bool InTable = false;
    // Nesting level from \itap, 1 by default; it counts only while InTable is set.
    int Itap = 1;
    int Uc = 1;
    // The code page that bytes of this group are decoded in, recomputed by UpdateCodePage whenever
    // the font or the ANSI code page changes.
    const TRtfCodePage* Cp = nullptr;
    // Where paragraphs of this group go: the body target or a header/footer target. Pop finishes
    // the target when it changes between a group and its parent.
    TTarget* Target = nullptr;
    QString* Capture = nullptr;
    bool NestProps = false; // inside \nesttableprops
    bool Upr = false;       // inside \upr: only \ud is read
    // Kind and leader for the next \tx only; HandleParProp resets both after adding the stop.
    int TabKind = 0, TabLeader = 0;
    TBorderOwner Border = TBorderOwner::None;
    int GroupStart = 0; // offset of this group's "{"
};

// Returns -1 for anything that is not a hex digit, so callers check both digits before combining
// them.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A control word as it stands in the input; compared with literals without copying.
class TWord
{
public:
    // An empty word stands for a control symbol or for a lone backslash at the end of the input.
    TWord() = default;
    // Only points at the bytes, so a TWord is valid only while the buffer it was read from is
    // alive.
    TWord(const char* p, size_t n) : FView(p, n) {}
    // N - 1 leaves out the literal's terminating zero, so the word "b" does not match "bin" and
    // "bin" does not match "b".
    template <size_t N> bool operator==(const char (&lit)[N]) const
    {
        return FView.size() == N - 1 && std::memcmp(FView.data(), lit, N - 1) == 0;
    }
    template <size_t N> bool operator!=(const char (&lit)[N]) const { return !(*this == lit); }
    // For words known only at run time, such as the name FindParam is given.
    bool operator==(const char* lit) const { return FView == std::string_view(lit); }
    // A prefix test, used for whole families of words such as "clbrdr", "pos" or "bg".
    template <size_t N> bool startsWith(const char (&lit)[N]) const
    {
        return FView.size() >= N - 1 && std::memcmp(FView.data(), lit, N - 1) == 0;
    }
    bool isEmpty() const { return FView.empty(); }
    char back() const { return FView.back(); }
    std::string_view View() const { return FView; }
    // A copy of the word, for keeping it as written in Extra strings.
    QByteArray Bytes() const { return QByteArray(FView.data(), qsizetype(FView.size())); }

private:
    // Points into the input buffer; nothing is copied.
    std::string_view FView;
};

// Lets a word be appended to a QByteArray, as HandleParProp does when it keeps a word as written.
QByteArray& operator+=(QByteArray& a, const TWord& w)
{
    return a.append(w.View().data(), qsizetype(w.View().size()));
}

// One control word or symbol read from a position.
struct TControl
{
    TWord Word; // empty for a control symbol
    char Symbol = 0;
    bool HasParam = false;
    // 0 when HasParam is false; otherwise clamped to -2147483647..2147483647.
    int Param = 0;
    int End = 0; // position after the control (and its delimiting blank)
};

// Reads the control at pos. A non-letter after the backslash is a control symbol. Otherwise up to
// 32 letters form the word, followed by an optional signed number and one delimiting blank. For
// example "\li-360 x" gives Word "li", Param -360 and End at the "x". "\'e9" gives Symbol '\''
// with End just after the quote, so the hex digits are left to the caller.
TControl ReadControl(const char* d, int n, int pos)
{
    // d[pos] == '\\'
    TControl c;
    int i = pos + 1;
    // A backslash that ends the input yields an empty control that ends at n.
    if (i >= n) {
        c.End = n;
        return c;
    }
    if (!IsRtfLetter(d[i])) {
        c.Symbol = d[i];
        c.End = i + 1;
        return c;
    }
    const int start = i;
    // A longer run of letters is cut at 32; the letters after the cut are read as the next text.
    while (i < n && IsRtfLetter(d[i]) && i - start < 32)
        ++i;
    c.Word = TWord(d + start, size_t(i - start));
    bool neg = false;
    // A '-' counts as a sign only when a digit follows it; otherwise it stays in the input as
    // text.
    if (i < n && d[i] == '-' && i + 1 < n && IsRtfDigit(d[i + 1])) {
        neg = true;
        ++i;
    }
    if (i < n && IsRtfDigit(d[i])) {
        c.HasParam = true;
        int64_t v = 0;
        int digits = 0;
        while (i < n && IsRtfDigit(d[i])) {
            // Only the first 11 digits count; at most 99999999999, which fits in int64_t before
            // the clamp. The remaining digits are still consumed.
            if (digits < 11)
                v = v * 10 + (d[i] - '0');
            ++digits;
            ++i;
        }
        if (neg)
            v = -v;
        c.Param = int(std::clamp<int64_t>(v, -2147483647, 2147483647));
    }
    // Only a single space is the delimiter and belongs to the control; any other character is left
    // for the caller.
    if (i < n && d[i] == ' ')
        ++i;
    c.End = i;
    return c;
}

// The position of the "}" that closes the group opened at open, or n when it is never closed.
int FindGroupEnd(const char* d, int n, int open)
{
    // open must point at a "{": depth becomes 1 there, and the "}" that brings it back to 0 is the
    // answer. Escaped braces are consumed inside ReadControl as symbols, and the bytes of a \bin
    // are jumped over, so braces inside them do not count. For example, in "{a\{b}c}" the search
    // opened at 0 stops at 5.
    int depth = 0;
    int i = open;
    while (i < n) {
        const char ch = d[i];
        if (ch == '{') {
            ++depth;
            ++i;
        } else if (ch == '}') {
            if (--depth == 0)
                return i;
            ++i;
        } else if (ch == '\\') {
            TControl c = ReadControl(d, n, i);
            i = c.End;
            if (c.Word == "bin" && c.HasParam && c.Param > 0)
                i = int(std::min<int64_t>(int64_t(i) + c.Param, n));
        } else {
            ++i;
        }
    }
    // Unclosed group: callers receive n and cap their own reads at it.
    return n;
}

// A group cut off by the end of the file, made whole again before it is kept as written: a
// trailing backslash or a \bin that runs past the end is dropped and every open group is closed,
// so that what is kept can never take in the text written after it.
QByteArray CloseGroups(const QByteArray& raw)
{
    // For example, "{\b x\bin5 ab" has a \bin that asks for 5 bytes when only 2 are left. The cut
    // falls at the \bin, and the result is "{\b x}". A stray "}" never drives depth below 0, so no
    // "{" is added for it.
    const char* d = raw.constData();
    const int n = int(raw.size());
    int depth = 0;
    int i = 0;
    int cut = n;
    while (i < n) {
        const char ch = d[i];
        if (ch == '{') {
            ++depth;
            ++i;
        } else if (ch == '}') {
            depth = std::max(0, depth - 1);
            ++i;
        } else if (ch == '\\') {
            if (i + 1 >= n) {
                cut = i;
                break;
            }
            const TControl c = ReadControl(d, n, i);
            if (c.Word == "bin" && c.HasParam && c.Param > 0) {
                if (int64_t(c.End) + c.Param > n) {
                    cut = i;
                    break;
                }
                i = c.End + c.Param;
            } else {
                i = c.End;
            }
        } else {
            ++i;
        }
    }
    return raw.left(cut) + QByteArray(depth, '}');
}

// Reads one input into one document; it is built and run once per Read. It holds references to the
// input and the document, so both must outlive it.
class TParser
{
public:
    TParser(const QByteArray& data, TRtfDocument& doc, const TRtfReader::TLimits& limits)
        : FData(data), d(data.constData()), n(int(data.size())), FDoc(doc), FLimits(limits)
    {}

    // Reads the whole input, throws ERtfError on any limit or on a missing header, and finishes
    // every target and block before it returns.
    void Run();

private:
    // Plumbing
    [[noreturn]] void Fail(const QString& why) const { throw ERtfError(why); }
    // The innermost group's state. FStack holds at least the root state from the start of Run, and
    // Pop never removes it.
    TState& S() { return FStack.back(); }
    void Push(int pos);
    void Pop();
    uint32_t CurrentAttr();
    void SetFont(int number);
    void UpdateCodePage();

    // Text
    void HandleText(int& pos);
    void EmitChar(char16_t c);
    void EmitByte(uint8_t b);
    void FlushRun();
    void EndParagraph();
    TRtfParagraph* PendingPar();
    void InsertObject(std::unique_ptr<TRtfTextObject> obj);

    // Tables
    void AttachParagraph(TTarget& t, std::unique_ptr<TRtfParagraph> p, int level);
    TRtfParagraph* CellAt(TTarget& t, int level);
    void EnsureLevel(TTarget& t, int level);
    void EndCell(int level);
    void EndRow(int level);
    void FinishTarget(TTarget& t, const TParProps& props);
    // While \nesttableprops is in force, row and cell words build the nested row definition
    // instead of the top-level one.
    TRowDef& RowDef() { return S().NestProps ? FNestedRowDef : FRowDef; }

    // Control words
    void HandleControl(const TControl& c, int& pos, bool ignorable);
    bool HandleCharProp(const TWord& w, const TControl& c);
    bool HandleParProp(const TWord& w, const TControl& c);
    bool HandleTableProp(const TWord& w, const TControl& c);
    bool HandleSectionProp(const TWord& w, const TControl& c);
    void SkipGroup(int& pos);

    // Destinations read whole
    void ReadPicture(int& pos);
    void ReadField(int wordPos, int& pos);
    void ReadStyle(int& pos);
    void StartHeaderFooter(TWPPagePropertyKind kind, char letter);
    void FinishBlocks();
    void FinishFontEntry();
    const TRtfCodePage* FontCodePage(int number) const;
    QByteArray KeptGroup(const QByteArray& written) const;
    QByteArray WithResultParagraph(const QByteArray& raw);

    // The input is read through d and n; n is an int, and Run checks it against MaxInputSize
    // first.
    const QByteArray& FData;
    const char* d;
    int n;
    TRtfDocument& FDoc;
    TRtfReader::TLimits FLimits;
    // FStack[0] is the root state outside the document group; its Dest is Skip until the first
    // "{".
    std::vector<TState> FStack;
    // Owns the body target and one target per header or footer; states and runs point at them with
    // raw pointers.
    std::vector<std::unique_ptr<TTarget>> FTargets;
    TTarget* FBodyTarget = nullptr;
    std::u16string FRun; // keeps its capacity from run to run
    // The attribute and target of the run in FRun; EmitChar flushes the run when either changes.
    uint32_t FRunAttr = 0;
    TTarget* FRunTarget = nullptr;
    int FSkip = 0;              // \uN fallback characters still to skip
    bool FParBegun = false;     // \pard seen since the last paragraph ended
    bool FAnyParagraph = false; // a paragraph has ended
    // The first byte of a double-byte character waiting for its second. FLeadCp is the page that
    // byte was read in, so the pair is decoded together even if the font changes between the
    // bytes.
    int FLeadByte = -1;
    const TRtfCodePage* FLeadCp = nullptr;
    // Top-level and nested row definitions; RowDef picks one while definitions are read, and
    // EndRow picks one by level.
    TRowDef FRowDef, FNestedRowDef;
    // The section that \sectd and its kin edit: FDoc.FirstSection at the start, then each section
    // made by \sect.
    TRtfSection* FSection = nullptr;
    // Made by \sect in the body and given as SectionStart to the next paragraph or table appended
    // to the body; if none follows, Run attaches it to an empty paragraph.
    std::shared_ptr<TRtfSection> FPendingSection;
    int FSectionIndex = 0;
    // Per section: whether its first page has headers of its own (\titlepg).
    std::vector<bool> FTitlePage{false};
    // The header and footer blocks read, with the letter of their control word ('f', 'l', 'r' or 0).
    struct TReadBlock
    {
        TRtfTextBlock* Block;
        char Letter;
    };
    std::vector<TReadBlock> FReadBlocks;
    // The \deff number; it names the default font once the font table has defined it.
    int FDeffNumber = 0;
    // Maps an RTF font number to its index in FDoc.Fonts.
    std::unordered_map<int, int> FFontByNumber;
    // Font table entry being read
    TRtfFont FFontEntry;
    QString FFontName;
    bool FFontOpen = false;
    // Stack size when \f opened the entry; Pop finishes the entry only when leaving a group at or
    // above that depth.
    size_t FFontDepth = 0;
    // Colour table entry being read
    TRtfColor FColor;
    // The first \colortbl replaces the document's colours; later ones only append.
    bool FColorsSeen = false;
    // Merge field object being read
    std::unique_ptr<TRtfTextObject> FMergeObj;
    // Stack size when \mfstart or \mfend was read; Pop inserts the object once the stack drops
    // below it.
    size_t FMergeDepth = 0;
};

// Fails before the stack grows past MaxGroupDepth, which also limits recursion of the whole-group
// readers.
void TParser::Push(int pos)
{
    if (int(FStack.size()) >= FLimits.MaxGroupDepth)
        Fail(QStringLiteral("RTF-filen är för djupt nästlad."));
    // The new group starts as a copy of its parent, so everything inherited needs no work.
    FStack.push_back(FStack.back());
    // SkipGroup and the readers of whole groups start from this position to find the group's "}".
    S().GroupStart = pos;
}

// The root state is never removed, so a stray "}" after the document group does nothing.
void TParser::Pop()
{
    if (FStack.size() <= 1)
        return;
    TState leaving = FStack.back();
    // Flushed first, so text of a header or footer group is in its pending paragraph before
    // FinishTarget below handles it.
    FlushRun();
    // A font entry ends with its own group, not with a group inside it such as \panose.
    if (leaving.Dest == TDest::FontTable && FFontOpen && FStack.size() <= FFontDepth)
        FinishFontEntry();
    FStack.pop_back();
    // When the font table closes, the \deff font becomes the default.
    if (leaving.Dest == TDest::FontTable && S().Dest != TDest::FontTable) {
        // Text that names no font is in the default font, which is known from here on.
        auto it = FFontByNumber.find(FDeffNumber);
        if (it != FFontByNumber.end()) {
            FDoc.DefaultFont = it->second;
            FDoc.DefaultAttr.Font = it->second;
            // Every open group switches to the default font and looks its attribute up again,
            // because any text read before the table used no known font.
            for (TState& st : FStack) {
                st.Attr.Font = it->second;
                st.AttrIndex = -1;
            }
            UpdateCodePage();
        }
    }
    FSkip = 0;
    // The merge object goes in when its group closes, after the stack is popped, so it lands in
    // the parent's target with the parent's attribute.
    if (FMergeObj && FStack.size() < FMergeDepth) {
        InsertObject(std::move(FMergeObj));
        FMergeDepth = 0;
    }
    // Leaving a header or footer group ends its target: the pending paragraph is kept with the
    // properties of the group being left, and its tables are closed.
    if (leaving.Target != S().Target)
        FinishTarget(*leaving.Target, leaving.Par);
}

// The attribute is looked up in FDoc only when it has changed. The -1 set by every attribute
// change forces a new lookup, so unchanged text reuses the cached index.
uint32_t TParser::CurrentAttr()
{
    TState& s = S();
    if (s.AttrIndex < 0)
        s.AttrIndex = FDoc.AttrIndex(s.Attr);
    return uint32_t(s.AttrIndex);
}

// The font's own code page wins; then its charset unless that is 1; then the document's ANSI code
// page. For example, a font with neither \cpg nor \fcharset decodes in the \ansicpg page.
void TParser::UpdateCodePage()
{
    TState& s = S();
    int cp = -1;
    if (s.Attr.Font >= 0 && size_t(s.Attr.Font) < FDoc.Fonts.size()) {
        const TRtfFont& f = FDoc.Fonts[size_t(s.Attr.Font)];
        if (f.CodePage > 0)
            cp = f.CodePage;
        else if (f.Charset >= 0 && f.Charset != 1)
            cp = TRtfCodePage::FromCharset(f.Charset);
    }
    if (cp < 0)
        cp = FDoc.AnsiCodePage;
    s.Cp = TRtfCodePage::Get(cp);
}

// A font number missing from the table leaves the attribute and code page as they are.
void TParser::SetFont(int number)
{
    auto it = FFontByNumber.find(number);
    if (it == FFontByNumber.end())
        return;
    S().Attr.Font = it->second;
    S().AttrIndex = -1;
    UpdateCodePage();
}

// The current group's target gets a new empty paragraph when it has none pending.
TRtfParagraph* TParser::PendingPar()
{
    TTarget& t = *S().Target;
    if (!t.Pending)
        t.Pending = std::make_unique<TRtfParagraph>(&FDoc);
    return t.Pending.get();
}

// Writes to the run's own target, which may differ from the current group's, and keeps FRun's
// capacity for the next run.
void TParser::FlushRun()
{
    if (FRun.empty())
        return;
    TTarget* t = FRunTarget;
    if (!t->Pending)
        t->Pending = std::make_unique<TRtfParagraph>(&FDoc);
    t->Pending->AppendRun(FRun.data(), qsizetype(FRun.size()), FRunAttr);
    FRun.clear();
}

// Sends one decoded character to wherever the current destination puts text.
void TParser::EmitChar(char16_t c)
{
    TState& s = S();
    switch (s.Dest) {
    case TDest::Normal: {
        const uint32_t a = CurrentAttr();
        // A change of attribute or target starts a new run. For example, "a{\b b}c" becomes three
        // runs, because the bold attribute has its own index.
        if (!FRun.empty() && (a != FRunAttr || FRunTarget != s.Target))
            FlushRun();
        FRunAttr = a;
        FRunTarget = s.Target;
        FRun.push_back(c);
        break;
    }
    case TDest::FontTable:
        // A ';' closes the current entry; text before any \f is dropped.
        if (c == ';') {
            if (FFontOpen)
                FinishFontEntry();
        } else if (FFontOpen) {
            FFontName.append(QChar(c));
        }
        break;
    case TDest::ColorTable:
        // Each ';' adds the colour read so far and starts a new one, so the entry before the first
        // ';' (normally empty) becomes colour 0.
        if (c == ';') {
            FDoc.Colors.push_back(FColor);
            FColor = TRtfColor();
        }
        break;
    case TDest::Capture:
        if (s.Capture)
            s.Capture->append(QChar(c));
        break;
    case TDest::Object:
    case TDest::Skip:
        break;
    }
}

void TParser::EmitByte(uint8_t b)
{
    if (FSkip > 0) {
        --FSkip;
        return;
    }
    const TRtfCodePage* cp = S().Cp;
    // A pending lead byte is decoded together with this byte in the lead byte's code page, which
    // may give more than one character.
    if (FLeadByte >= 0) {
        const QString s = FLeadCp->DecodePair(uint8_t(FLeadByte), b);
        FLeadByte = -1;
        for (QChar c : s)
            EmitChar(c.unicode());
        return;
    }
    // A lead byte waits for the byte after it.
    if (cp->IsLeadByte(b)) {
        FLeadByte = b;
        FLeadCp = cp;
        return;
    }
    EmitChar(cp->Decode(b).unicode());
}

// Stops before a backslash or brace so the main loop can handle it, and leaves pos at that byte.
void TParser::HandleText(int& pos)
{
    // Plain bytes up to the next control, group or line break.
    while (pos < n) {
        const char ch = d[pos];
        if (ch == '\\' || ch == '{' || ch == '}')
            return;
        ++pos;
        const uint8_t b = uint8_t(ch);
        // Line breaks in the source and NUL bytes are not text.
        if (b == '\r' || b == '\n' || b == 0)
            continue;
        if (b == '\t') {
            // A tab cancels a waiting lead byte, so the half character is lost.
            FLeadByte = -1;
            EmitChar(u'\t');
            continue;
        }
        // Other control characters are dropped.
        if (b < 0x20)
            continue;
        // The fast path runs only when no fallback or lead byte is pending, because both change
        // how the next bytes are read.
        if (b < 0x80 && FSkip == 0 && FLeadByte < 0) {
            EmitChar(b);
            // The rest of a run of plain ASCII goes in at once.
            if (S().Dest == TDest::Normal) {
                while (pos < n) {
                    const uint8_t c = uint8_t(d[pos]);
                    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}')
                        break;
                    FRun.push_back(c);
                    ++pos;
                }
            }
            continue;
        }
        EmitByte(b);
    }
}

// The run is flushed first, so the object comes after the text already read; it sits at the end of
// the pending paragraph with the current attribute.
void TParser::InsertObject(std::unique_ptr<TRtfTextObject> obj)
{
    FlushRun();
    TRtfParagraph* p = PendingPar();
    p->InsertObjectIndexed(p->CharCount(), std::move(obj), CurrentAttr());
}

// ----- tables -----

TRtfParagraph* TParser::CellAt(TTarget& t, int level)
{
    // level is 1-based, and EnsureLevel must already have opened that many tables.
    TTarget::TLevel& l = t.Tables[size_t(level - 1)];
    // A row or cell is made only when content arrives for it, so "\row" straight after "\row" adds
    // no empty row.
    if (!l.Row) {
        auto row = std::make_unique<TRtfParagraph>(&FDoc, wpIsTableRow);
        l.Row = row.get();
        l.Table->AppendChild(std::move(row));
    }
    if (!l.Cell) {
        // A row made of cell ends alone, without a cell boundary for each, is held to the same
        // limit as the boundaries.
        if (l.Row->ChildCount() >= TRtfDocument::MaxRowCells)
            Fail(TooManyCells());
        // The new cell becomes the current one until EndCell or EndRow clears it.
        auto cell = std::make_unique<TRtfParagraph>(&FDoc, wpIsTableCell);
        l.Cell = cell.get();
        l.Row->AppendChild(std::move(cell));
    }
    return l.Cell;
}

// Makes exactly level tables open. Deeper ones are dropped from the list; the paragraphs remain in
// the tree. Missing ones are created, each inside the current cell of the level above. For
// example, with one table open and level 2, a table is put into the level-1 cell. Level 0 closes
// all of them.
void TParser::EnsureLevel(TTarget& t, int level)
{
    if (level > FLimits.MaxTableDepth)
        Fail(QStringLiteral("Tabellerna i RTF-filen är för djupt nästlade."));
    while (int(t.Tables.size()) > level)
        t.Tables.pop_back();
    while (int(t.Tables.size()) < level) {
        auto table = std::make_unique<TRtfParagraph>(&FDoc, wpIsTable);
        TRtfParagraph* raw = table.get();
        if (t.Tables.empty()) {
            // The first table of the body after a \sect carries the section start, as a paragraph
            // would.
            if (&t == FBodyTarget && FPendingSection) {
                raw->SectionStart = std::move(FPendingSection);
                FPendingSection.reset();
            }
            t.Block->Root()->AppendChild(std::move(table));
        } else {
            CellAt(t, int(t.Tables.size()))->AppendChild(std::move(table));
        }
        // The new table has no row or cell yet; CellAt adds them on demand.
        t.Tables.push_back(TTarget::TLevel{raw, nullptr, nullptr});
    }
}

void TParser::AttachParagraph(TTarget& t, std::unique_ptr<TRtfParagraph> p, int level)
{
    // Called even for level 0, so a paragraph outside any table closes the tables that were open.
    EnsureLevel(t, level);
    if (level == 0) {
        // The first top-level paragraph of the body after \sect starts the new section.
        if (&t == FBodyTarget && FPendingSection) {
            p->SectionStart = std::move(FPendingSection);
            FPendingSection.reset();
        }
        t.Block->Root()->AppendChild(std::move(p));
    } else {
        CellAt(t, level)->AppendChild(std::move(p));
    }
}

// A paragraph in a table goes into the current cell at its \itap level (at least 1), and it does
// not close the cell; only \cell or \nestcell does.
void TParser::EndParagraph()
{
    FlushRun();
    // A lead byte still waiting at the end of a paragraph is dropped.
    FLeadByte = -1;
    TState& s = S();
    TTarget& t = *s.Target;
    // With nothing pending, for example at "\par\par", an empty paragraph is still added.
    auto p = t.Pending ? std::move(t.Pending) : std::make_unique<TRtfParagraph>(&FDoc);
    p->Props = s.Par;
    // The paragraph mark takes the attribute in force at the break.
    p->SetMarkAttrIndex(CurrentAttr());
    // For example, "\intbl" alone gives level 1, and "\intbl\itap2" gives level 2.
    AttachParagraph(t, std::move(p), s.InTable ? std::max(1, s.Itap) : 0);
    FParBegun = false;
    FAnyParagraph = true;
}

// Attaches the cell's last paragraph at the given level and clears the cell, so the next content
// starts a new cell. \cell always uses level 1; \nestcell uses the \itap level, at least 2.
void TParser::EndCell(int level)
{
    FlushRun();
    TState& s = S();
    TTarget& t = *s.Target;
    auto p = t.Pending ? std::move(t.Pending) : std::make_unique<TRtfParagraph>(&FDoc);
    p->Props = s.Par;
    p->SetMarkAttrIndex(CurrentAttr());
    AttachParagraph(t, std::move(p), level);
    // Safe to index: AttachParagraph has just called EnsureLevel with this level.
    TTarget::TLevel& l = t.Tables[size_t(level - 1)];
    l.Cell = nullptr;
}

// Applies the row definition to the row read, cell by cell in order. Cells beyond the definition
// keep their defaults, and defined cells that were never read are not used.
void TParser::EndRow(int level)
{
    FlushRun();
    TTarget& t = *S().Target;
    // With fewer tables open than the level, there is no row to close.
    if (int(t.Tables.size()) < level)
        return; // a row end without any cell: nothing to close
    // Drops any deeper tables that are still open before the row is closed.
    EnsureLevel(t, level);
    TTarget::TLevel& l = t.Tables[size_t(level - 1)];
    if (!l.Row) {
        auto row = std::make_unique<TRtfParagraph>(&FDoc, wpIsTableRow);
        l.Row = row.get();
        l.Table->AppendChild(std::move(row));
    }
    const TRowDef& def = level > 1 ? FNestedRowDef : FRowDef;
    // The row definition stays in force after the row, so rows that do not repeat \trowd reuse it.
    l.Row->RowProps = def.Row;
    size_t i = 0;
    for (TRtfParagraph* c = l.Row->FirstChild(); c; c = c->NextSibling(), ++i)
        if (i < def.Cells.size())
            c->CellProps = def.Cells[i];
    // Clearing both makes the next cell content start a new row.
    l.Row = nullptr;
    l.Cell = nullptr;
}

void TParser::FinishTarget(TTarget& t, const TParProps& props)
{
    // Text still pending becomes a top-level paragraph, since level 0 also closes any open table.
    // An empty pending paragraph is dropped.
    if (t.Pending && (t.Pending->CharCount() > 0)) {
        auto p = std::move(t.Pending);
        p->Props = props;
        p->SetMarkAttrIndex(CurrentAttr());
        AttachParagraph(t, std::move(p), 0);
    }
    t.Pending.reset();
    // Later content of the same target, if any, starts outside tables.
    t.Tables.clear();
}

// ----- control words -----

bool TParser::HandleCharProp(const TWord& w, const TControl& c)
{
    TState& s = S();
    TCharAttr& a = s.Attr;
    // No parameter or a non-zero one turns a style on, so "\b" and "\b1" set bold and "\b0" clears
    // it.
    const bool on = !c.HasParam || c.Param != 0;
    auto bit = [&](uint32_t b) {
        if (on)
            a.Style |= b;
        else
            a.Style &= ~b;
    };
    if (w == "plain") {
        // \plain returns to the document's default attribute, with the \deff font if the font
        // table defined it.
        a = FDoc.DefaultAttr;
        auto it = FFontByNumber.find(FDeffNumber);
        a.Font = it != FFontByNumber.end() ? it->second : FDoc.DefaultFont;
        UpdateCodePage();
    } else if (w == "f") {
        SetFont(c.Param);
    } else if (w == "fs") {
        // \fs without a number gives 24; a number is clamped to 1..3276.
        a.Size = c.HasParam ? std::clamp(c.Param, 1, 3276) : 24;
    } else if (w == "b") {
        bit(afsBold);
    } else if (w == "i") {
        bit(afsItalic);
    } else if (w == "strike") {
        bit(afsStrikeOut);
    } else if (w == "striked") {
        bit(afsDoubleStrike);
    } else if (w == "caps") {
        bit(afsCaps);
    } else if (w == "scaps") {
        bit(afsSmallCaps);
    } else if (w == "v") {
        bit(afsHidden);
    } else if (w == "super") {
        // Superscript and subscript exclude each other; each clears the other.
        a.Style = (a.Style & ~uint32_t(afsSubscript)) | afsSuperscript;
    } else if (w == "sub") {
        a.Style = (a.Style & ~uint32_t(afsSuperscript)) | afsSubscript;
    } else if (w == "nosupersub") {
        a.Style &= ~uint32_t(afsSuperscript | afsSubscript);
    } else if (w == "ul") {
        a.Underline = on ? 1 : 0;
    } else if (w == "ulnone") {
        a.Underline = 0;
    } else if (w == "uldb") {
        a.Underline = 2;
    } else if (w == "uld") {
        a.Underline = 3;
    } else if (w == "ulw") {
        a.Underline = 4;
    } else if (w == "ulth") {
        a.Underline = 5;
    } else if (w == "uldash") {
        a.Underline = 6;
    } else if (w == "ulwave") {
        a.Underline = 7;
    } else if (w == "cf") {
        // Colour, highlight and style numbers are indexes and are only clamped here, not checked
        // against the tables.
        a.Color = std::clamp(c.Param, 0, 1 << 20);
    } else if (w == "highlight") {
        a.Highlight = std::clamp(c.Param, 0, 1 << 20);
    } else if (w == "cs") {
        a.CharStyle = std::clamp(c.Param, 0, 1 << 20);
    } else if (w == "lang") {
        a.Lang = std::clamp(c.Param, 0, 0xFFFF);
    } else {
        return false;
    }
    // Any word handled here changes the attribute, so its index is looked up again on the next
    // character.
    s.AttrIndex = -1;
    return true;
}

bool TParser::HandleParProp(const TWord& w, const TControl& c)
{
    TState& s = S();
    TParProps& p = s.Par;
    // 0 when the word has no number.
    const int v = c.Param;
    // Keeps a word as written in the paragraph's Extra, for example "\shading2000" from \shading
    // with 2000.
    auto extra = [&]() {
        p.Extra += '\\';
        p.Extra += w;
        if (c.HasParam)
            p.Extra += QByteArray::number(v);
    };
    // \pard also leaves any table and border, and records that a paragraph has begun so \sect
    // knows whether to end it.
    if (w == "pard") {
        FParBegun = true;
        p = TParProps();
        s.InTable = false;
        s.Itap = 1;
        s.TabKind = s.TabLeader = 0;
        s.Border = TBorderOwner::None;
    } else if (w == "ql") {
        p.Align = paLeft;
        // Given records which properties were set explicitly, as opposed to left at their
        // defaults.
        p.Given |= pgAlign;
    } else if (w == "qc") {
        p.Align = paCenter;
        p.Given |= pgAlign;
    } else if (w == "qr") {
        p.Align = paRight;
        p.Given |= pgAlign;
    } else if (w == "qj" || w == "qd") {
        p.Align = paJustify;
        p.Given |= pgAlign;
    } else if (w == "li" || w == "lin") {
        p.LeftIndent = v;
        p.Given |= pgLeftIndent;
    } else if (w == "ri" || w == "rin") {
        p.RightIndent = v;
        p.Given |= pgRightIndent;
    } else if (w == "fi") {
        p.FirstIndent = v;
        p.Given |= pgFirstIndent;
    } else if (w == "sb") {
        p.SpaceBefore = v;
        p.Given |= pgSpaceBefore;
    } else if (w == "sa") {
        p.SpaceAfter = v;
        p.Given |= pgSpaceAfter;
    } else if (w == "sl") {
        p.LineSpacing = v;
        p.Given |= pgLineSpacing;
    } else if (w == "slmult") {
        // Line spacing as a multiple has no Given bit of its own; it is read together with \sl.
        p.LineMulti = v != 0;
    } else if (w == "keep") {
        p.KeepTogether = !c.HasParam || v != 0;
        p.Given |= pgKeepTogether;
    } else if (w == "keepn") {
        p.KeepNext = !c.HasParam || v != 0;
        p.Given |= pgKeepNext;
    } else if (w == "pagebb") {
        p.PageBreakBefore = !c.HasParam || v != 0;
        p.Given |= pgPageBreakBefore;
    } else if (w == "s") {
        p.Style = v;
    } else if (w == "ls") {
        p.ListOverride = v;
    } else if (w == "ilvl") {
        p.ListLevel = v;
    } else if (w == "outlinelevel") {
        p.OutlineLevel = v;
    } else if (w == "intbl") {
        s.InTable = true;
    } else if (w == "itap") {
        s.Itap = std::max(0, v);
        s.InTable = s.Itap > 0;
        if (s.Itap > FLimits.MaxTableDepth)
            Fail(QStringLiteral("Tabellerna i RTF-filen är för djupt nästlade."));
    } else if (w == "tqr") {
        s.TabKind = 2;
    } else if (w == "tqc") {
        s.TabKind = 1;
    } else if (w == "tqdec") {
        s.TabKind = 3;
    } else if (w == "tldot") {
        s.TabLeader = 1;
    } else if (w == "tlhyph") {
        s.TabLeader = 2;
    } else if (w == "tlul") {
        s.TabLeader = 3;
    } else if (w == "tlth") {
        s.TabLeader = 4;
    } else if (w == "tleq") {
        s.TabLeader = 5;
    } else if (w == "tx") {
        // At most 256 tab stops per paragraph; the rest are ignored, but their kind and leader are
        // still reset.
        if (p.Tabs.size() < 256)
            p.Tabs.push_back(TTabStop{v, s.TabKind, s.TabLeader});
        s.TabKind = s.TabLeader = 0;
    } else if (w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "box" || w == "brdrbtw" ||
               w == "brdrbar") {
        // The border style words that follow go to this paragraph's Extra through the border
        // branch of HandleTableProp.
        s.Border = TBorderOwner::Par;
        extra();
    } else if (w == "shading" || w == "cbpat" || w == "cfpat" || w == "widctlpar" || w == "nowidctlpar" ||
               w == "hyphpar" || w == "noline" || w == "contextualspace" || w == "sbauto" || w == "saauto" ||
               w == "nowwrap" || w == "rtlpar" || w == "ltrpar" || w == "faauto" || w == "adjustright" ||
               w == "aspalpha" || w == "aspnum" || w == "nooverflow" || w.startsWith("bg")) {
        extra();
    } else if (w.startsWith("pos") || w.startsWith("abs") || w == "pvmrg" || w == "pvpg" || w == "pvpara" ||
               w == "phmrg" || w == "phpg" || w == "phcol" || w == "dxfrtext" || w.startsWith("dfrmtxt") ||
               w.startsWith("frmtx") || w == "nowrap" || w == "overlay" || w.startsWith("wrap") ||
               w.startsWith("dropcap")) {
        // A positioned frame (an address placed for a window envelope) keeps its place and size.
        extra();
    } else {
        return false;
    }
    return true;
}

bool TParser::HandleTableProp(const TWord& w, const TControl& c)
{
    TState& s = S();
    // Row and cell words write into the nested definition while \nesttableprops is in force.
    TRowDef& def = RowDef();
    auto param = [&]() {
        return c.HasParam ? QByteArray::number(c.Param) : QByteArray();
    };
    if (w == "trowd") {
        // \trowd starts a new definition and ends any border that was being described.
        def = TRowDef();
        s.Border = TBorderOwner::None;
    } else if (w == "cellx") {
        // A row may define at most MaxRowCells cells.
        if (def.Cells.size() >= size_t(TRtfDocument::MaxRowCells))
            Fail(TooManyCells());
        def.Pending.Right = c.Param;
        def.Cells.push_back(def.Pending);
        def.Pending = TCellProps();
        s.Border = TBorderOwner::None;
    } else if (w == "trgaph") {
        def.Row.Gap = c.Param;
    } else if (w == "trleft") {
        def.Row.Left = c.Param;
    } else if (w == "trql") {
        def.Row.Align = paLeft;
    } else if (w == "trqc") {
        def.Row.Align = paCenter;
    } else if (w == "trqr") {
        def.Row.Align = paRight;
    } else if (w == "trrh") {
        def.Row.Height = c.Param;
    } else if (w == "trhdr") {
        def.Row.HeaderRow = !c.HasParam || c.Param != 0;
    } else if (w == "trkeep") {
        def.Row.KeepTogether = !c.HasParam || c.Param != 0;
    } else if (w == "clvertalt") {
        def.Pending.VAlign = 0;
    } else if (w == "clvertalc") {
        def.Pending.VAlign = 1;
    } else if (w == "clvertalb") {
        def.Pending.VAlign = 2;
    } else if (w.startsWith("clbrdr")) {
        s.Border = TBorderOwner::Cell;
        def.Pending.Extra += '\\' + w.Bytes() + param();
    } else if (w.startsWith("trbrdr")) {
        s.Border = TBorderOwner::Row;
        def.Row.Extra += '\\' + w.Bytes() + param();
    } else if (w.startsWith("cl") && w != "cell" && w != "colortbl") {
        def.Pending.Extra += '\\' + w.Bytes() + param();
    } else if ((w.startsWith("tr") && w != "tx") || w.startsWith("tbl") || w == "lastrow") {
        def.Row.Extra += '\\' + w.Bytes() + param();
    } else if (w.startsWith("brdr") || w == "brsp") {
        switch (s.Border) {
        case TBorderOwner::Par:
            s.Par.Extra += '\\' + w.Bytes() + param();
            break;
        case TBorderOwner::Row:
            def.Row.Extra += '\\' + w.Bytes() + param();
            break;
        case TBorderOwner::Cell:
            def.Pending.Extra += '\\' + w.Bytes() + param();
            break;
        case TBorderOwner::None:
            break;
        }
    } else {
        return false;
    }
    return true;
}

bool TParser::HandleSectionProp(const TWord& w, const TControl& c)
{
    // Section words edit the current section. Document-wide page words edit FDoc.Page directly,
    // whatever section is being read.
    TRtfSection& sec = *FSection;
    if (w == "sectd") {
        // \sectd resets the section and its title-page flag but keeps the document's page setup.
        sec = TRtfSection();
        FTitlePage[size_t(FSectionIndex)] = false;
    } else if (w == "titlepg") {
        FTitlePage[size_t(FSectionIndex)] = !c.HasParam || c.Param != 0;
    } else if (w == "sbknone") {
        sec.NewPage = false;
    } else if (w == "sbkpage" || w == "sbkodd" || w == "sbkeven" || w == "sbkcol") {
        sec.NewPage = true;
    } else if (w == "pgnrestart") {
        sec.Select |= wpsec_ResetPageNumber;
    } else if (w == "pgncont") {
        sec.Select &= ~uint32_t(wpsec_ResetPageNumber);
    } else if (w == "pgnstarts") {
        sec.PageNumberStart = c.Param;
    } else if (w == "paperw") {
        FDoc.Page.PaperW = c.Param;
    } else if (w == "paperh") {
        FDoc.Page.PaperH = c.Param;
    } else if (w == "margl") {
        FDoc.Page.MarginL = c.Param;
    } else if (w == "margr") {
        FDoc.Page.MarginR = c.Param;
    } else if (w == "margt") {
        FDoc.Page.MarginT = c.Param;
    } else if (w == "margb") {
        FDoc.Page.MarginB = c.Param;
    } else if (w == "landscape") {
        FDoc.Page.Landscape = !c.HasParam || c.Param != 0;
    } else if (w == "headery") {
        FDoc.Page.HeaderY = c.Param;
    } else if (w == "footery") {
        FDoc.Page.FooterY = c.Param;
    } else if (w == "facingp") {
        FDoc.FacingPages = !c.HasParam || c.Param != 0;
    } else if (w == "cols" || w == "colsx" || w == "colno" || w == "colsr" || w == "colw" ||
               w == "linebetcol") {
        // Columns are laid out by the reading program; a column break needs them to stay one.
        sec.Extra += '\\' + w.Bytes();
        if (c.HasParam)
            sec.Extra += QByteArray::number(c.Param);
    } else if (w == "pgwsxn" || w == "pghsxn" || w == "marglsxn" || w == "margrsxn" || w == "margtsxn" ||
               w == "margbsxn" || w == "lndscpsxn") {
        // A section's own page setup is what a word processor lays it out by; the first section's
        // is the document's, a later one's stays with its section.
        if (FSectionIndex > 0 && !sec.HasPage) {
            sec.HasPage = true;
            sec.Page = FDoc.Page;
        }
        {
            TPageSetup& pg = FSectionIndex == 0 ? FDoc.Page : sec.Page;
            if (w == "lndscpsxn")
                pg.Landscape = !c.HasParam || c.Param != 0;
            else
                (w == "pgwsxn"     ? pg.PaperW
                 : w == "pghsxn"   ? pg.PaperH
                 : w == "marglsxn" ? pg.MarginL
                 : w == "margrsxn" ? pg.MarginR
                 : w == "margtsxn" ? pg.MarginT
                                   : pg.MarginB) = c.Param;
        }
    } else {
        return false;
    }
    return true;
}

void TParser::SkipGroup(int& pos)
{
    // Leaves pos on the group's "}" rather than past it, so the main loop still pops the group's
    // state. An unclosed group ends the input.
    pos = FindGroupEnd(d, n, S().GroupStart);
}

void TParser::StartHeaderFooter(TWPPagePropertyKind kind, char letter)
{
    // The text read so far belongs to the previous target and is flushed before the target
    // changes.
    FlushRun();
    // The range of the left and right pages' blocks is settled at the end, when \facingp is known.
    const TWPPagePropertyRange range = letter == 'f' ? wpraOnFirstPage : wpraOnAllPages;
    // The block is numbered with the current section.
    TRtfTextBlock* block = FDoc.AddBlock(kind, range, FSectionIndex);
    FReadBlocks.push_back(TReadBlock{block, letter});
    FTargets.push_back(std::make_unique<TTarget>());
    FTargets.back()->Block = block;
    // The rest of this group writes into the new target; Pop finishes it when the group closes
    // because the targets then differ.
    S().Target = FTargets.back().get();
    // A header starts outside any table and with default paragraph properties, whatever the body
    // was doing.
    S().InTable = false;
    S().Par = TParProps();
}

void TParser::FinishFontEntry()
{
    // The name is the text collected up to the ';' or the end of the entry's group, trimmed.
    FFontEntry.Name = FFontName.trimmed();
    FFontOpen = false;
    FFontName.clear();
    // A font number seen again replaces the earlier entry at the same index, so indexes already in
    // attributes stay valid.
    auto it = FFontByNumber.find(FFontEntry.Number);
    if (it != FFontByNumber.end()) {
        FDoc.Fonts[size_t(it->second)] = FFontEntry;
    } else {
        FFontByNumber[FFontEntry.Number] = int(FDoc.Fonts.size());
        FDoc.Fonts.push_back(FFontEntry);
    }
    // Defining the \deff font updates the default font at once.
    if (FFontEntry.Number == FDeffNumber)
        FDoc.DefaultFont = FFontByNumber[FDeffNumber];
}

// The same choice as UpdateCodePage, made for a font number. nullptr for an unknown number lets
// callers keep their current page.
const TRtfCodePage* TParser::FontCodePage(int number) const
{
    const auto it = FFontByNumber.find(number);
    if (it == FFontByNumber.end())
        return nullptr;
    const TRtfFont& f = FDoc.Fonts[size_t(it->second)];
    const int cp = f.CodePage > 0
                       ? f.CodePage
                       : (f.Charset >= 0 && f.Charset != 1 ? TRtfCodePage::FromCharset(f.Charset) : -1);
    return TRtfCodePage::Get(cp < 0 ? FDoc.AnsiCodePage : cp);
}

// A group kept as written (list definitions, styles, fields), with the groups it leaves open
// closed. Its bytes are in the code page of the file it came from, while the writer declares
// Windows-1252: every byte of another code page becomes the character it stands for, as \uN.
// Symbol fonts keep their bytes, as the writer does.
QByteArray TParser::KeptGroup(const QByteArray& written) const
{
    // Closed first, so the output is always a group that cannot swallow text written after it.
    const QByteArray raw = CloseGroups(written);
    // Bytes are decoded in the code page of the place where the group was read.
    const TRtfCodePage* cp = FStack.back().Cp;
    const auto keeps = [](const TRtfCodePage* page) {
        return page->Number() == 1252 || page->Number() == TRtfCodePage::Symbol;
    };
    const char* r = raw.constData();
    const int m = int(raw.size());
    bool high = false;
    // Without any high byte or "\'" escape, and with a page kept as is, the bytes go out
    // unchanged.
    for (int i = 0; i < m && !high; ++i)
        high = uint8_t(r[i]) >= 0x80 || (r[i] == '\\' && i + 1 < m && r[i + 1] == '\'');
    if (!high && keeps(cp))
        return raw;
    struct TLevel
    {
        const TRtfCodePage* Cp;
        int Uc;
    };
    std::vector<TLevel> stack{TLevel{cp, FStack.back().Uc}};
    QByteArray out;
    out.reserve(raw.size() + 16);
    int skip = 0; // fallback characters of a \uN still to come
    int pendingLead = -1;
    const auto put = [&](uint8_t b, const QByteArray& as) {
        const TLevel& l = stack.back();
        if (skip > 0) {
            --skip;
            out += b >= 0x80 ? QByteArray("?") : as;
            return;
        }
        QString chars;
        if (pendingLead >= 0) {
            // the second byte of a double-byte character may lie below 0x80
            chars = l.Cp->DecodePair(uint8_t(pendingLead), b);
            pendingLead = -1;
        } else if (b < 0x80 || keeps(l.Cp)) {
            out += as;
            return;
        } else if (l.Cp->IsLeadByte(b)) {
            pendingLead = b;
            return;
        } else {
            chars = l.Cp->Decode(b);
        }
        for (QChar ch : chars) {
            out += "\\u" + QByteArray::number(int(int16_t(ch.unicode())));
            out += l.Uc > 0 ? QByteArray(l.Uc, '?') : QByteArray(" ");
        }
    };
    int i = 0;
    while (i < m) {
        const char ch = r[i];
        if (ch == '{') {
            stack.push_back(stack.back());
            // A list level names its font after its text; the text is in that font's code page.
            const TControl first = i + 1 < m && r[i + 1] == '\\' ? ReadControl(r, m, i + 1) : TControl();
            // Only the list level's own controls are scanned for \f, skipping its inner groups, so
            // the font's page applies to the whole level, including the text read before it.
            if (first.Word == "listlevel") {
                const int e = FindGroupEnd(r, m, i);
                for (int k = first.End; k < e;) {
                    if (r[k] == '{') {
                        k = FindGroupEnd(r, m, k) + 1;
                    } else if (r[k] == '\\') {
                        const TControl c = ReadControl(r, m, k);
                        if (c.Word == "f" && c.HasParam)
                            if (const TRtfCodePage* f = FontCodePage(c.Param))
                                stack.back().Cp = f;
                        // Always moves forward, even over a lone backslash at the end.
                        k = std::max(c.End, k + 1);
                    } else {
                        ++k;
                    }
                }
            }
            out += ch;
            ++i;
            continue;
        }
        if (ch == '}') {
            if (stack.size() > 1)
                stack.pop_back();
            // Fallback characters never reach past a group's end.
            skip = 0;
            out += ch;
            ++i;
            continue;
        }
        if (ch != '\\') {
            if (ch != '\r' && ch != '\n')
                put(uint8_t(ch), QByteArray(1, ch));
            else
                out += ch;
            ++i;
            continue;
        }
        const TControl c = ReadControl(r, m, i);
        // A "\'xx" with two hex digits is handled as its byte; one without stays as written below.
        if (c.Symbol == '\'' && i + 3 < m && HexValue(r[i + 2]) >= 0 && HexValue(r[i + 3]) >= 0) {
            put(uint8_t(HexValue(r[i + 2]) * 16 + HexValue(r[i + 3])), raw.mid(i, 4));
            i += 4;
            continue;
        }
        // Every other control is copied as written, delimiter included.
        out.append(r + i, std::max(c.End, i + 1) - i);
        if (c.Word == "u") {
            skip = stack.back().Uc;
        } else if (!c.Word.isEmpty() || c.Symbol) {
            skip = 0;
            if (c.Word == "uc" && c.HasParam)
                stack.back().Uc = std::clamp(c.Param, 0, 16);
            else if ((c.Word == "f" || c.Word == "pnf") && c.HasParam)
                if (const TRtfCodePage* f = FontCodePage(c.Param))
                    stack.back().Cp = f;
        }
        i = std::max(c.End, i + 1);
        // The bytes of a \bin are copied untouched and never read as text or controls.
        if (c.Word == "bin" && c.HasParam && c.Param > 0) {
            const int len = int(std::min<int64_t>(c.Param, m - i));
            out.append(r + i, len);
            i += len;
        }
    }
    return out;
}

// A field's result that holds paragraph breaks (a table of contents) sets its first paragraph in
// the properties around the field, which are also the last one's: they are set again at the start
// of the result, so that the first paragraph keeps its own style and tab stops wherever the field
// is written.
QByteArray TParser::WithResultParagraph(const QByteArray& raw)
{
    const char* r = raw.constData();
    const int m = int(raw.size());
    // The control words in order, so that an escaped backslash in the instruction finds nothing.
    const auto next = [&](int i) {
        const TControl c = ReadControl(r, m, i);
        int end = std::max(c.End, i + 1);
        if (c.Word == "bin" && c.HasParam && c.Param > 0)
            end = int(std::min<int64_t>(int64_t(end) + c.Param, m));
        return std::pair<TControl, int>(c, end);
    };
    int start = -1;
    for (int i = 0; i < m && start < 0;) {
        if (r[i] != '\\') {
            ++i;
            continue;
        }
        const auto [c, end] = next(i);
        // The result starts right after the \fldrslt control.
        if (c.Word == "fldrslt")
            start = c.End;
        i = end;
    }
    if (start < 0)
        return raw;
    for (int i = start; i < m;) {
        if (r[i] != '\\') {
            ++i;
            continue;
        }
        const auto [c, end] = next(i);
        if (c.Word == "pard")
            return raw; // the result sets its first paragraph itself
        // A paragraph break in the result before any \pard means the first paragraph would take
        // its properties from outside the field; the properties in force here are written in front
        // of it. For example, "{\fldrslt Intro\par ...}" becomes "{\fldrslt \pard<props> Intro\par
        // ...}".
        if (c.Word == "par" || c.Word == "sect") {
            QByteArray props = "\\pard";
            if (S().InTable)
                props += "\\intbl\\itap" + QByteArray::number(std::max(1, S().Itap));
            props += TRtfWriter::ParPropsRtf(S().Par) + ' ';
            return raw.left(start) + props + raw.mid(start);
        }
        i = end;
    }
    // A result without a paragraph break is one run of text and is kept unchanged.
    return raw;
}

void TParser::ReadStyle(int& pos)
{
    // A stylesheet entry: kept as written, with its number and name.
    const int open = S().GroupStart;
    // The entry group: Rtf keeps it whole, closed by KeptGroup, while the loop below reads only
    // its number and name.
    const int end = FindGroupEnd(d, n, open);
    TRtfStyle st;
    st.Rtf = KeptGroup(FData.mid(open, std::min(end + 1, n) - open));
    int i = open + 1;
    QByteArray name;
    bool numbered = false;
    while (i < end) {
        const char ch = d[i];
        if (ch == '{') {
            // Inner groups are skipped so their text is not taken into the name.
            i = FindGroupEnd(d, n, i) + 1;
            continue;
        }
        if (ch == '\\') {
            TControl c = ReadControl(d, n, i);
            // The first \s, \cs, \ds or \ts numbers the style; \cs also marks it as a character
            // style.
            if (!numbered && (c.Word == "s" || c.Word == "cs" || c.Word == "ds" || c.Word == "ts")) {
                st.Number = c.Param;
                st.Character = c.Word == "cs";
                numbered = true;
            } else if (c.Symbol == '\'' && i + 3 < n) {
                const int h1 = HexValue(d[i + 2]), h2 = HexValue(d[i + 3]);
                if (h1 >= 0 && h2 >= 0)
                    name += char(h1 * 16 + h2);
                // The two hex digits are consumed with the escape, as is done for any "\'" escape
                // that has room for them.
                c.End = i + 4;
            }
            i = c.End;
            if (c.Word == "bin" && c.HasParam && c.Param > 0)
                i = int(std::min<int64_t>(int64_t(i) + c.Param, end));
            continue;
        }
        // The name ends at the first ';' outside inner groups.
        if (ch == ';')
            break;
        if (ch != '\r' && ch != '\n')
            name += ch;
        ++i;
    }
    // The name is decoded in the document's ANSI code page, whatever font the entry uses.
    for (char ch : name)
        st.Name += TRtfCodePage::Get(FDoc.AnsiCodePage)->Decode(uint8_t(ch));
    st.Name = st.Name.trimmed();
    // At most 10000 styles are kept; later entries are dropped after being read.
    if (FDoc.Styles.size() < 10000)
        FDoc.Styles.push_back(st);
    // Leaves pos on the entry's "}" so the main loop pops its state.
    pos = end;
}

void TParser::ReadPicture(int& pos)
{
    // \pict: its controls are kept as written, its data as bytes.
    const int open = S().GroupStart;
    const int end = FindGroupEnd(d, n, open);
    auto obj = std::make_unique<TRtfTextObject>();
    obj->ObjType = wpobjImage;
    // Starts right after the \pict word, so the word itself is not part of the header.
    int i = pos;
    int nibble = -1;
    while (i < end) {
        const char ch = d[i];
        // Inner groups are kept as written in the header; one cut off by the group's end is closed
        // first.
        if (ch == '{') {
            const int e = FindGroupEnd(d, n, i);
            const QByteArray sub = FData.mid(i, std::min(e + 1, end) - i);
            obj->PictHeader += e >= end ? CloseGroups(sub) : sub;
            i = e + 1;
            continue;
        }
        if (ch == '\\') {
            TControl c = ReadControl(d, n, i);
            // \bin data is taken raw, clamped to the bytes left in the group.
            if (c.Word == "bin" && c.HasParam) {
                const int64_t len = std::clamp<int64_t>(c.Param, 0, end - c.End);
                obj->PictData += FData.mid(c.End, int(len));
                i = int(c.End + len);
                continue;
            }
            if (!c.Word.isEmpty()) {
                obj->PictHeader += '\\';
                obj->PictHeader += c.Word;
                if (c.HasParam)
                    obj->PictHeader += QByteArray::number(c.Param);
                // The blip word sets the format; a picture without one keeps the default format.
                if (c.Word == "pngblip")
                    obj->PictFormat = "png";
                else if (c.Word == "jpegblip")
                    obj->PictFormat = "jpeg";
                else if (c.Word == "emfblip")
                    obj->PictFormat = "emf";
                else if (c.Word == "wmetafile")
                    obj->PictFormat = "wmf";
                else if (c.Word == "dibitmap")
                    obj->PictFormat = "dib";
            }
            i = c.End;
            continue;
        }
        // Hex digits are paired into bytes, and anything else between them is ignored. An odd last
        // digit is dropped.
        const int h = HexValue(ch);
        if (h >= 0) {
            if (nibble < 0) {
                nibble = h;
            } else {
                obj->PictData += char(nibble * 16 + h);
                nibble = -1;
            }
        }
        ++i;
        // Checked inside the loop, so a huge picture fails before its data is all built up.
        if (obj->PictData.size() > FLimits.MaxPictureSize)
            Fail(QStringLiteral("En bild i RTF-filen är för stor."));
    }
    if (obj->PictData.size() > FLimits.MaxPictureSize)
        Fail(QStringLiteral("En bild i RTF-filen är för stor."));
    pos = end;
    // The picture takes the attribute of the text around it; the rest of its group is done.
    if (S().Dest == TDest::Normal)
        InsertObject(std::move(obj));
    S().Dest = TDest::Skip;
}

// Plain text of a group, leaving out ignorable destinations.
QByteArray PlainText(const char* d, int n, int from, int to)
{
    // Braces and line breaks are dropped, as are "{\*" groups. Controls are dropped with their
    // numbers, except for the escaped "\\", "\{" and "\}".
    QByteArray out;
    int i = from;
    while (i < to) {
        const char ch = d[i];
        if (ch == '{') {
            if (i + 2 < to && d[i + 1] == '\\' && d[i + 2] == '*') {
                i = FindGroupEnd(d, n, i) + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (ch == '}' || ch == '\r' || ch == '\n') {
            ++i;
            continue;
        }
        if (ch == '\\') {
            TControl c = ReadControl(d, n, i);
            if (c.Symbol == '\\' || c.Symbol == '{' || c.Symbol == '}')
                out += c.Symbol;
            i = c.End;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// The parameter of the first control word of that name inside [from, to), or def.
int FindParam(const char* d, int n, int from, int to, const char* word, int def)
{
    // from and to bound the search; n bounds each control read, so a control may end past to.
    int i = from;
    while (i < to) {
        if (d[i] == '\\') {
            TControl c = ReadControl(d, n, i);
            if (c.Word == word && c.HasParam)
                return c.Param;
            i = c.End;
        } else {
            ++i;
        }
    }
    return def;
}

void TParser::ReadField(int wordPos, int& pos)
{
    // The field's whole group, from its "{" to its "}".
    const int open = S().GroupStart;
    const int end = FindGroupEnd(d, n, open);
    auto obj = std::make_unique<TRtfTextObject>();
    // The instruction decides what the field is: a check box becomes a form field, anything else
    // is kept as written.
    const QByteArray body = FData.mid(wordPos, end - wordPos);
    // The first \fldinst in the field, nested or not, is taken as its instruction.
    const int inst = body.indexOf("\\fldinst");
    QByteArray instText;
    if (inst >= 0) {
        // the group that holds \fldinst starts at the "{" before it (after "\*")
        int g = wordPos + inst;
        while (g > wordPos && d[g] != '{')
            --g;
        const int ge = FindGroupEnd(d, n, g);
        // 8 is the length of "\fldinst"; the text is read up to the end of the instruction's group
        // or of the field.
        instText = PlainText(d, n, wordPos + inst + 8, std::min(ge, end)).trimmed();
    }
    if (instText.startsWith("FORMCHECKBOX")) {
        obj->ObjType = wpobjFormField;
        obj->Name = QStringLiteral("FORMCHECKBOX");
        const int ff = body.indexOf("\\ffname");
        if (ff >= 0) {
            int g = wordPos + ff;
            while (g > wordPos && d[g] != '{')
                --g;
            const int ge = FindGroupEnd(d, n, g);
            QString name;
            // 7 is the length of "\ffname".
            const QByteArray raw = PlainText(d, n, wordPos + ff + 7, std::min(ge, end));
            // names are plain ASCII in practice; others are decoded as Windows-1252
            for (char ch : raw)
                name += TRtfCodePage::Get(1252)->Decode(uint8_t(ch));
            obj->Source = name.trimmed();
        }
        // Without \ffres the result is 25, and then \ffdefres decides. For example, no \ffres with
        // \ffdefres1 is checked, while "\ffres0" is unchecked whatever the default.
        const int res = FindParam(d, n, wordPos, end, "ffres", 25);
        const int def = FindParam(d, n, wordPos, end, "ffdefres", 0);
        const bool checked = res == 1 || (res != 0 && def == 1);
        obj->Params = checked ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        obj->ObjType = wpobjForeign;
        // The "{" before wordPos is put back, and KeptGroup adds the closing "}" that the slice
        // leaves out.
        obj->Raw = WithResultParagraph(KeptGroup("{" + FData.mid(wordPos, end - wordPos)));
    }
    pos = end;
    if (S().Dest == TDest::Normal)
        InsertObject(std::move(obj));
    // The rest of the field's group is ignored; pos is already at its "}".
    S().Dest = TDest::Skip;
}

void TParser::HandleControl(const TControl& c, int& pos, bool ignorable)
{
    TState& s = S();
    const TWord& w = c.Word;
    // Where the control starts. ReadField and the foreign objects keep their text from here.
    const int wordPos = pos; // position of the backslash
    // By default the reading goes on after the control; destination readers move pos further.
    pos = c.End;

    if (w.isEmpty()) {
        switch (c.Symbol) {
        case '\\':
        case '{':
        case '}':
            if (FSkip > 0) {
                --FSkip;
                return;
            }
            EmitChar(char16_t(c.Symbol));
            return;
        case '\'': {
            // Only an escape with two hex digits gives a byte; otherwise the escape alone is
            // consumed and nothing is emitted.
            if (pos + 1 < n) {
                const int h1 = HexValue(d[pos]), h2 = HexValue(d[pos + 1]);
                if (h1 >= 0 && h2 >= 0) {
                    pos += 2;
                    EmitByte(uint8_t(h1 * 16 + h2));
                }
            }
            return;
        }
        case '~':
            EmitChar(0x00A0);
            return;
        case '-':
            EmitChar(0x00AD);
            return;
        case '_':
            EmitChar(0x2011);
            return;
        // A backslash before a line break ends a paragraph in running text.
        case '\r':
        case '\n':
            if (s.Dest == TDest::Normal)
                EndParagraph();
            return;
        case '\t':
            EmitChar(u'\t');
            return;
        default:
            return;
        }
    }

    if (s.Dest == TDest::Skip && !(s.Upr && w == "ud"))
        return;
    // Inside a merge field group, only its own words matter.
    if (s.Dest == TDest::Object) {
        if (FMergeObj && w == "mftag") {
            // The tag is clamped to MaxReadTag so new fields can still get higher tags.
            FMergeObj->Tag = std::clamp(c.Param, 0, MaxReadTag);
        } else if (FMergeObj && (w == "mfname" || w == "mfparams" || w == "mfsource" || w == "mfextra")) {
            // The rest of this group's text is captured into the named string.
            s.Dest = TDest::Capture;
            s.Capture = w == "mfname"     ? &FMergeObj->Name
                        : w == "mfparams" ? &FMergeObj->Params
                        : w == "mfsource" ? &FMergeObj->Source
                                          : &FMergeObj->Extra;
        } else if (ignorable) {
            SkipGroup(pos);
        }
        return;
    }

    // Characters
    if (w == "u") {
        if (FSkip > 0)
            FSkip = 0;
        int v = c.Param;
        if (v < 0)
            v += 65536;
        EmitChar(char16_t(v & 0xFFFF));
        // The next Uc characters are the fallback for this character and are skipped.
        FSkip = s.Uc;
        return;
    }
    // Any other control ends the fallback.
    FSkip = 0;
    if (w == "uc") {
        s.Uc = std::clamp(c.Param, 0, 16);
        return;
    }
    if (w == "bin") {
        // The data of a \bin is skipped as a whole, capped at the end of the input.
        if (c.HasParam && c.Param > 0)
            pos = int(std::min<int64_t>(int64_t(pos) + c.Param, n));
        return;
    }

    if (s.Dest == TDest::FontTable) {
        // \f begins a new entry and finishes one still open, so entries without their own groups
        // are also read.
        if (w == "f") {
            if (FFontOpen)
                FinishFontEntry();
            FFontEntry = TRtfFont();
            FFontEntry.Number = c.Param;
            FFontOpen = true;
            // Remembered so Pop finishes the entry only when its own group closes.
            FFontDepth = FStack.size();
        } else if (w == "fcharset") {
            FFontEntry.Charset = c.Param;
        } else if (w == "cpg") {
            FFontEntry.CodePage = c.Param;
        } else if (w == "fprq") {
            FFontEntry.Pitch = c.Param;
        } else if (w == "froman" || w == "fswiss" || w == "fmodern" || w == "fscript" || w == "fdecor" ||
                   w == "ftech" || w == "fbidi") {
            FFontEntry.Family = w.Bytes();
        } else if (w == "falt" || w == "panose" || w == "fname" || w == "fontemb" || w == "fontfile") {
            SkipGroup(pos);
        }
        return;
    }
    if (s.Dest == TDest::ColorTable) {
        // Any colour word makes the colour explicit; the values are clamped to 0..255.
        if (w == "red")
            FColor.R = std::clamp(c.Param, 0, 255), FColor.Auto = false;
        else if (w == "green")
            FColor.G = std::clamp(c.Param, 0, 255), FColor.Auto = false;
        else if (w == "blue")
            FColor.B = std::clamp(c.Param, 0, 255), FColor.Auto = false;
        return;
    }

    // The common words of running text first.
    if (!ignorable) {
        // Paragraph structure
        if (w == "par") {
            if (s.Dest == TDest::Normal)
                EndParagraph();
            return;
        }
        if (w == "sect") {
            if (s.Dest != TDest::Normal)
                return;
            // "\par\sect" ends the section with the paragraph just ended, as office programs write it;
            // a paragraph begun since (text or \pard) is ended by the section break itself.
            FlushRun();
            // The condition guarantees that every section has at least one paragraph.
            if ((s.Target->Pending && s.Target->Pending->CharCount() > 0) || FParBegun || !FAnyParagraph)
                EndParagraph();
            if (s.Target == FBodyTarget) {
                // The new section starts with a copy of the current section's properties and
                // becomes the one edited from here on.
                FPendingSection = std::make_shared<TRtfSection>(*FSection);
                FSection = FPendingSection.get();
                ++FSectionIndex;
                FTitlePage.push_back(FTitlePage.back()); // section properties carry on until \sectd
            }
            return;
        }
        if (w == "cell") {
            if (s.Dest == TDest::Normal)
                EndCell(1);
            return;
        }
        if (w == "nestcell") {
            // The nested level comes from the \itap in force, at least 2.
            if (s.Dest == TDest::Normal)
                EndCell(std::max(2, s.Itap));
            return;
        }
        if (w == "row") {
            if (s.Dest == TDest::Normal)
                EndRow(1);
            return;
        }
        if (w == "nestrow") {
            // Closes the row of the nested table at the current \itap level, at least 2.
            EndRow(std::max(2, s.Itap));
            return;
        }
        if (w == "tab") {
            EmitChar(u'\t');
            return;
        }
        if (w == "line") {
            // Breaks that stay inside a paragraph go into the text as the control characters
            // U+000B, U+000C and U+000E.
            EmitChar(0x000B);
            return;
        }
        if (w == "page") {
            EmitChar(0x000C);
            return;
        }
        if (w == "column") {
            EmitChar(0x000E);
            return;
        }
        // Character words are tested before paragraph words; the first handler that knows the word
        // stops the search.
        if (HandleCharProp(w, c) || HandleParProp(w, c))
            return;
    }

    // Destinations
    if (w == "fonttbl") {
        // The table's entries come as text and \f words in this group and its subgroups.
        s.Dest = TDest::FontTable;
        return;
    }
    if (w == "colortbl") {
        if (!FColorsSeen) {
            FDoc.Colors.clear();
            FColorsSeen = true;
        }
        s.Dest = TDest::ColorTable;
        FColor = TRtfColor();
        return;
    }
    if (w == "stylesheet") {
        return; // the entries are groups of their own
    }
    // List tables are kept whole in the document, closed by KeptGroup; pos jumps to the group's
    // "}".
    if (w == "listtable" || w == "listoverridetable") {
        const int open = s.GroupStart;
        const int end = FindGroupEnd(d, n, open);
        FDoc.ListTables.append(KeptGroup(FData.mid(open, std::min(end + 1, n) - open)));
        pos = end;
        return;
    }
    if (w == "pict") {
        ReadPicture(pos);
        return;
    }
    if (w == "shppict") {
        // A \shppict group holds a \pict that is read normally, while \nonshppict holds an
        // alternative that is skipped so the picture is not read twice.
        return; // the picture inside is read
    }
    if (w == "nonshppict") {
        SkipGroup(pos);
        return;
    }
    if (w == "field") {
        ReadField(wordPos, pos);
        return;
    }
    // Shapes, objects, footnotes, drawings and annotations are kept as written. For a "{\*\shp"
    // group the kept text starts just after "{" so that "\*" stays; otherwise it starts at the
    // word. KeptGroup then adds the "{" and the closing "}".
    if (w == "shp" || w == "shpgrp" || w == "object" || w == "footnote" || w == "do" || w == "annotation") {
        int start = wordPos;
        if (ignorable)
            start = s.GroupStart + 1;
        auto obj = std::make_unique<TRtfTextObject>();
        obj->ObjType = wpobjForeign;
        const int end = FindGroupEnd(d, n, s.GroupStart);
        obj->Raw = KeptGroup("{" + FData.mid(start, end - start));
        pos = end;
        if (s.Dest == TDest::Normal)
            InsertObject(std::move(obj));
        S().Dest = TDest::Skip;
        return;
    }
    if (w == "upr") {
        s.Dest = TDest::Skip;
        s.Upr = true;
        return;
    }
    if (w == "ud") {
        // the Unicode half of \upr; the parent group's destination applies again
        s.Dest = FStack.size() >= 3 ? FStack[FStack.size() - 3].Dest : TDest::Normal;
        s.Upr = false;
        return;
    }
    // Only one merge field is read at a time, and only in running text; its object is inserted
    // when its group closes.
    if ((w == "mfstart" || w == "mfend") && s.Dest == TDest::Normal && !FMergeObj) {
        FMergeObj = std::make_unique<TRtfTextObject>();
        FMergeObj->ObjType = wpobjMergeField;
        FMergeObj->IsEnd = w == "mfend";
        FMergeDepth = FStack.size();
        s.Dest = TDest::Object;
        return;
    }
    if (w == "header" || w == "headerr" || w == "headerl" || w == "headerf" || w == "footer" ||
        w == "footerr" || w == "footerl" || w == "footerf") {
        const TWPPagePropertyKind kind = w.startsWith("header") ? wpIsHeader : wpIsFooter;
        // The last letter of the word picks the block: 'f' for a first page, 'l' or 'r' for left
        // or right pages. For example, \headerl gives 'l'.
        const char last = w.back();
        StartHeaderFooter(kind, last == 'f' || last == 'l' || last == 'r' ? last : 0);
        return;
    }
    if (w == "outlinerestart") {
        // Outline numbering restarts in the current section.
        FSection->Select |= wpsec_ResetOutlineNums;
        return;
    }
    if (w == "nesttableprops") {
        s.NestProps = true;
        return;
    }
    // The alternative written for readers without nested tables is skipped.
    if (w == "nonesttables") {
        SkipGroup(pos);
        return;
    }
    if (w == "pn") {
        // Old-style numbering, as WordPad and older Word write it, stays with its paragraph as
        // written; its \pntext is only the number shown to readers that know no numbering.
        const int open = s.GroupStart;
        const int end = FindGroupEnd(d, n, open);
        // The numbering is stored on the paragraph properties of the group around the {\pn} group,
        // so it stays with the paragraph ended there.
        if (FStack.size() >= 2 && s.Dest == TDest::Normal)
            FStack[FStack.size() - 2].Par.OldNumbering =
                KeptGroup(FData.mid(open, std::min(end + 1, n) - open));
        pos = end;
        return;
    }
    // These groups hold no document text, or only text that is already read another way; each is
    // skipped whole.
    if (w == "info" || w == "pntext" || w == "listtext" || w == "xe" || w == "tc" || w == "private" ||
        w == "template" || w == "revtbl" || w == "filetbl" || w == "fldrslt" || w == "fldinst" ||
        w == "txe" || w == "rxe" || w == "author" || w == "operator" || w == "title") {
        SkipGroup(pos);
        return;
    }
    if (ignorable) {
        // An unknown destination marked ignorable: skipped whole.
        SkipGroup(pos);
        return;
    }

    // Page numbers and dates that the reading program fills in: kept as they are written.
    if (w == "chpgn" || w == "chdate" || w == "chdpl" || w == "chdpa" || w == "chtime" || w == "sectnum") {
        if (s.Dest == TDest::Normal) {
            auto obj = std::make_unique<TRtfTextObject>();
            obj->ObjType = wpobjForeign;
            // Kept as a small group such as "{\chpgn }".
            obj->Raw = "{\\" + w.Bytes() + " }";
            InsertObject(std::move(obj));
        }
        return;
    }

    // Words that each stand for one character.
    static const std::unordered_map<std::string_view, char16_t> specials = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},   {"zwbo", 0x200B},      {"zwnbo", 0xFEFF}};
    auto sp = specials.find(w.View());
    if (sp != specials.end()) {
        EmitChar(sp->second);
        return;
    }

    // Document properties
    if (w == "ansicpg") {
        // \ansicpg changes the document page only for numbers in 1..69999, but the current code
        // page is recomputed either way.
        if (c.Param > 0 && c.Param < 70000)
            FDoc.AnsiCodePage = c.Param;
        UpdateCodePage();
        return;
    }
    if (w == "mac") {
        FDoc.AnsiCodePage = 10000;
        UpdateCodePage();
        return;
    }
    if (w == "pc") {
        FDoc.AnsiCodePage = 437;
        UpdateCodePage();
        return;
    }
    if (w == "pca") {
        FDoc.AnsiCodePage = 850;
        UpdateCodePage();
        return;
    }
    if (w == "deff") {
        // Only the number is kept; the default font is chosen when the font table closes or at the
        // end of Run.
        FDeffNumber = c.Param;
        return;
    }

    // Row, cell and section words are tried last. An unknown word is ignored.
    if (HandleTableProp(w, c) || HandleSectionProp(w, c))
        return;
}

void TParser::Run()
{
    if (n > FLimits.MaxInputSize)
        Fail(QStringLiteral("RTF-filen är för stor."));
    int pos = 0;
    // a byte-order mark or blanks before the header are tolerated
    if (n >= 3 && uint8_t(d[0]) == 0xEF && uint8_t(d[1]) == 0xBB && uint8_t(d[2]) == 0xBF)
        pos = 3;
    // After an optional UTF-8 byte-order mark, leading blanks are skipped.
    while (pos < n && (d[pos] == ' ' || d[pos] == '\r' || d[pos] == '\n' || d[pos] == '\t'))
        ++pos;
    // The first bytes must be "{\rtf"; anything else is not read at all.
    if (n - pos < 5 || std::memcmp(d + pos, "{\\rtf", 5) != 0)
        Fail(QStringLiteral("Filen är inte ett RTF-dokument."));

    FTargets.push_back(std::make_unique<TTarget>());
    FBodyTarget = FTargets.back().get();
    FBodyTarget->Block = FDoc.Body();
    FSection = &FDoc.FirstSection;
    // Fonts already in the document keep their numbers, so text that names them resolves without a
    // new table.
    for (size_t i = 0; i < FDoc.Fonts.size(); ++i)
        FFontByNumber[FDoc.Fonts[i].Number] = int(i);

    TState root;
    root.Target = FBodyTarget;
    root.Attr = FDoc.DefaultAttr;
    root.Dest = TDest::Skip; // nothing outside the document group
    FStack.push_back(root);
    UpdateCodePage();

    bool started = false;
    // Stack index of the state that read \stylesheet, or -1; the groups directly inside it are
    // style entries. For example, with \stylesheet read at stack size 3, stylesheetDepth is 2 and
    // each entry's "{" brings the size to 4.
    int stylesheetDepth = -1;
    while (pos < n) {
        const char ch = d[pos];
        if (ch == '{') {
            Push(pos);
            if (!started) {
                started = true;
                S().Dest = TDest::Normal;
            }
            ++pos;
            // A stylesheet entry is read whole.
            if (stylesheetDepth >= 0 && int(FStack.size()) == stylesheetDepth + 2) {
                // ReadStyle leaves pos on the entry's "}"; Skip keeps the state from reading
                // anything until it is popped.
                ReadStyle(pos);
                S().Dest = TDest::Skip;
                continue;
            }
            // "{\*\word": an ignorable destination
            if (pos + 1 < n && d[pos] == '\\' && d[pos + 1] == '*') {
                int p2 = pos + 2;
                // Blanks and line breaks may stand between "\*" and the word.
                while (p2 < n && (d[p2] == ' ' || d[p2] == '\r' || d[p2] == '\n'))
                    ++p2;
                if (p2 < n && d[p2] == '\\') {
                    TControl c = ReadControl(d, n, p2);
                    pos = p2;
                    if (S().Dest == TDest::Skip && !(S().Upr && c.Word == "ud")) {
                        SkipGroup(pos);
                        continue;
                    }
                    HandleControl(c, pos, true);
                    continue;
                }
            }
            continue;
        }
        if (ch == '}') {
            // Closing the stylesheet group ends the reading of entries.
            if (int(FStack.size()) - 1 == stylesheetDepth)
                stylesheetDepth = -1;
            Pop();
            ++pos;
            // Back to the root state means the document group is closed.
            if (FStack.size() == 1)
                break; // the document group is closed; anything after it is ignored
            continue;
        }
        if (ch == '\\') {
            TControl c = ReadControl(d, n, pos);
            if (c.Word == "stylesheet") {
                // The stylesheet group's own text is skipped; its entries are read when their
                // groups open.
                stylesheetDepth = int(FStack.size()) - 1;
                S().Dest = TDest::Skip;
                pos = c.End;
                continue;
            }
            HandleControl(c, pos, false);
            continue;
        }
        // Text in a skipped group is passed over one byte at a time.
        if (S().Dest == TDest::Skip) {
            ++pos;
            continue;
        }
        HandleText(pos);
    }
    // A file cut short: the groups still open are closed.
    while (FStack.size() > 1)
        Pop();
    FlushRun();
    // The root state is pointed at the body and at running text, so the final paragraph is
    // attached there with the root's attribute.
    FStack.back().Target = FBodyTarget;
    FStack.back().Dest = TDest::Normal;
    // Header and footer targets keep any unfinished paragraph as a top-level one.
    for (auto& t : FTargets)
        if (t.get() != FBodyTarget)
            FinishTarget(*t, TParProps());
    // A last paragraph without \par is kept only when it holds characters.
    if (FBodyTarget->Pending && FBodyTarget->Pending->CharCount() > 0) {
        EndParagraph();
    }
    FBodyTarget->Pending.reset();
    FBodyTarget->Tables.clear();
    // A \sect with nothing after it still starts its section, through an empty paragraph.
    if (FPendingSection) {
        TRtfParagraph* p = FDoc.Body()->AppendPar();
        p->SectionStart = std::move(FPendingSection);
    }
    // The \deff font becomes the default even when no font table closed while reading.
    auto it = FFontByNumber.find(FDeffNumber);
    if (it != FFontByNumber.end()) {
        FDoc.DefaultFont = it->second;
        FDoc.DefaultAttr.Font = it->second;
    }
    FinishBlocks();
}

void TParser::FinishBlocks()
{
    // The blocks a reader would not show are left out, and a first page that the file leaves
    // without headers gets an empty block, so that the document shows what the file showed:
    // left and right pages differ only with \facingp, and the first page only with \titlepg.
    std::vector<TRtfTextBlock*> drop;
    // Sections beyond those read count as having no title page.
    const auto titlePage = [&](int section) {
        return section >= 0 && size_t(section) < FTitlePage.size() && FTitlePage[size_t(section)];
    };
    // 'r' blocks cover odd pages with \facingp and all pages without it. 'l' blocks cover even
    // pages with \facingp and are dropped without it. 'f' blocks are dropped unless their section
    // has \titlepg. Blocks with letter 0 keep their all-pages range.
    for (const TReadBlock& r : FReadBlocks) {
        if (r.Letter == 'r')
            r.Block->Range = FDoc.FacingPages ? wpraOnOddPages : wpraOnAllPages;
        else if (r.Letter == 'l' && FDoc.FacingPages)
            r.Block->Range = wpraOnEvenPages;
        else if (r.Letter == 'l' || (r.Letter == 'f' && !titlePage(r.Block->Section)))
            drop.push_back(r.Block);
    }
    // A title-page section that has headers or footers but no first-page block gets one empty
    // first-page block, so its first page shows none. For example, a section with \titlepg,
    // \header and \footer but no \headerf gets one empty first-page header.
    for (int section = 0; section < int(FTitlePage.size()); ++section) {
        if (!titlePage(section))
            continue;
        bool first = false, header = false, footer = false;
        for (const TReadBlock& r : FReadBlocks) {
            if (r.Block->Section != section || std::find(drop.begin(), drop.end(), r.Block) != drop.end())
                continue;
            first = first || r.Block->Range == wpraOnFirstPage;
            header = header || r.Block->Kind == wpIsHeader;
            footer = footer || r.Block->Kind == wpIsFooter;
        }
        if (!first && (header || footer))
            FDoc.AddBlock(header ? wpIsHeader : wpIsFooter, wpraOnFirstPage, section);
    }
    // The dropped blocks are removed from the document, and the unique_ptr ownership frees them.
    if (!drop.empty())
        std::erase_if(FDoc.Blocks(), [&](const std::unique_ptr<TRtfTextBlock>& b) {
            return std::find(drop.begin(), drop.end(), b.get()) != drop.end();
        });
}

} // namespace

// Returns the position after the control at pos, which must be a backslash. For a \bin the data is
// included, capped at the end of the input.
int RtfControlEnd(const QByteArray& rtf, int pos)
{
    const char* d = rtf.constData();
    const int n = int(rtf.size());
    const TControl c = ReadControl(d, n, pos);
    if (c.Word == "bin" && c.HasParam && c.Param > 0)
        return int(std::min<int64_t>(int64_t(c.End) + c.Param, n));
    return c.End;
}

// True when every "}" closes an open "{" and every "{" is closed; escaped braces and \bin data do
// not count. For example, "{a}}{" fails at the second "}".
bool RtfGroupsBalanced(const QByteArray& rtf)
{
    const int n = int(rtf.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const char ch = rtf[i];
        if (ch == '{') {
            ++depth;
            ++i;
        } else if (ch == '}') {
            if (--depth < 0)
                return false;
            ++i;
        } else if (ch == '\\') {
            i = RtfControlEnd(rtf, i);
        } else {
            ++i;
        }
    }
    return depth == 0;
}

void TRtfReader::Read(const QByteArray& data, TRtfDocument& doc) const
{
    // The cap holds while the file is read only: what the program adds afterwards is its own.
    struct TParagraphCap
    {
        TRtfDocument& Doc;
        ~TParagraphCap() { Doc.LimitParagraphs(0); }
    } cap{doc};
    // Limits the paragraphs added while this input is read.
    doc.LimitParagraphs(FLimits.MaxParagraphs);
    TParser(data, doc, FLimits).Run();
}

void TRtfReader::ReadFile(const QString& fileName, TRtfDocument& doc) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ERtfError(QStringLiteral("Filen %1 kan inte läsas: %2").arg(fileName, f.errorString()));
    // The size is checked before reading, so an oversized file is never loaded.
    if (f.size() > FLimits.MaxInputSize)
        throw ERtfError(QStringLiteral("Filen %1 är för stor.").arg(fileName));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ERtfError(QStringLiteral("Filen %1 kan inte läsas: %2").arg(fileName, f.errorString()));
    // An empty document takes on the file's styles, page setup and code page. It is cleared and
    // starts from code page 1252, which \ansicpg may replace.
    if (doc.Body()->IsEmpty() && doc.Blocks().empty()) {
        // A new file brings its own styles, page setup and code page.
        doc.Clear(true, true);
        doc.AnsiCodePage = 1252;
        try {
            Read(data, doc);
        } catch (...) {
            doc.Clear(true, true); // no half-read document is left behind
            throw;
        }
        return;
    }
    // A document that already has content reads the file into a separate document and appends it
    // with both Append flags false.
    TRtfDocument added;
    Read(data, added);
    doc.Append(added, false, false);
}
