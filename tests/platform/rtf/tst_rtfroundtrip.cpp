// Reading and writing RTF: code pages, Unicode, tables, pictures, blocks, fields and damaged input.

#include "platform/rtf/RtfDump.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"
#include "tests/common/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads with a reader built with default limits, so any ERtfError it throws reaches the caller.
// The document is returned by owning pointer so that calls such as Read(TRtfWriter().Write(*doc))
// can be chained.
std::unique_ptr<TRtfDocument> Read(const QByteArray& rtf)
{
    auto doc = std::make_unique<TRtfDocument>();
    TRtfReader().Read(rtf, *doc);
    return doc;
}

// Turns RTF into the whole-document dump, so two inputs can be compared by what the reader made of
// them rather than by their bytes.
QString Dump(const QByteArray& rtf)
{
    return DumpDocument(*Read(rtf));
}

// Next(true) also reaches paragraphs inside table cells: in rowCellLimit the cell texts appear
// here one per line, as in "c1000\nc1001". Only standard paragraphs are collected, so table, row
// and cell nodes add no lines. A body with no standard paragraphs gives an empty string.
QString BodyText(const TRtfDocument& doc)
{
    QStringList l;
    for (TRtfParagraph* p = doc.Body()->FirstPar(); p; p = p->Next(true))
        if (p->ParagraphType() == wpIsSTDPar)
            l << p->Text();
    return l.join(QLatin1Char('\n'));
}

// The folder comes from the SKIFTRA_TEST_SOURCE_DIR build macro. A missing fixture stops the whole
// test run through qFatal, not just the current row.
QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

// A 24×16 image matches the \picw24\pich16 written around it in the picture test. The red
// rectangle keeps the encoded file from being trivially small. If Qt cannot encode the format, the
// array stays empty, and the caller checks its size for this.
QByteArray ImageBytes(const char* format)
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter(&img).fillRect(4, 4, 10, 6, Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Gives lower-case hex with no line breaks. The picture test upper-cases it and adds breaks
// itself.
QByteArray Hex(const QByteArray& b)
{
    return b.toHex();
}

} // namespace

// Each slot ending in _data fills a row table for the slot of the same name, and QtTest runs that
// slot once per row.
class TestRtfRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void escapedAndUnicodeLettersReadAlike_data();
    void escapedAndUnicodeLettersReadAlike();
    void codePages_data();
    void codePages();
    void writerEncoding();
    void keptGroupsInTheDeclaredEncoding();
    void roundTripFixtures_data();
    void roundTripFixtures();
    void nestedTables();
    void picturesPassThroughByteForByte_data();
    void picturesPassThroughByteForByte();
    void headerFooterBlocks();
    void blocksAReaderWouldShow_data();
    void blocksAReaderWouldShow();
    void fieldsAndObjects();
    void nothingBecomesAControlWord();
    void noMergeFieldsOption();
    void rowCellLimit();
    void paragraphLimitOnlyWhileReading();
    void damagedInput_data();
    void damagedInput();
    void atomicSave();
    void largeDocumentWrittenAsMade();
    void wordStyle();
    void officeStyleReadsAsOurs_data();
    void officeStyleReadsAsOurs();
};

void TestRtfRoundTrip::escapedAndUnicodeLettersReadAlike_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    // The trailing space after \f0 ends the control word, so it is not part of the text.
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0 ";
    QTest::newRow("ä") << head + "\\'e4\\par}" << head + "\\u228?\\par}";
    QTest::newRow("Swedish word") << head + "R\\'e4ksm\\'f6rg\\'e5s \\'c5\\'c4\\'d6\\par}"
                                  << head + "R\\u228?ksm\\u246?rg\\u229?s \\u197?\\u196?\\u214?\\par}";
    QTest::newRow("uc2 fallback") << head + "\\uc2\\u8364\\'80\\'80x\\par}" << head + "\\'80x\\par}";
    QTest::newRow("uc0") << head + "\\uc0\\u8364 x\\par}" << head + "\\'80x\\par}";
    QTest::newRow("upr") << head + "{\\upr{x\\'3f}{\\*\\ud{x\\u228?}}}\\par}" << head + "x\\'e4\\par}";
    QTest::newRow("fallback after group") << head + "{\\u228\\'e4}x\\par}" << head + "\\'e4x\\par}";
    // The symbolic control words must give the same characters as the Windows-1252 bytes they are
    // paired with, in the same order.
    QTest::newRow("special words")
        << head + "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\par}"
        << head + "\\'97\\'96\\'95\\'91\\'92\\'93\\'94\\par}";
}

void TestRtfRoundTrip::escapedAndUnicodeLettersReadAlike()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QCOMPARE(Dump(a), Dump(b));
}

