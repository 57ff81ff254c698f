/*
 * Turns tokens written between an open and a close string in a rich-text template into merge
 * fields, report bands and groups. SplitFieldToken takes a token's text apart into a name, a
 * quoted part, option words and the code after the last '@'. It flags an unclosed quote or a pair
 * without a value. ConvertTemplateTokens builds a TConverter that runs the chosen passes over the
 * block in the order fields, group check, bands, groups, collecting error bits in FResult and
 * marking faulty paragraphs. Groups are built only after the check pass has found the open and
 * close tokens balanced, since a group error stops every later pass.
 */
#include "documents/TemplateTokens.h"

#include <vector>

namespace {

// The signs that end a name in SplitFieldToken, unless the sign is the token's last character.
bool IsSign(QChar c)
{
    switch (c.unicode()) {
    case '"':
    case '+':
    case '-':
    case '/':
    case '?':
    case '@':
    case '\\':
        return true;
    default:
        return false;
    }
}

bool IsBlankOrControl(QChar c)
{
    // Codes up to and including the space count, tabs and line ends among them.
    return c.unicode() <= 0x20;
}

// Blanks and control characters off both ends; a no-break space is part of the text, as a word
// processor's "\~" between two words of a name is.
QString TrimBlanks(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && IsBlankOrControl(s.at(a)))
        ++a;
    while (b > a && IsBlankOrControl(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

// Lower case for A to Z only: names and keywords ignore the case of those letters and no other.
QString LowerAZ(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return r;
}

bool SameNameAZ(const QString& a, const QString& b)
{
    // Matches a closing group name with the open one, so "Kund" closes "KUND".
    return LowerAZ(a) == LowerAZ(b);
}

} // namespace

TFieldTokenParts SplitFieldToken(int mode, const QString& text)
{
    TFieldTokenParts r;
    const int n = int(text.size());
    // In field mode, a leading '@' makes the whole rest code: "@ x+1 " gives Code "x+1" and no
    // name.
    if (mode == ftmField && n > 0 && text.at(0) == QLatin1Char('@')) {
        r.Code = TrimBlanks(text.mid(1));
        return r;
    }

    // Name
    int j = 0;
    bool bySign = false;
    // Field names may hold blanks, as in "Namn Efternamn"; band and group names end at the first
    // blank or control character. A sign ends the name unless it is the last character:
    // "Datum+kort" gives "Datum", while "A-" stays "A-".
    while (j < n) {
        const QChar c = text.at(j);
        if (IsSign(c) && j != n - 1) {
            bySign = true;
            break;
        }
        if (mode != ftmField && IsBlankOrControl(c))
            break;
        ++j;
    }
    r.Name = TrimBlanks(text.left(j));

    // Quoted part: read on from the name's last character when a sign ended it, so that a quote
    // right after the name starts nothing.
    int pos = (bySign && j > 0) ? j - 1 : j;
    while (pos < n && text.at(pos) == QLatin1Char(' '))
        ++pos;
    if (pos < n && text.at(pos) == QLatin1Char('"')) {
        const int close = int(text.indexOf(QLatin1Char('"'), pos + 1));
        // An unclosed quote takes the whole rest, so neither code nor options follow.
        if (close < 0) {
            r.Quoted = text.mid(pos + 1);
            r.Complaints |= ftcUnclosedQuote;
            pos = n;
        } else {
            r.Quoted = text.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        }
    }

    // Code
    int end = n;
    const int at = int(text.lastIndexOf(QLatin1Char('@')));
    // Only an '@' at or after pos counts. In band mode, for data "a@b" the '@' lies inside the
    // quotes, before pos, so there is no code.
    if (at >= pos && at >= 0) {
        r.Code = TrimBlanks(text.mid(at + 1));
        end = at;
    }

    // Option words
    auto skipBlanks = [&](int k) {
        while (k < end && text.at(k) == QLatin1Char(' '))
            ++k;
        return k;
    };
    int k = pos;
    while (k < end) {
        k = skipBlanks(k);
        if (k >= end)
            break;
        const QChar c = text.at(k);
        // An option word starts with '+', '-' or '\'. "\a" and "\b" are taken as one two-character
        // prefix.
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('\\')) {
            const int start = k;
            if (c == QLatin1Char('\\') && k + 1 < end &&
                (text.at(k + 1) == QLatin1Char('a') || text.at(k + 1) == QLatin1Char('b')))
                k += 2;
            else
                k += 1;
            k = skipBlanks(k);
            int stop;
            // A quoted value ends the word after its closing quote, keeping one '/' straight after
            // it. A quote that does not close before end takes the rest and is flagged.
            if (k < end && text.at(k) == QLatin1Char('"')) {
                const int close = int(text.indexOf(QLatin1Char('"'), k + 1));
                if (close < 0 || close >= end) {
                    stop = end;
                    r.Complaints |= ftcUnclosedQuote;
                } else {
                    stop = close + 1;
                    if (stop < end && text.at(stop) == QLatin1Char('/'))
                        ++stop;
                }
            } else {
                // An unquoted word runs to the next sign, so "+keep-stretch" gives "+keep" and
                // "-stretch".
                stop = k;
                while (stop < end) {
                    const QChar s = text.at(stop);
                    if (s == QLatin1Char('+') || s == QLatin1Char('-') || s == QLatin1Char('/') ||
                        s == QLatin1Char('@') || s == QLatin1Char('\\'))
                        break;
                    ++stop;
                }
                // The last character of the option stretch always belongs to the word.
                if (stop == end - 1)
                    stop = end;
            }
            // For "+ff/", the scan stops at the '/', which is the last character, so stop moves to
            // end and the word is "+ff/", the form ApplyDataOptions knows.
            const QString word = TrimBlanks(text.mid(start, stop - start));
            if (!word.isEmpty())
                r.Options << word;
            k = std::max(stop, start + 1);
        } else if (c == QLatin1Char('?')) {
            // A pair "?name=value" or "?name#value" becomes one option word. Quotes round the name
            // are taken out and quotes round the value stay: ?"my name"="x y" gives ?my name="x
            // y".
            const int start = k;
            k = skipBlanks(k + 1);
            int nameQuoteA = -1, nameQuoteB = -1;
            if (k < end && text.at(k) == QLatin1Char('"')) {
                nameQuoteA = k;
                const int close = int(text.indexOf(QLatin1Char('"'), k + 1));
                if (close < 0 || close >= end) {
                    r.Complaints |= ftcUnclosedQuote;
                    k = end;
                } else {
                    nameQuoteB = close;
                    k = close + 1;
                }
            } else {
                while (k < end && text.at(k) != QLatin1Char(' ') && text.at(k) != QLatin1Char('=') &&
                       text.at(k) != QLatin1Char('#'))
                    ++k;
            }
            k = skipBlanks(k);
            if (k < end && (text.at(k) == QLatin1Char('=') || text.at(k) == QLatin1Char('#'))) {
                k = skipBlanks(k + 1);
                if (k < end && text.at(k) == QLatin1Char('"')) {
                    const int close = int(text.indexOf(QLatin1Char('"'), k + 1));
                    if (close < 0 || close >= end) {
                        r.Complaints |= ftcUnclosedQuote;
                        k = end;
                    } else {
                        k = close + 1;
                    }
                } else {
                    while (k < end && text.at(k) != QLatin1Char(' '))
                        ++k;
                }
                QString pair = text.mid(start, k - start);
                if (nameQuoteB >= 0) {
                    // The later quote goes first, so removing it does not shift the index of the
                    // earlier one.
                    pair.remove(nameQuoteB - start, 1);
                    pair.remove(nameQuoteA - start, 1);
                }
                r.Options << TrimBlanks(pair);
            } else {
                // A name with no '=' or '#' after it is flagged and adds no option; the scan goes
                // on from where the name ended.
                r.Complaints |= ftcPairWithoutValue;
            }
        } else {
            // Any other character outside an option word is passed over.
            ++k;
        }
    }
    return r;
}

namespace {

// ---------------------------------------------------------------------------------------------

enum class TPass
{
    // The passes in the order Run takes them.
    Fields,
    GroupCheck,
    Bands,
    Groups,
};

struct TKeyword
{
    const char* Name;
    TParagraphType Kind;
    TWPShowOnPage Show;
};

// Band keywords, matched against the name lowered for A to Z only. Each name occurs once, so at
// most one entry matches; the Show column says on which pages the band appears.
const TKeyword Keywords[] = {
    {"data", wpIsReportDataBand, wpmShowAll},
    {"text", wpIsReportDataBand, wpmShowAll},
    {"header", wpIsReportHeaderBand, wpmShowAll},
    {"footer", wpIsReportFooterBand, wpmShowAll},
    {"headero", wpIsReportHeaderBand, wpmShowOdd},
    {"footero", wpIsReportFooterBand, wpmShowOdd},
    {"headere", wpIsReportHeaderBand, wpmShowEven},
    {"footere", wpIsReportFooterBand, wpmShowEven},
    {"headerf", wpIsReportHeaderBand, wpmShowFirst},
    {"footerf", wpIsReportFooterBand, wpmShowFirst},
    {"headernf", wpIsReportHeaderBand, wpmShowAllNotFirst},
    {"footernf", wpIsReportFooterBand, wpmShowAllNotFirst},
    {"headeronf", wpIsReportHeaderBand, wpmShowOddNotFirst},
    {"footeronf", wpIsReportFooterBand, wpmShowOddNotFirst},
    {"header_off", wpIsReportHeaderBand, wpmHide},
    {"footer_off", wpIsReportFooterBand, wpmHide},
};

// The options of a data band or a group; what is not recognised passes on to the band.
void ApplyDataOptions(TWPBand* band, const QStringList& words)
{
    for (const QString& w : words) {
        // Matching ignores case, so "+KEEP" works like "+keep"; an unknown word keeps its own case
        // in BandOptions.
        const QString l = w.toLower();
        if (l == QLatin1String("-stretch"))
            band->Options &= ~uint32_t(wppStretchable);
        else if (l == QLatin1String("+keep"))
            band->Options |= wppKeepControl;
        else if (l == QLatin1String("+ff"))
            band->Options |= wppNewPageAfter;
        else if (l == QLatin1String("+ff/"))
            band->Options |= wppNewPageBefore;
        else if (l == QLatin1String("+table"))
            band->Options |= wppDontContinueTable;
        else
            band->BandOptions << w;
    }
}

void ApplyHeaderFooterOptions(TWPBand* band, const QStringList& words)
{
    for (const QString& w : words) {
        const QString l = w.toLower();
        if (l == QLatin1String("+afterstretch"))
            band->Cond |= wpmStretchedData;
        else if (l == QLatin1String("+between"))
            band->Cond &= ~uint32_t(wpmBetweenData); // recognised; it takes out what was never set
        else if (l == QLatin1String("-start") || l == QLatin1String("-end"))
            band->Cond &= ~uint32_t(wpmOutsideData);
        else if (l == QLatin1String("+ifselected"))
            band->Cond |= wpmUseIfSelected;
        else
            band->BandOptions << w;
    }
}

// Holds the state of one conversion: the document and block, the open and close strings, the two
// marker characters and the error bits collected over the passes.
class TConverter
{
public:
    TConverter(TRtfDocument* doc, TRtfTextBlock* block, const QString& open, const QString& close, QChar band,
               QChar group)
        : FDoc(doc), FBlock(block), FOpen(open), FClose(close), FBand(band), FGroup(group)
    {}

