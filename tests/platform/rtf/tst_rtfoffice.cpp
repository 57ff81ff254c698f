// LibreOffice reads what we write: Swedish letters, tables, pictures, header and footer on every
// page, check boxes, and appended sections each numbered from page 1.

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"
#include "tests/common/FileBytes.h"
#include "tests/common/OfficeConvert.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString ReadText(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a file as LibreOffice prints it, its pages parted by form feeds.
QString OfficePdfText(const QTemporaryDir& dir, const QString& file)
{
    return PdfText(OfficeConvert(dir.path(), file, QStringLiteral("pdf")));
}

// The text of a file as LibreOffice reads it, without the byte-order mark.
QString OfficeText(const QTemporaryDir& dir, const QString& file)
{
    QString t = ReadText(OfficeConvert(dir.path(), file, QStringLiteral("txt:Text (encoded):UTF8")));
    return t.remove(QChar(0xFEFF));
}

// Every word of a file as LibreOffice prints it, with its box, page by page.
QStringList WordBoxes(const QTemporaryDir& dir, const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), OfficeConvert(dir.path(), file, QStringLiteral("pdf")),
             QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("<word")) || line.contains(QStringLiteral("<page")))
            out << line.trimmed();
    return out;
}

// LibreOffice sets every word of our file where it sets it in the original, page by page.
void CompareWordBoxes(const QTemporaryDir& dir, const QString& original, const QString& ours)
{
    const QStringList expected = WordBoxes(dir, original);
    QVERIFY(expected.size() > 3);
    QCOMPARE(WordBoxes(dir, ours), expected);
}

// A file read and written again beside itself, as ours.rtf.
QString Resave(const QTemporaryDir& dir, const QString& file)
{
    TWPRichText doc;
    doc.LoadFromFile(file);
    const QString ours = dir.filePath(QStringLiteral("ours.rtf"));
    doc.SaveToFile(ours);
    return ours;
}

QByteArray PngBytes()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// One letter: text with Swedish letters, a table, a picture and check-box characters.
QByteArray LetterRtf(int n)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}"
        "{\\header \\pard\\plain\\f0\\fs20 Sidhuvud Skiftra\\par}"
        "{\\footer \\pard\\plain\\qc\\f0\\fs20 Sida {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {1}}}\\par}"
        "\\pard\\plain\\f0\\fs24 Brev " +
        QByteArray::number(n) +
        " till \\'c5sa \\'d6berg, R\\u229?ksv\\'e4gen 3, \\u8364? 5\\par"
        "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\plain\\intbl\\f0\\fs24 Tillg\\'e5ng\\cell "
        "V\\'e4rde\\cell\\row"
        "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\plain\\intbl\\f0\\fs24 Bil\\cell 120 000\\cell\\row"
        "\\pard\\plain\\f0\\fs24 Bild: {\\pict\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300 " +
        PngBytes().toHex() +
        "}\\par"
        "\\pard\\plain\\f0\\fs24 Ja \\'a8 Nej \\'a8\\par}";
    return rtf;
}

// What a reader makes of each non-empty paragraph: alignment, indents, tab stops, and runs of
// font, size, bold, italic and underline with their text.
QStringList Formatting(const TRtfDocument& doc)
{
    QStringList out;
    for (TRtfParagraph* p = doc.Body()->FirstPar(); p; p = p->Next(true)) {
        if (p->ParagraphType() != wpIsSTDPar || p->CharCount() == 0)
            continue;
        QString line = QStringLiteral("align%1 ind%2/%3/%4 break%5")
                           .arg(p->Props.Align)
                           .arg(p->Props.LeftIndent)
                           .arg(p->Props.RightIndent)
                           .arg(p->Props.FirstIndent)
                           .arg(p->Props.PageBreakBefore);
        for (const TTabStop& t : p->Props.Tabs)
            line += QStringLiteral(" tab%1:%2:%3").arg(t.Pos).arg(t.Kind).arg(t.Leader);
        QString key;
        for (int i = 0; i < p->CharCount(); ++i) {
            const TCharAttr a = p->CharAttr(i);
            const QString k = QStringLiteral(" [%1 %2%3%4 ul%5]")
                                  .arg(doc.Fonts[size_t(a.Font)].Name)
                                  .arg(a.Size)
                                  .arg(a.Style & afsBold ? QStringLiteral(" b") : QString())
                                  .arg(a.Style & afsItalic ? QStringLiteral(" i") : QString())
                                  .arg(a.Underline);
            if (k != key)
                line += key = k;
            line += p->CharItem(i);
        }
        out << line;
    }
    return out;
}

} // namespace

class TestRtfOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officeReadsWhatWeWrite();
    void officeResavesIntoTheSameModel_data();
    void officeResavesIntoTheSameModel();
    void officeKeepsTemplateFormatting();
    void officeLaysOutItsOwnFilesAlike_data();
    void officeLaysOutItsOwnFilesAlike();
    void everyLetterStartsAnew();
    void officeShowsTheTemplatesHeaders_data();
    void addedFileKeepsItsNumbering();
    void appendedLetterKeepsItsBulletFont();
    void appendedLetterKeepsItsStyles();
    void officeShowsTheTemplatesHeaders();
    void officeShowsWordFilesAlike_data();
    void officeShowsWordFilesAlike();
    void officeSetsTemplateFontsInTheTestFonts();
};

void TestRtfOffice::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("LibreOffice or pdftotext is not installed");
}

void TestRtfOffice::officeReadsWhatWeWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three letters, each appended as a new section on a new page with its numbering restarted,
    // the way a letter series is put together.
    TWPRichText dest, letter;
    for (int i = 1; i <= 3; ++i) {
        letter.Clear();
        TRtfReader().Read(LetterRtf(i), *letter.RTFDataCollection());
        if (i == 1) {
            // the header and footer of the template, copied block by block
            for (int b = 0; b < letter.HeaderFooter().Count(); ++b) {
                TRtfTextBlock* src = letter.HeaderFooter().Items(b);
                dest.HeaderFooter().Get(src->Kind, src->Range)->SetRtfText(src->RtfText());
            }
        }
        dest.FastAppendText(letter, true, wpCreateNewPage)->Select =
            wpsec_ResetOutlineNums | wpsec_ResetPageNumber;
    }
    int counter = 1;
    dest.Finder().ToStart();
    while (dest.Finder().Next(QString(QChar(0x00A8)))) {
        dest.Finder().MoveToFoundPositionStart();
        dest.Finder().SelectText();
        TRtfTextObject* box = dest.InputTextFieldName(QStringLiteral("FORMCHECKBOX"), QString());
        box->Source = QStringLiteral("checkbox%1").arg(counter++);
        box->Params = QStringLiteral("false");
    }
    QCOMPARE(counter, 7);
    const QString file = dir.filePath(QStringLiteral("serie.rtf"));
    dest.TextLoadSaveOptions = QStringLiteral("-nomergefields");
    dest.SaveToFile(file);

    // The text as LibreOffice reads it: every letter, the table cells, the Swedish letters.
    const QString txt = OfficeConvert(dir.path(), file, QStringLiteral("txt:Text (encoded):UTF8"));
    QVERIFY2(!txt.isEmpty(), "LibreOffice made no text file");
    QString text = ReadText(txt);
    text.remove(QChar(0xFEFF));
    QString expected;
    for (int i = 1; i <= 3; ++i)
        expected +=
            QStringLiteral("Brev %1 till Åsa Öberg, Råksvägen 3, € 5\nTillgång\nVärde\nBil\n120 000\nBild: \n"
                           "Ja  Nej \n")
                .arg(i);
    QCOMPARE(text, expected);

    // The pages: one per letter, each with the header, and its footer numbered from 1.
    const QString pdf = OfficeConvert(dir.path(), file, QStringLiteral("pdf"));
    QVERIFY2(!pdf.isEmpty(), "LibreOffice made no PDF");
    QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString& page = pages[i];
        QVERIFY2(page.contains(QStringLiteral("Sidhuvud Skiftra")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Brev %1 till Åsa Öberg").arg(i + 1)), qPrintable(page));
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("Tillgång\\s+Värde"))), qPrintable(page));
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("\\bSida 1\\b"))), qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("Sida 2")), qPrintable(page));
    }
    // one picture of 40 by 20 pixels on each page
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.waitForFinished(60000));
    const QString list = QString::fromUtf8(images.readAllStandardOutput());
    QCOMPARE(list.count(QRegularExpression(QStringLiteral("image\\s+40\\s+20"))), 3);

    // the check boxes are form check boxes to LibreOffice
    const QString fodt = OfficeConvert(dir.path(), file, QStringLiteral("fodt"));
    QVERIFY(!fodt.isEmpty());
    QCOMPARE(ReadText(fodt).count(QStringLiteral("field:type=\"vnd.oasis.opendocument.field.FORMCHECKBOX\"")),
             6);
}