// Each row gives RTF and the body text the reader must produce from it.
void TestRtfRoundTrip::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // With no \ansicpg, escapes are decoded as Windows-1252. This includes bytes such as \'80 and
    // \'9f, which are not Latin-1 letters.
    QTest::newRow("default 1252") << QByteArray("{\\rtf1\\ansi \\'e4\\'80\\'9f\\par}")
                                  << QStringLiteral("ä€Ÿ");
    // The same byte \'e4 decodes differently once \ansicpg1251 changes the document code page.
    QTest::newRow("ansicpg1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'e4\\par}")
                                 << QStringLiteral("д");
    // \fcharset204 on \f1 overrides the document code page only while \f1 is in force. After the
    // group closes, \f0 and Windows-1252 apply again, giving ä, д, ä.
    QTest::newRow("font charset 204")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                      "\\f0\\'e4{\\f1\\'e4}\\'e4\\par}")
        << QStringLiteral("äдä");
    QTest::newRow("font charset 238")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f3\\fcharset238 Arial CE;}}\\f3 \\'9a\\par}")
        << QStringLiteral("š");
    QTest::newRow("negative u") << QByteArray("{\\rtf1\\ansi \\u-3913?\\u-10179?\\u-8704?\\par}")
                                << QString(QChar(0xF0B7)) + QString::fromUtf8("😀");
    // Under \fcharset128 two escaped bytes form a single character, so \'82\'a0 gives one letter,
    // not two.
    QTest::newRow("shift-jis pair")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0\\par}")
        << QString::fromUtf8("あ");
}

// Each row is checked twice: once as read, and again after the reader's result has been written by
// TRtfWriter and read back.
void TestRtfRoundTrip::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    auto doc = Read(rtf);
    QCOMPARE(BodyText(*doc), text);
    // and it survives our own writing
    auto again = Read(TRtfWriter().Write(*doc));
    QCOMPARE(BodyText(*again), text);
}

void TestRtfRoundTrip::writerEncoding()
{
    TRtfDocument doc;
    TRtfParagraph* p = doc.Body()->AppendPar();
    // The text mixes Windows-1252 letters, a Cyrillic letter, a private-use character above
    // 0x7FFF, and RTF's own syntax characters.
    p->Insert(0, QStringLiteral("Åsa € ") + QChar(0x0434) + QChar(0xF0B7) + QStringLiteral(" {x}\\"),
              TCharAttr());
    const QByteArray rtf = TRtfWriter().Write(doc);
    QVERIFY(rtf.contains("\\'c5sa \\'80 \\u1076?\\u-3913? \\{x\\}\\\\"));
    // Checked byte by byte over the whole output, including the header and tables.
    for (char c : rtf)
        QVERIFY2(uchar(c) < 0x80, "the writer writes 7-bit text only");
    QCOMPARE(BodyText(*Read(rtf)), p->Text());
}

// The input declares code page 1251 and a Cyrillic font. The assertions below show how its kept
// groups must look once written under the writer's own 1252 declaration.
void TestRtfRoundTrip::keptGroupsInTheDeclaredEncoding()
{
    // Groups kept as written (a style, list levels, a field) of a Cyrillic file: their letters are
    // written as characters, since the writer declares Windows-1252; a symbol font keeps its byte.
    const auto doc =
        Read("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset2 Symbol;}}"
             "{\\stylesheet{\\s1 \\'c7\\'e0\\'e3;}}{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02"
             "\\'e0\\'00;}\\f0}{\\listlevel{\\leveltext\\'01\\'b7;}\\f1}\\listid1}}\\pard\\f0 "
             "{\\field{\\*\\fldinst DATE}{\\fldrslt \\'e4{\\uc1\\u1076\\'e4}}}\\par}");
    const QByteArray written = TRtfWriter().Write(*doc);
    // The writer declares 1252 whatever code page the input declared. Any byte copied unchanged
    // from a 1251 group would therefore be misread.
    QVERIFY2(written.contains("\\ansicpg1252"), written.constData());
    QVERIFY2(written.contains("{\\s1 \\u1047?\\u1072?\\u1075?;}"), written.constData());
    QVERIFY2(written.contains("{\\leveltext\\'02\\u1072?\\'00;}"), written.constData());
    // A level under the symbol font (\fcharset2) keeps \'b7 as a byte rather than turning it into
    // a character.
    QVERIFY2(written.contains("{\\leveltext\\'01\\'b7;}"), written.constData());
    QVERIFY2(written.contains("\\fldrslt \\u1076?{\\uc1\\u1076?}"), written.constData());
    QCOMPARE(TRtfWriter().Write(*Read(written)), written);
}

void TestRtfRoundTrip::roundTripFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("formatting") << QStringLiteral("formatting.rtf");
    QTest::newRow("tables") << QStringLiteral("tables.rtf");
    QTest::newRow("blocks and sections") << QStringLiteral("blocks.rtf");
    QTest::newRow("fields and pictures") << QStringLiteral("objects.rtf");
    QTest::newRow("office style") << QStringLiteral("office/formatting.rtf");
    QTest::newRow("word style") << QStringLiteral("word.rtf");
    // Each name becomes both the row name and a file in the word/ fixture folder.
    for (const char* name :
         {"oldnumbering", "frame", "facingp0", "listcodepage", "columns", "fieldresult", "nestedtable"})
        QTest::newRow(name) << QStringLiteral("word/%1.rtf").arg(QLatin1String(name));
}

// Two checks: the first and second reading must dump alike, and writing the second reading must
// reproduce the first output byte for byte.
void TestRtfRoundTrip::roundTripFixtures()
{
    QFETCH(QString, file);
    auto first = Read(Fixture(file));
    const QByteArray written = TRtfWriter().Write(*first);
    auto second = Read(written);
    QCOMPARE(DumpDocument(*second), DumpDocument(*first));
    // Writing what was read back gives the same bytes again.
    QCOMPARE(TRtfWriter().Write(*second), written);
}

