/*
 * Merges an RTF template with the open case's tables and writes the result to a file. Each public
 * operation loads the template into wptSource, rewrites its tokens, and runs wptMerge into wptDest
 * (or into wptLetter once per addressee), which calls back the four handlers wired in FormCreate.
 * The handlers build field texts from case tables that open on first use and are kept in
 * TableList, and they walk those tables through CurrentTable and CurrentDetailTable. A running
 * total, the last heading and a footer row number also carry over from one callback to the next.
 * Each stage runs under Guard, so a failure is reported and the following stages still work on
 * what the editors hold.
 */
#include "documents/FORD.h"

#include "casedb/fDataModule.h"
#include "documents/TemplateTokens.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/data/DataSet.h"
#include "platform/format/Format.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

// One message per stage; Guard shows the message of the stage that failed.
const QString MsgTemplateStage =
    QStringLiteral("Ett fel uppstod vid skapandet av dokumentet. Kontrollera mallen.");
const QString MsgHeaderFooterStage =
    QStringLiteral("Ett fel uppstod vid skapandet av dokumentet. Kontrollera Sidhuvud och sidfot.");
const QString MsgFormatStage =
    QStringLiteral("Ett fel uppstod vid skapandet av dokumentet. Kontrollera formateringen.");
const QString MsgSaveStage = QStringLiteral(
    "Ett fel uppstod vid skapandet av dokumentet. Kontrollera inställningar för temporärfiler.");

