// The editor operations on the document model: tree edits, empty-field paragraphs, the text
// finder with check boxes, appending sections, loading into a document, clearing and formatting.

#include "platform/rtf/RtfDump.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace {

// Builds a merge field as three pieces at pos: a start object, the value text one position later,
// and an end object after the value that copies the start's tag so the two are paired. Each object
// takes one character position. For example, pos 7 with an empty value puts the start at 7 and the
// end at 8. The returned pointer is the start object, which the paragraph now owns.
TRtfTextObject* AddField(TRtfParagraph* p, int pos, const QString& name, const QString& value)
{
    TRtfDocument* doc = p->Document();
    auto start = std::make_unique<TRtfTextObject>();
    start->ObjType = wpobjMergeField;
    // The dumps number fields by this tag: F1, F2 and so on in the order the fields were made in
    // the document.
    start->Tag = doc->NewTag();
    start->Name = name;
    auto end = std::make_unique<TRtfTextObject>();
    end->ObjType = wpobjMergeField;
    end->IsEnd = true;
    end->Tag = start->Tag;
    TRtfTextObject* raw = p->InsertObject(pos, std::move(start), TCharAttr());
    // The value starts at pos + 1 because the start object already fills pos; the end goes at pos
    // + 1 + value length.
    p->Insert(pos + 1, value, TCharAttr());
    p->InsertObject(pos + 1 + int(value.size()), std::move(end), TCharAttr());
    return raw;
}

// Appends a paragraph holding text as the last child of parent and returns a pointer that stays
// valid while parent owns it.
TRtfParagraph* Par(TRtfParagraph* parent, const QString& text)
{
    auto p = std::make_unique<TRtfParagraph>(parent->Document());
    p->Insert(0, text, TCharAttr());
    TRtfParagraph* raw = p.get();
    parent->AppendChild(std::move(p));
    return raw;
}

QString Tree(const TRtfTextBlock* b)
{
    // All three dump flags are off, the same options every paragraph dump in this file uses, so
    // the expected strings can be compared with one another.
    return DumpParagraphs(b->FirstPar(), TRtfDumpOptions{false, false, false});
}

QString WriteTemp(QTemporaryDir& dir, const QString& name, const QByteArray& rtf)
{
    const QString path = dir.filePath(name);
    // The QFile closes when it leaves scope, so the bytes are on disk before the caller loads the
    // returned path.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    return path;
}

} // namespace

// Each private slot is a separate QtTest test function, and each one builds its own documents from
// scratch.
class TestRtfModel : public QObject
{
    Q_OBJECT

private slots:
    void treeOperations();
    void walkIntoOrOverTables();
    void editCharacters();
    void attributesFollowEveryEdit();
    void deleteParWithEmptyFields();
    void finderMakesCheckBoxes();
    void appendAsNewSections();
    void appendListsWithBinaryData();
    void groupsKeptAsWrittenFollowTheirFonts();
    void loadIntoDocumentThatHoldsOne();
    void clearKeepsStylesAndPage();
    void italicAndFontOverTheBody();
    void defaultAttributes();
};