void TestRtfRoundTrip::nestedTables()
{
    auto doc = Read(Fixture("tables.rtf"));
    // With all three dump options off, the dump shows only the paragraph tree and texts.
    const QString dump = DumpParagraphs(doc->Body()->FirstPar(), TRtfDumpOptions{false, false, false});
    // The inner table sits inside cell B2 after its paragraph, followed by an empty paragraph
    // before the cell ends. "Efter" is back at top level.
    const QString expected = QStringLiteral("par \"Före\"\n"
                                            "table\n"
                                            "  row\n"
                                            "    cell\n"
                                            "      par \"A1\"\n"
                                            "    cell\n"
                                            "      par \"B1 rad 1\"\n"
                                            "      par \"B1 rad 2\"\n"
                                            "  row\n"
                                            "    cell\n"
                                            "      par \"A2\"\n"
                                            "    cell\n"
                                            "      par \"B2\"\n"
                                            "      table\n"
                                            "        row\n"
                                            "          cell\n"
                                            "            par \"inre 1\"\n"
                                            "          cell\n"
                                            "            par \"inre 2\"\n"
                                            "        row\n"
                                            "          cell\n"
                                            "            par \"inre 3\"\n"
                                            "          cell\n"
                                            "            par \"inre 4\"\n"
                                            "      par \"\"\n"
                                            "par \"Efter\"\n");
    QCOMPARE(dump, expected);
    // The first body paragraph is "Före", its next sibling is the table, and the table's first
    // child is its first row.
    const TRtfParagraph* row = doc->Body()->FirstPar()->NextSibling()->FirstChild();
    // The right boundaries of the two cells in the first row must come through as 3000 and 7000.
    QCOMPARE(row->FirstChild()->CellProps->Right, 3000);
    QCOMPARE(row->FirstChild()->NextSibling()->CellProps->Right, 7000);
}

// Each row pairs a Qt image format with the RTF blip control word for that picture type.
void TestRtfRoundTrip::picturesPassThroughByteForByte_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("blip");
    QTest::newRow("png") << QByteArray("PNG") << QByteArray("\\pngblip");
    QTest::newRow("jpeg") << QByteArray("JPEG") << QByteArray("\\jpegblip");
}

void TestRtfRoundTrip::picturesPassThroughByteForByte()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, blip);
    const QByteArray bytes = ImageBytes(format.constData());
    // Guards against Qt failing to encode the format, which would leave nothing to compare.
    QVERIFY(bytes.size() > 50);
    // Hex with line breaks and upper case, as word processors write it, and inside \shppict.
    QByteArray hex = Hex(bytes).toUpper();
    // The first break goes in at 60. Each later insert is 61 further on, which is 60 hex digits
    // plus the break already inserted. So every line holds 60 digits.
    for (qsizetype i = 60; i < hex.size(); i += 61)
        hex.insert(i, '\n');
    // The picture sits in \*\shppict, with a \nonshppict alternative beside it. The reader must
    // keep only the first, so the paragraph reads as x, the picture, and y.
    const QByteArray rtf = "{\\rtf1\\ansi x{\\*\\shppict{\\pict{\\*\\picprop}\\picw24\\pich16" + blip + " " +
                           hex + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}y\\par}";
    auto doc = Read(rtf);
    const TRtfParagraph* p = doc->Body()->FirstPar();
    // Three characters: x, one object character for the picture, and y. A second picture from
    // \nonshppict would make four.
    QCOMPARE(p->CharCount(), 3);
    QVERIFY(p->IsPicture(1));
    QCOMPARE(p->ObjectAt(1)->PictData, bytes);
    const QByteArray written = TRtfWriter().Write(*doc);
    auto again = Read(written);
    QCOMPARE(again->Body()->FirstPar()->ObjectAt(1)->PictData, bytes);
    // The stored format name is lower case whatever case was used for the Qt format.
    QCOMPARE(again->Body()->FirstPar()->ObjectAt(1)->PictFormat,
             format.toLower() == "png" ? QByteArray("png") : QByteArray("jpeg"));
    // \bin data is read too
    const QByteArray bin =
        "{\\rtf1\\ansi {\\pict" + blip + "\\bin" + QByteArray::number(bytes.size()) + " " + bytes + "}\\par}";
    QCOMPARE(Read(bin)->Body()->FirstPar()->ObjectAt(0)->PictData, bytes);
}