void TestRtfOffice::officeResavesIntoTheSameModel_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("formatting") << QStringLiteral("formatting.rtf");
    QTest::newRow("tables") << QStringLiteral("tables.rtf");
    QTest::newRow("objects") << QStringLiteral("objects.rtf");
    QTest::newRow("word") << QStringLiteral("word.rtf");
}

void TestRtfOffice::officeResavesIntoTheSameModel()
{
    // What we write, saved again by LibreOffice in its own style, reads as the same text and structure.
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    TRtfDocument ours;
    TRtfReader().ReadFile(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/") + fixture, ours);
    const QString file = dir.filePath(QStringLiteral("ours.rtf"));
    TRtfWriter().WriteFile(ours, file);
    QDir().mkpath(dir.filePath(QStringLiteral("lo")));
    const QString resaved = OfficeConvert(dir.path(), file, QStringLiteral("rtf:Rich Text Format"));
    QVERIFY(!resaved.isEmpty());
    TRtfDocument theirs;
    TRtfReader().ReadFile(resaved, theirs);
    QStringList a, b;
    for (TRtfParagraph* p = ours.Body()->FirstPar(); p; p = p->Next(true))
        a << QString::number(p->ParagraphType()) + QLatin1Char(' ') + p->Text();
    for (TRtfParagraph* p = theirs.Body()->FirstPar(); p; p = p->Next(true))
        b << QString::number(p->ParagraphType()) + QLatin1Char(' ') + p->Text();
    QCOMPARE(b, a);
}

void TestRtfOffice::officeKeepsTemplateFormatting()
{
    // What a template is made of: character styles and sizes, alignment, indents, tab stops,
    // merged cells across and down, and a first page with a header of its own.
    QTemporaryDir dir;
    TRtfDocument ours;
    TRtfReader().ReadFile(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/template.rtf"), ours);
    const QString file = dir.filePath(QStringLiteral("ours.rtf"));
    TRtfWriter().WriteFile(ours, file);

    const QString txt = OfficeConvert(dir.path(), file, QStringLiteral("txt:Text (encoded):UTF8"));
    QVERIFY2(!txt.isEmpty(), "LibreOffice made no text file");
    QString text = ReadText(txt);
    text.remove(QChar(0xFEFF));
    QCOMPARE(text, QStringLiteral(
                       "Vanlig fet kursiv understruken alla tre stor liten text.\nCentrerad\nHögerställd\n"
                       "Marginaljusterad och indragen text som är så lång att den bryts över flera "
                       "rader på sidan.\nTillgång\tBil\t120 000\nSammanslagen rubrik\nHöger\n"
                       "Lodrät\nB2\nC2\n\nB3\nC3\nSista raden på sidan 1\nSidan 2 é €\n"));

    const QString resaved = OfficeConvert(dir.path(), file, QStringLiteral("rtf:Rich Text Format"));
    QVERIFY(!resaved.isEmpty());
    TRtfDocument theirs;
    TRtfReader().ReadFile(resaved, theirs);
    QCOMPARE(Formatting(theirs), Formatting(ours));

    const QString pdf = OfficeConvert(dir.path(), file, QStringLiteral("pdf"));
    QVERIFY2(!pdf.isEmpty(), "LibreOffice made no PDF");
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    QVERIFY2(pages[0].contains(QStringLiteral("Första sidans huvud")), qPrintable(pages[0]));
    QVERIFY2(!pages[0].contains(QStringLiteral("Sidhuvud")), qPrintable(pages[0]));
    QVERIFY2(pages[1].contains(QStringLiteral("Sidhuvud åäö")), qPrintable(pages[1]));
    QVERIFY2(pages[1].contains(QStringLiteral("Sidfot ÅÄÖ")), qPrintable(pages[1]));
    QVERIFY2(pages[0].contains(QRegularExpression(QStringLiteral("Sammanslagen rubrik\\s+Höger"))),
             qPrintable(pages[0]));
}

void TestRtfOffice::officeLaysOutItsOwnFilesAlike_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("blocks") << QStringLiteral("office/blocks.rtf");
    QTest::newRow("formatting") << QStringLiteral("office/formatting.rtf");
    QTest::newRow("tables") << QStringLiteral("office/tables.rtf");
    QTest::newRow("styled") << QStringLiteral("styled.rtf");
}

void TestRtfOffice::officeLaysOutItsOwnFilesAlike()
{
    // Files that LibreOffice wrote, with their page setup given per section, and paragraphs that
    // set their style's properties back to the defaults: every word stands where it stood, page
    // by page, once we have read and written the file.
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.rtf"));
    QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/") + fixture, original));
    CompareWordBoxes(dir, original, Resave(dir, original));
}

void TestRtfOffice::everyLetterStartsAnew()
{
    // A letterhead for the first page and another header for the pages after it, and a numbered
    // list: every letter of a series starts with the letterhead and numbers its list from 1.
    QTemporaryDir dir;
    TWPRichText dest, letter;
    TRtfDocument heads;
    TRtfReader().Read("{\\rtf1\\ansi\\titlepg{\\headerf \\pard Brevhuvud\\par}"
                      "{\\header \\pard Forts\\'e4ttning\\par}\\pard\\par}",
                      heads);
    for (const auto& b : heads.Blocks())
        dest.HeaderFooter().Get(b->Kind, b->Range)->SetRtfText(b->RtfText());
    for (int i = 1; i <= 3; ++i) {
        letter.Clear();
        TRtfReader().Read(
            QStringLiteral("{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid7{\\listlevel"
                           "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers"
                           "\\'01;}\\fi-360\\li720}{\\listname WWNum1;}\\listid7}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                           "Brev %1\\par\\pard\\ls1\\fi-360\\li720 Punkt A\\par"
                           "\\pard\\ls1\\fi-360\\li720 Punkt B\\par\\pard\\pagebb Brev %1 sida 2\\par}")
                .arg(i)
                .toLatin1(),
            *letter.RTFDataCollection());
        dest.FastAppendText(letter, true, wpCreateNewPage)->Select =
            wpsec_ResetOutlineNums | wpsec_ResetPageNumber;
    }
    const QString file = dir.filePath(QStringLiteral("serie.rtf"));
    dest.SaveToFile(file);
    const QString pdf = OfficeConvert(dir.path(), file, QStringLiteral("pdf"));
    QVERIFY2(!pdf.isEmpty(), "LibreOffice made no PDF");
    QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const bool first = i % 2 == 0;
        QVERIFY2(pages[i].contains(QStringLiteral("Brev %1").arg(i / 2 + 1)), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains(first ? QStringLiteral("Brevhuvud") : QStringLiteral("Fortsättning")),
                 qPrintable(pages[i]));
        QVERIFY2(!pages[i].contains(first ? QStringLiteral("Fortsättning") : QStringLiteral("Brevhuvud")),
                 qPrintable(pages[i]));
        if (first)
            QVERIFY2(
                pages[i].contains(QRegularExpression(QStringLiteral("1\\.\\s+Punkt A\\s+2\\.\\s+Punkt B"))),
                qPrintable(pages[i]));
    }
}