void TestRtfModel::treeOperations()
{
    TRtfDocument doc;
    TRtfTextBlock* body = doc.Body();
    TRtfParagraph* a = Par(body->Root(), "a");
    Par(body->Root(), "b");
    Par(body->Root(), "c");
    TRtfParagraph* d = Par(body->Root(), "d");
    (void)d;
    // cut what follows a, make it a's children
    TRtfParList cut = a->CutFollowing();
    QCOMPARE(cut.Count(), 3);
    QCOMPARE(body->Root()->ChildCount(), 1);
    // The type is set before MakeChildren, and the dump then prints a as "group".
    a->SetParagraphType(wpIsReportGroup);
    a->MakeChildren(std::move(cut));
    // MakeChildren empties the list it is given, so the same list cannot be inserted twice.
    QVERIFY(cut.IsEmpty());
    QCOMPARE(Tree(body), QStringLiteral("group \"a\"\n  par \"b\"\n  par \"c\"\n  par \"d\"\n"));
    TRtfParagraph* c = a->FirstChild()->NextSibling();
    QCOMPARE(c->EnclosingGroup(), a);
    QCOMPARE(c->Parent(), a);
    // A child of the body root reports no parent and no enclosing group; only c, nested inside a,
    // has them.
    QCOMPARE(a->Parent(), nullptr);
    QCOMPARE(a->EnclosingGroup(), nullptr);
    // cut what follows c and put it after the group; delete c
    TRtfParList rest = c->CutFollowing();
    // Only d follows c, so the group keeps b and d becomes a's next sibling at the top level.
    a->InsertAfter(std::move(rest));
    c->DeleteSelf();
    QCOMPARE(Tree(body), QStringLiteral("group \"a\"\n  par \"b\"\npar \"d\"\n"));
    // document order enters groups
    QStringList order;
    // Next(false) still goes down into report groups, so b comes between a and d.
    for (TRtfParagraph* p = body->FirstPar(); p; p = p->Next(false))
        order << p->Text();
    QCOMPARE(order, (QStringList{"a", "b", "d"}));
    // the band record is made on first use
    QVERIFY(!a->BandIfAny());
    a->Band()->Alias = QStringLiteral("5");
    QCOMPARE(a->BandIfAny()->Alias, QStringLiteral("5"));
    // a paragraph moved into another document takes its attributes along
    TRtfDocument other;
    TCharAttr bold;
    bold.Style = afsBold;
    // The attribute names its font by an index into doc's font table, which other does not share.
    bold.Font = doc.FontIndex(QStringLiteral("Arial"));
    a->FirstChild()->SetCharAttr(0, bold);
    TRtfParList moved = a->CutFollowing();
    // Moving d into other leaves a with the single child b.
    other.Body()->Root()->MakeChildren(std::move(moved));
    TRtfParagraph* movedD = other.Body()->FirstPar();
    QCOMPARE(movedD->Document(), &other);
    TRtfParagraph* b = a->FirstChild();
    other.Body()->Root()->AppendChild(b->Detach());
    QCOMPARE(other.Body()->Root()->ChildCount(), 2);
    // b's font index is read against other's table and still names Arial, so attributes are
    // carried into the receiving document's tables rather than copied as raw indices.
    QCOMPARE(other.Fonts[size_t(b->CharAttr(0).Font)].Name, QStringLiteral("Arial"));
    QVERIFY(b->CharAttr(0).Style & afsBold);
    // doc keeps its root and a, and other holds its root, d and b: 2 + 3 = 5.
    QCOMPARE(doc.ParagraphCount() + other.ParagraphCount(), 2 /*roots*/ + 3);
}

void TestRtfModel::walkIntoOrOverTables()
{
    TRtfDocument doc;
    TRtfReader().Read("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row "
                      "\\pard after\\par}",
                      doc);
    QStringList into, over;
    // Next(true) goes into tables and yields the cell paragraphs, while Next(false) returns the
    // table paragraph as one item and steps over its rows.
    for (TRtfParagraph* p = doc.Body()->FirstPar(); p; p = p->Next(true))
        if (p->ParagraphType() == wpIsSTDPar)
            into << p->Text();
    for (TRtfParagraph* p = doc.Body()->FirstPar(); p; p = p->Next(false))
        over << (p->ParagraphType() == wpIsTable ? QStringLiteral("<table>") : p->Text());
    QCOMPARE(into, (QStringList{"before", "a", "b", "after"}));
    QCOMPARE(over, (QStringList{"before", "<table>", "after"}));
}