    uint32_t Run(uint32_t options);

private:
    void RunPass(TPass pass);
    // Builds the groups of one container's paragraphs; see the definition.
    void RunGroups(TRtfParagraph* container);
    void Scan(TRtfParagraph* p, TPass pass);
    void ScanTokens(TRtfParagraph* p, TPass pass);
    void MakeFields(TRtfParagraph* p);
    void MakeBand(TRtfParagraph* p, const TFieldTokenParts& parts, const TKeyword& kw);

    TRtfDocument* FDoc;
    TRtfTextBlock* FBlock;
    QString FOpen, FClose;
    QChar FBand, FGroup;
    // The tte bits of every pass, ORed together; Run returns them.
    uint32_t FResult = 0;
    // Whether a closing band token is accepted without an error.
    bool FBandEnds = false;
    struct TOpenGroup
    {
        QString Name;
        TRtfParagraph* Par;
    };
    // Group check pass: the groups open so far, by name and opening paragraph, with the innermost
    // last.
    std::vector<TOpenGroup> FStack;
    // The field tokens found in the paragraph being scanned, turned into fields in one pass
    // afterwards, so that a paragraph of many fields is not shifted once for every field.
    struct TPendingField
    {
        int Open;
        int Close;
        QString Token;
    };
    std::vector<TPendingField> FPending;
    // Groups pass: how many groups the paragraph being scanned may close, and the group token
    // the scan found in it.
    int FClosable = 0;
    struct TGroupToken
    {
        bool Found = false;
        bool Closing = false;
        TFieldTokenParts Parts;
    };
    TGroupToken FGroupToken;
};

uint32_t TConverter::Run(uint32_t options)
{
    // Without both strings no token can be found, so nothing is done and no error is set.
    if (FOpen.isEmpty() || FClose.isEmpty())
        return 0;
    FBandEnds = options & ttoBandEnds;
    // Bands and groups both rely on a checked group structure, so asking for either adds the check
    // pass.
    if (options & (ttoBands | ttoGroups))
        options |= ttoGroupCheck;
    // Marks from an earlier run are cleared on every paragraph reached with Next(true) before new
    // ones are set.
    if (options & ttoClearMarks)
        for (TRtfParagraph* p = FBlock->FirstPar(); p; p = p->Next(true)) {
            p->ClearState(wpstParError);
            p->ClearState(wpstParWarning);
        }
    const std::pair<uint32_t, TPass> passes[] = {{ttoFields, TPass::Fields},
                                                 {ttoGroupCheck, TPass::GroupCheck},
                                                 {ttoBands, TPass::Bands},
                                                 {ttoGroups, TPass::Groups}};
    for (const auto& [bit, pass] : passes) {
        if (!(options & bit))
            continue;
        RunPass(pass);
        // After a pass finds a group unclosed or wrongly closed, no later pass runs. With bands
        // and groups both asked for, neither is then built.
        if (FResult & (tteGroupNotClosed | tteGroupClosedWrong))
            break;
    }
    return FResult;
}

void TConverter::RunPass(TPass pass)
{
    if (pass == TPass::Groups) {
        RunGroups(FBlock->Root());
        return;
    }
    // Only the fields pass steps with Next(true); the check and band passes use Next(false).
    const bool intoTables = pass == TPass::Fields;
    FStack.clear();
    for (TRtfParagraph* p = FBlock->FirstPar(); p; p = p->Next(intoTables)) {
        // Paragraphs of any other kind are passed over.
        if (p->ParagraphType() == wpIsSTDPar)
            Scan(p, pass);
    }
    if (pass == TPass::GroupCheck) {
        // Whatever is still open at the end was never closed; each opening paragraph is marked.
        for (const TOpenGroup& g : FStack) {
            FResult |= tteGroupNotClosed;
            g.Par->AddState(wpstParError);
        }
        FStack.clear();
    }
}

// The container's paragraphs are taken out and put back one by one, each into the group open at
// that point: an opening token makes its paragraph the group that takes the paragraphs after it,
// a closing token ends the innermost group and goes. Every paragraph is placed once, so a
// template of many groups converts in time that grows with its size, not with its square.
// Containers the reader's walk enters (groups, rows and cells that are already there) are built
// the same way on their own, when they are reached; a closing token there ends only a group
// opened there.
void TConverter::RunGroups(TRtfParagraph* container)
{
    // Detach hands over each child, so pars owns them until they are put back or dropped.
    std::vector<std::unique_ptr<TRtfParagraph>> pars;
    while (TRtfParagraph* c = container->FirstChild())
        pars.push_back(c->Detach());
    // open is the chain of groups a new paragraph goes into. Its bottom is the container itself
    // and is never popped, since FClosable stops a closing token when only the container is left.
    std::vector<TRtfParagraph*> open{container};
    for (std::unique_ptr<TRtfParagraph>& owned : pars) {
        TRtfParagraph* p = owned.get();
        FGroupToken = TGroupToken();
        if (p->ParagraphType() == wpIsSTDPar) {
            // The groups opened in this container, the container itself not counted; a closing
            // token is acted on only when this is above zero.
            FClosable = int(open.size()) - 1;
            Scan(p, TPass::Groups);
        }
        const TFieldTokenParts& parts = FGroupToken.Parts;
        if (FGroupToken.Found && FGroupToken.Closing) {
            // The innermost group takes its name, alias and finish code from the closing token.
            TWPBand* band = open.back()->Band();
            band->Name = parts.Name;
            band->Alias = parts.Quoted;
            band->FinishCode = parts.Code;
            open.pop_back();
            owned.reset(); // the closing token's paragraph has done its work
            continue;
        }
        // An opening paragraph is placed into the group that holds it before it becomes a group
        // itself.
        open.back()->AppendChild(std::move(owned));
        if (FGroupToken.Found) {
            p->SetParagraphType(wpIsReportGroup);
            TWPBand* band = p->Band();
            band->Name = parts.Name;
            band->Alias = parts.Quoted;
            band->StartCode = parts.Code;
            ApplyDataOptions(band, parts.Options);
            open.push_back(p);
        } else if ((p->ParagraphType() == wpIsReportGroup || p->ParagraphType() == wpIsTableRow ||
                    p->ParagraphType() == wpIsTableCell) &&
                   p->FirstChild()) {
            // A container met here without a token is built on its own; its children do not see
            // this level's open groups.
            RunGroups(p);
        }
    }
}

void TConverter::Scan(TRtfParagraph* p, TPass pass)
{
    // FPending holds the tokens of this paragraph only.
    FPending.clear();
    ScanTokens(p, pass);
    if (!FPending.empty())
        MakeFields(p);
}

void TConverter::MakeFields(TRtfParagraph* p)
{
    // With "<<" and ">>" as strings, "Hej <<Namn>>!" becomes "Hej ", a start object, "Namn", an
    // end object with the same tag, and "!". The token's text stays between the two objects, and
    // the open and close strings go.
    const int openLen = int(FOpen.size());
    const int closeLen = int(FClose.size());
    TRtfParagraph out(FDoc);
    int from = 0;
    for (const TPendingField& f : FPending) {
        out.AppendRange(*p, from, f.Open);
        // Both objects take the character attributes found at the open string.
        const uint32_t attr = p->CharAttrIndex(f.Open);
        // A trailing '/' is cut off the token and so also from the copied text: "<<Namn/>>" keeps
        // only "Namn".
        const bool slash = f.Token.endsWith(QLatin1Char('/'));
        const QString text = slash ? f.Token.left(f.Token.size() - 1) : f.Token;
        const TFieldTokenParts parts = SplitFieldToken(ftmField, text);

        auto start = std::make_unique<TRtfTextObject>();
        start->ObjType = wpobjMergeField;
        start->Tag = FDoc->NewTag();
        start->Name = parts.Name;
        start->Params = parts.Quoted;
        start->Source = parts.Code;
        if (!parts.Options.isEmpty())
            start->Extra = parts.Options.join(QLatin1Char('\n'));
        auto end = std::make_unique<TRtfTextObject>();
        end->ObjType = wpobjMergeField;
        end->IsEnd = true;
        end->Tag = start->Tag;
        out.InsertObjectIndexed(out.CharCount(), std::move(start), attr);
        out.AppendRange(*p, f.Open + openLen, f.Open + openLen + int(text.size()));
        out.InsertObjectIndexed(out.CharCount(), std::move(end), attr);
        from = f.Close + closeLen;
    }
    out.AppendRange(*p, from, p->CharCount());
    // The rebuilt content replaces p's in one swap.
    p->SwapContent(out);
    FPending.clear();
}

void TConverter::MakeBand(TRtfParagraph* p, const TFieldTokenParts& parts, const TKeyword& kw)
{
    p->SetParagraphType(kw.Kind);
    if (kw.Kind == wpIsReportDataBand) {
        TWPBand* band = p->Band();
        // A data band starts shown on every page and stretchable, and its options may then change
        // that; "-stretch" clears the flag again.
        band->ShowOnPage = wpmShowAll;
        band->Options = wppStretchable;
        band->Name = parts.Name;
        band->Alias = parts.Quoted;
        band->PrepareCode = parts.Code;
        ApplyDataOptions(band, parts.Options);
        return;
    }
    // A header or footer band in the last paragraph only changes the paragraph's kind.
    TRtfParagraph* next = p->Next(false);
    // Paragraphs that are not standard but have children are stepped over with Next(true) until
    // one is standard or has no children.
    while (next && next->ParagraphType() != wpIsSTDPar && next->FirstChild())
        next = next->Next(true);
    if (!next)
        return;
    // Pictures move only into a standard paragraph, placed at 0, 1, 2 and so on so they keep their
    // order. i is not advanced after a move, since the next character then stands at i.
    if (next->ParagraphType() == wpIsSTDPar) {
        int to = 0;
        for (int i = 0; i < p->CharCount();) {
            if (p->IsPicture(i))
                p->MoveCharTo(i, next, to++);
            else
                ++i;
        }
    }
    TWPBand* band = p->Band();
    band->ShowOnPage = kw.Show;
    // The outside-data condition is set before the options are applied, so "-start" or "-end" can
    // clear it.
    band->Cond = wpmOutsideData;
    band->Name = parts.Name;
    band->Alias = parts.Quoted;
    ApplyHeaderFooterOptions(band, parts.Options);
    // The code after '@' becomes the band's prepare code.
    band->PrepareCode = parts.Code;
}

void TConverter::ScanTokens(TRtfParagraph* p, TPass pass)
{
    const int openLen = int(FOpen.size());
    const int closeLen = int(FClose.size());
    int pos = 0;
    while (pos < p->CharCount()) {
        const int open = p->Find(FOpen, pos);
        if (open < 0)
            return;
        const int after = open + openLen;
        const int follow = p->CharCount() - after;
        QChar marker;
        // A marker counts only when at least three characters follow the open string, the marker
        // among them.
        if (follow >= 3) {
            const QChar c = p->CharItem(after);
            if (c == FBand || c == FGroup)
                marker = c;
        }
        const int first = after + (marker.isNull() ? 0 : 1);
        // A token is plain text when it is too short: under two characters after the open string,
        // or three with a marker. It is also plain text when its first character is blank, a
        // control, '"' or '\'', or is '.', '!' or '?' followed by a space. With "<<", both "a <<
        // b" and "<<. Ende" stay text.
        bool literal = follow < (marker.isNull() ? 2 : 3);
        if (!literal) {
            const QChar c = p->CharItem(first);
            if (IsBlankOrControl(c) || c == QLatin1Char('"') || c == QLatin1Char('\''))
                literal = true;
            else if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) &&
                     first + 1 < p->CharCount() && p->CharItem(first + 1) == QLatin1Char(' '))
                literal = true;
        }
        if (literal) {
            // The search goes on one character after the open string's start, so an open string
            // inside it can still begin a token.
            pos = open + 1;
            continue;
        }
        const int close = p->Find(FClose, after);
        // A token without its close string marks the paragraph with a warning and ends its scan.
        // Fields found before it are still made by Scan.
        if (close < 0) {
            FResult |= tteNoClosingString;
            p->AddState(wpstParWarning);
            return;
        }
        const QString token = p->Copy(after, close - after);

