// The template reader: field, band and group tokens and what they turn into.

#include "documents/TemplateTokens.h"
#include "platform/rtf/RtfDump.h"
#include "platform/rtf/RtfReader.h"

#include <QtTest>

Q_DECLARE_METATYPE(TFieldTokenParts)

namespace {

// Option mask handed to every conversion here unless a test passes its own; passesAndMarks narrows
// it to single passes to show what each one does alone.
const uint32_t Standard = 77;

// A document whose body holds one paragraph per line; a line "|a|b" is a table row with those
// cells (consecutive rows form one table).
std::unique_ptr<TRtfDocument> MakeDoc(const QStringList& lines)
{
    // The document owns every paragraph; rows, cells and their paragraphs are built as unique_ptr
    // and moved into their parent, so nothing here is freed by hand.
    auto doc = std::make_unique<TRtfDocument>();
    // Current table, or null. Every plain line resets it, so rows split by a plain line form two
    // tables rather than one.
    TRtfParagraph* table = nullptr;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('|'))) {
            if (!table)
                table = doc->Body()->AppendPar(wpIsTable);
            // A row is filled before it goes into the table. "|a|b" drops its leading bar and
            // splits into "a" and "b", giving two cells; a trailing bar would add an empty cell.
            auto row = std::make_unique<TRtfParagraph>(doc.get(), wpIsTableRow);
            for (const QString& c : line.mid(1).split(QLatin1Char('|'))) {
                auto cell = std::make_unique<TRtfParagraph>(doc.get(), wpIsTableCell);
                auto par = std::make_unique<TRtfParagraph>(doc.get());
                // Each cell holds one paragraph whose text is inserted at position 0 with default
                // character attributes, so fields found there carry no formatting.
                par->Insert(0, c, TCharAttr());
                cell->AppendChild(std::move(par));
                row->AppendChild(std::move(cell));
            }
            table->AppendChild(std::move(row));
            continue;
        }
        // A plain line closes any open table, so the next row line starts a fresh one.
        table = nullptr;
        doc->Body()->AppendPar()->Insert(0, line, TCharAttr());
    }
    return doc;
}

// Dumps the body with all three dump options off; the expected trees below use this form: one line
// per paragraph as kind, an optional record in braces, the quoted text, and two spaces of indent
// per level.
QString Tree(const TRtfDocument& doc)
{
    return DumpParagraphs(doc.Body()->FirstPar(), TRtfDumpOptions{false, false, false});
}

// The same token signs as the office test: square brackets around a token, ":" for bands and "#"
// for groups, with null as the third argument. The result is a set of error bits, so 0 means
// nothing was flagged.
uint32_t Convert(TRtfDocument& doc, uint32_t options = Standard)
{
    return ConvertTemplateTokens(&doc, options, nullptr, QStringLiteral("["), QStringLiteral("]"),
                                 QStringLiteral(":"), QStringLiteral("#"));
}

} // namespace

class TestTemplateTokens : public QObject
{
    Q_OBJECT

private slots:
    void splitFieldToken_data();
    void splitFieldToken();
    void edgeCases_data();
    void edgeCases();
    void bandKeywords_data();
    void bandKeywords();
    void fiveParagraphExample();
    void tokenSplitOverThreeRuns();
    void groupAndBandTokensSplitOverRuns();
    void headerAndFooterTokensStayLiteral();
    void wordTemplate();
    void headerBandTakesPicturesAlong();
    void passesAndMarks();
    void deepGroupNestingIsRejected();
    void fieldsAfterAHugeTag();
};