void TestRtfModel::editCharacters()
{
    TRtfDocument doc;
    TRtfParagraph* p = Par(doc.Body()->Root(), "Datum: [A6] slut");
    // Find returns a character index or -1 and takes an optional start position; it is case
    // sensitive, since "a" matches in "Datum" at 1 while "A" matches at 8.
    QCOMPARE(p->Find(QStringLiteral("[")), 7);
    QCOMPARE(p->Find(QStringLiteral("["), 8), -1);
    QCOMPARE(p->Find(QStringLiteral("a"), 0), 1);
    QCOMPARE(p->Find(QStringLiteral("A"), 0), 8);
    QCOMPARE(p->Copy(8, 2), QStringLiteral("A6"));
    // The closing bracket at 10 is deleted before the opening one at 7, so the first delete does
    // not shift the second position.
    p->Delete(10, 1);
    p->Delete(7, 1);
    AddField(p, 7, QStringLiteral("A6"), QString());
    // A zero-length delete must change nothing: the end object at 8 and the "A6" text after it
    // both stay.
    p->Delete(8, 0);
    QCOMPARE(DumpText(p), QStringLiteral("Datum: <F1 name=\"A6\" params=\"\" source=\"\"></F1>A6 slut"));
    // a picture moves to the start of another paragraph, attribute and bytes along
    TRtfParagraph* q = Par(doc.Body()->Root(), "next");
    auto pic = std::make_unique<TRtfTextObject>();
    pic->ObjType = wpobjImage;
    pic->PictData = "\x89PNG";
    TCharAttr big;
    big.Size = 40;
    // The picture takes position 0 with size 40, and the merge field shifts one place right.
    p->InsertObject(0, std::move(pic), big);
    QVERIFY(p->IsPicture(0));
    p->MoveCharTo(0, q, 0);
    // p still holds the merge field objects, so the check only requires that position 0 is no
    // longer a picture.
    QVERIFY(!p->HasObjects() || !p->IsPicture(0));
    QVERIFY(q->IsPicture(0));
    QCOMPARE(q->ObjectAt(0)->PictData, QByteArray("\x89PNG"));
    QCOMPARE(q->CharAttr(0).Size, 40);
    // The picture fills q's position 0, so "next" now starts at 1.
    QCOMPARE(q->Copy(1, 4), QStringLiteral("next"));
    // objects keep their places through inserts and deletes around them
    q->Insert(0, QStringLiteral("xx"), TCharAttr());
    QVERIFY(q->IsPicture(2));
    q->Delete(0, 1);
    QVERIFY(q->IsPicture(1));
    q->Delete(1, 1);
    QVERIFY(!q->HasObjects());
}

void TestRtfModel::attributesFollowEveryEdit()
{
    // A long series of edits at the start, middle and end of a paragraph, single characters and
    // ranges, each checked against a plain list of one attribute per character.
    TRtfDocument doc;
    TRtfParagraph* p = Par(doc.Body()->Root(), QString());
    TRtfParagraph* other = Par(doc.Body()->Root(), QStringLiteral("y"));
    // A plain model of the paragraph with one pool index per character; every step below applies
    // the same edit to both.
    std::vector<uint32_t> expected;
    TCharAttr attrs[3];
    attrs[1].Style = afsBold;
    attrs[2].Size = 40;
    uint32_t index[3];
    for (int i = 0; i < 3; ++i)
        index[i] = doc.AttrIndex(attrs[i]);
    // A fixed seed makes the 3000 steps the same on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    const auto pick = [&](int n) {
        return int(random() % uint32_t(n));
    };
    for (int step = 0; step < 3000; ++step) {
        const int n = int(expected.size());
        const int a = pick(3);
        switch (pick(6)) {
        case 0:
        case 1: { // insert anywhere, often at the very start or end
            // Only the picks that are needed are evaluated: position 0 with chance 1/4, otherwise
            // the end with chance 3/16, otherwise anywhere in 0..n.
            const int where = pick(4) == 0 ? 0 : pick(4) == 0 ? n : pick(n + 1);
            const int len = 1 + pick(4);
            p->Insert(where, QString(len, QLatin1Char('x')), attrs[a]);
            expected.insert(expected.begin() + where, size_t(len), index[a]);
            break;
        }
        case 2: {
            const int len = 1 + pick(3);
            // len is at most 3, the length of the source text, and the run is given the pool index
            // directly rather than a TCharAttr.
            p->AppendRun(u"zzz", len, index[a]);
            expected.insert(expected.end(), size_t(len), index[a]);
            break;
        }
        case 3: {
            if (n == 0)
                break;
            const int where = pick(n);
            // The length runs from 1 up to min(n - where, 5), so the range never passes the end;
            // for example, n = 4 and where = 3 give length 1.
            const int len = 1 + pick(std::min(n - where, 5));
            p->Delete(where, len);
            expected.erase(expected.begin() + where, expected.begin() + where + len);
            break;
        }
        case 4: {
            if (n == 0)
                break;
            const int where = pick(n);
            p->SetCharAttr(where, attrs[a]);
            expected[size_t(where)] = index[a];
            break;
        }
        case 5: { // a character out and back in at another place
            if (n == 0)
                break;
            const int where = pick(n);
            const uint32_t moved = expected[size_t(where)];
            // After the move p has n - 1 characters, so n - 1 is its end. A character taken from
            // the start comes back at the end, and any other character comes back at the start.
            // other receives it at 0 and gives it back from 0, so its own "y" is left in place.
            p->MoveCharTo(where, other, 0);
            other->MoveCharTo(0, p, where == 0 ? n - 1 : 0);
            expected.erase(expected.begin() + where);
            // Mirrors the move above in the model: remove at where, then insert at the end when
            // where was 0, otherwise at the front.
            expected.insert(where == 0 ? expected.end() : expected.begin(), moved);
            break;
        }
        }
        // Both the count and every character's index are checked after each step, so a failure
        // names the first step that went wrong.
        QCOMPARE(p->CharCount(), int(expected.size()));
        for (int i = 0; i < p->CharCount(); ++i)
            QVERIFY2(p->CharAttrIndex(i) == expected[size_t(i)],
                     qPrintable(QStringLiteral("step %1, character %2").arg(step).arg(i)));
    }
    // Copies into another document keep them, in that document's pool.
    TRtfDocument copy;
    // An attribute is registered in copy first, so its pool is already partly filled; the clone is
    // therefore compared by Style and Size, not by pool index.
    copy.AttrIndex(attrs[2]);
    const auto clone = p->CloneInto(&copy);
    QCOMPARE(clone->CharCount(), int(expected.size()));
    for (int i = 0; i < clone->CharCount(); ++i) {
        QCOMPARE(clone->CharAttr(i).Style, doc.Attr(expected[size_t(i)]).Style);
        QCOMPARE(clone->CharAttr(i).Size, doc.Attr(expected[size_t(i)]).Size);
    }
}