void TestRtfRoundTrip::headerFooterBlocks()
{
    auto doc = Read(Fixture("blocks.rtf"));
    TWPHeaderFooter& hf = doc->HeaderFooter();
    // The fixture has headers for all pages and for the first page, and a footer for all pages but
    // none for the first page.
    QVERIFY(hf.Find(wpIsHeader, wpraOnAllPages));
    QVERIFY(hf.Find(wpIsFooter, wpraOnAllPages));
    QVERIFY(hf.Find(wpIsHeader, wpraOnFirstPage));
    QVERIFY(!hf.Find(wpIsFooter, wpraOnFirstPage));
    QCOMPARE(hf.Find(wpIsHeader, wpraOnAllPages)->FirstPar()->Text(), QStringLiteral("Sidhuvud [A1]"));
    QCOMPARE(hf.Find(wpIsHeader, wpraOnFirstPage)->FirstPar()->Text(), QStringLiteral("Första sidan"));
    // Get makes a missing block; a block's RTF text can be read and replaced whole.
    TRtfTextBlock* even = hf.Get(wpIsFooter, wpraOnEvenPages);
    QVERIFY(even->IsEmpty());
    even->SetRtfText(hf.Find(wpIsFooter, wpraOnAllPages)->RtfText());
    QCOMPARE(DumpParagraphs(even->FirstPar()),
             DumpParagraphs(hf.Find(wpIsFooter, wpraOnAllPages)->FirstPar()));
    // A second Get for the same kind and range returns the block already made, not a new one.
    QCOMPARE(hf.Get(wpIsFooter, wpraOnEvenPages), even);
    // sections: the second starts on a new page with its numbering restarted
    const TRtfParagraph* second = nullptr;
    // The scan keeps the last paragraph that starts a section. The fixture has two sections, so
    // this is the second one.
    for (TRtfParagraph* p = doc->Body()->FirstPar(); p; p = p->NextSibling())
        if (p->SectionStart)
            second = p;
    QVERIFY(second);
    QCOMPARE(second->Text(), QStringLiteral("Andra avsnittet"));
    // Select is a bit set, and the restart flag must be among its bits.
    QVERIFY(second->SectionStart->Select & wpsec_ResetPageNumber);

    // A later section without blocks of its own starts with the first page's header only when it
    // starts its page numbering anew.
    auto plain = Read("{\\rtf1\\ansi\\titlepg{\\headerf \\pard F\\par}{\\header \\pard H\\par}"
                      "\\pard a\\sect\\sectd b\\sect\\sectd\\pgnrestart c\\par}");
    // Three sections: the first declares \titlepg, the second adds nothing, and the third restarts
    // page numbers. The expected count of 2 follows the rule in the comment above.
    QCOMPARE(TRtfWriter().Write(*plain).count("\\titlepg"), 2);

    // A section that starts its outline numbering anew gets lists of its own, copied from the
    // ones it uses, so that a reader numbers its paragraphs from the start again.
    auto lists =
        Read("{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid5}}"
             "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}}"
             "\\pard\\ls1 a\\sect\\sectd\\pard\\ls1 b\\sect\\sectd{\\*\\outlinerestart}\\pard\\ls1 c\\par}");
    const QByteArray written = TRtfWriter().Write(*lists);
    // The copy becomes list 6 with its own override \ls2. Its level text is the same as the
    // original's.
    QVERIFY2(written.contains("{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid6}") &&
                 written.contains("{\\listoverride\\listid6\\listoverridecount0\\ls2}"),
             written.constData());
    QStringList numbers;
    const auto back = Read(written);
    // Each entry joins a paragraph's text with its list override number. So "c2" means c moved to
    // the copied list, while a and b keep 1.
    for (TRtfParagraph* p = back->Body()->FirstPar(); p; p = p->NextSibling())
        numbers << p->Text() + QString::number(p->Props.ListOverride);
    QCOMPARE(numbers, QStringList({"a1", "b1", "c2"}));
}

void TestRtfRoundTrip::blocksAReaderWouldShow_data()
{
    // The blocks kept from a file: kind, range and text, in list order.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("blocks");
    // Each row is placed between \sectd and a body paragraph "text" in blocksAReaderWouldShow.
    const QByteArray h = "{\\header \\pard H\\par}";
    QTest::newRow("first page without titlepg")
        << "{\\headerf \\pard F\\par}" + h << QStringList{"header all H"};
    QTest::newRow("first page with titlepg")
        << "\\titlepg{\\headerf \\pard F\\par}" + h << QStringList{"header first F", "header all H"};
    // \titlepg counts even when it comes after the first-page block in the section.
    QTest::newRow("titlepg after the block")
        << QByteArray("{\\footerf \\pard F\\par}\\titlepg") << QStringList{"footer first F"};
    // With \titlepg but no first-page header, an empty first-page header is added, so the first
    // page shows no header.
    QTest::newRow("titlepg without a first-page block")
        << "\\titlepg" + h << QStringList{"header all H", "header first "};
    QTest::newRow("titlepg over a footer only")
        << QByteArray("\\titlepg{\\footer \\pard S\\par}") << QStringList{"footer all S", "footer first "};
    // With no blocks at all, \titlepg adds nothing.
    QTest::newRow("titlepg without any block") << QByteArray("\\titlepg") << QStringList{};
    // \sectd after \titlepg clears it, so the \headerf block is dropped as in the first row.
    QTest::newRow("titlepg cleared by sectd")
        << "\\titlepg\\sectd{\\headerf \\pard F\\par}" + h << QStringList{"header all H"};
    // Without \facingp the left-page header is dropped and the right-page one serves all pages.
    QTest::newRow("left and right without facingp")
        << QByteArray("{\\headerl \\pard L\\par}{\\headerr \\pard R\\par}") << QStringList{"header all R"};
    QTest::newRow("left and right with facingp")
        << QByteArray("\\facingp{\\headerl \\pard L\\par}{\\headerr \\pard R\\par}")
        << QStringList{"header even L", "header odd R"};
    // \facingp0 is treated the same as no \facingp.
    QTest::newRow("left and right with facingp0")
        << QByteArray("\\facingp0{\\headerl \\pard L\\par}{\\headerr \\pard R\\par}")
        << QStringList{"header all R"};
}