void TestRtfOffice::officeShowsTheTemplatesHeaders_data()
{
    // Header and footer controls of a two-page template, between \sectd and the text.
    QTest::addColumn<QByteArray>("blocks");
    const QByteArray h = "{\\header \\pard Vanligt huvud\\par}";
    QTest::newRow("first-page header without titlepg") << "{\\headerf \\pard F\\'f6rsta huvud\\par}" + h;
    QTest::newRow("titlepg without a first-page header") << "\\titlepg" + h;
    QTest::newRow("titlepg with a first-page header")
        << "\\titlepg{\\headerf \\pard F\\'f6rsta huvud\\par}" + h;
    QTest::newRow("titlepg after the blocks, as LibreOffice writes it")
        << h + "{\\footer \\pard Sidfot\\par}\\titlepg";
    QTest::newRow("titlepg over a footer only") << QByteArray("\\titlepg{\\footer \\pard Sidfot\\par}");
    QTest::newRow("left-page header without facingp") << "{\\headerl \\pard J\\'e4mnt huvud\\par}" + h;
    QTest::newRow("page number") << QByteArray("{\\footer \\pard Sida \\chpgn  slut\\par}");
}

void TestRtfOffice::officeShowsTheTemplatesHeaders()
{
    // LibreOffice shows the same headers and footers, page by page, for a template, for what we
    // write of it, and for a document that takes the template's blocks one by one.
    QFETCH(QByteArray, blocks);
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("mall.rtf"));
    WriteAll(templ, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}\\sectd" + blocks +
                        "\\pard\\plain Text sida 1\\par\\pard\\plain\\pagebb Text sida 2\\par}");

    TWPRichText source, dest;
    source.LoadFromFile(templ);
    const QString ours = dir.filePath(QStringLiteral("ours.rtf"));
    source.SaveToFile(ours);
    dest.RTFDataCollection()->Append(*source.RTFDataCollection(), false, false);
    dest.RTFDataCollection()->Blocks().clear();
    for (int b = 0; b < source.HeaderFooter().Count(); ++b) {
        TRtfTextBlock* src = source.HeaderFooter().Items(b);
        if (!dest.HeaderFooter().Find(src->Kind, src->Range))
            dest.HeaderFooter().Get(src->Kind, src->Range)->SetRtfText(src->RtfText());
    }
    const QString copied = dir.filePath(QStringLiteral("copied.rtf"));
    dest.SaveToFile(copied);

    const QString expected = OfficePdfText(dir, templ);
    QVERIFY2(expected.contains(QStringLiteral("Text sida 2")), qPrintable(expected));
    QCOMPARE(OfficePdfText(dir, ours), expected);
    QCOMPARE(OfficePdfText(dir, copied), expected);
}