void TestRtfModel::deleteParWithEmptyFields()
{
    TRtfDocument doc;
    TRtfParagraph* root = doc.Body()->Root();
    // The field value is only white space, so the whole paragraph goes, as the expected dump shows
    // with no F1.
    AddField(Par(root, "  "), 1, "A1", " \t");  // only white space: goes
    AddField(Par(root, "Namn: "), 6, "A1", ""); // other text: stays
    AddField(Par(root, ""), 0, "A2", "Anna");   // a value: stays
    Par(root, "");                              // empty without a field: stays
    auto table = std::make_unique<TRtfParagraph>(&doc, wpIsTable);
    auto row1 = std::make_unique<TRtfParagraph>(&doc, wpIsTableRow);
    auto row2 = std::make_unique<TRtfParagraph>(&doc, wpIsTableRow);
    for (int i = 0; i < 2; ++i) {
        auto cell = std::make_unique<TRtfParagraph>(&doc, wpIsTableCell);
        // Every cell gets an empty 5.1 field paragraph. Only the first cell of row 1 also gets a
        // 5.2 paragraph with a value.
        AddField(Par(cell.get(), ""), 0, "5.1", "");
        if (i == 0)
            AddField(Par(cell.get(), ""), 0, "5.2", "x"); // keeps row 1
        row1->AppendChild(std::move(cell));
        auto cell2 = std::make_unique<TRtfParagraph>(&doc, wpIsTableCell);
        // Both cells of row 2 hold nothing but a white-space field, so the whole row goes.
        AddField(Par(cell2.get(), ""), 0, "5.3", " ");
        row2->AppendChild(std::move(cell2));
    }
    table->AppendChild(std::move(row1));
    table->AppendChild(std::move(row2));
    root->AppendChild(std::move(table));
    // a table that loses all its rows goes
    auto gone = std::make_unique<TRtfParagraph>(&doc, wpIsTable);
    auto grow = std::make_unique<TRtfParagraph>(&doc, wpIsTableRow);
    auto gcell = std::make_unique<TRtfParagraph>(&doc, wpIsTableCell);
    AddField(Par(gcell.get(), ""), 0, "6.1", "");
    grow->AppendChild(std::move(gcell));
    gone->AppendChild(std::move(grow));
    root->AppendChild(std::move(gone));
    Par(root, "slut");

    TRtfDumpOptions o{false, false, false};
    // The expected dump shows the rules at work. Row 1 stays because of "x", and its second cell
    // keeps one empty paragraph after its field paragraph goes. Row 2 and the table named gone
    // disappear.
    DeleteParWithEmptyFields(doc.Body());
    const QString expected = QStringLiteral("par \"Namn: <F2 name=\"A1\" params=\"\" source=\"\"></F2>\"\n"
                                            "par \"<F3 name=\"A2\" params=\"\" source=\"\">Anna</F3>\"\n"
                                            "par \"\"\n"
                                            "table\n"
                                            "  row\n"
                                            "    cell\n"
                                            "      par \"<F5 name=\"5.2\" params=\"\" source=\"\">x</F5>\"\n"
                                            "    cell\n"
                                            "      par \"\"\n"
                                            "par \"slut\"\n");
    QCOMPARE(DumpParagraphs(doc.Body()->FirstPar(), o), expected);

    // A section that begins with a paragraph or a table that goes still begins where it did.
    TRtfDocument sections;
    TRtfParagraph* top = sections.Body()->Root();
    Par(top, "första");
    TRtfParagraph* lead = Par(top, "");
    AddField(lead, 0, "3.17", "");
    // This empty field paragraph is removed, and its section start, with the page-number reset,
    // must pass to "andra".
    lead->SectionStart = std::make_shared<TRtfSection>();
    lead->SectionStart->Select = wpsec_ResetPageNumber;
    Par(top, "andra");
    auto lone = std::make_unique<TRtfParagraph>(&sections, wpIsTable);
    auto lrow = std::make_unique<TRtfParagraph>(&sections, wpIsTableRow);
    auto lcell = std::make_unique<TRtfParagraph>(&sections, wpIsTableCell);
    AddField(Par(lcell.get(), ""), 0, "6.1", "");
    lrow->AppendChild(std::move(lcell));
    lone->AppendChild(std::move(lrow));
    // The table is removed as a whole, and its default section start moves on to "tredje".
    lone->SectionStart = std::make_shared<TRtfSection>();
    top->AppendChild(std::move(lone));
    Par(top, "tredje");
    DeleteParWithEmptyFields(sections.Body());
    QStringList starts;
    // NextSibling keeps the walk at the top level, where the section starts are kept.
    for (TRtfParagraph* p = sections.Body()->FirstPar(); p; p = p->NextSibling())
        starts << (p->SectionStart ? QStringLiteral("| ") : QString()) + p->Text();
    QCOMPARE(starts, QStringList({"första", "| andra", "| tredje"}));
    QVERIFY(sections.Body()->FirstPar()->NextSibling()->SectionStart->Select & wpsec_ResetPageNumber);
}