void TestRtfRoundTrip::blocksAReaderWouldShow()
{
    // A word processor shows a first-page block only with \titlepg and a left-page block only
    // with \facingp; and with \titlepg a first page without a block of its own shows none.
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, blocks);
    // Indexed by each block's Range. The array order must therefore follow the range values: all,
    // odd, even and first.
    const char* ranges[] = {"all", "odd", "even", "first"};
    // The row's RTF goes after \sectd, and the fixed body paragraph "text" follows it.
    const auto doc = Read("{\\rtf1\\ansi\\sectd" + rtf + "\\pard text\\par}");
    QStringList got;
    for (const auto& b : doc->Blocks())
        got << QStringLiteral("%1 %2 %3")
                   .arg(b->Kind == wpIsHeader ? "header" : "footer", ranges[b->Range],
                        b->FirstPar() ? b->FirstPar()->Text() : QString());
    QCOMPARE(got, blocks);
    // what is written is read back the same
    const auto again = Read(TRtfWriter().Write(*doc));
    // After writing, only the number of blocks and the body text are compared, not the blocks'
    // contents.
    QCOMPARE(again->Blocks().size(), doc->Blocks().size());
    QCOMPARE(BodyText(*again), QStringLiteral("text"));
}

void TestRtfRoundTrip::fieldsAndObjects()
{
    auto doc = Read(Fixture("objects.rtf"));
    const QString dump = DumpParagraphs(doc->Body()->FirstPar(), TRtfDumpOptions{false, false, false});
    QVERIFY2(dump.contains(QStringLiteral("<input FORMCHECKBOX source=\"Check1\" params=\"false\">")),
             qPrintable(dump));
    QVERIFY2(dump.contains(QStringLiteral("<input FORMCHECKBOX source=\"Check2\" params=\"true\">")),
             qPrintable(dump));
    QVERIFY2(dump.contains(QStringLiteral("<foreign ")), qPrintable(dump));
    // the foreign field comes out exactly as it came in
    const QByteArray written = TRtfWriter().Write(*doc);
    // The foreign PAGE field must be written with its inner groups and spacing exactly as read.
    QVERIFY(written.contains("{\\field{\\*\\fldinst { PAGE }}{\\fldrslt {1}}}"));
    // so do the page number and the dates that the reading program fills in
    const auto page = Read("{\\rtf1\\ansi{\\footer \\pard Sida \\chpgn  av {\\chdate}\\par}\\pard x\\par}");
    const TRtfParagraph* footer = page->Blocks().front()->FirstPar();
    // Each of \chpgn and \chdate becomes one U+FFFC character. "Sida " takes indexes 0 to 4, so
    // the first object is at 5. " av " then takes 6 to 9, so the second object is at 10.
    QCOMPARE(footer->Text(), QStringLiteral("Sida \uFFFC av \uFFFC"));
    QCOMPARE(footer->ObjectAt(5)->Raw, QByteArray("{\\chpgn }"));
    QCOMPARE(footer->ObjectAt(10)->Raw, QByteArray("{\\chdate }"));
    // The kept raw groups are written back in their places between the text.
    QVERIFY(TRtfWriter().Write(*page).contains("Sida {\\chpgn } av {\\chdate }"));
}

void TestRtfRoundTrip::nothingBecomesAControlWord()
{
    TRtfDocument doc;
    TRtfParagraph* p = doc.Body()->AppendPar();
    // The text is made of RTF syntax: braces, \par, \b and a merge-field end marker. It is used
    // both as paragraph text and as a field name.
    const QString hostile = QStringLiteral("}{\\par\\b x}{\\*\\mfend\\mftag1}\\");
    p->Insert(0, hostile, TCharAttr());
    auto field = std::make_unique<TRtfTextObject>();
    field->ObjType = wpobjMergeField;
    // NewTag gives the start object a tag from the document.
    field->Tag = doc.NewTag();
    field->Name = hostile;
    field->Params = QStringLiteral("\"5\"}");
    field->Source = QStringLiteral("{\\rtf1 Ö}");
    field->Extra = QStringLiteral("+keep\n-x");
    p->InsertObject(0, std::move(field), TCharAttr());
    auto end = std::make_unique<TRtfTextObject>();
    end->ObjType = wpobjMergeField;
    // IsEnd makes this object the closing end of a merge field rather than a new one.
    end->IsEnd = true;
    end->Tag = 1;
    p->InsertObject(p->CharCount(), std::move(end), TCharAttr());
    auto box = std::make_unique<TRtfTextObject>();
    box->ObjType = wpobjFormField;
    box->Name = QStringLiteral("FORMCHECKBOX");
    // The form field's source also holds braces and a control word. These must be escaped like the
    // text is.
    box->Source = QStringLiteral("c}{\\b");
    box->Params = QStringLiteral("false");
    p->InsertObject(p->CharCount(), std::move(box), TCharAttr());
    auto again = Read(TRtfWriter().Write(doc));
    // Equal dumps show that none of the text or field strings was read back as RTF control words
    // or groups.
    QCOMPARE(DumpDocument(*again), DumpDocument(doc));
    // Only one paragraph comes back, so the \par inside the text did not split the paragraph.
    QCOMPARE(again->Body()->FirstPar()->NextSibling(), nullptr);
}

