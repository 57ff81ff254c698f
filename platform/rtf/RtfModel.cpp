/*
 * A tree model of an RTF document and the editing operations on it. A TRtfParagraph keeps its text
 * in FText, with each object as an U+FFFC character, plus attribute runs sorted by start position
 * and an object list sorted by Pos. The runs hold indexes into the document's table of interned
 * TCharAttr values. Paragraphs link to their siblings in both directions under a parent, and each
 * TRtfTextBlock hides a flagged root paragraph above its top level. TRtfDocument owns the body and
 * header/footer blocks, interns attributes, and counts paragraphs against a limit. Content that
 * crosses documents passes through TranslateAttr, TranslateFont, TranslateColor and TranslateRaw
 * in Adopt, CloneInto, MoveCharTo and Append. TRtfParList owns a detached chain and frees whatever
 * is left in it.
 */
#include "platform/rtf/RtfModel.h"

#include "platform/rtf/RtfLists.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <algorithm>
#include <set>

namespace {
// A position holding this character but no entry in the object list is plain text; AppendRangeOf
// and Find both depend on that difference.
const QChar ObjectChar(0xFFFC);

// A font of the table by its name, in any letter case; -1 when there is none.
int FontByName(const std::vector<TRtfFont>& fonts, const QString& name)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A \fN number no font of the table uses.
int FreeFontNumber(const std::vector<TRtfFont>& fonts)
{
    // The result is one above the highest number in use, so gaps are never refilled: numbers 0 and
    // 3 give 4, and an empty table gives 0.
    int number = 0;
    for (const auto& f : fonts)
        number = std::max(number, f.Number + 1);
    return number;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TRtfParagraph

TRtfParagraph::TRtfParagraph(TRtfDocument* doc, TParagraphType type) : FDoc(doc), FType(type)
{
    // A limit of zero or less means no limit. Otherwise construction throws before the paragraph
    // is counted, so a failed construction leaves the count as it was.
    if (FDoc->FParLimit > 0 && FDoc->FParCount >= FDoc->FParLimit)
        throw ERtfError(
            QStringLiteral("Dokumentet har för många stycken (fler än %1).").arg(FDoc->FParAllowed));
    ++FDoc->FParCount;
}

TRtfParagraph::~TRtfParagraph()
{
    // Children are deleted with their own subtrees, and then this paragraph is counted off its
    // document. The destructor does not unlink the paragraph from its parent; DeleteSelf and
    // Detach call Unlink first.
    TRtfParagraph* c = FFirst;
    while (c) {
        TRtfParagraph* n = c->FNext;
        delete c;
        c = n;
    }
    --FDoc->FParCount;
}

TWPBand* TRtfParagraph::Band()
{
    // The band is created on the first call and kept from then on.
    if (!FBand)
        FBand = std::make_unique<TWPBand>();
    return FBand.get();
}

TCharAttr TRtfParagraph::CharAttr(int pos) const
{
    return FDoc->Attr(CharAttrIndex(pos));
}

void TRtfParagraph::SetCharAttr(int pos, const TCharAttr& attr)
{
    // Splitting at pos and at pos + 1 gives the one character a run of its own, and the join then
    // merges it with equal neighbours on either side. With one run {0:1}, setting position 2 to
    // attribute 2 gives {0:1},{2:2},{3:1}. Setting it back to 1 merges all three into {0:1} again.
    if (pos < 0 || pos >= CharCount())
        return;
    const uint32_t index = FDoc->AttrIndex(attr);
    const size_t k = SplitRuns(pos);
    SplitRuns(pos + 1);
    FRuns[k].Attr = index;
    JoinRuns(k, k + 1);
}

size_t TRtfParagraph::SplitRuns(int pos)
{
    // At or past the end of the text the result is FRuns.size(), the index a new run would take.
    if (pos >= FText.size())
        return FRuns.size();
    const size_t k = RunAt(pos);
    // pos already starts a run, so nothing is split.
    if (FRuns[k].Start == pos)
        return k;
    // The new run starts at pos and copies the attribute of the run it cuts.
    FRuns.insert(k + 1, TAttrRun{pos, FRuns[k].Attr});
    return k + 1;
}

void TRtfParagraph::JoinRuns(size_t from, size_t to)
{
    // From the back, so that a removal moves none of the indexes still to be looked at.
    for (size_t i = std::min(to + 1, FRuns.size()); i-- > std::max<size_t>(from, 1);)
        if (FRuns[i].Attr == FRuns[i - 1].Attr)
            FRuns.erase(i, i + 1);
}

void TRtfParagraph::InsertAttr(int pos, int n, uint32_t attr)
{
    // Callers run this before the text itself is inserted, so FText.size() is still the old
    // length.
    if (n <= 0)
        return;
    if (pos >= FText.size()) {
        // Appending, the common case, touches the last run only.
        if (FRuns.empty() || FRuns.back().Attr != attr)
            FRuns.push_back(TAttrRun{int(FText.size()), attr});
        return;
    }
    // For example, with runs {0:1} over four characters, inserting two characters of attribute 2
    // at 2 splits to {0:1},{2:1}, shifts to {0:1},{4:1} and inserts to {0:1},{2:2},{4:1}.
    const size_t k = SplitRuns(pos);
    for (size_t j = k; j < FRuns.size(); ++j)
        FRuns[j].Start += n;
    FRuns.insert(k, TAttrRun{pos, attr});
    JoinRuns(k, k + 1);
}

void TRtfParagraph::EraseAttr(int pos, int len)
{
    // The runs that lie wholly inside [pos, pos + len) are removed and later ones move back by
    // len. The run that now starts at pos is then merged with the one before it when both share an
    // attribute.
    const size_t a = SplitRuns(pos);
    const size_t b = SplitRuns(pos + len);
    FRuns.erase(a, b);
    for (size_t j = a; j < FRuns.size(); ++j)
        FRuns[j].Start -= len;
    JoinRuns(a, a);
}

template <typename F> void TRtfParagraph::TranslateRuns(F translate)
{
    // Each index is rewritten in place through translate; the join over the whole list then merges
    // neighbours that became equal.
    for (auto& r : FRuns)
        translate(r.Attr);
    // Two attributes of the other document may be one in this.
    JoinRuns(1, FRuns.size());
}

TCharAttr TRtfParagraph::MarkAttr() const
{
    return FDoc->Attr(FMarkAttr);
}

void TRtfParagraph::SetMarkAttr(const TCharAttr& attr)
{
    FMarkAttr = FDoc->AttrIndex(attr);
}

TRtfTextObject* TRtfParagraph::ObjectAt(int pos) const
{
    // A binary search on the Pos-sorted list; null when no object sits at pos.
    auto it = std::lower_bound(FObjects.begin(), FObjects.end(), pos,
                               [](const TObjRef& r, int p) { return r.Pos < p; });
    if (it != FObjects.end() && it->Pos == pos)
        return it->Obj.get();
    return nullptr;
}

bool TRtfParagraph::IsPicture(int pos) const
{
    const TRtfTextObject* o = ObjectAt(pos);
    return o && o->ObjType == wpobjImage;
}

int TRtfParagraph::Find(const QString& text, int from) const
{
    // An empty search text, or a from outside the text, gives -1. Matching is case-sensitive.
    if (text.isEmpty() || from < 0 || from >= FText.size())
        return -1;
    int pos = from;
    for (;;) {
        pos = int(FText.indexOf(text, pos, Qt::CaseSensitive));
        if (pos < 0)
            return -1;
        // An object's stand-in character never matches text.
        bool hitsObject = false;
        if (text.contains(ObjectChar)) {
            for (int i = 0; i < text.size(); ++i)
                if (text[i] == ObjectChar && ObjectAt(pos + i))
                    hitsObject = true;
        }
        if (!hitsObject)
            return pos;
        ++pos;
    }
}

void TRtfParagraph::Insert(int pos, const QString& text, const TCharAttr& attr)
{
    InsertIndexed(pos, text, FDoc->AttrIndex(attr));
}

void TRtfParagraph::InsertIndexed(int pos, const QString& text, uint32_t attrIndex)
{
    if (text.isEmpty())
        return;
    // pos is clamped into the text. The runs are updated before the text because InsertAttr needs
    // the old length.
    pos = std::clamp(pos, 0, CharCount());
    InsertAttr(pos, int(text.size()), attrIndex);
    FText.insert(pos, text);
    // Appending moves no object, so a paragraph built from its end costs time in its length only.
    if (!FObjects.empty() && FObjects.back().Pos >= pos)
        for (auto& r : FObjects)
            if (r.Pos >= pos)
                r.Pos += int(text.size());
}

TRtfTextObject* TRtfParagraph::InsertObject(int pos, std::unique_ptr<TRtfTextObject> obj,
                                            const TCharAttr& attr)
{
    return InsertObjectIndexed(pos, std::move(obj), FDoc->AttrIndex(attr));
}

TRtfTextObject* TRtfParagraph::InsertObjectIndexed(int pos, std::unique_ptr<TRtfTextObject> obj,
                                                   uint32_t attrIndex)
{
    pos = std::clamp(pos, 0, CharCount());
    InsertIndexed(pos, QString(ObjectChar), attrIndex);
    if (obj->ObjType == wpobjMergeField)
        FDoc->NoteTag(obj->Tag);
    auto it = std::lower_bound(FObjects.begin(), FObjects.end(), pos,
                               [](const TObjRef& r, int p) { return r.Pos < p; });
    TRtfTextObject* raw = obj.get();
    FObjects.insert(it, TObjRef{pos, std::move(obj)});
    return raw;
}

void TRtfParagraph::Delete(int pos, int len)
{
    // A negative pos shortens len by the part before zero, so pos -2 with len 5 deletes characters
    // 0 to 2. len is also cut at the end of the text, and nothing happens when it drops to zero or
    // below.
    if (pos < 0) {
        len += pos;
        pos = 0;
    }
    len = std::min(len, CharCount() - pos);
    if (len <= 0)
        return;
    EraseAttr(pos, len);
    FText.remove(pos, len);
    if (FText.isEmpty())
        ClearState(wpstMergedFields); // nothing of the fields' text is left
    // Objects inside the deleted range leave the list, and later ones move back by len.
    FObjects.erase_if([&](const TObjRef& r) { return r.Pos >= pos && r.Pos < pos + len; });
    for (auto& r : FObjects)
        if (r.Pos >= pos + len)
            r.Pos -= len;
}

void TRtfParagraph::MoveCharTo(int pos, TRtfParagraph* dest, int destPos)
{
    if (pos < 0 || pos >= CharCount())
        return;
    const TCharAttr attr = CharAttr(pos);
    const QChar ch = FText.at(pos);
    std::unique_ptr<TRtfTextObject> obj;
    // The object is taken out of the list before Delete, which would otherwise remove it together
    // with the character.
    for (auto it = FObjects.begin(); it != FObjects.end(); ++it)
        if (it->Pos == pos) {
            obj = std::move(it->Obj);
            FObjects.erase(it);
            break;
        }
    Delete(pos, 1);
    // Deleting the character moved later positions back by one. Moving position 1 to destPos 4 in
    // the same paragraph therefore inserts at 3, in front of the character that used to be at 4.
    if (dest == this && destPos > pos)
        --destPos;
    // In another document, the attribute and the object's raw RTF are translated, so that font and
    // colour numbers name the same things there.
    const TCharAttr destAttr = dest->FDoc == FDoc ? attr : dest->FDoc->TranslateAttr(attr, FDoc);
    if (obj && dest->FDoc != FDoc)
        obj->Raw = dest->FDoc->TranslateRaw(obj->Raw, FDoc);
    if (obj)
        dest->InsertObject(destPos, std::move(obj), destAttr);
    else
        dest->Insert(destPos, QString(ch), destAttr);
}

void TRtfParagraph::AppendRun(const char16_t* text, qsizetype n, uint32_t attrIndex)
{
    // Runs first and then text, as in InsertIndexed. Appending shifts no object, so the object
    // list is left alone.
    InsertAttr(int(FText.size()), int(n), attrIndex);
    FText.append(QStringView(text, n));
}

namespace {

// The slot of the object at a position of a paragraph's sorted object list, or null.
template <typename TList> auto* ObjectSlot(TList& objects, int pos)
{
    auto it =
        std::lower_bound(objects.begin(), objects.end(), pos, [](const auto& r, int p) { return r.Pos < p; });
    // A slot whose object has already been moved out counts as empty, like a position with no
    // object.
    return it != objects.end() && it->Pos == pos && it->Obj ? &*it : nullptr;
}

// Appends characters [from, to) of src to dest in runs of one attribute; objectAt(i) hands over
// the object at an object character (a copy, or the object itself), or null where it has none.
template <typename TObjectAt>
void AppendRangeOf(TRtfParagraph& dest, const TRtfParagraph& src, const QString& text, int from, int to,
                   TObjectAt objectAt)
{
    int i = from;
    while (i < to) {
        if (text.at(i) == ObjectChar) {
            if (std::unique_ptr<TRtfTextObject> o = objectAt(i)) {
                dest.InsertObjectIndexed(dest.CharCount(), std::move(o), src.CharAttrIndex(i));
                ++i;
                continue;
            }
        }
        const uint32_t attr = src.CharAttrIndex(i);
        int j = i + 1;
        while (j < to && text.at(j) != ObjectChar && src.CharAttrIndex(j) == attr)
            ++j;
        dest.AppendRun(reinterpret_cast<const char16_t*>(text.utf16()) + i, j - i, attr);
        i = j;
    }
}

} // namespace

void TRtfParagraph::AppendRange(const TRtfParagraph& src, int from, int to)
{
    // Objects are cloned, so src keeps its text, runs and objects.
    AppendRangeOf(*this, src, src.FText, from, to, [&](int i) {
        TRtfTextObject* o = src.ObjectAt(i);
        return o ? o->Clone() : std::unique_ptr<TRtfTextObject>();
    });
}

void TRtfParagraph::TakeRange(TRtfParagraph& src, int from, int to)
{
    if (src.FDoc != FDoc)
        throw ERtfError(QStringLiteral("Stycken ur olika dokument kan inte byta innehåll."));
    // Objects are moved out of src and leave empty slots. src keeps its text and runs, and
    // ObjectSlot then treats those positions as holding no object.
    AppendRangeOf(*this, src, src.FText, from, to, [&](int i) {
        auto* slot = ObjectSlot(src.FObjects, i);
        return slot ? std::move(slot->Obj) : std::unique_ptr<TRtfTextObject>();
    });
}

void TRtfParagraph::Squeeze()
{
    // Gives back spare capacity of the text, runs and object list.
    FText.squeeze();
    FRuns.shrink_to_fit();
    FObjects.shrink_to_fit();
}

void TRtfParagraph::SwapContent(TRtfParagraph& other)
{
    // Only text, runs and objects change places; state, properties, band and children stay. Both
    // paragraphs must share a document because the run indexes point into its attribute table.
    if (other.FDoc != FDoc)
        throw ERtfError(QStringLiteral("Stycken ur olika dokument kan inte byta innehåll."));
    FText.swap(other.FText);
    FRuns.swap(other.FRuns);
    FObjects.swap(other.FObjects);
}

bool TRtfParagraph::IsEmptyFieldParagraph() const
{
    // True only when every object is a merge field, at least one field is present or the state
    // flag is set, and every other character is whitespace. An empty paragraph with
    // wpstMergedFields set is therefore true.
    bool field = HasState(wpstMergedFields);
    for (const auto& r : FObjects) {
        if (r.Obj->ObjType != wpobjMergeField)
            return false;
        field = true;
    }
    if (!field)
        return false;
    for (int i = 0; i < FText.size(); ++i) {
        const QChar c = FText.at(i);
        if (c == ObjectChar && ObjectAt(i))
            continue;
        if (!c.isSpace())
            return false;
    }
    return true;
}

TRtfParagraph* TRtfParagraph::Parent() const
{
    // The root paragraph of a block is hidden, so its children report no parent.
    return (FParent && !FParent->FRoot) ? FParent : nullptr;
}

int TRtfParagraph::ChildCount() const
{
    int n = 0;
    for (TRtfParagraph* c = FFirst; c; c = c->FNext)
        ++n;
    return n;
}

TRtfParagraph* TRtfParagraph::Next(bool intoTables) const
{
    // The walk goes in pre-order. Groups, rows and cells with children are always entered, tables
    // only with intoTables. Otherwise the walk climbs until some ancestor has a next sibling and
    // stops at the block's root. From the last paragraph of the last cell of a table's last row,
    // it climbs to the table and returns the table's next sibling.
    const bool enter = FType == wpIsReportGroup || FType == wpIsTableRow || FType == wpIsTableCell ||
                       (FType == wpIsTable && intoTables);
    if (enter && FFirst)
        return FFirst;
    const TRtfParagraph* p = this;
    while (p) {
        if (p->FNext)
            return p->FNext;
        p = p->FParent;
        if (!p || p->FRoot)
            return nullptr;
    }
    return nullptr;
}

TRtfParagraph* TRtfParagraph::EnclosingGroup() const
{
    for (TRtfParagraph* p = Parent(); p; p = p->Parent())
        if (p->FType == wpIsReportGroup)
            return p;
    return nullptr;
}

void TRtfParagraph::Unlink()
{
    // A paragraph with no parent is already detached. Otherwise the neighbours and the parent's
    // first and last pointers are relinked around it, and its own links are cleared.
    if (!FParent)
        return;
    if (FPrev)
        FPrev->FNext = FNext;
    else
        FParent->FFirst = FNext;
    if (FNext)
        FNext->FPrev = FPrev;
    else
        FParent->FLast = FPrev;
    FParent = FNext = FPrev = nullptr;
}

void TRtfParagraph::InsertChildAfter(TRtfParagraph* after, TRtfParagraph* p)
{
    // A null after puts p first. A paragraph from another document is adopted, so that its
    // attribute indexes and raw groups fit this tree's document.
    p->FParent = this;
    p->FPrev = after;
    p->FNext = after ? after->FNext : FFirst;
    if (p->FNext)
        p->FNext->FPrev = p;
    else
        FLast = p;
    if (after)
        after->FNext = p;
    else
        FFirst = p;
    if (p->FDoc != FDoc)
        p->Adopt(FDoc);
}

void TRtfParagraph::Adopt(TRtfDocument* doc)
{
    TRtfDocument* from = FDoc;
    if (from == doc)
        return;
    // The map makes sure each distinct attribute index is translated and interned only once. Runs,
    // the mark attribute, objects' raw RTF and the raw paragraph properties are rewritten, the
    // paragraph moves from one document's count to the other's, and children are adopted in turn.
    std::unordered_map<uint32_t, uint32_t> map;
    auto translate = [&](uint32_t& a) {
        auto it = map.find(a);
        if (it == map.end())
            it = map.emplace(a, doc->AttrIndex(doc->TranslateAttr(from->Attr(a), from))).first;
        a = it->second;
    };
    TranslateRuns(translate);
    translate(FMarkAttr);
    for (auto& r : FObjects)
        r.Obj->Raw = doc->TranslateRaw(r.Obj->Raw, from);
    Props.Extra = doc->TranslateRaw(Props.Extra, from);
    Props.OldNumbering = doc->TranslateRaw(Props.OldNumbering, from);
    --from->FParCount;
    ++doc->FParCount;
    FDoc = doc;
    for (TRtfParagraph* c = FFirst; c; c = c->FNext)
        c->Adopt(doc);
}

TRtfParList TRtfParagraph::CutFollowing()
{
    TRtfParList list;
    // Without a parent or a following sibling the list is empty. Otherwise every later sibling
    // passes to the list, parentless, and this paragraph becomes its parent's last child.
    if (!FParent || !FNext)
        return list;
    list.FFirst = FNext;
    list.FLast = FParent->FLast;
    FParent->FLast = this;
    FNext = nullptr;
    list.FFirst->FPrev = nullptr;
    for (TRtfParagraph* p = list.FFirst; p; p = p->FNext)
        p->FParent = nullptr;
    return list;
}

void TRtfParagraph::MakeChildren(TRtfParList list)
{
    // Each paragraph is appended after the current last child through InsertChildAfter, so
    // paragraphs from another document are adopted. The list ends empty, and its destructor then
    // frees nothing.
    TRtfParagraph* after = FLast;
    while (TRtfParagraph* p = list.FFirst) {
        list.FFirst = p->FNext;
        p->FNext = p->FPrev = nullptr;
        InsertChildAfter(after, p);
        after = p;
    }
    list.FLast = nullptr;
}

void TRtfParagraph::InsertAfter(TRtfParList list)
{
    if (!FParent)
        return; // a detached paragraph has no place to put them; the list frees them
    // The list's paragraphs follow this one in their own order, under the same parent.
    TRtfParagraph* after = this;
    while (TRtfParagraph* p = list.FFirst) {
        list.FFirst = p->FNext;
        p->FNext = p->FPrev = nullptr;
        FParent->InsertChildAfter(after, p);
        after = p;
    }
    list.FLast = nullptr;
}

void TRtfParagraph::AppendChild(std::unique_ptr<TRtfParagraph> child)
{
    InsertChildAfter(FLast, child.release());
}

std::unique_ptr<TRtfParagraph> TRtfParagraph::Detach()
{
    // The caller now owns the paragraph, which has no parent or siblings.
    Unlink();
    return std::unique_ptr<TRtfParagraph>(this);
}

void TRtfParagraph::DeleteSelf()
{
    // After this call the object and its whole subtree are gone.
    Unlink();
    delete this;
}

std::unique_ptr<TRtfParagraph> TRtfParagraph::CloneInto(TRtfDocument* doc) const
{
    // The copy counts against doc's paragraph limit, so its construction may throw. State, text,
    // runs and mark attribute are copied, and in another document the attribute indexes are
    // translated there through a per-call cache.
    auto p = std::make_unique<TRtfParagraph>(doc, FType);
    p->FState = FState;
    p->FText = FText;
    p->FRuns = FRuns;
    p->FMarkAttr = FMarkAttr;
    if (doc != FDoc) {
        std::unordered_map<uint32_t, uint32_t> map;
        auto translate = [&](uint32_t& a) {
            auto it = map.find(a);
            if (it == map.end())
                it = map.emplace(a, doc->AttrIndex(doc->TranslateAttr(FDoc->Attr(a), FDoc))).first;
            a = it->second;
        };
        p->TranslateRuns(translate);
        translate(p->FMarkAttr);
    }
    // Objects are cloned in list order, so the Pos order holds in the copy. Merge-field tags are
    // noted in the target document.
    for (const auto& r : FObjects) {
        p->FObjects.push_back(TObjRef{r.Pos, r.Obj->Clone()});
        if (doc != FDoc)
            p->FObjects.back().Obj->Raw = doc->TranslateRaw(r.Obj->Raw, FDoc);
        if (r.Obj->ObjType == wpobjMergeField)
            doc->NoteTag(r.Obj->Tag);
    }
    if (FBand)
        p->FBand = std::make_unique<TWPBand>(*FBand);
    p->Props = Props;
    // TranslateRaw returns its input unchanged when doc is this paragraph's own document, so these
    // lines are correct in both cases.
    p->Props.Extra = doc->TranslateRaw(Props.Extra, FDoc);
    p->Props.OldNumbering = doc->TranslateRaw(Props.OldNumbering, FDoc);
    p->RowProps = RowProps;
    p->CellProps = CellProps;
    // The section gets its own copy, so that a change to the clone's section leaves the original
    // alone.
    if (SectionStart)
        p->SectionStart = std::make_shared<TRtfSection>(*SectionStart);
    // Children are cloned recursively and appended in order.
    for (TRtfParagraph* c = FFirst; c; c = c->FNext)
        p->AppendChild(c->CloneInto(doc));
    return p;
}

// ---------------------------------------------------------------------------------------------
// TRtfParList

TRtfParList::TRtfParList(TRtfParList&& o) noexcept : FFirst(o.FFirst), FLast(o.FLast)
{
    // The source is left empty, so only one list frees the chain.
    o.FFirst = o.FLast = nullptr;
}

TRtfParList& TRtfParList::operator=(TRtfParList&& o) noexcept
{
    if (this != &o) {
        // The chain this list already holds is freed before the other's is taken.
        this->~TRtfParList();
        FFirst = o.FFirst;
        FLast = o.FLast;
        o.FFirst = o.FLast = nullptr;
    }
    return *this;
}

TRtfParList::~TRtfParList()
{
    // Each paragraph still in the list is deleted with its children.
    TRtfParagraph* p = FFirst;
    while (p) {
        TRtfParagraph* n = p->FNext;
        p->FNext = p->FPrev = nullptr;
        delete p;
        p = n;
    }
    FFirst = FLast = nullptr;
}

int TRtfParList::Count() const
{
    int n = 0;
    for (TRtfParagraph* p = FFirst; p; p = p->FNext)
        ++n;
    return n;
}

void TRtfParList::Append(std::unique_ptr<TRtfParagraph> p)
{
    // The parent stays unset; MakeChildren or InsertAfter give the paragraphs a place.
    TRtfParagraph* raw = p.release();
    raw->FPrev = FLast;
    raw->FNext = nullptr;
    if (FLast)
        FLast->FNext = raw;
    else
        FFirst = raw;
    FLast = raw;
}

// ---------------------------------------------------------------------------------------------
// TRtfTextBlock

TRtfTextBlock::TRtfTextBlock(TRtfDocument* doc, TWPPagePropertyKind kind, TWPPagePropertyRange range)
    : Kind(kind), Range(range), FDoc(doc), FRoot(std::make_unique<TRtfParagraph>(doc))
{
    // The root is the only paragraph of a block with this flag, and Parent and Next stop at it. It
    // is counted in the document's paragraph count like any other.
    FRoot->FRoot = true;
}

TRtfParagraph* TRtfTextBlock::AppendPar(TParagraphType type)
{
    // The paragraph is appended as the block's last top-level paragraph and remains owned by the
    // root.
    auto p = std::make_unique<TRtfParagraph>(FDoc, type);
    TRtfParagraph* raw = p.get();
    FRoot->AppendChild(std::move(p));
    return raw;
}

void TRtfTextBlock::Clear()
{
    // Top-level paragraphs are deleted one at a time from the front, each with its subtree.
    while (TRtfParagraph* p = FRoot->FirstChild())
        p->DeleteSelf();
}

bool TRtfTextBlock::IsEmpty() const
{
    TRtfParagraph* p = FRoot->FirstChild();
    // A block counts as empty with no paragraphs, or with a single standard paragraph that has no
    // characters.
    return !p || (!p->NextSibling() && p->ParagraphType() == wpIsSTDPar && p->CharCount() == 0);
}

QByteArray TRtfTextBlock::RtfText() const
{
    // The block is written through a temporary document that carries copies of this document's
    // tables. Cloning into it translates the attribute indexes into the temporary's own table.
    TRtfDocument tmp;
    tmp.Fonts = FDoc->Fonts;
    tmp.Colors = FDoc->Colors;
    tmp.Styles = FDoc->Styles;
    tmp.ListTables = FDoc->ListTables;
    tmp.AnsiCodePage = FDoc->AnsiCodePage;
    tmp.DefaultFont = FDoc->DefaultFont;
    tmp.DefaultAttr = FDoc->DefaultAttr;
    tmp.Page = FDoc->Page;
    for (TRtfParagraph* p = FirstPar(); p; p = p->NextSibling())
        tmp.Body()->Root()->AppendChild(p->CloneInto(&tmp));
    return TRtfWriter().Write(tmp);
}

void TRtfTextBlock::SetRtfText(const QByteArray& rtf)
{
    TRtfDocument tmp;
    // The text is parsed before Clear, so if Read throws the block keeps its content. The next
    // sibling is read before Detach clears the links, and section starts are dropped. Each
    // paragraph is adopted into this document as it is appended.
    TRtfReader().Read(rtf, tmp);
    Clear();
    TRtfParagraph* p = tmp.Body()->FirstPar();
    while (p) {
        TRtfParagraph* n = p->NextSibling();
        p->SectionStart.reset();
        FRoot->AppendChild(p->Detach());
        p = n;
    }
}

// ---------------------------------------------------------------------------------------------
// TWPHeaderFooter

int TWPHeaderFooter::Count() const
{
    // The header/footer view holds no blocks of its own; it reads the document's list, body
    // excluded. Items does not check its index.
    return int(FDoc->Blocks().size());
}

TRtfTextBlock* TWPHeaderFooter::Items(int i) const
{
    return FDoc->Blocks()[size_t(i)].get();
}

TRtfTextBlock* TWPHeaderFooter::Find(TWPPagePropertyKind kind, TWPPagePropertyRange range,
                                     const QString& name, int section) const
{
    // A name of "*" matches any name. The first match in list order wins.
    for (const auto& b : FDoc->Blocks())
        if (b->Kind == kind && b->Range == range && b->Section == section &&
            (name == QLatin1String("*") || b->Name == name))
            return b.get();
    return nullptr;
}

TRtfTextBlock* TWPHeaderFooter::Get(TWPPagePropertyKind kind, TWPPagePropertyRange range, const QString& name,
                                    int section)
{
    if (TRtfTextBlock* b = Find(kind, range, name, section))
        return b;
    // When no block matches, one is created and named.
    TRtfTextBlock* b = FDoc->AddBlock(kind, range, section);
    b->Name = name;
    return b;
}

// ---------------------------------------------------------------------------------------------
// TRtfDocument

size_t TRtfDocument::THash::operator()(const TCharAttr& a) const
{
    // The fields are combined with shifts and XORs. CharStyle and Lang are offset by one so that
    // their -1 default contributes zero.
    size_t h = size_t(a.Font) * 1000003u;
    h ^= size_t(a.Size) * 9176u + (h << 6) + (h >> 2);
    h ^= size_t(a.Style) * 31u + (h << 6) + (h >> 2);
    h ^= size_t(a.Underline) + size_t(a.Color) * 131u + size_t(a.Highlight) * 8191u + (h << 6) + (h >> 2);
    h ^= size_t(a.CharStyle + 1) * 524287u + size_t(a.Lang + 1) * 65599u + (h << 6) + (h >> 2);
    return h;
}

TRtfDocument::TRtfDocument()
    : FBody(std::make_unique<TRtfTextBlock>(this, wpIsBody, wpraOnAllPages)), FHeaderFooter(this)
{
    // No charset: text under the default font is read in the document's code page.
    Fonts.push_back(TRtfFont{0, QStringLiteral("Times New Roman"), -1, -1, "froman", 2});
    Colors.push_back(TRtfColor{});
    FAttrs.push_back(DefaultAttr);
    FAttrMap.emplace(DefaultAttr, 0);
}

TRtfDocument::~TRtfDocument()
{
    // Blocks hold paragraphs that count themselves off this document while it still exists.
    FBlocks.clear();
    FBody.reset();
}

TRtfTextBlock* TRtfDocument::AddBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, int section)
{
    FBlocks.push_back(std::make_unique<TRtfTextBlock>(this, kind, range));
    FBlocks.back()->Section = section;
    return FBlocks.back().get();
}

int TRtfDocument::FontIndex(const QString& name)
{
    // A name found in any letter case is reused. A new font gets the next free \f number and
    // charset 0.
    const int found = FontByName(Fonts, name);
    if (found >= 0)
        return found;
    Fonts.push_back(TRtfFont{FreeFontNumber(Fonts), name, 0, -1, QByteArray(), -1});
    return int(Fonts.size() - 1);
}

int TRtfDocument::FontIndexByNumber(int number) const
{
    for (size_t i = 0; i < Fonts.size(); ++i)
        if (Fonts[i].Number == number)
            return int(i);
    return -1;
}

int TRtfDocument::ColorIndex(const TRtfColor& c)
{
    // The search starts at 1, so entry 0 is never reused for an equal colour; an absent colour is
    // appended.
    for (size_t i = 1; i < Colors.size(); ++i)
        if (Colors[i] == c)
            return int(i);
    Colors.push_back(c);
    return int(Colors.size() - 1);
}

uint32_t TRtfDocument::AttrIndex(const TCharAttr& attr)
{
    // Equal attributes share one index, and indexes are never removed, so every index handed out
    // stays valid for the document's lifetime.
    auto it = FAttrMap.find(attr);
    if (it != FAttrMap.end())
        return it->second;
    const uint32_t idx = uint32_t(FAttrs.size());
    FAttrs.push_back(attr);
    FAttrMap.emplace(attr, idx);
    return idx;
}

TCharAttr TRtfDocument::TranslateAttr(const TCharAttr& attr, const TRtfDocument* from)
{
    if (from == this)
        return attr;
    // Only the font and the two colour fields refer to tables; every other field is copied
    // unchanged.
    TCharAttr a = attr;
    a.Font = TranslateFont(attr.Font, from);
    a.Color = TranslateColor(attr.Color, from);
    a.Highlight = TranslateColor(attr.Highlight, from);
    return a;
}

int TRtfDocument::TranslateFont(int index, const TRtfDocument* from)
{
    if (from == this)
        return index;
    // An index outside the source table maps to DefaultFont. A font found by name is reused and
    // gains the source's charset when its own is unknown.
    if (index < 0 || size_t(index) >= from->Fonts.size())
        return DefaultFont;
    const TRtfFont& f = from->Fonts[size_t(index)];
    const int found = FontByName(Fonts, f.Name);
    if (found >= 0) {
        if (Fonts[size_t(found)].Charset < 0 && f.Charset >= 0)
            Fonts[size_t(found)].Charset = f.Charset;
        return found;
    }
    // A font new to this document comes with its character set and family, under its own number
    // when this document does not use that number.
    TRtfFont copy = f;
    // For example, a new Arial numbered 5 keeps number 5 unless 5 is already used here; then it
    // gets FreeFontNumber.
    if (FontIndexByNumber(copy.Number) >= 0)
        copy.Number = FreeFontNumber(Fonts);
    Fonts.push_back(copy);
    return int(Fonts.size() - 1);
}

int TRtfDocument::TranslateColor(int index, const TRtfDocument* from)
{
    if (from == this)
        return index;
    // Zero, an index outside the source table and an Auto colour all map to 0; any other colour is
    // found or added through ColorIndex.
    if (index <= 0 || size_t(index) >= from->Colors.size() || from->Colors[size_t(index)].Auto)
        return 0;
    return ColorIndex(from->Colors[size_t(index)]);
}

QByteArray TRtfDocument::TranslateRaw(const QByteArray& raw, const TRtfDocument* from)
{
    // Groups kept as written (fields, shapes, list definitions) name fonts and colours by their
    // numbers in the document they came from; in this one those numbers may stand for others.
    if (from == this || raw.isEmpty())
        return raw;
    static const std::set<QByteArray> fontWords = {"f", "af", "pnf"};
    static const std::set<QByteArray> colorWords = {"cf",      "cb",      "highlight", "chcbpat", "chcfpat",
                                                    "ulc",     "cbpat",   "cfpat",     "brdrcf",  "clcbpat",
                                                    "clcfpat", "trcbpat", "trcfpat"};
    // Bytes that are not control words are copied as they are, and a control symbol is copied as
    // two bytes. In a control word with a number, font words get the \f number of the translated
    // font, while unknown font numbers are kept. Colour words get the translated colour index. For
    // example, \f3, where the source's font number 3 lands at index 2 here under number 7, becomes
    // \f7.
    const char* d = raw.constData();
    const int n = int(raw.size());
    QByteArray out;
    out.reserve(raw.size() + 16);
    int i = 0;
    while (i < n) {
        if (d[i] != '\\') {
            out += d[i++];
            continue;
        }
        int j = i + 1;
        if (j >= n || !IsRtfLetter(d[j])) {
            out.append(d + i, std::min(2, n - i)); // a control symbol, \'hh included
            i += 2;
            continue;
        }
        while (j < n && IsRtfLetter(d[j]))
            ++j;
        const QByteArray word(d + i + 1, j - i - 1);
        const int numberStart = j;
        if (j < n && d[j] == '-')
            ++j;
        const int digits = j;
        // At most ten digits are read as the parameter; any further digits are copied afterwards
        // as ordinary bytes.
        while (j < n && IsRtfDigit(d[j]) && j - digits < 10)
            ++j;
        if (j == digits) {
            out.append(d + i, j - i);
            i = j;
            continue;
        }
        const qint64 value = QByteArray(d + numberStart, j - numberStart).toLongLong();
        out.append(d + i, numberStart - i);
        if (fontWords.count(word)) {
            const int index = from->FontIndexByNumber(int(value));
            out += QByteArray::number(index < 0 ? value
                                                : qint64(Fonts[size_t(TranslateFont(index, from))].Number));
        } else if (colorWords.count(word)) {
            out += QByteArray::number(TranslateColor(int(value), from));
        } else {
            out.append(d + numberStart, j - numberStart);
        }
        i = j;
        // The bytes after \binN are copied without being scanned, so data that looks like a
        // control word is never rewritten. The length is cut to what remains of raw.
        if (word == "bin" && value > 0) {
            // binary data follows its delimiting blank and is copied as it is
            if (i < n && d[i] == ' ')
                out += d[i++];
            const int len = int(std::min<qint64>(value, n - i));
            out.append(d + i, len);
            i += len;
        }
    }
    return out;
}

void TRtfDocument::Clear(bool clearStyles, bool clearPageInfo)
{
    // The body is emptied and the blocks dropped. Fonts, colours and interned attributes stay,
    // because no paragraph is left to use them and later ones may.
    FBody->Clear();
    FBlocks.clear();
    if (clearStyles) {
        Styles.clear();
        ListTables.clear();
    }
    if (clearPageInfo) {
        Page = TPageSetup();
        FirstSection = TRtfSection();
        FacingPages = false;
    }
}

TRtfSection* TRtfDocument::Append(const TRtfDocument& other, bool asNewSection, bool newPage)
{
    // So is the stylesheet, which the added paragraphs name by number, when this document has none.
    if (Styles.empty()) {
        for (const TRtfStyle& st : other.Styles) {
            Styles.push_back(st);
            Styles.back().Rtf = TranslateRaw(st.Rtf, &other);
        }
    }
    // The list tables of the added text are taken along when this document has none; otherwise its
    // lists join this document's under numbers of their own, so that the added paragraphs keep
    // their numbering.
    QList<QByteArray> added;
    for (const QByteArray& t : other.ListTables)
        added << TranslateRaw(t, &other);
    std::map<int, int> lists;
    if (ListTables.isEmpty())
        ListTables = added;
    else if (!added.isEmpty())
        lists = RtfLists::AddListTables(ListTables, added);
    const auto renumber = [&](TRtfParagraph* from) {
        // The walk runs with Next(true) from the first added paragraph to the block's end. The
        // added paragraphs come last, so only they are renumbered. With lists {2:5}, every
        // ListOverride of 2 becomes 5.
        for (TRtfParagraph* p = from; p && !lists.empty(); p = p->Next(true)) {
            const auto it = lists.find(p->Props.ListOverride);
            if (it != lists.end())
                p->Props.ListOverride = it->second;
        }
    };
    TRtfParagraph* root = FBody->Root();
    // An editor that holds nothing yet takes the text as its first section.
    const bool wasEmpty = FBody->IsEmpty();
    // The single empty paragraph is removed, so that the added text starts the body.
    if (wasEmpty)
        FBody->Clear();
    TRtfParagraph* first = nullptr;
    for (TRtfParagraph* p = other.Body()->FirstPar(); p; p = p->NextSibling()) {
        auto c = p->CloneInto(this);
        if (!first)
            first = c.get();
        root->AppendChild(std::move(c));
    }
    renumber(first);
    // All blocks are taken along, after this document's own: where both have a block of the same
    // kind and range, the first in the list is the one that is found.
    for (const auto& b : other.Blocks()) {
        TRtfTextBlock* nb = AddBlock(b->Kind, b->Range, b->Section);
        nb->Name = b->Name;
        for (TRtfParagraph* p = b->FirstPar(); p; p = p->NextSibling())
            nb->Root()->AppendChild(p->CloneInto(this));
        renumber(nb->FirstPar());
    }
    if (!asNewSection)
        return nullptr;
    // When nothing was added, an empty paragraph is appended to carry the section.
    if (!first) {
        first = FBody->AppendPar();
    }
    // The added text keeps its own page where it differs from this document's.
    TRtfSection* section = &FirstSection;
    // In an empty document the added text's section becomes the first section. Otherwise the first
    // added paragraph starts a copy of it. A page of its own is recorded only when the two page
    // setups differ.
    if (wasEmpty) {
        FirstSection = other.FirstSection;
        first->SectionStart.reset();
    } else {
        first->SectionStart = std::make_shared<TRtfSection>(other.FirstSection);
        section = first->SectionStart.get();
    }
    section->NewPage = newPage;
    if (!(other.Page == Page)) {
        section->HasPage = true;
        section->Page = other.Page;
    }
    return section;
}