void TestRtfModel::finderMakesCheckBoxes()
{
    TWPRichText editor;
    TRtfDocument* doc = editor.RTFDataCollection();
    TRtfReader().Read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Wingdings;}}\\pard\\plain\\f0 Ja {\\f1\\fs32 \\'a8} "
        "Nej \\'a8\\par\\trowd\\cellx2000\\pard\\intbl \\'a8 i cell\\cell\\row\\pard sist \\'a8\\'a8\\par}",
        *doc);
    int counter = 1;
    editor.Finder().ToStart();
    // The reader turns each \'a8 into U+00A8. There are five: after Ja, after Nej, in the table
    // cell, and two in a row at the end, so counter ends at 6. The search goes into table cells
    // and resumes after each replacement.
    while (editor.Finder().Next(QString(QChar(0x00A8)))) {
        editor.Finder().MoveToFoundPositionStart();
        editor.Finder().SelectText();
        // The attribute is read before the selection is replaced. The first match lies in the
        // \f1\fs32 group, so its size is 32.
        const TCharAttr attr = editor.GetCharAttr();
        TRtfTextObject* box = editor.InputTextFieldName(QStringLiteral("FORMCHECKBOX"), QString());
        QVERIFY(box);
        box->Source = QStringLiteral("checkbox%1").arg(counter);
        box->Params = QStringLiteral("false");
        if (counter == 1)
            QCOMPARE(attr.Size, 32);
        ++counter;
    }
    editor.DelayedReformat();
    QCOMPARE(counter, 6);
    TRtfParagraph* first = doc->Body()->FirstPar();
    // "Ja " fills positions 0-2, and the check box at 3 keeps the replaced character's size and
    // its Wingdings font.
    QCOMPARE(first->CharAttr(3).Size, 32);
    QCOMPARE(doc->Fonts[size_t(first->CharAttr(3).Font)].Name, QStringLiteral("Wingdings"));
    const QString all = DumpParagraphs(doc->Body()->FirstPar(), TRtfDumpOptions{false, false, false});
    QVERIFY2(!all.contains(QChar(0x00A8)), qPrintable(all));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(all.contains(QStringLiteral("source=\"checkbox%1\" params=\"false\"").arg(i)));
    // written as word processors write check boxes, and read back as such
    const QByteArray rtf = TRtfWriter().Write(*doc);
    // Each box is written as a FORMCHECKBOX field whose Source becomes its \ffname, and reading
    // that output back gives the same dump.
    QCOMPARE(rtf.count("FORMCHECKBOX"), 5);
    QVERIFY(rtf.contains("{\\*\\ffname checkbox3}"));
    TRtfDocument back;
    TRtfReader().Read(rtf, back);
    QCOMPARE(DumpParagraphs(back.Body()->FirstPar(), TRtfDumpOptions{false, false, false}), all);
}