void TestRtfRoundTrip::noMergeFieldsOption()
{
    // The merge field's content between \mfstart and \mfend is the date text. \mftag3 pairs the
    // start with the end.
    auto doc = Read("{\\rtf1\\ansi a{\\*\\mfstart\\mftag3{\\*\\mfname A6}{\\*\\mfparams }{\\*\\mfsource }}"
                    "2024-01-01{\\*\\mfend\\mftag3}b\\par}");
    // The dump shows the field as an F3 element around its content, with name, params and source
    // as attributes.
    QCOMPARE(DumpText(doc->Body()->FirstPar()),
             QStringLiteral("a<F3 name=\"A6\" params=\"\" source=\"\">2024-01-01</F3>b"));
    TRtfWriter w;
    // With NoMergeFields set, the field markers are left out and only the content between them is
    // written, as plain text.
    w.NoMergeFields = true;
    const QByteArray plain = w.Write(*doc);
    QVERIFY(!plain.contains("mfstart"));
    QCOMPARE(Read(plain)->Body()->FirstPar()->Text(), QStringLiteral("a2024-01-01b"));

    // A heading printed once comes with a line break before it; the break is kept as one.
    TRtfParagraph* p = doc->Body()->FirstPar();
    // Index 2 comes after "a" and the field's start object. The inserted text holds \r\n, a lone
    // \r and a lone \n.
    p->Insert(2, QStringLiteral("\r\nEnskild egendom\rx\ny"), TCharAttr());
    // \r\n becomes one \v, and the lone \r and lone \n become one \v each. The field objects are
    // gone, leaving "a\vEnskild egendom\vx\vy2024-01-01b".
    QCOMPARE(Read(w.Write(*doc))->Body()->FirstPar()->Text(),
             QStringLiteral("a\vEnskild egendom\vx\vy2024-01-01b"));
}

// The paragraph cap guards against a hostile file: a file past it is refused with the cap named,
// and a document the program goes on to build past it stays whole and writes whole.
void TestRtfRoundTrip::paragraphLimitOnlyWhileReading()
{
    TRtfReader::TLimits limits;
    // Three paragraphs are allowed, so the five-paragraph file below is two over the cap.
    limits.MaxParagraphs = 3;
    const QByteArray five = "{\\rtf1\\ansi a\\par b\\par c\\par d\\par e\\par}";
    TRtfDocument refused;
    try {
        TRtfReader(limits).Read(five, refused);
        QFAIL("a file past the paragraph cap was read");
    } catch (const ERtfError& e) {
        // The message must name the cap of 3, not the number of paragraphs in the file.
        QVERIFY2(e.Message().contains(QStringLiteral("stycken (fler än 3)")), e.what());
    }

    TRtfDocument doc;
    TRtfReader(limits).Read("{\\rtf1\\ansi a\\par}", doc);
    // The test expects ParagraphsAllowed to be 0 once reading has ended.
    QCOMPARE(doc.ParagraphsAllowed(), 0);
    // Ten paragraphs are appended after reading, well past the cap of 3 used while reading.
    for (int i = 0; i < 10; ++i)
        doc.Body()->AppendPar()->Insert(0, QStringLiteral("rad %1").arg(i), TCharAttr());
    // Read here uses a reader with default limits. The check is that the built document was
    // written in full.
    const auto again = Read(TRtfWriter().Write(doc));
    QVERIFY(BodyText(*again).contains(QStringLiteral("rad 9")));
}

// One limit of cells in a row, in the reader and the writer alike: a row of 1,001 cells made with
// cell ends alone is refused, one of 1,000 reads, and a row the model holds beyond the limit is
// written so that it reads again with every cell.
void TestRtfRoundTrip::rowCellLimit()
{
    // The fixture holds one row of 1,001 cells, the last being "c1001\cell".
    const QByteArray over = Fixture("row-1001-cells.rtf");
    TRtfDocument refused;
    try {
        TRtfReader().Read(over, refused);
        QFAIL("a row of 1,001 cells was read");
    } catch (const ERtfError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("celler")), e.what());
    }

    QByteArray atLimit = over;
    // Removing the last cell's text and end leaves exactly 1,000 cells, which must read.
    atLimit.replace("c1001\\cell", "");
    auto doc = Read(atLimit);
    // The second top-level node is the table, and its first child is the row.
    TRtfParagraph* row = doc->Body()->FirstPar()->NextSibling()->FirstChild();
    QCOMPARE(row->ParagraphType(), wpIsTableRow);
    QCOMPARE(row->ChildCount(), TRtfDocument::MaxRowCells);
    const QString text = BodyText(*doc);
    QCOMPARE(BodyText(*Read(TRtfWriter().Write(*doc))), text);

    // One cell more than the limit, put there by the program rather than read.
    auto cell = std::make_unique<TRtfParagraph>(doc.get(), wpIsTableCell);
    auto par = std::make_unique<TRtfParagraph>(doc.get());
    par->Insert(0, QStringLiteral("c1001"), TCharAttr());
    cell->AppendChild(std::move(par));
    row->AppendChild(std::move(cell));
    const QByteArray written = TRtfWriter().Write(*doc);
    // The writer splits the row in two: one row with MaxRowCells cells and one with the single
    // extra cell.
    QCOMPARE(written.count("\\row"), 2);
    auto again = Read(written);
    // The extra cell's text comes right after "c1000", with nothing lost.
    QCOMPARE(BodyText(*again),
             QString(text).replace(QStringLiteral("c1000"), QStringLiteral("c1000\nc1001")));
    const TRtfParagraph* first = again->Body()->FirstPar()->NextSibling()->FirstChild();
    QCOMPARE(first->ChildCount(), TRtfDocument::MaxRowCells);
    QCOMPARE(first->NextSibling()->ChildCount(), 1);
}

