#pragma once

// The document model of our word-processing layer: a document holds a body and its header and
// footer blocks; each block is a tree of paragraphs (tables hold rows, rows hold cells, cells hold
// paragraphs; report groups hold the paragraphs of the group). A paragraph holds characters, each
// with an attribute, and text objects that take one character position each.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

// Raised for input the reader cannot accept and for files that cannot be read or written.
class ERtfError : public std::runtime_error
{
public:
    explicit ERtfError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message)
    {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// ---------------------------------------------------------------------------------------------
// Character attributes

enum TCharStyleBit : uint32_t
{
    afsBold = 1,
    afsItalic = 2,
    afsStrikeOut = 4,
    afsSuperscript = 8,
    afsSubscript = 16,
    afsCaps = 32,
    afsSmallCaps = 64,
    afsHidden = 128,
    afsDoubleStrike = 256,
};

struct TCharAttr
{
    int Font = 0;       // index into the document's font table
    int Size = 24;      // half points
    uint32_t Style = 0; // TCharStyleBit
    int Underline = 0;  // 0 none, 1 single, 2 double, 3 dotted, 4 words, 5 thick, 6 dash, 7 wave
    int Color = 0;      // colour-table index, 0 = automatic
    int Highlight = 0;  // colour-table index, 0 = none
    int CharStyle = -1; // \csN, -1 = none
    int Lang = -1;      // \langN, -1 = not given
    bool operator==(const TCharAttr&) const = default;
};

struct TRtfFont
{
    int Number = 0; // \fN as read; kept so that passed-through groups stay valid
    QString Name;
    int Charset = -1;  // \fcharsetN, -1 = not given
    int CodePage = -1; // \cpgN, -1 = not given
    QByteArray Family; // "froman", "fswiss", ... (empty = fnil)
    int Pitch = -1;
    bool operator==(const TRtfFont&) const = default;
};

struct TRtfColor
{
    bool Auto = true;
    int R = 0, G = 0, B = 0;
    bool operator==(const TRtfColor&) const = default;
};

// A stylesheet entry is carried as written; paragraphs and runs refer to it by number.
struct TRtfStyle
{
    int Number = 0;
    bool Character = false;
    QString Name;
    QByteArray Rtf; // the whole {...} group
};

// ---------------------------------------------------------------------------------------------
// Paragraph and table properties

enum TParAlign
{
    paLeft = 0,
    paCenter = 1,
    paRight = 2,
    paJustify = 3,
};

struct TTabStop
{
    int Pos = 0;
    int Kind = 0;   // 0 left, 1 center, 2 right, 3 decimal
    int Leader = 0; // 0 none, 1 dots, 2 hyphens, 3 underline, 4 thick, 5 equal
    bool operator==(const TTabStop&) const = default;
};

// Paragraph properties that a file gave explicitly, also where they equal the default.
enum TParGiven : uint32_t
{
    pgAlign = 1,
    pgLeftIndent = 2,
    pgRightIndent = 4,
    pgFirstIndent = 8,
    pgSpaceBefore = 16,
    pgSpaceAfter = 32,
    pgLineSpacing = 64,
    pgKeepTogether = 128,
    pgKeepNext = 256,
    pgPageBreakBefore = 512,
};

struct TParProps
{
    int Align = paLeft;
    int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
    int SpaceBefore = 0, SpaceAfter = 0;
    int LineSpacing = 0;
    int Style = 0;
    bool LineMulti = false;
    bool KeepTogether = false, KeepNext = false, PageBreakBefore = false;
    int ListOverride = 0; // \lsN, 0 = none
    int ListLevel = 0;
    int OutlineLevel = -1;
    // Shared between the copies a merge makes of a template's paragraph: most paragraphs of a large
    // document have the same stops.
    QList<TTabStop> Tabs;
    QByteArray Extra;        // borders, shading and other paragraph controls carried as written
    QByteArray OldNumbering; // the {\*\pn ...} group of old-style numbering, as written
    // TParGiven: written again even at their defaults, so that they still override the paragraph's
    // style as they did in the file.
    uint32_t Given = 0;
    bool operator==(const TParProps&) const = default;
};

struct TRowProps
{
    int Gap = 0;
    int Left = 0;
    int Align = paLeft;
    int Height = 0;
    bool HeaderRow = false;
    bool KeepTogether = false;
    QByteArray Extra; // row borders and paddings carried as written
    bool operator==(const TRowProps&) const = default;
};

struct TCellProps
{
    int Right = 0;    // \cellx, right boundary in twips
    int VAlign = 0;   // 0 top, 1 center, 2 bottom
    QByteArray Extra; // borders, shading and merging carried as written
    bool operator==(const TCellProps&) const = default;
};

// Properties that only a few paragraphs have (a table row's, a cell's): held apart, so that every
// other paragraph of a long document carries a pointer instead of their room. Read through a const
// paragraph, a paragraph without them gives the defaults; written, they are made.
template <class T> class TOutOfLine
{
public:
    TOutOfLine() = default;
    TOutOfLine(const TOutOfLine& o) : FValue(o.FValue ? std::make_unique<T>(*o.FValue) : nullptr) {}
    TOutOfLine(TOutOfLine&&) noexcept = default;
    TOutOfLine& operator=(const TOutOfLine& o)
    {
        if (this != &o)
            FValue = o.FValue ? std::make_unique<T>(*o.FValue) : nullptr;
        return *this;
    }
    TOutOfLine& operator=(TOutOfLine&&) noexcept = default;
    TOutOfLine& operator=(const T& v)
    {
        Edit() = v;
        return *this;
    }

    const T& operator*() const { return FValue ? *FValue : Defaults(); }
    const T* operator->() const { return &**this; }
    T& operator*() { return Edit(); }
    T* operator->() { return &Edit(); }

private:
    T& Edit()
    {
        if (!FValue)
            FValue = std::make_unique<T>();
        return *FValue;
    }
    static const T& Defaults()
    {
        static const T defaults;
        return defaults;
    }
    std::unique_ptr<T> FValue;
};

// ---------------------------------------------------------------------------------------------
// Text objects

enum TTextObjType
{
    wpobjMergeField, // start or end of a merge field
    wpobjImage,      // a picture, passed through byte for byte
    wpobjFormField,  // an input field such as a check box
    wpobjForeign,    // a field, object or shape of another program, kept as written
};

class TRtfTextObject
{
public:
    TTextObjType ObjType = wpobjForeign;
    // Merge fields: a start and an end object sharing a tag.
    bool IsEnd = false;
    int Tag = 0;
    QString Name;
    QString Params;
    QString Source;
    QString Extra; // option words, one per line; empty when there are none
    // Pictures: the \pict controls as written and the picture's bytes.
    QByteArray PictHeader;
    QByteArray PictData;
    QByteArray PictFormat; // "png", "jpeg", "emf", "wmf", "dib" or empty
    // Foreign objects: the whole group as written.
    QByteArray Raw;

    std::unique_ptr<TRtfTextObject> Clone() const { return std::make_unique<TRtfTextObject>(*this); }
    bool IsMergeStart() const { return ObjType == wpobjMergeField && !IsEnd; }
    bool IsMergeEnd() const { return ObjType == wpobjMergeField && IsEnd; }
};

// ---------------------------------------------------------------------------------------------
// Report bands

enum TParagraphType
{
    wpIsSTDPar,
    wpIsTable,
    wpIsTableRow,
    wpIsTableCell,
    wpIsReportGroup,
    wpIsReportHeaderBand,
    wpIsReportDataBand,
    wpIsReportFooterBand,
};

enum TParState : uint32_t
{
    wpstParError = 1,
    wpstParWarning = 2,
    // The merge filled merge fields here and left their objects out of the finished text; the
    // paragraph still counts as one that held fields when it comes to removing empty ones.
    wpstMergedFields = 4,
};

enum TWPShowOnPage
{
    wpmShowAll,
    wpmShowOdd,
    wpmShowEven,
    wpmShowFirst,
    wpmShowAllNotFirst,
    wpmShowOddNotFirst,
    wpmHide,
};

enum TWPBandOption : uint32_t
{
    wppStretchable = 1,
    wppKeepControl = 2,
    wppNewPageAfter = 4,
    wppNewPageBefore = 8,
    wppDontContinueTable = 16,
};

enum TWPBandCond : uint32_t
{
    wpmOutsideData = 1,
    wpmBetweenData = 2,
    wpmStretchedData = 4,
    wpmUseIfSelected = 8,
};

class TWPBand
{
public:
    QString Name;
    QString Alias;
    TWPShowOnPage ShowOnPage = wpmShowAll;
    uint32_t Options = 0; // TWPBandOption
    uint32_t Cond = 0;    // TWPBandCond
    QString PrepareCode;
    QString StartCode;
    QString FinishCode;
    QStringList BandOptions;
};

// ---------------------------------------------------------------------------------------------
// Sections

enum TWPSectionSelect : uint32_t
{
    wpsec_ResetPageNumber = 1,
    wpsec_ResetOutlineNums = 2,
};

struct TPageSetup
{
    int PaperW = 11906, PaperH = 16838;
    int MarginL = 1440, MarginR = 1440, MarginT = 1440, MarginB = 1440;
    bool Landscape = false;
    int HeaderY = 720, FooterY = 720;
    bool operator==(const TPageSetup&) const = default;
};

class TRtfSection
{
public:
    bool NewPage = true;     // \sbkpage (the default) against \sbknone
    uint32_t Select = 0;     // TWPSectionSelect
    int PageNumberStart = 1; // with wpsec_ResetPageNumber
    // A section laid out on a page of its own (a letter of a series whose template differs from
    // the document's page, a landscape appendix); otherwise it uses the document's page.
    bool HasPage = false;
    TPageSetup Page;
    QByteArray Extra; // columns and their spacing, carried as written
    bool operator==(const TRtfSection&) const = default;
};

class TRtfDocument;
class TRtfParList;

// ---------------------------------------------------------------------------------------------
// Paragraph

class TRtfParagraph
{
public:
    explicit TRtfParagraph(TRtfDocument* doc, TParagraphType type = wpIsSTDPar);
    ~TRtfParagraph();
    TRtfParagraph(const TRtfParagraph&) = delete;
    TRtfParagraph& operator=(const TRtfParagraph&) = delete;

    TRtfDocument* Document() const { return FDoc; }

    // Kind, marks and the band record of report paragraphs.
    TParagraphType ParagraphType() const { return FType; }
    void SetParagraphType(TParagraphType type) { FType = type; }
    bool HasState(TParState s) const { return (FState & s) != 0; }
    void AddState(TParState s) { FState |= s; }
    void ClearState(TParState s) { FState &= ~uint32_t(s); }
    TWPBand* Band(); // created on first use
    const TWPBand* BandIfAny() const { return FBand.get(); }

    // Characters, attributes and objects.
    int CharCount() const { return int(FText.size()); }
    QChar CharItem(int pos) const { return FText.at(pos); }
    const QString& Text() const { return FText; } // objects stand as U+FFFC
    QString Copy(int pos, int len) const { return FText.mid(pos, len); }
    TCharAttr CharAttr(int pos) const;
    uint32_t CharAttrIndex(int pos) const { return FRuns[RunAt(pos)].Attr; }
    void SetCharAttr(int pos, const TCharAttr& attr);
    TRtfTextObject* ObjectAt(int pos) const;
    bool IsPicture(int pos) const;
    bool HasObjects() const { return !FObjects.empty(); }
    // Case-sensitive search from a start position; -1 when absent.
    int Find(const QString& text, int from = 0) const;

    void Insert(int pos, const QString& text, const TCharAttr& attr);
    void InsertIndexed(int pos, const QString& text, uint32_t attrIndex);
    TRtfTextObject* InsertObject(int pos, std::unique_ptr<TRtfTextObject> obj, const TCharAttr& attr);
    TRtfTextObject* InsertObjectIndexed(int pos, std::unique_ptr<TRtfTextObject> obj, uint32_t attrIndex);
    void Delete(int pos, int len);
    // Moves one character with its attribute and object to a position of another paragraph.
    void MoveCharTo(int pos, TRtfParagraph* dest, int destPos);
    // The attribute of the paragraph mark: what an empty paragraph's line is set in.
    TCharAttr MarkAttr() const;
    uint32_t MarkAttrIndex() const { return FMarkAttr; }
    void SetMarkAttr(const TCharAttr& attr);
    void SetMarkAttrIndex(uint32_t index) { FMarkAttr = index; }
    // Appends text fast; used by the reader.
    void AppendRun(const char16_t* text, qsizetype n, uint32_t attrIndex);
    // Appends characters [from, to) of another paragraph of the same document, with their
    // attributes and copies of their objects.
    void AppendRange(const TRtfParagraph& src, int from, int to);
    // The same, the objects moved out of the other paragraph rather than copied: for rebuilding a
    // paragraph whose old content is dropped afterwards.
    void TakeRange(TRtfParagraph& src, int from, int to);
    // Gives back the room that appending left beyond the content, for a paragraph that is done.
    void Squeeze();
    // True when nothing but white space and merge-field objects remains and a merge field exists.
    bool IsEmptyFieldParagraph() const;
    // Exchanges characters, attributes and objects with another paragraph of the same document, so
    // that a paragraph rebuilt in one pass can take the place of its old content.
    void SwapContent(TRtfParagraph& other);

    // Properties.
    TParProps Props;
    TOutOfLine<TRowProps> RowProps;   // wpIsTableRow
    TOutOfLine<TCellProps> CellProps; // wpIsTableCell
    // Set on the first paragraph of every section after the first.
    std::shared_ptr<TRtfSection> SectionStart;

    // Tree.
    TRtfParagraph* Parent() const; // none for a paragraph at the top of its block
    TRtfParagraph* Container() const { return FParent; }
    TRtfParagraph* FirstChild() const { return FFirst; }
    TRtfParagraph* LastChild() const { return FLast; }
    TRtfParagraph* NextSibling() const { return FNext; }
    TRtfParagraph* PrevSibling() const { return FPrev; }
    int ChildCount() const;
    bool IsRoot() const { return FRoot; }
    // Next paragraph in document order. Group paragraphs are always entered; tables (with their
    // rows and cells) only when intoTables is true.
    TRtfParagraph* Next(bool intoTables) const;
    // The report group that holds this paragraph, if any.
    TRtfParagraph* EnclosingGroup() const;
    // Takes the paragraphs that follow this one out of its parent.
    TRtfParList CutFollowing();
    // Makes the given paragraphs the children of this one (after any it already has).
    void MakeChildren(TRtfParList list);
    // Places the given paragraphs right after this one, within its parent.
    void InsertAfter(TRtfParList list);
    void AppendChild(std::unique_ptr<TRtfParagraph> child);
    // Removes this paragraph (and its children) from the tree and frees it.
    void DeleteSelf();
    std::unique_ptr<TRtfParagraph> Detach();

    // A deep copy into another (or the same) document.
    std::unique_ptr<TRtfParagraph> CloneInto(TRtfDocument* doc) const;

private:
    friend class TRtfDocument;
    friend class TRtfParList;
    friend class TRtfTextBlock;
    void Adopt(TRtfDocument* doc);
    void InsertChildAfter(TRtfParagraph* after, TRtfParagraph* p); // takes ownership
    void Unlink();                                                 // leaves ownership with the caller

    // A long document holds hundreds of thousands of these records: the small members share words,
    // and the objects, which most paragraphs lack, cost a pointer where there are none.
    TRtfDocument* FDoc;
    TParagraphType FType;
    uint32_t FState = 0;
    uint32_t FMarkAttr = 0;
    bool FRoot = false;
    QString FText;
    // The characters' attributes as runs: each run starts at a position and lasts up to the next
    // run's start (the last one to the end of the text), and neighbours differ. A paragraph has one
    // or a few, where an index per character would cost four bytes a character.
    struct TAttrRun
    {
        int Start;
        uint32_t Attr;
    };
    // The runs, the one run of most paragraphs held in place of the pointer to the list (no
    // allocation), and a list only where there are more.
    class TRunList
    {
    public:
        TRunList() { FStore.One = TAttrRun{0, 0}; }
        TRunList(const TRunList& other) : TRunList() { *this = other; }
        TRunList& operator=(const TRunList& other)
        {
            if (this == &other)
                return *this;
            Free();
            if (other.FSize > 1) {
                FStore.Heap = new TAttrRun[other.FSize];
                std::copy(other.begin(), other.end(), FStore.Heap);
                FCap = other.FSize;
            } else {
                FStore.One = other.FSize ? other[0] : TAttrRun{0, 0};
            }
            FSize = other.FSize;
            return *this;
        }
        ~TRunList() { Free(); }
        size_t size() const { return FSize; }
        bool empty() const { return FSize == 0; }
        TAttrRun* begin() { return FCap ? FStore.Heap : &FStore.One; }
        TAttrRun* end() { return begin() + FSize; }
        const TAttrRun* begin() const { return FCap ? FStore.Heap : &FStore.One; }
        const TAttrRun* end() const { return begin() + FSize; }
        TAttrRun& operator[](size_t i) { return begin()[i]; }
        const TAttrRun& operator[](size_t i) const { return begin()[i]; }
        TAttrRun& back() { return begin()[FSize - 1]; }
        void push_back(TAttrRun r) { insert(FSize, r); }
        void insert(size_t at, TAttrRun r)
        {
            if (FSize == 0 && !FCap) {
                FStore.One = r;
                FSize = 1;
                return;
            }
            if (FSize + 1 > FCap)
                Grow(std::max<uint32_t>(4, FSize * 2));
            std::copy_backward(FStore.Heap + at, FStore.Heap + FSize, FStore.Heap + FSize + 1);
            FStore.Heap[at] = r;
            ++FSize;
        }
        void erase(size_t from, size_t to)
        {
            TAttrRun* data = begin();
            std::copy(data + to, data + FSize, data + from);
            FSize -= uint32_t(to - from);
            if (FCap && FSize <= 1) {
                const TAttrRun keep = FSize ? FStore.Heap[0] : TAttrRun{0, 0};
                Free();
                FStore.One = keep;
            }
        }
        void shrink_to_fit()
        {
            if (FCap > FSize && FSize > 1)
                Grow(FSize);
        }
        void swap(TRunList& other)
        {
            std::swap(FStore, other.FStore);
            std::swap(FSize, other.FSize);
            std::swap(FCap, other.FCap);
        }

    private:
        // A list of room for cap runs, holding the runs there are.
        void Grow(uint32_t cap)
        {
            auto* list = new TAttrRun[cap];
            std::copy(begin(), end(), list);
            if (FCap)
                delete[] FStore.Heap;
            FStore.Heap = list;
            FCap = cap;
        }
        void Free()
        {
            if (FCap)
                delete[] FStore.Heap;
            FCap = 0;
            FStore.One = TAttrRun{0, 0};
        }
        // A union of plain members copies as its bytes, whichever member is in use.
        union TStore {
            TAttrRun* Heap; // with FCap > 0
            TAttrRun One;   // with FCap == 0: the run, if FSize is 1
        } FStore;
        uint32_t FSize = 0;
        uint32_t FCap = 0;
    };
    TRunList FRuns;
    // The run that holds the character at pos (0 <= pos < CharCount()).
    size_t RunAt(int pos) const
    {
        const auto it = std::upper_bound(FRuns.begin(), FRuns.end(), pos,
                                         [](int p, const TAttrRun& r) { return p < r.Start; });
        return size_t(it - FRuns.begin()) - 1;
    }
    // Makes a run start at pos and returns its index (the run count when pos is the text's end).
    size_t SplitRuns(int pos);
    // Joins the runs from..to (indexes) with the run before each where their attributes agree.
    void JoinRuns(size_t from, size_t to);
    // The attributes of n characters inserted at pos, and of len characters removed from pos, done
    // before the text itself changes.
    void InsertAttr(int pos, int n, uint32_t attr);
    void EraseAttr(int pos, int len);
    // Each run's attribute taken through translate (to another document's attribute pool).
    template <typename F> void TranslateRuns(F translate);
    struct TObjRef
    {
        int Pos;
        std::unique_ptr<TRtfTextObject> Obj;
    };
    // The objects sorted by position, with the part of a vector's interface the paragraph uses; no
    // allocation while there are none.
    class TObjList
    {
    public:
        using TVec = std::vector<TObjRef>;
        TVec::iterator begin() const { return View().begin(); }
        TVec::iterator end() const { return View().end(); }
        bool empty() const { return !FList || FList->empty(); }
        TObjRef& back() const { return FList->back(); }
        void insert(TVec::iterator at, TObjRef r)
        {
            if (!FList) {
                FList = std::make_unique<TVec>();
                at = FList->begin(); // the list was empty, so at was its end
            }
            FList->insert(at, std::move(r));
        }
        void push_back(TObjRef r)
        {
            if (!FList)
                FList = std::make_unique<TVec>();
            FList->push_back(std::move(r));
        }
        void erase(TVec::iterator at)
        {
            FList->erase(at);
            DropEmpty();
        }
        template <typename P> void erase_if(P pred)
        {
            if (FList)
                std::erase_if(*FList, pred);
            DropEmpty();
        }
        void shrink_to_fit()
        {
            if (FList)
                FList->shrink_to_fit();
            DropEmpty();
        }
        void swap(TObjList& other) { FList.swap(other.FList); }

    private:
        // The list, or a shared empty one that nothing ever writes to.
        TVec& View() const
        {
            static TVec none;
            return FList ? *FList : none;
        }
        void DropEmpty()
        {
            if (FList && FList->empty())
                FList.reset();
        }
        std::unique_ptr<TVec> FList;
    };
    TObjList FObjects;
    std::unique_ptr<TWPBand> FBand;
    TRtfParagraph* FParent = nullptr;
    TRtfParagraph* FFirst = nullptr;
    TRtfParagraph* FLast = nullptr;
    TRtfParagraph* FNext = nullptr;
    TRtfParagraph* FPrev = nullptr;
};

// An owned run of sibling paragraphs that belongs to no parent.
class TRtfParList
{
public:
    TRtfParList() = default;
    TRtfParList(TRtfParList&& o) noexcept;
    TRtfParList& operator=(TRtfParList&& o) noexcept;
    ~TRtfParList();
    bool IsEmpty() const { return !FFirst; }
    TRtfParagraph* First() const { return FFirst; }
    int Count() const;
    void Append(std::unique_ptr<TRtfParagraph> p);

private:
    friend class TRtfParagraph;
    TRtfParagraph* FFirst = nullptr;
    TRtfParagraph* FLast = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Text blocks

enum TWPPagePropertyKind
{
    wpIsBody,
    wpIsHeader,
    wpIsFooter,
};

enum TWPPagePropertyRange
{
    wpraOnAllPages,
    wpraOnOddPages,
    wpraOnEvenPages,
    wpraOnFirstPage,
};

class TRtfTextBlock
{
public:
    TRtfTextBlock(TRtfDocument* doc, TWPPagePropertyKind kind, TWPPagePropertyRange range);
    TWPPagePropertyKind Kind;
    TWPPagePropertyRange Range;
    QString Name;
    int Section = 0;

    TRtfDocument* Document() const { return FDoc; }
    TRtfParagraph* Root() const { return FRoot.get(); }
    TRtfParagraph* FirstPar() const { return FRoot->FirstChild(); }
    TRtfParagraph* AppendPar(TParagraphType type = wpIsSTDPar);
    void Clear();
    bool IsEmpty() const; // no paragraph, or one paragraph without characters
    // The block's content as a stand-alone RTF document, and its replacement by one.
    QByteArray RtfText() const;
    void SetRtfText(const QByteArray& rtf);

private:
    friend class TRtfDocument;
    TRtfDocument* FDoc;
    std::unique_ptr<TRtfParagraph> FRoot;
};

// The header and footer blocks of a document, as the editor exposes them.
class TWPHeaderFooter
{
public:
    explicit TWPHeaderFooter(TRtfDocument* doc) : FDoc(doc) {}
    int Count() const;
    TRtfTextBlock* Items(int i) const;
    // The block of that kind and range, or none; name "*" matches any name.
    TRtfTextBlock* Find(TWPPagePropertyKind kind, TWPPagePropertyRange range, const QString& name = "*",
                        int section = 0) const;
    // As Find, but the block is created when missing.
    TRtfTextBlock* Get(TWPPagePropertyKind kind, TWPPagePropertyRange range, const QString& name = QString(),
                       int section = 0);

private:
    TRtfDocument* FDoc;
};

// ---------------------------------------------------------------------------------------------
// Document

class TRtfDocument
{
public:
    TRtfDocument();
    ~TRtfDocument();
    TRtfDocument(const TRtfDocument&) = delete;
    TRtfDocument& operator=(const TRtfDocument&) = delete;

    TRtfTextBlock* Body() const { return FBody.get(); }
    std::vector<std::unique_ptr<TRtfTextBlock>>& Blocks() { return FBlocks; } // headers, footers
    const std::vector<std::unique_ptr<TRtfTextBlock>>& Blocks() const { return FBlocks; }
    TWPHeaderFooter& HeaderFooter() { return FHeaderFooter; }
    TRtfTextBlock* AddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, int section = 0);

    // Font, colour and style tables; attribute pool.
    std::vector<TRtfFont> Fonts;
    std::vector<TRtfColor> Colors;
    std::vector<TRtfStyle> Styles;
    QList<QByteArray> ListTables; // \listtable, \listoverridetable as written
    int AnsiCodePage = 1252;
    int DefaultFont = 0;   // index into Fonts
    TCharAttr DefaultAttr; // the attribute \plain gives
    TPageSetup Page;
    TRtfSection FirstSection;
    bool FacingPages = false;

    // Index of a font with that name, added when missing.
    int FontIndex(const QString& name);
    int FontIndexByNumber(int number) const;
    int ColorIndex(const TRtfColor& c); // added when missing (never the automatic entry 0)
    uint32_t AttrIndex(const TCharAttr& attr);
    const TCharAttr& Attr(uint32_t index) const { return FAttrs[index]; }
    size_t AttrCount() const { return FAttrs.size(); }
    // The same attribute expressed in another document's tables.
    TCharAttr TranslateAttr(const TCharAttr& attr, const TRtfDocument* from);
    int TranslateFont(int index, const TRtfDocument* from);
    int TranslateColor(int index, const TRtfDocument* from);
    // A group kept as written, with its font and colour numbers made this document's.
    QByteArray TranslateRaw(const QByteArray& raw, const TRtfDocument* from);
    int NewTag()
    {
        // Past the integer limit tags repeat rather than overflow; no real document gets there.
        if (FLastTag < std::numeric_limits<int>::max())
            ++FLastTag;
        return FLastTag;
    }
    void NoteTag(int tag)
    {
        if (tag > FLastTag)
            FLastTag = tag;
    }

    // Empties the body and the header and footer blocks; styles and page setup stay unless asked.
    void Clear(bool clearStyles = false, bool clearPageInfo = false);
    // Adds another document's body and its header and footer blocks (after this one's own);
    // with asNewSection the added text starts a section of its own, which is returned.
    TRtfSection* Append(const TRtfDocument& other, bool asNewSection, bool newPage);

    // A cap on the paragraphs, 0 for none. The reader sets one while it reads a file from outside,
    // so that a hostile file cannot fill memory; a document the program builds from its own case
    // has none, however large the case.
    // LimitParagraphs(n) allows n paragraphs more than the document holds now; 0 lifts the cap.
    void LimitParagraphs(int more)
    {
        FParAllowed = more;
        FParLimit = more > 0 ? FParCount + more : 0;
    }
    int ParagraphsAllowed() const { return FParAllowed; }
    // Cells of one table row: the reader refuses a row with more, and the writer carries the cells
    // beyond it over into rows of their own, so that what is written always reads again.
    static constexpr int MaxRowCells = 1000;
    int ParagraphCount() const { return FParCount; }

private:
    friend class TRtfParagraph;
    // The counters come first: the body's root paragraph counts itself while being made.
    int FLastTag = 0;
    int FParCount = 0;
    int FParLimit = 0;   // the count past which no paragraph is made; 0 for none
    int FParAllowed = 0; // the paragraphs the cap allowed, for the message
    std::unique_ptr<TRtfTextBlock> FBody;
    std::vector<std::unique_ptr<TRtfTextBlock>> FBlocks;
    TWPHeaderFooter FHeaderFooter;
    std::vector<TCharAttr> FAttrs;
    struct THash
    {
        size_t operator()(const TCharAttr& a) const;
    };
    std::unordered_map<TCharAttr, uint32_t, THash> FAttrMap;
};