void TestRtfModel::groupsKeptAsWrittenFollowTheirFonts()
{
    // A field kept as written names its font and colour by number; in a document whose tables
    // differ, those numbers are changed to the ones that name the same font and colour there.
    TWPRichText dest, letter;
    TRtfReader().Read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f5\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\f0 a "
        "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt {\\f5\\cf1\\bin1 \\}}}\\par}",
        *letter.RTFDataCollection());
    TRtfReader().Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f5 Courier;}}"
                      "{\\colortbl;\\red0\\green0\\blue255;}\\pard\\f5 b\\par}",
                      *dest.RTFDataCollection());
    // dest's font 5 is Courier and its colour 1 is blue. The letter's Symbol font must therefore
    // get another number, and its red becomes colour 2.
    dest.FastAppendText(letter, true, wpCreateNewPage);
    const TRtfDocument* doc = dest.RTFDataCollection();
    const TRtfParagraph* p = doc->Body()->FirstPar()->NextSibling();
    // The paragraph appended from the letter has "a " at 0-1, so the kept-as-written field is
    // object 2.
    const QByteArray raw = p->ObjectAt(2)->Raw;
    int symbol = -1;
    for (const TRtfFont& f : doc->Fonts)
        if (f.Name == QStringLiteral("Symbol")) {
            QCOMPARE(f.Charset, 2);
            symbol = f.Number;
        }
    QVERIFY(symbol != 5 && doc->FontIndexByNumber(symbol) >= 0);
    QCOMPARE(doc->Colors[2].R, 255);
    // Only the \f and \cf numbers inside the raw group change; the \bin data passes through byte
    // for byte.
    QCOMPARE(raw, "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt {\\f" +
                      QByteArray::number(symbol) + "\\cf2\\bin1 \\}}}");
}

void TestRtfModel::appendAsNewSections()
{
    TWPRichText dest, letter;
    for (int i = 1; i <= 3; ++i) {
        // The same letter editor is reused, so it is cleared before each read.
        letter.Clear();
        TRtfReader().Read(QStringLiteral("{\\rtf1\\ansi Brev %1\\par Sida\\par}").arg(i).toLatin1(),
                          *letter.RTFDataCollection());
        TRtfSection* sec = dest.FastAppendText(letter, true, wpCreateNewPage);
        QVERIFY(sec);
        sec->Select = wpsec_ResetOutlineNums | wpsec_ResetPageNumber;
    }
    TRtfDocument* doc = dest.RTFDataCollection();
    // Three letters of two paragraphs each.
    QCOMPARE(doc->Body()->Root()->ChildCount(), 6);
    int sections = 0;
    for (TRtfParagraph* p = doc->Body()->FirstPar(); p; p = p->NextSibling())
        if (p->SectionStart) {
            ++sections;
            QVERIFY(p->Text().startsWith(QStringLiteral("Brev")));
            QVERIFY(p->SectionStart->NewPage);
        }
    // The first letter's settings go to doc->FirstSection instead of a paragraph's SectionStart,
    // which is why Select is checked there.
    QCOMPARE(sections, 2); // the first letter is the first section
    QVERIFY(doc->FirstSection.Select & wpsec_ResetPageNumber);
    const QByteArray rtf = TRtfWriter().Write(*doc);
    QCOMPARE(rtf.count("\\sect}"), 2);
    // Each of the three sections restarts numbering at 1, including the first, but only two
    // section breaks are written.
    QCOMPARE(rtf.count("\\pgnrestart\\pgnstarts1"), 3);
    TRtfDocument back;
    TRtfReader().Read(rtf, back);
    QCOMPARE(DumpDocument(back), DumpDocument(*doc));
}