// Splits token texts without a document. From the rows, mode 0 takes field texts, 1 band texts
// such as "DATA …" and 2 group texts such as "Rows \"5\"".
void TestTemplateTokens::splitFieldToken_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("options");
    auto row = [](const char* tag, int mode, const QString& text, const QString& name, const QString& quoted,
                  const QString& code, const QStringList& options) {
        QTest::newRow(tag) << mode << text << name << quoted << code << options;
    };
    row("group with alias", 2, R"(Rows "5")", "Rows", "5", "", {});
    // A quote glued to a field name gives neither a longer name nor a quoted part: the name stops
    // at "x" and "5" is dropped.
    row("quote right after the name", 0, R"(x"5")", "x", "", "", {});
    row("blank after the sign", 1, "DATA + keep", "DATA", "", "", {"+ keep"});
    row("code only", 0, "@c", "", "", "c", {});
    row("code in a band", 1, "DATA @c", "DATA", "", "c", {});
    // "+ff/" keeps its slash when the code sign follows at once; in the next row a blank follows,
    // and the option becomes "+ff".
    row("ff/ before the code", 1, "DATA +ff/@c", "DATA", "", "c", {"+ff/"});
    row("ff/ elsewhere", 1, "DATA +ff/ +keep", "DATA", "", "", {"+ff", "+keep"});
    row("pair with quoted value", 0, R"(A ?a="b c")", "A", "", "", {R"(?a="b c")"});
    // A quoted pair name loses its quotes but keeps the rest, giving "?my name#x"; a pair with no
    // "=value", as in the next row, is dropped.
    row("pair with quoted name", 0, R"(?"my name"#x)", "", "", "", {"?my name#x"});
    row("pair without value", 0, "A ?a b", "A", "", "", {});
    // In mode 0 blanks stay in the name, while in mode 1 (next row) the first blank ends the band
    // name and the quoted text becomes the alias.
    row("blanks belong to a field name", 0, "First Name", "First Name", "", "", {});
    row("blank ends a band name", 1, R"(DATA "H5.2")", "DATA", "H5.2", "", {});
    row("everything", 2, R"(Rows "5" +keep -stretch @start code)", "Rows", "5", "start code",
        {"+keep", "-stretch"});
    // Only the text after the last "@" is the code, so "@x" is lost.
    row("last code sign wins", 0, "A @x @y", "A", "", "y", {});
    // SplitFieldToken keeps a trailing slash in the name; the converter still strips it, as the
    // "slash at the end" row of edgeCases shows.
    row("sign in the last position", 0, "A1/", "A1/", "", "", {});
    row("quoted option with slash", 1, R"(DATA +"a b"/ -y)", "DATA", "", "", {R"(+"a b"/)", "-y"});
    // A quote inside an option ends it at the closing quote, so the slash after it is lost; a
    // leading quote, as in the row above, keeps the slash.
    row("quote inside an option", 1, R"(DATA +x"a b"/ -y)", "DATA", "", "", {R"(+x"a b")", "-y"});
    row("backslash words", 1, R"(DATA \a \bfoo \c)", "DATA", "", "", {R"(\a)", R"(\bfoo)", R"(\c)"});
    // An unclosed quote takes the rest of the text as the quoted part.
    row("unclosed quote", 2, R"(G "5)", "G", "5", "", {});
    row("empty", 0, "", "", "", "", {});
}

void TestTemplateTokens::splitFieldToken()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    const TFieldTokenParts parts = SplitFieldToken(mode, text);
    QTEST(parts.Name, "name");
    QTEST(parts.Quoted, "quoted");
    QTEST(parts.Code, "code");
    QTEST(parts.Options, "options");
}