namespace {

// Given as the field text for a name the engine cannot read, so the mistake shows in the document
// itself.
const QString ErrorText = QStringLiteral("Error");
constexpr int ConvertOptions = ttoFields | ttoBands | ttoGroups | ttoClearMarks; // 77 with the check

// Runs one stage; whatever it raises is reported with the stage's own message only, and the next
// stage works on what the editors hold by then.
template <typename F> void Guard(const QString& message, F stage)
{
    try {
        stage();
    } catch (...) {
        // The answer is not read: OK and Cancel both let the operation go on.
        MessageOkCancel(message);
    }
}

// A sign and ASCII digits, as "^[+-]?[0-9]+$" matches them (a final line break included); asked
// for every field of every row, so read by hand rather than through the expression engine.
bool IsWholeNumber(const QString& text)
{
    qsizetype end = text.size();
    // Only one trailing '\n' is dropped, as '$' allows; with "\r\n" the '\r' stays and the text
    // fails.
    if (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    qsizetype i = 0;
    if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // A lone sign or an empty text has no digit: "-" and "" both give false, while "+12" and
    // "12\n" give true.
    if (i >= end)
        return false;
    for (; i < end; ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// The alias of a table group as a table number; a number too long for an integer names no table.
int AliasNumber(const QString& alias)
{
    bool ok = false;
    const int n = alias.toInt(&ok);
    // -1 matches no entry of FindMergeTable, so GetTable raises its missing-table error for it.
    return ok ? n : -1;
}

TDM& Module()
{
    // Each handler that reads the case comes through here, so with no case open the merge stops
    // inside the running stage's Guard.
    if (!DM)
        throw EMergeError(QStringLiteral("Inget ärende är öppet."));
    return *DM;
}

bool IsSambo()
{
    // Code 3 is the one GetCodeText's 'C' names "Sambo"; CheckCondition repeats the same test.
    return Module().TableSkfCivilID->AsInteger() == 3;
}

// A column read as an integer: a number rounds half to even, empty is 0, a text must be a whole
// number, a date is refused.
int ColumnInteger(const TField* f)
{
    // Tested before the null check, so even an empty date column raises; ColumnNumber lets an
    // empty date through as 0.
    if (f->DataType() == ftDateTime)
        throw EMergeError(QStringLiteral("Kolumnen %1 är ett datum.").arg(f->FieldName()));
    const QVariant v = f->Value();
    if (IsNullVariant(v))
        return 0;
    if (IsNumericVariant(v))
        return RoundHalfEven32(v.toDouble());
    bool ok = false;
    // Surrounding spaces are allowed: " 42 " gives 42, but "4.2" raises.
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok)
        throw EMergeError(QStringLiteral("Kolumnen %1 håller inget heltal.").arg(f->FieldName()));
    return n;
}

// A column read as a number: empty is 0, a text must be a number.
double ColumnNumber(const TField* f)
{
    const QVariant v = f->Value();
    if (IsNullVariant(v))
        return 0;
    if (IsNumericVariant(v))
        return v.toDouble();
    if (f->DataType() == ftDateTime)
        throw EMergeError(QStringLiteral("Kolumnen %1 är ett datum.").arg(f->FieldName()));
    double d = 0;
    const QString s = v.toString();
    // TryStrToFloat is tried first, then QString's C-locale parsing of the trimmed text, so a text
    // either one reads is accepted.
    if (TryStrToFloat(s, d))
        return d;
    bool ok = false;
    d = s.trimmed().toDouble(&ok);
    if (!ok)
        throw EMergeError(QStringLiteral("Kolumnen %1 håller inget tal.").arg(f->FieldName()));
    return d;
}

// The tables a template names by number: the key a dataset in the list is found by, the table in
// the case file and the order its rows print in.
struct TMergeTable
{
    int Number;
    const char* Key;
    const char* Name;
    // An empty Sort leaves the rows in the order the table opens in.
    const char* Sort;
};

const TMergeTable* FindMergeTable(int number)
{
    // Number 4 has no entry, so a template naming table 4 gets GetTable's error.
    static const TMergeTable tables[] = {
        {1, "haA", "Person1", ""},
        {2, "haC", "Person2", ""},
        {3, "haS", "Skf", ""},
        {5, "haT", "Tillg", "ESlagID, Tillgang"},
        {6, "haD", "Skuld", "ESlagID, Skuld"},
        {7, "haL", "LottArvingar", "Namn"},
        {8, "haB", "LottSkifte", "LottArvingarID, Typ, Belopp DESC"},
        {9, "haI", "Tid", "Datum, Atgard"},
        {10, "haN", "Ant", ""},
        {11, "haH", "Hus", ""},
    };
    for (const TMergeTable& t : tables)
        if (t.Number == number)
            return &t;
    return nullptr;
}

// Equal to table 8's key. After a lot summary has opened, GetTable(8) finds the summary query
// under this key instead of the LottSkifte table.
const QString LotSummaryKey = QStringLiteral("haB");

// A letter that begins with a table (a label sheet) also asks for the new page in its first
// paragraph: word processors that read a section break before a table as none still turn the page.
void BreakBeforeLeadingTable(TWPRichText& letter)
{
    TRtfParagraph* p = letter.RTFDataCollection()->Body()->FirstPar();
    if (!p || p->ParagraphType() != wpIsTable)
        return;
    // The table's first text paragraph lies below its nested levels, so FirstChild is followed
    // down to it; a table without one leaves the letter unchanged.
    while (p && p->ParagraphType() != wpIsSTDPar)
        p = p->FirstChild();
    if (!p)
        return;
    p->Props.PageBreakBefore = true;
    p->Props.Given |= pgPageBreakBefore;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormOrd::TFormOrd()
{
    FormCreate();
}

TFormOrd::~TFormOrd()
{
    FormDestroy();
}

void TFormOrd::FormCreate()
{
    // Without settings the default format is used; SparaFont holds only when the setting is
    // exactly "1".
    FloatFormat = AppSettings ? AppSettings->GetFloatFormat() : QStringLiteral("#,##0");
    SparaFont = AppSettings && AppSettings->GetStringValue(QStringLiteral("SparaFont")) == QLatin1String("1");
    wptMerge.Mode = wpIgnorePageHeightMode;
    wptMerge.OnMailMergeGetText = [this](TWPSuperMerge* s, const QString& n, TWPMMInsertTextContents& c) {
        wptMergeMailMergeGetText(s, n, c);
    };
    wptMerge.BeforeProcessGroup = [this](TWPSuperMerge* s, TWPBand* b, int count, void* d, bool& p, bool& l) {
        wptMergeBeforeProcessGroup(s, b, count, d, p, l);
    };
    wptMerge.AfterProcessGroup = [this](TWPSuperMerge* s, TWPBand* b, void* d, bool& a) {
        wptMergeAfterProcessGroup(s, b, d, a);
    };
    wptMerge.OnPrepareText = [this](TWPSuperMerge* s, TWPBand* b, int count, TParProps* pp, bool& a) {
        wptMergePrepareText(s, b, count, pp, a);
    };
}

void TFormOrd::FormDestroy()
{
    // Each dataset is closed before the map frees it, and the current pointers are cleared because
    // they pointed into the map.
    for (auto& [key, ds] : TableList)
        if (ds)
            ds->Close();
    TableList.clear();
    CurrentTable = CurrentDetailTable = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Public operations

void TFormOrd::ConvertTokens()
{
    // Works on what wptSource holds, so both operations call it only after loading the template.
    ConvertTemplateTokens(wptSource.RTFDataCollection(), ConvertOptions | ttoGroupCheck, nullptr,
                          QStringLiteral("["), QStringLiteral("]"), QStringLiteral(":"), QStringLiteral("#"));
}

bool TFormOrd::CreateDocFromTemplate(const QString& doc, const QString& templ)
{
    Guard(MsgTemplateStage, [&] {
        wptSource.LoadFromFile(templ);
        // The destination is emptied so the merge output does not follow an earlier document.
        wptDest.Clear();
        wptMerge.SetSourceDest(wptSource.RTFDataCollection(), wptDest.RTFDataCollection());
        ConvertTokens();
        // The document is saved without its merge fields (SaveDocument), so the merge need not
        // keep them: a large case's document is then a fraction of the size in memory.
        wptMerge.KeepMergeFields = false;
        wptMerge.Execute();
        wptDest.DeleteParWithEmptyFields();
        wptDest.DefaultAttr().Assign(wptSource.DefaultAttr());
    });
    // Runs after the merge because it may load the header and footer file over the template in
    // wptSource.
    Guard(MsgHeaderFooterStage, [&] { CopyHeaderFooter(templ); });
    ApplyFormat();
    // The result reports the save alone: a document whose merge failed is still written, and true
    // is returned.
    return SaveDocument(doc);
}

bool TFormOrd::CreateLetterFromTemplate(const QString& doc, const QString& templ,
                                        const TAddressList& AddressList, bool extra, bool CheckBox)
{
    Guard(MsgTemplateStage, [&] {
        // Nested, so a header failure shows its own message and the template stage goes on.
        if (extra)
            Guard(MsgHeaderFooterStage, [&] { CopyHeaderFooter(templ); });
        // The header and footer file lends its blocks only, and they are in the document already:
        // its body would otherwise be merged into every letter above the template's text, and its
        // stylesheet would stand in for the template's.
        wptSource.RTFDataCollection()->Clear(true, true);
        wptSource.LoadFromFile(templ);
        wptMerge.SetSourceDest(wptSource.RTFDataCollection(), wptLetter.RTFDataCollection());
        wptMerge.KeepMergeFields = true;
        ConvertTokens();
        wptDest.BeginUpdate();
        // EndUpdate runs from the destructor, so it also runs when a handler throws out of the
        // loop into Guard.
        struct TEndUpdate
        {
            TWPRichText& E;
            ~TEndUpdate() { E.EndUpdate(); }
        } endUpdate{wptDest};
        for (const TAddress* address : AddressList) {
            // Read by GetAddressText while Execute fills this letter's fields.
            CurrentAddress = address;
            // Each letter is merged into an emptied editor and then appended whole to wptDest.
            wptLetter.Clear();
            wptMerge.Execute();
            wptLetter.DeleteParWithEmptyFields();
            // The first letter has no page before it, so only later letters get the extra break.
            if (!wptDest.RTFDataCollection()->Body()->IsEmpty())
                BreakBeforeLeadingTable(wptLetter);
            if (TRtfSection* section = wptDest.FastAppendText(wptLetter, true, wpCreateNewPage))
                section->Select = wpsec_ResetOutlineNums | wpsec_ResetPageNumber;
        }
        wptDest.DefaultAttr().Assign(wptSource.DefaultAttr());
        // Runs after the whole series is appended, so the boxes are numbered across all letters.
        if (CheckBox)
            InsertCheckBoxes();
    });
    // Cleared outside Guard, so after a failure too, later address fields print nothing.
    CurrentAddress = nullptr;
    if (extra)
        ApplyFormat();
    return SaveDocument(doc);
}

// ---------------------------------------------------------------------------------------------
// Header and footer, formatting, check boxes

void TFormOrd::CopyHeaderFooter(const QString& templ)
{
    if (AppSettings && AppSettings->GetHeaderFooter()) {
        // The setting is named after the template's folder: for ".../Letters/x.rtf" it is
        // "LettersSos", and the file is looked for in the user's template folder under "Letters".
        const QString folder = QFileInfo(templ).absoluteDir().dirName();
        const QString file = AppSettings->GetStringValue(folder + QStringLiteral("Sos"));
        if (!file.isEmpty()) {
            const QString path = AppendPath(AppendPath(AppSettings->GetMinaMallar(), folder), file);
            // With no file set or found, the blocks come from what wptSource already holds; in
            // CreateDocFromTemplate that is the template itself.
            if (QFileInfo(path).isFile())
                wptSource.LoadFromFile(path);
        }
    }
    TWPHeaderFooter& source = wptSource.HeaderFooter();
    TWPHeaderFooter& dest = wptDest.HeaderFooter();
    for (int i = 0; i < source.Count(); ++i) {
        TRtfTextBlock* b = source.Items(i);
        if (b->Kind != wpIsHeader && b->Kind != wpIsFooter)
            continue;
        // A block of this kind and range already in the document, under any name, is kept; only
        // missing ones are copied.
        if (dest.Find(b->Kind, b->Range, QStringLiteral("*"), 0))
            continue;
        dest.Get(b->Kind, b->Range, QString(), 0)->SetRtfText(b->RtfText());
    }
}

// The user's italics and document font over the whole document; a failure leaves the text as merged.
void TFormOrd::ApplyFormat()
{
    // One guard for both steps, so a failed italic step skips the font as well.
    Guard(MsgFormatStage, [&] {
        ApplyItalic();
        ApplyDocFont();
    });
}

// The merged document is saved as text and formatting alone: its merge fields have done their work.
bool TFormOrd::SaveDocument(const QString& doc)
{
    bool saved = false;
    Guard(MsgSaveStage, [&] {
        wptDest.TextLoadSaveOptions = QStringLiteral("-nomergefields");
        wptDest.SaveToFile(doc);
        // Set only when SaveToFile returned without raising.
        saved = true;
    });
    return saved;
}

void TFormOrd::ApplyItalic()
{
    // Italics only when the setting is exactly 1.
    if (!AppSettings || AppSettings->GetItalic() != 1)
        return;
    wptDest.SelectAll();
    // Italics are added to the attributes the text already has.
    wptDest.SelectedTextAttr().ASetAdd(afsItalic);
}

void TFormOrd::ApplyDocFont()
{
    const QString font = AppSettings ? AppSettings->GetDocFont() : QString();
    if (font.isEmpty())
        return;
    wptDest.SelectAll();
    wptDest.SelectedTextAttr().SetFontName(font);
}

void TFormOrd::InsertCheckBoxes()
{
    const QString mark(QChar(0x00A8));
    int counter = 1;
    TWPTextFinder& finder = wptDest.Finder();
    finder.ToStart();
    // The counter also rises when no field is made, so the fifth mark is always "checkbox5".
    while (finder.Next(mark)) {
        finder.MoveToFoundPositionStart();
        finder.SelectText();
        wptDest.GetCharAttr();
        if (TRtfTextObject* field = wptDest.InputTextFieldName(QStringLiteral("FORMCHECKBOX"), QString())) {
            field->Source = QStringLiteral("checkbox") + QString::number(counter);
            field->Params = QStringLiteral("false");
        }
        ++counter;
    }
    // Reformatted once, after all the fields are in.
    wptDest.DelayedReformat();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TFormOrd::wptMergeMailMergeGetText(TWPSuperMerge*, const QString& inspname,
                                        TWPMMInsertTextContents& Contents)
{
    // Every character is kept: the document is written in Unicode where its code page lacks one.
    Contents.StringValue = GetMergeText(inspname);
    // Without SparaFont the merged text drops the fonts and sizes it carries.
    if (!SparaFont)
        Contents.Options |= mmIgnoreLoadedFonts | mmIgnoreLoadedFontSize;
}

void TFormOrd::wptMergeBeforeProcessGroup(TWPSuperMerge*, TWPBand* Band, int Count, void*, bool& ProcessGroup,
                                          bool& IsLastRun)
{
    // Count is the group's run number: the first run is 1. A group prints while ProcessGroup stays
    // true. For "5", run 1 opens table 5 at its first row, each run prints one row,
    // AfterProcessGroup moves on, and the group ends at Eof.
    IsLastRun = false;
    const QString alias = Band->Alias;
    if (alias.isEmpty()) {
        ProcessGroup = Count == 1;
    } else if (alias.startsWith(QLatin1Char('C'))) {
        // "C" with no letter passes a null QChar, which CheckCondition refuses.
        ProcessGroup = CheckCondition(alias.size() > 1 ? alias.at(1) : QChar(), Count);
    } else if (IsWholeNumber(alias)) {
        const bool plus = alias.startsWith(QLatin1Char('+'));
        if (Count == 1) {
            // Cleared at the group's first run, so an 'h' field prints its first heading again.
            Header.clear();
            if (plus) {
                // Only "+8" opens anything; any other '+' alias leaves the group following
                // CurrentTable as an unsigned alias would.
                CurrentDetailTable = OpenLotSummary(alias);
            } else {
                CurrentTable = GetTable(AliasNumber(alias));
                // A table used by an earlier group comes back from the cache, so it is rewound
                // here.
                CurrentTable->First();
            }
        }
        if (plus && CurrentDetailTable)
            ProcessGroup = Count == 1 || !CurrentDetailTable->Eof();
        else if (CurrentTable)
            ProcessGroup = !CurrentTable->Eof();
        else
            ProcessGroup = Count == 1; // no table to walk: printed once, like a group without alias
    } else {
        // No handler decides such a group; it is printed once rather than without end.
        ProcessGroup = Count == 1;
    }
}

void TFormOrd::wptMergeAfterProcessGroup(TWPSuperMerge*, TWPBand* Band, void*, bool&)
{
    const QString alias = Band->Alias;
    if (!IsWholeNumber(alias))
        return;
    // Advances the same dataset that BeforeProcessGroup tested for Eof.
    if (alias.startsWith(QLatin1Char('+')) && CurrentDetailTable)
        CurrentDetailTable->Next();
    else if (CurrentTable)
        CurrentTable->Next();
}

void TFormOrd::wptMergePrepareText(TWPSuperMerge*, TWPBand* Band, int Count, TParProps*, bool& Abort)
{
    const QString alias = Band->Alias;
    // A lone "H" or "F" is left to the merge as it stands.
    if (alias.size() < 2)
        return;
    if (alias.at(0) == QLatin1Char('H'))
        Abort = !PrepareGroupHeader(alias, Count);
    else if (alias.at(0) == QLatin1Char('F'))
        Abort = !IsGroupFooterRow(Count);
}

// ---------------------------------------------------------------------------------------------
// Field texts

QString TFormOrd::GetMergeText(const QString& name)
{
    if (name.isEmpty())
        return ErrorText;
    // Names beginning with A, S, G or T are special fields numbered by the following digits, as in
    // "A3" or "G50". Other names are "table.column" followed by lowercase options and an uppercase
    // code, as in "5.2sz" or "1.4C".
    switch (name.at(0).unicode()) {
    case 'A':
        return GetAddressText(FieldNumber(name));
    case 'S': {
        QString text;
        // For example, "5.3s" over rows of 100 and 200 adds 300, and "S" prints it and resets the
        // total; an "S" name holding 'z' prints nothing for a total of 0.
        if (!(name.contains(QLatin1Char('z')) && Sum == 0))
            text = FormatFloat(FloatFormat, Sum);
        Sum = 0;
        return text;
    }
    case 'G':
        return GetSummaText(FieldNumber(name));
    case 'T':
        return GetLabelText(FieldNumber(name));
    default:
        break;
    }

    int table = 0;
    if (!ParseTableRef(name, table))
        return ErrorText;
    // Opened before the column is parsed, so a bad table number raises ahead of a bad column.
    TDataSet* ds = GetTable(table);
    int position = 0;
    QString options;
    QChar code;
    if (!ParseFieldRef(name, position, options, code))
        return ErrorText;
    // A name without column digits gives position 0 and raises here.
    if (position < 1 || position > ds->FieldCount())
        throw EMergeError(QStringLiteral("Kolumn %1 saknas i tabell %2.").arg(position).arg(table));
    const TField* f = ds->Field(position - 1);

    QString text;
    if (!code.isNull()) {
        // For example, "3.2C" on a column holding 3 gives "Sambo".
        text = GetCodeText(code, ColumnInteger(f));
    } else if (f->DataType() == ftDateTime) {
        const QDateTime d = f->AsDateTime();
        text = f->IsNull() || !d.isValid() ? QString() : d.date().toString(AppFormatSettings.ShortDateFormat);
    } else {
        text = f->AsString();
    }
    if (options.isEmpty())
        return text;

    if (options.contains(QLatin1Char('f')) || options.contains(QLatin1Char('s'))) {
        const double value = ColumnNumber(f);
        // With 'f' the value is only formatted; with 's' alone it is also added to Sum, so "fs"
        // adds nothing.
        if (!options.contains(QLatin1Char('f')))
            Sum += value;
        text = value != 0 || options.contains(QLatin1Char('z')) ? FormatFloat(FloatFormat, value) : QString();
    } else if (options.contains(QLatin1Char('h'))) {
        // A heading prints only when it differs from the row before: rows "A", "A", "B" give
        // "\r\nA", "", "\r\nB".
        if (text == Header) {
            text.clear();
        } else {
            Header = text;
            text = QStringLiteral("\r\n") + text;
        }
    }
    if (text.isEmpty())
        return text;
    // With 'z', a column whose integer reading is 0 prints nothing, so "sz" on 0 or 0.4 is empty.
    // ColumnInteger also raises here for a date, or for a text that is not a whole number.
    if (options.contains(QLatin1Char('z')) && ColumnInteger(f) == 0)
        return QString();
    const QLocale locale = QLocale::system();
    // Only the first of 'u', 'a' and 'l' found, in that order, applies.
    if (options.contains(QLatin1Char('u')))
        text = locale.toUpper(text.left(1)) + text.mid(1);
    else if (options.contains(QLatin1Char('a')))
        text = locale.toUpper(text);
    else if (options.contains(QLatin1Char('l')))
        text = locale.toLower(text);
    return text;
}

int TFormOrd::FieldNumber(const QString& name) const
{
    bool ok = false;
    // Up to ten characters after the first letter; "A12x" fails to parse and gives 0.
    const int n = name.mid(1, 10).toInt(&ok);
    return ok ? n : 0;
}

QString TFormOrd::GetAddressText(int number) const
{
    // Today's date, printed even outside a letter series.
    if (number == 6)
        return QDate::currentDate().toString(AppFormatSettings.ShortDateFormat);
    // Outside a letter series there is no addressee; its fields print nothing.
    if (!CurrentAddress)
        return QString();
    switch (number) {
    case 1:
        return CurrentAddress->FN;
    case 2:
        return CurrentAddress->FA1;
    case 3:
        return CurrentAddress->FA2;
    case 4:
        return CurrentAddress->FP;
    case 5:
        return CurrentAddress->FO;
    default:
        return QString();
    }
}

QString TFormOrd::GetSummaText(int number) const
{
    double value = 0;
    if (number >= 1 && number <= SummaCount) {
        value = Module().GetSumma(TSumma(number - 1));
        // Results 11 and 13 print as 0 when they are negative; numbers outside 1 to SummaCount,
        // other than 50, print 0.
        if ((number == 11 || number == 13) && value <= 0)
            value = 0;
    } else if (number == 50) {
        value = AppSettings ? AppSettings->GetTimtaxa() : 0;
    }
    return FormatFloat(FloatFormat, value);
}

QString TFormOrd::GetLabelText(int number) const
{
    static const char* const spouses[] = {"Giftorättsgods", "Enskild egendom", "Skuldtäckning",
                                          "Netto gg",       "Underskott ee",   "Gemensamt netto gg",
                                          "Restskuld i gg", "Enskild egendom"};
    static const char* const sambo[] = {
        "Gem. Bostad och bohag", "Övrig egendom",       "Netto bob",       "Netto bob",
        "Underskott Öe",         "Gemensamt netto bob", "Restskuld i bob", "Övrig egendom"};
    // Labels 1 to 8, taken from the list chosen by IsSambo; for example, "T3" gives the third
    // entry.
    if (number < 1 || number > 8)
        return ErrorText;
    return QString::fromUtf8((IsSambo() ? sambo : spouses)[number - 1]);
}

QString TFormOrd::GetCodeText(QChar code, int value) const
{
    switch (code.unicode()) {
    case 'B':
        switch (value) {
        case 0:
            return QStringLiteral("Huvudregel");
        case 1:
            return QStringLiteral("Jämkning");
        case 2:
            return QStringLiteral("Jämkning i procent");
        }
        break;
    case 'C':
        switch (value) {
        case 1:
            return QStringLiteral("Gift");
        case 2:
            return QStringLiteral("Reg partner");
        case 3:
            return QStringLiteral("Sambo");
        }
        break;
    case 'E': {
        if (value < 1 || value > 4)
            break;
        const bool sambo = IsSambo();
        // Values 1 and 3 take the first wording and 2 and 4 the second; 1 and 2 name the first
        // person and 3 and 4 the second.
        const bool marital = value == 1 || value == 3;
        QString text =
            marital
                ? (sambo ? QStringLiteral("Gemensam bostad och bohag, ") : QStringLiteral("Giftorättsgods, "))
                : (sambo ? QStringLiteral("Övrig egendom, ") : QStringLiteral("Enskild egendom, "));
        TDM& dm = Module();
        return text + (value <= 2 ? dm.TablePerson1Tilltal : dm.TablePerson2Tilltal)->AsString();
    }
    default:
        break;
    }
    return ErrorText;
}

bool TFormOrd::ParseTableRef(const QString& name, int& table) const
{
    const int dot = name.indexOf(QLatin1Char('.'));
    // The text before the first dot, or the whole name when there is none or the name begins with
    // one. So ".3" fails, and "5" is table 5 with column 5, since ParseFieldRef then reads the
    // same digits.
    const QString text = dot <= 0 ? name : name.left(dot);
    if (!IsWholeNumber(text))
        return false;
    bool ok = false;
    table = text.toInt(&ok);
    if (!ok)
        table = -1; // too long: names no table
    return true;
}

bool TFormOrd::ParseFieldRef(const QString& name, int& position, QString& options, QChar& code) const
{
    const int dot = name.indexOf(QLatin1Char('.'));
    int i = dot >= 0 ? dot + 1 : 0;
    qint64 value = 0;
    bool any = false;
    // ASCII digits only; a column past the int range makes the whole name an error.
    while (i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 128) {
        value = value * 10 + (name.at(i).unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            return false;
        any = true;
        ++i;
    }
    position = any ? int(value) : 0;
    // Letters are read up to the first other character. For example, "7.2Bu" gives column 2, code
    // 'B' and option "u"; of several uppercase letters, the last one is the code.
    for (; i < name.size() && name.at(i).isLetter(); ++i) {
        const QChar c = name.at(i);
        if (c.isLower())
            options += c;
        else if (c.isUpper())
            code = c;
    }
    return true;
}

TDataSet* TFormOrd::GetTable(int number)
{
    const TMergeTable* info = FindMergeTable(number);
    if (!info)
        throw EMergeError(QStringLiteral("Tabell %1 finns inte.").arg(number));
    const QString key = QString::fromLatin1(info->Key);
    const auto it = TableList.find(key);
    // A table opens once and stays open in TableList for the engine's life; the pointer returned
    // is owned there.
    if (it != TableList.end())
        return it->second.get();
    auto table = std::make_unique<TTable>(Module().ADOConnection);
    table->SetName(key);
    table->SetTableName(QString::fromLatin1(info->Name));
    table->Open();
    // Sorted after opening, then set to its first row.
    if (*info->Sort)
        table->SetSort(QString::fromLatin1(info->Sort));
    table->First();
    TDataSet* raw = table.get();
    TableList[key] = std::move(table);
    return raw;
}

bool TFormOrd::CheckCondition(QChar letter, int Count) const
{
    // Decides only the first run, so a condition group prints at most once.
    if (Count != 1)
        return false;
    TDM& dm = Module();
    const bool sambo = dm.TableSkfCivilID->AsInteger() == 3;
    const bool during = !sambo && dm.TableSkfUnderAktenskap->AsInteger() == 1;
    const bool judged = !dm.TableSkfDomDatum->IsNull();
    // Flag d to g split the remaining cases by the two 1-valued flags; an unknown letter gives
    // false.
    const bool pending = !sambo && !during && !judged;
    const bool joint = dm.TableSkfAnsokanID->AsInteger() == 1;
    const bool reflection = dm.TableSkfBetanketid->AsInteger() == 1;
    switch (letter.unicode()) {
    case 'a':
        return !sambo;
    case 'b':
        return sambo;
    case 'c':
        return during;
    case 'd':
        return pending && joint && reflection;
    case 'e':
        return pending && joint && !reflection;
    case 'f':
        return pending && !joint && reflection;
    case 'g':
        return pending && !joint && !reflection;
    case 'h':
        return !sambo && !during && judged;
    case 'i':
        return sambo && judged;
    case 'j':
        return !during;
    default:
        return false;
    }
}

TDataSet* TFormOrd::OpenLotSummary(const QString& alias)
{
    if (alias != QLatin1String("+8"))
        return nullptr;
    // The summary belongs to the current lot: the enclosing group's, or after a group the last one,
    // which a table that has run to its end keeps as its current row. Without one there is nothing
    // to sum.
    if (!CurrentTable || CurrentTable->IsEmpty() || CurrentTable->FieldCount() < 1)
        throw EMergeError(QStringLiteral("Lottsammanställningen saknar lott."));
    // Read before the entry below is replaced, because CurrentTable may be the dataset that is
    // freed there.
    const QVariant lot = CurrentTable->Field(0)->Value();
    auto query = std::make_unique<TQuery>(Module().ADOConnection);
    query->SetName(LotSummaryKey);
    // One row per name and type with its summed amount, ordered by type and then by amount,
    // largest first.
    query->SetSQL(QStringLiteral("SELECT Namn, Sum(Belopp), Typ FROM LottSkifte WHERE LottArvingarID = ? "
                                 "GROUP BY Namn, Typ ORDER BY 3, 2 DESC"));
    query->SetParams({lot});
    query->Open();
    TDataSet* raw = query.get();
    auto& entry = TableList[LotSummaryKey];
    if (entry) {
        // Cleared because the move below frees the old dataset, which CurrentTable may still point
        // to.
        if (CurrentTable == entry.get())
            CurrentTable = nullptr;
        entry->Close();
    }
    entry = std::move(query);
    return raw;
}

bool TFormOrd::PrepareGroupHeader(const QString& alias, int Count)
{
    // For example, "H5.2" on run 1 reads kind 4 from column 2, and if Tillg holds 3 rows of kind
    // 4, PrintFooterIndex becomes 1+3-1=3. The footer then prints on run 3, and the header prints
    // again from run 4.
    if (!(Count == 1 || Count > PrintFooterIndex))
        return false;
    Header.clear();
    static const QRegularExpression form(QStringLiteral("^H([56])\\.(.{1,2})$"));
    const QRegularExpressionMatch m = form.match(alias);
    if (!m.hasMatch())
        return true; // no count to take: the header prints by the rule above alone
    const bool assets = m.captured(1) == QLatin1String("5");
    bool ok = false;
    // A second capture that is not a number, such as "x", raises the missing-column error below.
    const int position = m.captured(2).toInt(&ok);
    // Past the last row the table keeps its last row as the current one.
    if (!CurrentTable || CurrentTable->IsEmpty())
        throw EMergeError(QStringLiteral("Gruppens rubrik saknar rad."));
    if (!ok || position < 1 || position > CurrentTable->FieldCount())
        throw EMergeError(QStringLiteral("Kolumn %1 saknas.").arg(m.captured(2)));
    const int kind = ColumnInteger(CurrentTable->Field(position - 1));
    // The table name comes from a fixed pair; only the kind goes in as a parameter.
    const int count = ExecCountQuery(QStringLiteral("select count (*) from %1 where ESlagID = ?")
                                         .arg(assets ? QStringLiteral("Tillg") : QStringLiteral("Skuld")),
                                     {kind});
    PrintFooterIndex = Count + count - 1;
    return true;
}

bool TFormOrd::IsGroupFooterRow(int Count) const
{
    // Until a header sets it, PrintFooterIndex is 0.
    return Count == PrintFooterIndex;
}

int TFormOrd::ExecCountQuery(const QString& sql, const QVariantList& params)
{
    TQuery* q = Module().ADOQuery;
    // The module's shared query is closed before it is reused and again after it is read; a result
    // with no columns gives 0.
    q->Close();
    q->SetSQL(sql);
    q->SetParams(params);
    q->Open();
    const int n = q->FieldCount() > 0 ? q->Field(0)->AsInteger() : 0;
    q->Close();
    return n;
}