// The lists of an added text join this document's under numbers of their own, also when a list
// holds binary data whose bytes are braces: the list tables written stay whole.
void TestRtfModel::appendListsWithBinaryData()
{
    const QByteArray lists = "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01-;}}\\listid1}}"
                             "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
    TRtfDocument host, added;
    TRtfReader().Read("{\\rtf1\\ansi" + lists + "\\pard\\ls1 a\\par}", host);
    // The list level's two bytes of data are "{{".
    TRtfReader().Read("{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\bin2 {{}\\listid1}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 b\\par}",
                      added);
    // Both documents call their list \listid1 and \ls1, so the added list must be renumbered to 2.
    host.Append(added, false, false);
    const QByteArray rtf = TRtfWriter().Write(host);
    // The braces in the \bin data must not be counted as group delimiters, or the list table
    // written after them would come out unbalanced.
    QVERIFY2(RtfGroupsBalanced(rtf), rtf.constData());
    QVERIFY2(rtf.contains("{\\list{\\listlevel\\bin2 {{}\\listid2}"), rtf.constData());
    QVERIFY2(rtf.contains("{\\listoverride\\listid2\\ls2}"), rtf.constData());
    TRtfDocument back;
    TRtfReader().Read(rtf, back);
    QStringList numbers;
    for (TRtfParagraph* p = back.Body()->FirstPar(); p; p = p->NextSibling())
        numbers << p->Text() + QString::number(p->Props.ListOverride);
    QCOMPARE(numbers, QStringList({"a1", "b2"}));
}

void TestRtfModel::loadIntoDocumentThatHoldsOne()
{
    QTemporaryDir dir;
    const QString sos =
        WriteTemp(dir, "sos.rtf",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\plain\\f0 Huvud SOS\\par}"
                  "{\\footer \\pard Fot SOS\\par}\\pard\\par}");
    const QString tmpl =
        WriteTemp(dir, "mall.rtf",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier;}}{\\header \\pard\\plain\\f0 Huvud mall\\par}"
                  "\\pard\\plain\\f0 Text [A1]\\par}");
    TWPRichText source;
    source.LoadFromFile(sos);
    // A second load into an editor that holds a document adds to it. The first file's empty body
    // leaves no paragraph behind, so only the template's paragraph is shown.
    source.LoadFromFile(tmpl);
    TRtfDocument* doc = source.RTFDataCollection();
    // the body is the template's; the header and footer blocks of both are there, the first loaded first
    QCOMPARE(Tree(doc->Body()), QStringLiteral("par \"Text [A1]\"\n"));
    // The template's \f0 is Courier while the first file's \f0 is Arial, so the template's numbers
    // are resolved against its own font table.
    QCOMPARE(doc->Fonts[size_t(doc->Body()->FirstPar()->CharAttr(0).Font)].Name, QStringLiteral("Courier"));
    // The header and footer of sos.rtf come first, followed by the header of the template, at
    // index 2.
    QCOMPARE(source.HeaderFooter().Count(), 3);
    QCOMPARE(source.HeaderFooter().Find(wpIsHeader, wpraOnAllPages)->FirstPar()->Text(),
             QStringLiteral("Huvud SOS"));
    QCOMPARE(source.HeaderFooter().Items(2)->FirstPar()->Text(), QStringLiteral("Huvud mall"));
    // a second body is added after the first
    source.LoadFromFile(tmpl);
    QCOMPARE(doc->Body()->Root()->ChildCount(), 2);
    // and WithClear starts over
    source.LoadFromFile(tmpl, true);
    QCOMPARE(doc->Body()->Root()->ChildCount(), 1);
    QCOMPARE(source.HeaderFooter().Count(), 1);
    // a damaged file is an error and leaves the editor as it was
    const QString bad = WriteTemp(dir, "trasig.rtf", "inte rtf");
    // The editor is unchanged after the error: it still has one paragraph.
    QVERIFY_THROWS_EXCEPTION(ERtfError, source.LoadFromFile(bad));
    QCOMPARE(doc->Body()->Root()->ChildCount(), 1);
    // a file cut off in a way the reader refuses leaves an empty editor empty, not half filled
    TWPRichText fresh;
    // 2000 open braces that never close make the reader throw, and nothing it had read so far is
    // left in the editor.
    const QString deep = WriteTemp(dir, "djup.rtf", "{\\rtf1 text\\par " + QByteArray(2000, '{'));
    QVERIFY_THROWS_EXCEPTION(ERtfError, fresh.LoadFromFile(deep));
    QVERIFY(fresh.RTFDataCollection()->Body()->IsEmpty());
    // a file loaded anew reads in its own code page and page layout, not in those of the one before
    TWPRichText again;
    again.LoadFromFile(WriteTemp(
        dir, "ryska.rtf", "{\\rtf1\\ansi\\ansicpg1251\\facingp{\\headerl \\pard V\\par}\\pard \\'c0\\par}"));
    // Under \ansicpg1251 the byte \'c0 reads as U+0410.
    QCOMPARE(again.RTFDataCollection()->Body()->FirstPar()->Text(), QStringLiteral("\u0410"));
    again.LoadFromFile(
        WriteTemp(dir, "svenska.rtf", "{\\rtf1\\ansi{\\headerl \\pard V\\par}\\pard \\'c5\\par}"), true);
    QCOMPARE(again.RTFDataCollection()->Body()->FirstPar()->Text(), QStringLiteral("\u00C5"));
    QCOMPARE(again.HeaderFooter().Count(), 0);
}