// Each row feeds lines through MakeDoc and Convert, then checks the dumped tree and the error
// bits. "!error" and "!warning" in a tree are marks the converter put on that paragraph.
void TestTemplateTokens::edgeCases_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<uint>("errors");
    QTest::addColumn<QString>("tree");

    // A blank, a point followed by a blank, a quote or "!" or "?" right after the opening bracket
    // keeps the text literal; "[.x]" in the next row is a field.
    QTest::newRow("blank after bracket") << QStringList{"[ Name] [. x] [\"q] ['q] [! x] [? x]"} << 0u
                                         << "par \"[ Name] [. x] [\"q] ['q] [! x] [? x]\"\n";
    QTest::newRow("point and letter")
        << QStringList{"[.x]"} << 0u << "par \"<F1 name=\".x\" params=\"\" source=\"\">.x</F1>\"\n";
    QTest::newRow("slash at the end") << QStringList{"[A1/] [A1]"} << 0u
                                      << "par \"<F1 name=\"A1\" params=\"\" source=\"\">A1</F1> "
                                         "<F2 name=\"A1\" params=\"\" source=\"\">A1</F2>\"\n";
    // The parts of a field land in the dump as params for the quoted part, source for the code and
    // extra for the options.
    QTest::newRow("field with parts") << QStringList{"[5.4fs \"x\" +a @code]"} << 0u
                                      << "par \"<F1 name=\"5.4fs\" params=\"x\" source=\"code\" extra=\"+a\">"
                                         "5.4fs \"x\" +a @code</F1>\"\n";
    // An unclosed "[" in these lines costs nothing, while the next row's unclosed "[A2 and more"
    // sets bit 32 and a warning. The field before it is still converted, and the following
    // paragraph is read on.
    QTest::newRow("too short") << QStringList{"a [b", "[x"} << 0u << "par \"a [b\"\npar \"[x\"\n";
    QTest::newRow("no closing bracket") << QStringList{"[A1] [A2 and more", "[A4]"} << 32u
                                        << "par !warning \"<F1 name=\"A1\" params=\"\" source=\"\">A1</F1> "
                                           "[A2 and more\"\n"
                                           "par \"<F2 name=\"A4\" params=\"\" source=\"\">A4</F2>\"\n";
    // The first "]" ends the token, so the inner "[" becomes part of the name and " c]" stays
    // text.
    QTest::newRow("brackets do not nest")
        << QStringList{"[a [b] c]"} << 0u
        << "par \"<F1 name=\"a [b\" params=\"\" source=\"\">a [b</F1> c]\"\n";
    // Inside table cells only fields are converted; band and group tokens there stay text with no
    // error.
    QTest::newRow("table cells") << QStringList{"|[A1]|[:DATA]", "|[#G]|x"} << 0u
                                 << "table\n  row\n    cell\n"
                                    "      par \"<F1 name=\"A1\" params=\"\" source=\"\">A1</F1>\"\n"
                                    "    cell\n      par \"[:DATA]\"\n"
                                    "  row\n    cell\n      par \"[#G]\"\n    cell\n      par \"x\"\n";
    // A band token after text is error 8 and that paragraph stays plain; the same token alone in
    // the next paragraph becomes a data band.
    QTest::newRow("band after text")
        << QStringList{"x [:DATA]", "[:DATA]"} << 8u
        << "par !error \"x [:DATA]\"\ndata-band {name=\"DATA\" alias=\"\" show=0 "
           "options=1 cond=0} \"[:DATA]\"\n";
    // A group opened and closed in one paragraph flags it and leaves even its field unconverted,
    // and the band token after it stays a plain paragraph.
    QTest::newRow("group closed in its own paragraph")
        << QStringList{"[#G] text [#/G] [A1]", "[:DATA]"} << 9u
        << "par !error \"[#G] text [#/G] [A1]\"\npar \"[:DATA]\"\n";
    // Keyword case is free and the band name keeps the spelling written; "Header_Off" gives a
    // header band with its own show and cond values.
    QTest::newRow("keywords in any case") << QStringList{"[:data]", "x", "[:Header_Off]", "y"} << 0u
                                          << "data-band {name=\"data\" alias=\"\" show=0 options=1 cond=0} "
                                             "\"[:data]\"\npar \"x\"\n"
                                             "header-band {name=\"Header_Off\" alias=\"\" show=6 options=0 "
                                             "cond=1} \"[:Header_Off]\"\npar \"y\"\n";
    QTest::newRow("unknown keyword") << QStringList{"[:Foo] [:DATA]"} << 24u
                                     << "par !error \"[:Foo] [:DATA]\"\n";
    QTest::newRow("band end") << QStringList{"[:/DATA]"} << 4u << "par !error \"[:/DATA]\"\n";
    // A band token takes its whole paragraph, so the field after it stays text.
    QTest::newRow("field after band") << QStringList{"[:DATA \"H5.2\"] [A1]"} << 0u
                                      << "data-band {name=\"DATA\" alias=\"H5.2\" show=0 options=1 cond=0} "
                                         "\"[:DATA \"H5.2\"] [A1]\"\n";
    // The closing name matches in any case, the group record shows the closing spelling "rows",
    // and the closing paragraph itself is removed.
    QTest::newRow("closed without alias") << QStringList{"[#Rows \"5\"]", "a", "[#/rows]", "b"} << 0u
                                          << "group {name=\"rows\" alias=\"\" show=0 options=0 cond=0} "
                                             "\"[#Rows \"5\"]\"\n  par \"a\"\npar \"b\"\n";
    // The "@" code of the opening token becomes the record's start code and that of the closing
    // token its finish code.
    QTest::newRow("closed with alias")
        << QStringList{"[#Rows \"5\" @s]", "a", "[#/Rows \"5\" @f]"} << 0u
        << "group {name=\"Rows\" alias=\"5\" show=0 options=0 cond=0 start=\"s\" "
           "finish=\"f\"} \"[#Rows \"5\" @s]\"\n  par \"a\"\n";
    // A close under another name flags both tokens (bits 3); the paragraphs between stay plain,
    // their field is still converted, but the band token is not.
    QTest::newRow("closed under another name")
        << QStringList{"[#G]", "[A1]", "[:DATA]", "[#/H]"} << 3u
        << "par !error \"[#G]\"\npar \"<F1 name=\"A1\" params=\"\" source=\"\">A1</F1>\"\npar \"[:DATA]\"\n"
           "par !error \"[#/H]\"\n";
    // The first pair encloses nothing and builds no group; the extra close alone is error 2.
    QTest::newRow("closed twice") << QStringList{"[#G]", "[#/G]", "[#/G]"} << 2u
                                  << "par \"[#G]\"\npar \"[#/G]\"\npar !error \"[#/G]\"\n";
    QTest::newRow("nested groups") << QStringList{"[#A]", "[#B]", "x", "[#/B]", "y", "[#/A]", "z"} << 0u
                                   << "group {name=\"A\" alias=\"\" show=0 options=0 cond=0} \"[#A]\"\n"
                                      "  group {name=\"B\" alias=\"\" show=0 options=0 cond=0} \"[#B]\"\n"
                                      "    par \"x\"\n  par \"y\"\npar \"z\"\n";
    // KEEP, Stretch, ff and table are matched in any case and folded into options=22; unknown
    // "+other" is kept as band option text.
    QTest::newRow("keep in any case")
        << QStringList{"[:DATA +KEEP -Stretch +ff +table +other]"} << 0u
        << "data-band {name=\"DATA\" alias=\"\" show=0 options=22 cond=0 "
           "bandoptions=\"+other\"} \"[:DATA +KEEP -Stretch +ff +table +other]\"\n";
    // "+ keep" leaves options at plain DATA's value 1 and survives only as band option text.
    QTest::newRow("keep with a blank") << QStringList{"[:DATA + keep]"} << 0u
                                       << "data-band {name=\"DATA\" alias=\"\" show=0 options=1 cond=0 "
                                          "bandoptions=\"+ keep\"} \"[:DATA + keep]\"\n";
    // The header-band options land in cond=12 and show=3, "@p" becomes prepare code, and "+keep",
    // which fills a data band's options, is kept as text here.
    QTest::newRow("header options")
        << QStringList{"[:HEADERF \"a\" +afterstretch -start +ifselected +between +keep @p]", "x"} << 0u
        << "header-band {name=\"HEADERF\" alias=\"a\" show=3 options=0 cond=12 prepare=\"p\" "
           "bandoptions=\"+keep\"} "
           "\"[:HEADERF \"a\" +afterstretch -start +ifselected +between +keep @p]\"\npar \"x\"\n";
    // A footer token in the last paragraph still converts with no error, though its dump shows no
    // record.
    QTest::newRow("footer in the last paragraph")
        << QStringList{"x", "[:FOOTER \"a\"]"} << 0u << "par \"x\"\nfooter-band \"[:FOOTER \"a\"]\"\n";
    // "[]" followed by text is an empty field, but alone on its line it stays text; lone "[:]" and
    // "[#]" become fields named by their sign, and "[[5.3]]" gives a field named "[5.3".
    QTest::newRow("empty and odd fields")
        << QStringList{"[] x", "[]", "[:]", "[#]", "[[5.3]] x"} << 0u
        << "par \"<F1 name=\"\" params=\"\" source=\"\"></F1> x\"\npar \"[]\"\n"
           "par \"<F2 name=\":\" params=\"\" source=\"\">:</F2>\"\n"
           "par \"<F3 name=\"#\" params=\"\" source=\"\">#</F3>\"\n"
           "par \"<F4 name=\"[5.3\" params=\"\" source=\"\">[5.3</F4>] x\"\n";
    // An empty band token with text after it is error 16.
    QTest::newRow("empty band") << QStringList{"[:] x", "y"} << 16u << "par !error \"[:] x\"\npar \"y\"\n";
    // "[#/]" less its last slash is an empty opening token
    QTest::newRow("empty group and its slash")
        << QStringList{"[#] x", "[#/] x"} << 1u << "par !error \"[#] x\"\npar !error \"[#/] x\"\n";
    QTest::newRow("no-break space is no blank")
        << QStringList{QStringLiteral("[A1\u00A0] [\u00A0A2] [ A3]"), QStringLiteral("[#G\u00A0]"), "x",
                       "[#/G]"}
        << 3u
        << QStringLiteral("par \"<F1 name=\"A1\u00A0\" params=\"\" source=\"\">A1\u00A0</F1> "
                          "<F2 name=\"\u00A0A2\" params=\"\" source=\"\">\u00A0A2</F2> [ A3]\"\n"
                          "par !error \"[#G\u00A0]\"\npar \"x\"\npar !error \"[#/G]\"\n");
    // Blanks and a tab before a band token do not stop it from taking the paragraph.
    QTest::newRow("blanks before a band") << QStringList{" \t[:TEXT]"} << 0u
                                          << "data-band {name=\"TEXT\" alias=\"\" show=0 options=1 cond=0} "
                                             "\" \\t[:TEXT]\"\n";
}