void TestRtfOffice::addedFileKeepsItsNumbering()
{
    // A file loaded into an editor that holds a document with lists of its own: both keep their
    // numbering, bullets for the first and numbers for the second, though both call theirs list 1.
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& level, const QByteArray& text) {
        const QString file = dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}"
                "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" +
                level +
                "\\fi-360\\li720}\\listid1}}"
                "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}" +
                text + "}");
        return file;
    };
    const QString sos = write(QStringLiteral("sos.rtf"),
                              "\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}",
                              "\\pard\\ls1\\fi-360\\li720 Punkt i huvudet\\par");
    const QString tmpl =
        write(QStringLiteral("mall.rtf"),
              "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}",
              "\\pard\\ls1\\fi-360\\li720 Punkt A\\par\\pard\\ls1\\fi-360\\li720 Punkt B\\par");
    TWPRichText source;
    source.LoadFromFile(sos);
    source.LoadFromFile(tmpl);
    const QString both = dir.filePath(QStringLiteral("both.rtf"));
    source.SaveToFile(both);
    const QString expected = OfficeText(dir, sos) + OfficeText(dir, tmpl);
    QVERIFY2(expected.contains(QStringLiteral("1.")) && expected.contains(QChar(0x2022)),
             qPrintable(expected));
    QCOMPARE(OfficeText(dir, both), expected);
}