void TestRtfModel::clearKeepsStylesAndPage()
{
    TWPRichText editor;
    TRtfDocument* doc = editor.RTFDataCollection();
    TRtfReader().Read("{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1 Rubrik;}}\\paperw12240\\paperh15840"
                      "{\\header \\pard H\\par}\\pard\\s1 text\\par}",
                      *doc);
    // The editor's Clear empties the body and the header and footer blocks, but the stylesheet and
    // \paperw stay.
    editor.Clear();
    QVERIFY(doc->Body()->IsEmpty());
    QCOMPARE(editor.HeaderFooter().Count(), 0);
    QCOMPARE(doc->Styles.size(), size_t(2));
    QCOMPARE(doc->Styles[1].Name, QStringLiteral("Rubrik"));
    QCOMPARE(doc->Page.PaperW, 12240);
    // Clearing the document with both flags set also drops the styles and puts the paper width
    // back to its default of 11906.
    doc->Clear(true, true);
    QVERIFY(doc->Styles.empty());
    QCOMPARE(doc->Page.PaperW, 11906);
}

void TestRtfModel::italicAndFontOverTheBody()
{
    TWPRichText editor;
    TRtfDocument* doc = editor.RTFDataCollection();
    TRtfReader().Read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard\\plain\\f0 H\\par}\\pard\\plain\\f0 a "
        "{\\b b}\\par\\trowd\\cellx1000\\pard\\intbl c\\cell\\row}",
        *doc);
    editor.SelectAll();
    // ASetAdd adds italic to what each character already has, so the bold b at position 2 stays
    // bold.
    editor.SelectedTextAttr().ASetAdd(afsItalic);
    editor.SelectedTextAttr().SetFontName(QStringLiteral("Verdana"));
    // Next(true) also reaches the table cell "c", so the selection covers text inside tables.
    for (TRtfParagraph* p = doc->Body()->FirstPar(); p; p = p->Next(true))
        for (int i = 0; i < p->CharCount(); ++i) {
            QVERIFY(p->CharAttr(i).Style & afsItalic);
            QCOMPARE(doc->Fonts[size_t(p->CharAttr(i).Font)].Name, QStringLiteral("Verdana"));
        }
    QVERIFY(doc->Body()->FirstPar()->CharAttr(2).Style & afsBold);
    // empty lines follow: the paragraph marks change too
    QVERIFY(doc->Body()->FirstPar()->MarkAttr().Style & afsItalic);
    QCOMPARE(doc->Fonts[size_t(doc->Body()->FirstPar()->MarkAttr().Font)].Name, QStringLiteral("Verdana"));
    // the header is not part of the selection
    QVERIFY(!(editor.HeaderFooter().Items(0)->FirstPar()->CharAttr(0).Style & afsItalic));
}

void TestRtfModel::defaultAttributes()
{
    TWPRichText source, dest;
    TRtfReader().Read("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Georgia;}}\\pard x\\par}",
                      *source.RTFDataCollection());
    // \deff1 makes Georgia, font 1, the default, and Assign carries it to dest by font name.
    QCOMPARE(source.DefaultAttr().FontName(), QStringLiteral("Georgia"));
    dest.DefaultAttr().Assign(source.DefaultAttr());
    QCOMPARE(dest.DefaultAttr().FontName(), QStringLiteral("Georgia"));
    // text read with \plain takes the default font
    QCOMPARE(source.RTFDataCollection()->Body()->FirstPar()->CharAttr(0).Font,
             source.RTFDataCollection()->DefaultFont);
}

// Runs the tests with a core application and no GUI. The .moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRtfModel)
#include "tst_rtfmodel.moc"