void TestTemplateTokens::edgeCases()
{
    QFETCH(QStringList, lines);
    auto doc = MakeDoc(lines);
    const uint32_t errors = Convert(*doc);
    QTEST(Tree(*doc), "tree");
    QTEST(uint(errors), "errors");
}

// Each row pairs a keyword with the paragraph kind and page display it should give. The last three
// rows have an unknown suffix, a digit, and a letter outside A to Z, so they stay standard
// paragraphs.
void TestTemplateTokens::bandKeywords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("show");
    const struct
    {
        const char* Word;
        TParagraphType Kind;
        TWPShowOnPage Show;
    } rows[] = {{"Data", wpIsReportDataBand, wpmShowAll},
                {"text", wpIsReportDataBand, wpmShowAll},
                {"HEADER", wpIsReportHeaderBand, wpmShowAll},
                {"footer", wpIsReportFooterBand, wpmShowAll},
                {"HeaderO", wpIsReportHeaderBand, wpmShowOdd},
                {"FOOTERO", wpIsReportFooterBand, wpmShowOdd},
                {"headere", wpIsReportHeaderBand, wpmShowEven},
                {"FooterE", wpIsReportFooterBand, wpmShowEven},
                {"HEADERF", wpIsReportHeaderBand, wpmShowFirst},
                {"footerf", wpIsReportFooterBand, wpmShowFirst},
                {"HeaderNF", wpIsReportHeaderBand, wpmShowAllNotFirst},
                {"FOOTERNF", wpIsReportFooterBand, wpmShowAllNotFirst},
                {"headerONF", wpIsReportHeaderBand, wpmShowOddNotFirst},
                {"FooterOnf", wpIsReportFooterBand, wpmShowOddNotFirst},
                {"HEADER_OFF", wpIsReportHeaderBand, wpmHide},
                {"footer_off", wpIsReportFooterBand, wpmHide},
                {"HEADERX", wpIsSTDPar, wpmShowAll},
                {"DATA2", wpIsSTDPar, wpmShowAll},
                {"Häder", wpIsSTDPar, wpmShowAll}};
    for (const auto& r : rows)
        QTest::newRow(r.Word) << QString::fromUtf8(r.Word) << int(r.Kind) << int(r.Show);
}