        if (marker.isNull()) {
            // Plain field tokens are collected only in the fields pass; other passes step over
            // them.
            if (pass != TPass::Fields) {
                pos = close + closeLen;
                continue;
            }
            FPending.push_back(TPendingField{open, close, token});
            pos = close + closeLen;
            continue;
        }

        // A band or group token must be the first thing in its paragraph.
        for (int i = 0; i < open; ++i)
            if (!IsBlankOrControl(p->CharItem(i)) || p->ObjectAt(i)) {
                // Blanks and control characters before the token are allowed, but any object is
                // not.
                FResult |= tteNotFirst;
                p->AddState(wpstParError);
                return;
            }
        // The marker goes, then any trailing '/', and a leading '/' makes a closing token: the
        // marker followed by "/Kunder" closes group "Kunder".
        QString text = token.mid(1);
        if (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        bool closing = false;
        if (text.startsWith(QLatin1Char('/'))) {
            text.remove(0, 1);
            closing = true;
        }
        const bool isBand = marker == FBand;
        const TFieldTokenParts parts = SplitFieldToken(isBand ? ftmBand : ftmGroup, text);

        if (isBand) {
            // Outside the bands pass, a band token ends the scan of its paragraph, so nothing
            // after it is looked at then, in the fields pass neither.
            if (pass != TPass::Bands)
                return;
            if (closing) {
                // A closing band token is an error unless ttoBandEnds was given; either way it
                // ends the paragraph's scan.
                if (!FBandEnds) {
                    FResult |= tteBandEnd;
                    p->AddState(wpstParError);
                }
                return;
            }
            // Band names are matched after lowering A to Z only, so "HeaderO" finds "headero".
            const QString key = LowerAZ(parts.Name);
            const TKeyword* kw = nullptr;
            for (const TKeyword& k : Keywords)
                if (key == QLatin1String(k.Name))
                    kw = &k;
            // An unknown band keyword is marked, but the scan goes on after its token.
            if (!kw) {
                FResult |= tteUnknownBand;
                p->AddState(wpstParError);
            } else {
                MakeBand(p, parts, *kw);
            }
            pos = close + closeLen;
            continue;
        }

        // group token
        if (pass == TPass::GroupCheck) {
            if (!closing) {
                // Opening beyond MaxTemplateGroupNesting is reported as a group not closed and
                // stops this paragraph.
                if (int(FStack.size()) >= MaxTemplateGroupNesting) {
                    FResult |= tteGroupNotClosed;
                    p->AddState(wpstParError);
                    return;
                }
                FStack.push_back(TOpenGroup{parts.Name, p});
            } else if (FStack.empty() || !SameNameAZ(FStack.back().Name, parts.Name)) {
                FResult |= tteGroupClosedWrong;
                p->AddState(wpstParError);
                return;
            } else {
                FStack.pop_back();
            }
            pos = close + closeLen;
            continue;
        }
        if (pass != TPass::Groups) {
            pos = after;
            continue;
        }
        // With no group of this container open, the closing token is skipped and the scan goes on.
        if (closing && FClosable == 0) {
            pos = close + closeLen; // no group of this container is open
            continue;
        }
        // The first group token of the paragraph is kept and ends its scan; RunGroups then acts on
        // it.
        FGroupToken = TGroupToken{true, closing, parts};
        return;
    }
}

} // namespace

uint32_t ConvertTemplateTokens(TRtfDocument* data, uint32_t options, TRtfTextBlock* block,
                               const QString& openString, const QString& closeString,
                               const QString& bandMarker, const QString& groupMarker)
{
    // Without a document nothing is done and 0 is returned.
    if (!data)
        return 0;
    // Without a block, the document's body is converted.
    if (!block)
        block = data->Body();
    // Only the first character of each marker string is used; an empty string gives a null
    // character.
    const QChar band = bandMarker.isEmpty() ? QChar() : bandMarker.at(0);
    const QChar group = groupMarker.isEmpty() ? QChar() : groupMarker.at(0);
    return TConverter(data, block, openString, closeString, band, group).Run(options);
}
