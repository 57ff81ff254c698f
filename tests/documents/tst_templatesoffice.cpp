// Templates that a user opened in LibreOffice and saved again as RTF: LibreOffice writes every run
// with formatting of its own and splits tokens where their formatting changes, yet the reader finds
// the same fields, bands and groups as in the template we wrote.

#include "documents/TemplateTokens.h"
#include "platform/rtf/RtfDump.h"
#include "platform/rtf/RtfReader.h"
#include "tests/common/OfficeConvert.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The converted template: paragraph kinds, band and group records, and the fields with their parts.
QString Converted(const QString& file, uint32_t* errors)
{
    TRtfDocument doc;
    TRtfReader().ReadFile(file, doc);
    *errors = ConvertTemplateTokens(&doc, 77, nullptr, QStringLiteral("["), QStringLiteral("]"),
                                    QStringLiteral(":"), QStringLiteral("#"));
    return DumpParagraphs(doc.Body()->FirstPar(), TRtfDumpOptions{false, false, false});
}

const char* const Head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 DejaVu Serif;}"
                         "{\\f1\\fswiss\\fcharset0 DejaVu Sans;}}";

} // namespace

class TestTemplatesOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resavedTemplateReadsAlike_data();
    void resavedTemplateReadsAlike();
};

void TestTemplatesOffice::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice is not installed");
}

void TestTemplatesOffice::resavedTemplateReadsAlike_data()
{
    QTest::addColumn<QByteArray>("body");
    // A division agreement: party fields set in bold, a group of assets with a data band and a
    // table row of fields, and the sum after the group.
    QTest::newRow("agreement") << QByteArray(
        "{\\header \\pard\\plain\\f1\\fs18 Advokatbyr\\'e5n [A1]\\par}"
        "\\pard\\plain\\qc\\f1\\fs32\\b BODELNINGSAVTAL\\par"
        "\\pard\\plain\\f0\\fs24 Mellan {\\b [1.3u]} och {\\b [2.3u]} har f\\'f6ljande avtal "
        "tr\\'e4ffats.\\par"
        "\\pard\\plain\\f0\\fs24 [#Tillg \"1\"]\\par"
        "\\pard\\plain\\f0\\fs24 [:DATA +keep]\\par"
        "\\trowd\\trgaph108\\cellx4000\\cellx8000\\pard\\plain\\intbl\\f0\\fs24 [T.Tillgang]\\cell"
        "\\pard\\plain\\intbl\\qr\\f0\\fs24 [T.Varde \"#,##0\"]\\cell\\row"
        "\\pard\\plain\\f0\\fs24 [#/Tillg]\\par"
        "\\pard\\plain\\f0\\fs24 Summa: {\\i [5.3]} kr\\par}");
    // A letter: the address in fields with options, a header band for the pages after the first,
    // and a date with code.
    QTest::newRow("letter") << QByteArray(
        "\\pard\\plain\\f0\\fs24 [FN]\\par\\pard\\plain\\f0\\fs24 [FA1]\\par"
        "\\pard\\plain\\f0\\fs24 [FP] [FO]\\par"
        "\\pard\\plain\\f0\\fs24 [:HEADERNF \"sida\"]\\par"
        "\\pard\\plain\\f1\\fs20 Forts\\'e4ttning\\par"
        "\\pard\\plain\\f0\\fs24 Stockholm den [A6 +h @datum]\\par"
        "\\pard\\plain\\f0\\fs24 {\\ul V\\'e4nliga} h\\'e4lsningar [A1]\\par}");
    // A form: check boxes, a field name with a no-break space, and one group inside another.
    QTest::newRow("form") << QByteArray(
        "\\pard\\plain\\f0\\fs24 Ja \\'a8 Nej \\'a8 [1.3\\~fs]\\par"
        "\\pard\\plain\\f0\\fs24 [#Skulder]\\par\\pard\\plain\\f0\\fs24 [#Rader]\\par"
        "\\pard\\plain\\f0\\fs24 [:TEXT]\\par\\pard\\plain\\f0\\fs24 {\\b [S.Skuld]} [S.Belopp]\\par"
        "\\pard\\plain\\f0\\fs24 [#/Rader]\\par\\pard\\plain\\f0\\fs24 [#/Skulder]\\par"
        "\\pard\\plain\\f0\\fs24 Slut\\par}");
}

void TestTemplatesOffice::resavedTemplateReadsAlike()
{
    QFETCH(QByteArray, body);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mall.rtf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Head + body);
    f.close();
    uint32_t ours = 0, theirs = 0;
    const QString expected = Converted(file, &ours);
    QCOMPARE(ours, 0u);
    QVERIFY2(expected.contains(QStringLiteral("<F1 ")), qPrintable(expected));
    const QString resaved = OfficeConvert(dir.path(), file, QStringLiteral("rtf:Rich Text Format"));
    QVERIFY2(!resaved.isEmpty(), "LibreOffice saved no file");
    QCOMPARE(Converted(resaved, &theirs), expected);
    QCOMPARE(theirs, 0u);
}

QTEST_MAIN(TestTemplatesOffice)
#include "tst_templatesoffice.moc"