void TestTemplateTokens::bandKeywords()
{
    // Every keyword in any case of A to Z; anything else is an unknown band.
    QFETCH(QString, keyword);
    QFETCH(int, kind);
    // The keyword gets alias "al" and code "@kod", and a following "x" paragraph gives the band
    // something to head.
    auto doc = MakeDoc({QStringLiteral("[:%1 \"al\" @kod]").arg(keyword), QStringLiteral("x")});
    const uint32_t errors = Convert(*doc);
    TRtfParagraph* p = doc->Body()->FirstPar();
    QCOMPARE(int(p->ParagraphType()), kind);
    // An unknown keyword yields exactly tteUnknownBand and an error mark, and no band record is
    // checked.
    if (kind == wpIsSTDPar) {
        QCOMPARE(errors, uint32_t(tteUnknownBand));
        QVERIFY(p->HasState(wpstParError));
        return;
    }
    QCOMPARE(errors, 0u);
    const TWPBand* band = p->BandIfAny();
    QVERIFY(band);
    QTEST(int(band->ShowOnPage), "show");
    QCOMPARE(band->Name, keyword);
    QCOMPARE(band->Alias, QStringLiteral("al"));
    QCOMPARE(band->PrepareCode, QStringLiteral("kod"));
    // A data band starts as wppStretchable with no cond; header and footer bands start with no
    // options and cond wpmOutsideData.
    QCOMPARE(band->Options, kind == wpIsReportDataBand ? uint32_t(wppStretchable) : 0u);
    QCOMPARE(band->Cond, kind == wpIsReportDataBand ? 0u : uint32_t(wpmOutsideData));
}