void TestRtfRoundTrip::damagedInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // fails marks rows where the reader must throw ERtfError. The other rows must read without
    // throwing.
    QTest::addColumn<bool>("fails");
    QTest::newRow("not rtf") << QByteArray("hello") << true;
    QTest::newRow("empty") << QByteArray() << true;
    // 100,000 opening braces must be refused by the nesting limit rather than exhaust the stack.
    QTest::newRow("too deep") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') << true;
    // \itap40 asks for table nesting 40 levels deep, which must be refused.
    QTest::newRow("tables too deep") << QByteArray("{\\rtf1 \\pard\\intbl\\itap40 x\\nestcell}") << true;
    QTest::newRow("cut short") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Ari") << false;
    QTest::newRow("cut in picture") << QByteArray("{\\rtf1 {\\pict\\pngblip 89504e4") << false;
    // The \bin count is far larger than the bytes that follow. Reading must stop at the end of the
    // input.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 \\bin2147483647 x}") << false;
    // Both parameters are beyond the range of a 32-bit integer.
    QTest::newRow("huge parameter") << QByteArray("{\\rtf1 \\fs99999999999999999999 \\u99999999999 x\\par}")
                                    << false;
    QTest::newRow("extra closing") << QByteArray("{\\rtf1 x\\par}}}}") << false;
    QTest::newRow("cell without table")
        << QByteArray("{\\rtf1 \\cell\\row\\nestrow\\nestcell x\\par}") << false;
    QTest::newRow("cut in a field") << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst {PAGE") << false;
    QTest::newRow("cut in a shape") << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp x\\") << false;
    QTest::newRow("cut in bin data") << QByteArray("{\\rtf1 a{\\object\\bin99 {{{") << false;
    QTest::newRow("cut in the stylesheet") << QByteArray("{\\rtf1{\\stylesheet{\\s1 Rubrik") << false;
    QTest::newRow("cut in a list table") << QByteArray("{\\rtf1{\\*\\listtable{\\list{") << false;
    QTest::newRow("cut in a picture group") << QByteArray("{\\rtf1 x{\\pict{\\*\\picprop{\\sp") << false;
    // Paper width, margin, row indent and cell boundaries sit at the extremes of a 32-bit int, so
    // sums and differences of them can overflow.
    QTest::newRow("cell boundaries at the limit")
        << QByteArray(
               "{\\rtf1\\paperw2147483647\\margl-2147483647\\trowd\\trleft2147483647\\cellx2147483647\\cellx5"
               "\\pard\\intbl a\\cell b\\cell\\row}")
        << false;
    // \'82 is a lead byte under \fcharset128, but the input ends with no byte to pair it with.
    QTest::newRow("lone lead byte") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'82}")
                                    << false;
}

void TestRtfRoundTrip::damagedInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, fails);
    TRtfDocument doc;
    try {
        TRtfReader().Read(rtf, doc);
        // If reading succeeds on a row marked to fail, the row fails here.
        QVERIFY2(!fails, "expected an error");
        // whatever was read can be written, with every group closed, and read again
        const QByteArray written = TRtfWriter().Write(doc);
        // Every group the writer opens must also be closed, even for input that was cut short.
        QVERIFY2(RtfGroupsBalanced(written), written.constData());
        // Any ERtfError thrown while reading back lands in the catch below. There it fails the
        // rows that should not fail.
        Read(written);
    } catch (const ERtfError& e) {
        QVERIFY2(fails, e.what());
        // Errors must carry a message, not just a type.
        QVERIFY(!e.Message().isEmpty());
    }
}

void TestRtfRoundTrip::atomicSave()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.rtf"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The file already holds other content before the first save.
    old.write("old");
    old.close();
    TWPRichText editor;
    editor.RTFDataCollection()->Body()->AppendPar()->Insert(0, QStringLiteral("ny"), TCharAttr());
    editor.SaveToFile(file);
    // Only doc.rtf is in the folder after the save, so no temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.rtf")});
    TWPRichText back;
    back.LoadFromFile(file);
    QCOMPARE(back.RTFDataCollection()->Body()->FirstPar()->Text(), QStringLiteral("ny"));
    // A disk that fills up while writing (a file-size limit stands in for it): an error, the
    // old file stays as it was and no temporary file is left.
    editor.RTFDataCollection()->Body()->FirstPar()->Insert(0, QString(200000, QLatin1Char('x')), TCharAttr());
    bool failed = false;
    // The save runs under a file-size limit, so writing fails partway through.
    WithFileSizeLimit(4096, [&] {
        try {
            editor.SaveToFile(file);
        } catch (const ERtfError&) {
            failed = true;
        }
    });
    QVERIFY(failed);
    // After the failed save, still only doc.rtf exists. Its content is checked after the next
    // step.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.rtf")});
    // a folder that does not exist
    QVERIFY_THROWS_EXCEPTION(ERtfError, editor.SaveToFile(dir.filePath(QStringLiteral("saknas/doc.rtf"))));
    TWPRichText still;
    // Loading again shows the file still holds "ny" from the first save, not the failed one.
    still.LoadFromFile(file);
    QCOMPARE(still.RTFDataCollection()->Body()->FirstPar()->Text(), QStringLiteral("ny"));
    // Loading a file that does not exist throws rather than leaving an empty document.
    QVERIFY_THROWS_EXCEPTION(ERtfError, still.LoadFromFile(dir.filePath(QStringLiteral("saknas.rtf"))));
}