void TestRtfOffice::appendedLetterKeepsItsBulletFont()
{
    // A letter appended to a document with a font table of its own: the list definitions, kept as
    // written, name the bullet's font by the letter's number, which must still mean Symbol.
    QTemporaryDir dir;
    TWPRichText dest, letter;
    letter.LoadFromFile(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/word.rtf"));
    dest.FastAppendText(letter, true, wpCreateNewPage);
    const QString file = dir.filePath(QStringLiteral("serie.rtf"));
    dest.SaveToFile(file);
    const QString fodt = ReadText(OfficeConvert(dir.path(), file, QStringLiteral("fodt")));
    const QRegularExpression bullet(QStringLiteral("<text:list-level-style-bullet text:level=\"1\".*?"
                                                   "</text:list-level-style-bullet>"),
                                    QRegularExpression::DotMatchesEverythingOption);
    const QString level = bullet.match(fodt).captured();
    QVERIFY2(level.contains(QStringLiteral("fo:font-family=\"Symbol\"")), qPrintable(level));
}

void TestRtfOffice::appendedLetterKeepsItsStyles()
{
    // A letter whose heading takes its alignment, spacing and font from its style, appended to an
    // empty document: the document takes the letter's stylesheet, and the heading looks the same.
    QTemporaryDir dir;
    const QString tmpl = dir.filePath(QStringLiteral("mall.rtf"));
    WriteAll(tmpl,
             "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}{\\f1\\froman\\fcharset0 "
             "DejaVu Serif;}}{\\stylesheet{\\s0\\f0\\fs22 "
             "Normal;}{\\s1\\sbasedon0\\sb720\\sa480\\keepn\\qc\\f1\\fs40"
             "\\b Rubrik;}}\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\\sectd"
             "\\pard\\plain\\s1\\f1\\fs40\\b Rubrik med avst\\'e5nd fr\\'e5n stilen\\par"
             "\\pard\\plain\\s0\\f0\\fs22 Br\\'f6dtext efter rubriken\\par}");
    TWPRichText dest, letter;
    letter.LoadFromFile(tmpl);
    dest.FastAppendText(letter, true, wpCreateNewPage);
    const QString file = dir.filePath(QStringLiteral("serie.rtf"));
    dest.SaveToFile(file);
    CompareWordBoxes(dir, tmpl, file);
}

void TestRtfOffice::officeShowsWordFilesAlike_data()
{
    // Files as Word and WordPad write them, with the page count that shows the fixture is whole.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("pages");
    QTest::newRow("old-style numbering") << QStringLiteral("oldnumbering.rtf") << 1;
    QTest::newRow("positioned address frame") << QStringLiteral("frame.rtf") << 3;
    QTest::newRow("facing pages off") << QStringLiteral("facingp0.rtf") << 3;
    QTest::newRow("list in another code page") << QStringLiteral("listcodepage.rtf") << 1;
    QTest::newRow("two columns") << QStringLiteral("columns.rtf") << 1;
    QTest::newRow("field result of two paragraphs") << QStringLiteral("fieldresult.rtf") << 1;
    QTest::newRow("nested table") << QStringLiteral("nestedtable.rtf") << 1;
}

void TestRtfOffice::officeShowsWordFilesAlike()
{
    // LibreOffice shows what we read and write of the file as it shows the file itself: the same
    // text, and the same pages laid out alike, headers and footers included.
    QFETCH(QString, fixture);
    QFETCH(int, pages);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.rtf"));
    QVERIFY(QFile::copy(QStringLiteral(SKIFTRA_TEST_SOURCE_DIR "/fixtures/word/") + fixture, original));
    const QString ours = Resave(dir, original);
    const QString expectedText = OfficeText(dir, original);
    QVERIFY2(expectedText.size() > 20, qPrintable(expectedText));
    QCOMPARE(OfficeText(dir, ours), expectedText);
    const QString expected = OfficePdfText(dir, original);
    QStringList expectedPages = expected.split(QLatin1Char('\f'));
    while (!expectedPages.isEmpty() && expectedPages.last().trimmed().isEmpty())
        expectedPages.removeLast();
    QCOMPARE(expectedPages.size(), pages);
    QCOMPARE(OfficePdfText(dir, ours), expected);
}

void TestRtfOffice::officeSetsTemplateFontsInTheTestFonts()
{
    // The fonts templates name, upright, bold and italic: LibreOffice sets them in DejaVu and
    // OpenSymbol alone, whatever else the machine has (Liberation or URW, whose fonts stand in for
    // Arial and Times New Roman with other widths, or DejaVu's italic faces), for the printed text
    // the tests compare would otherwise wrap elsewhere from one machine to the next.
    QTemporaryDir dir;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
                     "{\\f2\\fmodern Courier New;}{\\f3\\fswiss Calibri;}{\\f4\\froman Symbol;}}";
    for (int f = 0; f < 4; ++f)
        rtf += "\\pard\\plain\\f" + QByteArray::number(f) +
               " Vanlig {\\b fet} {\\i kursiv} {\\b\\i b\\'e5da}\\par";
    rtf += "\\pard\\plain\\f4 abc\\par}";
    const QString file = dir.filePath(QStringLiteral("typsnitt.rtf"));
    WriteAll(file, rtf);
    const QString pdf = OfficeConvert(dir.path(), file, QStringLiteral("pdf"));
    QVERIFY2(!pdf.isEmpty(), "LibreOffice made no PDF");
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(p.waitForFinished(60000));
    // Embedded subsets are named "ABCDEF+DejaVuSans".
    const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+(\\S+)"),
                                    QRegularExpression::MultilineOption);
    QStringList fonts;
    for (const auto& m : subset.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        fonts << m.captured(1);
    fonts.sort();
    QCOMPARE(fonts, (QStringList{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold"),
                                 QStringLiteral("DejaVuSansMono"), QStringLiteral("DejaVuSansMono-Bold"),
                                 QStringLiteral("DejaVuSerif"), QStringLiteral("DejaVuSerif-Bold"),
                                 QStringLiteral("OpenSymbol")}));
}

QTEST_MAIN(TestRtfOffice)
#include "tst_rtfoffice.moc"