void TestTemplateTokens::fiveParagraphExample()
{
    // Group, data band, content and closing token: the closing paragraph is removed, and the band
    // and content become the group's two children.
    auto doc = MakeDoc({"[#Rows \"5\"]", "[:DATA]", "Today: [A6]", "[#/Rows \"5\"]", "End."});
    QCOMPARE(Convert(*doc), 0u);
    TRtfParagraph* group = doc->Body()->FirstPar();
    QCOMPARE(group->ParagraphType(), wpIsReportGroup);
    QCOMPARE(group->Band()->Name, QStringLiteral("Rows"));
    QCOMPARE(group->Band()->Alias, QStringLiteral("5"));
    QCOMPARE(group->ChildCount(), 2);
    TRtfParagraph* band = group->FirstChild();
    QCOMPARE(band->ParagraphType(), wpIsReportDataBand);
    QCOMPARE(band->Band()->Alias, QString());
    TRtfParagraph* content = band->NextSibling();
    QCOMPARE(content->ParagraphType(), wpIsSTDPar);
    QCOMPARE(DumpText(content), QStringLiteral("Today: <F1 name=\"A6\" params=\"\" source=\"\">A6</F1>"));
    // "Today: " is 7 characters, so the field's start object sits at index 7; with no options its
    // Extra stays empty.
    QVERIFY(content->ObjectAt(7)->IsMergeStart());
    QCOMPARE(content->ObjectAt(7)->Extra, QString());
    TRtfParagraph* end = group->NextSibling();
    QCOMPARE(end->Text(), QStringLiteral("End."));
    QCOMPARE(end->NextSibling(), nullptr);
    // The root holds only the group and "End.", showing that the closing token's paragraph was
    // dropped.
    QCOMPARE(doc->Body()->Root()->ChildCount(), 2);
}

void TestTemplateTokens::tokenSplitOverThreeRuns()
{
    // Word processors split a token into several groups; it is found all the same, and the
    // field's objects take the attribute of the opening bracket.
    TRtfDocument doc;
    TRtfReader().Read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\plain Belopp: {\\b [}{\\i 5.}{\\ul 3]} kr\\par}", doc);
    QCOMPARE(Convert(doc), 0u);
    TRtfParagraph* p = doc.Body()->FirstPar();
    // In the converted text "Belopp: " takes indices 0–7, the start object 8, "5.3" 9–11 and the
    // end object 12.
    QCOMPARE(DumpText(p), QStringLiteral("Belopp: <F1 name=\"5.3\" params=\"\" source=\"\">5.3</F1> kr"));
    // Both field objects, at 8 and 12, carry bold from the run of the opening bracket, while the
    // name keeps its runs: italic at 9 from "5." and underline at 11 from "3".
    QVERIFY(p->CharAttr(8).Style & afsBold);
    QVERIFY(p->CharAttr(12).Style & afsBold);
    QVERIFY(p->CharAttr(9).Style & afsItalic);
    QCOMPARE(p->CharAttr(11).Underline, 1);
}