// A document of several megabytes goes to its file a piece at a time: the file holds exactly the
// text the writer makes in memory, with nothing lost or doubled where the pieces meet.
void TestRtfRoundTrip::largeDocumentWrittenAsMade()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stor.rtf"));
    TWPRichText editor;
    TRtfDocument* doc = editor.RTFDataCollection();
    // 40,000 paragraphs, each with braces and a tab that the writer must escape or turn into
    // control words.
    for (int i = 0; i < 40000; ++i)
        doc->Body()->AppendPar()->Insert(
            0, QStringLiteral("Tillgång %1, inventarier och lösöre {%2}\tvärde").arg(i).arg(i % 7),
            TCharAttr());
    const QByteArray made = TRtfWriter().Write(*doc);
    // More than 3 MiB (3,145,728 bytes), so the file is written in several pieces.
    QVERIFY(made.size() > 3 * (1 << 20));
    editor.SaveToFile(file);
    QFile back(file);
    QVERIFY(back.open(QIODevice::ReadOnly));
    // The file must match the in-memory output byte for byte.
    QVERIFY(back.readAll() == made);
}

void TestRtfRoundTrip::wordStyle()
{
    // A template as Word writes it: revision marks in every run, list text, themes and data stores.
    auto doc = Read(Fixture("word.rtf"));
    // Revision marks and the other extra groups must not add text or paragraphs to the body.
    QCOMPARE(DumpParagraphs(doc->Body()->FirstPar(), TRtfDumpOptions{false, false, false}),
             QStringLiteral("par \"BODELNINGSAVTAL\"\n"
                            "par \"Mellan [1.3u] och [2.3u] har följande avtal träffats.\"\n"
                            "par \"Bostaden tillfaller [1.3]\"\n"
                            "par \"Ort och datum: [A6]\"\n"));
    const TRtfParagraph* heading = doc->Body()->FirstPar();
    QCOMPARE(heading->Props.Align, int(paCenter));
    QVERIFY(heading->CharAttr(0).Style & afsBold);
    QCOMPARE(heading->CharAttr(0).Size, 32);
    // Fonts is indexed by the font number stored in the character attribute.
    QCOMPARE(doc->Fonts[size_t(heading->CharAttr(0).Font)].Name, QStringLiteral("Calibri"));
    const TRtfParagraph* item = heading->NextSibling()->NextSibling();
    // The third paragraph carries list override 1 and an indent of 720.
    QCOMPARE(item->Props.ListOverride, 1);
    QCOMPARE(item->Props.LeftIndent, 720);
    QCOMPARE(doc->ListTables.size(), 2);
    QCOMPARE(doc->Page.MarginL, 1417);
    // \headerr without facing pages is the header of every page
    TWPHeaderFooter& hf = doc->HeaderFooter();
    QVERIFY(hf.Find(wpIsHeader, wpraOnAllPages));
    QCOMPARE(hf.Find(wpIsHeader, wpraOnAllPages)->FirstPar()->Text(), QStringLiteral("Advokatbyrån [A1]"));
    const TRtfParagraph* footer = hf.Find(wpIsFooter, wpraOnAllPages)->FirstPar();
    // The footer text starts with "Sida ", and the page field after it is kept as a foreign
    // object.
    QCOMPARE(footer->Copy(0, 5), QStringLiteral("Sida "));
    QCOMPARE(footer->ObjectAt(5)->ObjType, wpobjForeign);
}

void TestRtfRoundTrip::officeStyleReadsAsOurs_data()
{
    // Each row pairs one of our fixtures with the same document saved by another program into the
    // office/ folder.
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("office");
    QTest::newRow("formatting") << QStringLiteral("formatting.rtf")
                                << QStringLiteral("office/formatting.rtf");
    QTest::newRow("tables") << QStringLiteral("tables.rtf") << QStringLiteral("office/tables.rtf");
    QTest::newRow("blocks") << QStringLiteral("blocks.rtf") << QStringLiteral("office/blocks.rtf");
}

void TestRtfRoundTrip::officeStyleReadsAsOurs()
{
    // The same documents, re-saved by LibreOffice: the same text, structure and character styles.
    QFETCH(QString, ours);
    QFETCH(QString, office);
    auto a = Read(Fixture(ours));
    auto b = Read(Fixture(office));
    const TRtfDumpOptions structure{false, false, false};
    // With all dump options off, the two readings must have the same text and paragraph tree.
    QCOMPARE(DumpDocument(*b, structure), DumpDocument(*a, structure));
    // the header and footer blocks, whatever order each program lists them in
    auto blocks = [&](const TRtfDocument& d) {
        QStringList l;
        for (const auto& blk : d.Blocks())
            l << QStringLiteral("%1 %2 %3\n").arg(blk->Kind).arg(blk->Range).arg(blk->Section) +
                     DumpParagraphs(blk->FirstPar(), structure);
        l.sort();
        return l;
    };
    QCOMPARE(blocks(*b), blocks(*a));
    // bold, italic and underline survive on the same characters
    auto styles = [](const TRtfDocument& d) {
        QString s;
        for (TRtfParagraph* p = d.Body()->FirstPar(); p; p = p->Next(true))
            for (int i = 0; i < p->CharCount(); ++i) {
                const TCharAttr a = p->CharAttr(i);
                // Each character adds a number made from its bold and italic bits, plus 4 if
                // underlined. So the strings differ wherever any character's style does.
                s += QString::number((a.Style & (afsBold | afsItalic)) | (a.Underline ? 4 : 0));
            }
        return s;
    };
    QCOMPARE(styles(*b), styles(*a));
}

// QTEST_MAIN supplies main(). The included moc file holds the meta-object code for the Q_OBJECT
// class defined here.
QTEST_MAIN(TestRtfRoundTrip)
#include "tst_rtfroundtrip.moc"