void TestTemplateTokens::groupAndBandTokensSplitOverRuns()
{
    // A word processor splits group and band tokens into runs as it does fields; a table inside a
    // group goes with the group, its cells' fields converted and its band token left as text.
    TRtfDocument doc;
    TRtfReader().Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard {\\b [}{\\i #Ra}{der \"5\"]}\\par"
                      "\\pard {[:}{\\ul DA}TA]\\par\\pard Rad {[}A1{]}\\par"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl {[1.}1]\\cell [:DATA]\\cell\\row"
                      "\\pard {[#/}{\\b Rader]}\\par\\pard Slut\\par}",
                      doc);
    QCOMPARE(Convert(doc), 0u);
    // The group wraps the band, the field paragraph and the table; "[#/Rader]" is joined from its
    // runs and its paragraph removed, leaving "Slut" after the group.
    QCOMPARE(Tree(doc), QStringLiteral(R"(group {name="Rader" alias="" show=0 options=0 cond=0} "[#Rader "5"]"
  data-band {name="DATA" alias="" show=0 options=1 cond=0} "[:DATA]"
  par "Rad <F1 name="A1" params="" source="">A1</F1>"
  table
    row
      cell
        par "<F2 name="1.1" params="" source="">1.1</F2>"
      cell
        par "[:DATA]"
par "Slut"
)"));
}

void TestTemplateTokens::headerAndFooterTokensStayLiteral()
{
    auto doc = MakeDoc({"[A1]"});
    // Tokens in headers and footers are never converted: the header keeps its text and objects,
    // while the body's "[A1]" becomes a field.
    TRtfTextBlock* header = doc->HeaderFooter().Get(wpIsHeader, wpraOnAllPages);
    header->AppendPar()->Insert(0, QStringLiteral("[A1] [:DATA]"), TCharAttr());
    QCOMPARE(Convert(*doc), 0u);
    QCOMPARE(header->FirstPar()->Text(), QStringLiteral("[A1] [:DATA]"));
    QVERIFY(!header->FirstPar()->HasObjects());
    QVERIFY(doc->Body()->FirstPar()->HasObjects());
}

void TestTemplateTokens::wordTemplate()
{
    // A template saved by Word, whose tokens are split into runs with revision marks.
    TRtfDocument doc;
    // The fixture path is built from SKIFTRA_SOURCE_DIR, so the test finds it wherever it runs.
    TRtfReader().ReadFile(QStringLiteral(SKIFTRA_SOURCE_DIR "/tests/platform/rtf/fixtures/word.rtf"), doc);
    QCOMPARE(Convert(doc), 0u);
    QCOMPARE(Tree(doc),
             QStringLiteral("par \"BODELNINGSAVTAL\"\n"
                            "par \"Mellan <F1 name=\"1.3u\" params=\"\" source=\"\">1.3u</F1> och "
                            "<F2 name=\"2.3u\" params=\"\" source=\"\">2.3u</F2> har följande avtal "
                            "träffats.\"\n"
                            "par \"Bostaden tillfaller <F3 name=\"1.3\" params=\"\" source=\"\">1.3</F3>\"\n"
                            "par \"Ort och datum: <F4 name=\"A6\" params=\"\" source=\"\">A6</F4>\"\n"));
    // Only the body is converted; the header's "[A1]" remains text.
    QCOMPARE(doc.HeaderFooter().Find(wpIsHeader, wpraOnAllPages)->FirstPar()->Text(),
             QStringLiteral("Advokatbyrån [A1]"));
}

void TestTemplateTokens::headerBandTakesPicturesAlong()
{
    TRtfDocument doc;
    // Two pictures follow the header token in the same paragraph; the band takes none of them and
    // they move to the start of the next paragraph.
    TRtfReader().Read("{\\rtf1\\ansi [:HEADER] {\\pict\\pngblip 0102}{\\pict\\jpegblip 0304}\\par next\\par}",
                      doc);
    QCOMPARE(Convert(doc), 0u);
    TRtfParagraph* band = doc.Body()->FirstPar();
    QCOMPARE(band->ParagraphType(), wpIsReportHeaderBand);
    QVERIFY(!band->HasObjects());
    TRtfParagraph* next = band->NextSibling();
    QVERIFY(next->IsPicture(0) && next->IsPicture(1));
    QCOMPARE(next->ObjectAt(0)->PictData, QByteArray("\x01\x02"));
    QCOMPARE(next->ObjectAt(1)->PictData, QByteArray("\x03\x04"));
    // The pictures fill positions 0 and 1, so "next" starts at index 2.
    QCOMPARE(next->Copy(2, 4), QStringLiteral("next"));
}

void TestTemplateTokens::passesAndMarks()
{
    // Fields only: bands and groups stay literal; marks from an earlier run are cleared by 64.
    auto doc = MakeDoc({"[#G]", "[:DATA] [A1]", "[A2]", "[#/G]"});
    // A stale error mark from an earlier run; ttoClearMarks removes it, which is why the tree
    // below shows no "!error".
    doc->Body()->FirstPar()->AddState(wpstParError);
    // With fields alone, group and band tokens stay text, and so does "[A1]" behind the band
    // token, since that paragraph still counts as a band line.
    QCOMPARE(Convert(*doc, ttoFields | ttoClearMarks), 0u);
    QCOMPARE(Tree(*doc),
             QStringLiteral("par \"[#G]\"\npar \"[:DATA] [A1]\"\n"
                            "par \"<F1 name=\"A2\" params=\"\" source=\"\">A2</F1>\"\npar \"[#/G]\"\n"));
    // Groups without bands: the group check runs by itself.
    auto other = MakeDoc({"[#G]", "x"});
    // With groups alone, the check for a closing token still runs, so an unclosed group is
    // reported and flagged.
    QCOMPARE(Convert(*other, ttoGroups), uint32_t(tteGroupNotClosed));
    QVERIFY(other->Body()->FirstPar()->HasState(wpstParError));
    // Without the clear-marks option, old marks stay.
    auto marked = MakeDoc({"x"});
    marked->Body()->FirstPar()->AddState(wpstParWarning);
    // Without ttoClearMarks the warning set before the run survives.
    Convert(*marked, ttoFields);
    QVERIFY(marked->Body()->FirstPar()->HasState(wpstParWarning));
}

void TestTemplateTokens::deepGroupNestingIsRejected()
{
    QStringList lines;
    // 5000 nested openings followed by 5000 closings go past the nesting limit.
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("[#G]");
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("[#/G]");
    auto doc = MakeDoc(lines);
    // At this depth no group is built: the result includes tteGroupNotClosed and all 10000
    // paragraphs stay at the root as plain text.
    QVERIFY(Convert(*doc) & tteGroupNotClosed);
    QCOMPARE(doc->Body()->FirstPar()->ParagraphType(), wpIsSTDPar);
    QCOMPARE(doc->Body()->Root()->ChildCount(), 10000);
    // a nesting the limit allows is built
    auto fine = MakeDoc({"[#A]", "[#B]", "[#C]", "x", "[#/C]", "[#/B]", "[#/A]"});
    QCOMPARE(Convert(*fine), 0u);
    QCOMPARE(fine->Body()->FirstPar()->FirstChild()->FirstChild()->FirstChild()->Text(), QStringLiteral("x"));
}

void TestTemplateTokens::fieldsAfterAHugeTag()
{
    // A template that carries a field object with a tag near the integer limit: the fields made
    // after it still get a tag of their own, shared by their start and end.
    TRtfDocument doc;
    // The pre-existing start and end objects share one large tag; the two fields converted after
    // it must still get tags of their own.
    TRtfReader().Read(
        "{\\rtf1\\ansi {\\*\\mfstart\\mftag99999999999}{\\*\\mfend\\mftag99999999999} [A1] [A2]\\par}", doc);
    QCOMPARE(Convert(doc), 0u);
    const TRtfParagraph* p = doc.Body()->FirstPar();
    QList<int> starts, ends;
    for (int i = 0; i < p->CharCount(); ++i)
        if (const TRtfTextObject* o = p->ObjectAt(i))
            (o->IsEnd ? ends : starts) << o->Tag;
    // Three starts: the pre-existing one plus one for each of the two fields.
    QCOMPARE(starts.size(), 3);
    // Each start and its end share a tag, so both lists come out equal in order.
    QCOMPARE(ends, starts);
    QVERIFY(starts[0] < starts[1] && starts[1] < starts[2]);
}

// The tests create no windows, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestTemplateTokens)
#include "tst_templatetokens.moc"
