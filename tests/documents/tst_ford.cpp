// The merge engine on real case files: field texts, groups and bands, conditions, the letter
// series and what each stage does when it fails.

#include "tests/common/FileBytes.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/documents/MergeFixture.h"

#include <QApplication>
#include <QDirIterator>

namespace {

// Assets and a debt so that party 1's marital property is negative and every class has a row;
// the first asset in the sort order is worth 0.
const QString Property = QStringLiteral(R"(
INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES
  (10, 1, 'Aktier', 0), (11, 1, 'Bostad', 2000000), (12, 2, 'Sommarstuga', 500000), (13, 3, 'Båt', 100000.5);
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (20, 1, 'Lån', 2500000);
)");

// Both lots belong to the second heir row: Annas lott owns every LottSkifte row, including the two
// Bostad rows, while Örjans lott has none.
const QString Lots = QStringLiteral(R"(
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (30, 'Örjans lott', 0, 0, 0), (31, 'Annas lott', 0, 0, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (40, 0, 1, 31, 'Bostad', 1000000), (41, 0, 1, 31, 'Bostad', 1000000), (42, 0, 3, 31, 'Lån', 400000),
  (43, 0, 1, 31, 'Aktier', 5000);
)");

// The outcome of one merge, gathered so a test can check the text, the messages and whether a file
// was written.
struct TMerged
{
    // The body text of the merged document, or empty when no document was saved, so a test never
    // reads a missing file.
    QString Text;
    // The messages the fixture collected during the merge; an empty list means no stage failed.
    QStringList Messages;
    // Whether the output file exists after the merge, which the failing-field tests still expect
    // to be true.
    bool Saved = false;
};

// The template merged into ut.rtf of the fixture's folder by an engine of its own; the document's
// path.
QString MergeDocument(const TMergeFixture& fx, const QString& templ)
{
    const QString doc = fx.Path(QStringLiteral("ut.rtf"));
    TFormOrd ord;
    ord.CreateDocFromTemplate(doc, templ);
    return doc;
}

// The same for a letter series.
QString MergeLetters(const TMergeFixture& fx, const QString& templ, const TAddressList& addresses, bool extra,
                     bool checkBoxes)
{
    const QString doc = fx.Path(QStringLiteral("ut.rtf"));
    TFormOrd ord;
    ord.CreateLetterFromTemplate(doc, templ, addresses, extra, checkBoxes);
    return doc;
}

// Writes the given lines as the template mall.rtf in a fresh fixture built from the SQL, merges it
// as a single document and gathers the outcome. The default SQL is the base case plus the assets
// and the debt above.
TMerged MergeLines(const QStringList& lines, const QString& sql = BaseCaseSql + Property)
{
    // Each call gets a new fixture, so no case data, settings or messages carry over between data
    // rows.
    TMergeFixture fx(sql);
    WriteFile(fx.Path(QStringLiteral("mall.rtf")), RtfFromLines(lines));
    const QString doc = MergeDocument(fx, fx.Path(QStringLiteral("mall.rtf")));
    TMerged m;
    // Whether the merge saved anything decides whether the body is read, which keeps a failed save
    // from turning into a read error.
    m.Saved = QFile::exists(doc);
    m.Text = m.Saved ? BodyText(doc) : QString();
    m.Messages = fx.Messages();
    return m;
}

// The data row's lines merged over its case: no message and the expected text.
void MergedTextIsExpected()
{
    // The three columns are declared alike by fieldTexts_data and tableGroups_data, so both tests
    // share this one body.
    QFETCH(QString, sql);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    const TMerged m = MergeLines(lines, sql);
    QCOMPARE(m.Messages, QStringList());
    QCOMPARE(m.Text, expected);
}

} // namespace

// Each slot either merges a small template over case data set up by SQL, or merges the program's
// own templates over the sample case, and then checks the body text, the raw RTF or the collected
// messages.
class TestFord : public QObject
{
    Q_OBJECT

private slots:
    void fieldTexts_data();
    void fieldTexts();
    void fieldsThatStopTheMerge_data();
    void fieldsThatStopTheMerge();
    void conditions_data();
    void conditions();
    void tableGroups_data();
    void tableGroups();
    void groupsWithoutARowStopCleanly_data();
    void groupsWithoutARowStopCleanly();
    void sumCarriesAcrossLettersAndCheckBoxesAreNumberedThrough();
    void headerFooterFileLendsOnlyItsBlocksToLetters();
    void emptyAddressListStillSavesTheHeader();
    void labelsGetNoExtras();
    void lettersKeepTheTemplatesPage();
    void templatesStylesListsAndFirstPageHeadersCarryOver();
    void templateWithoutTokensIsSavedUnchanged();
    void headerAndFooterFromTheTemplateAlone_data();
    void headerAndFooterFromTheTemplateAlone();
    void eachStageFailureShowsOnlyItsMessage();
    void failedSaveLeavesTheOldDocumentWhole();
    void formattingFromTheSettings();
    void programTemplatesMergeOnTheSampleCase_data();
    void programTemplatesMergeOnTheSampleCase();
    void sampleCaseDocumentsPrintAmountsWhole_data();
    void sampleCaseDocumentsPrintAmountsWhole();
};

// Each row pairs the case SQL and the template lines with the exact body text; the lines are
// separated by a newline in the expected text.
void TestFord::fieldTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    const QString base = BaseCaseSql + Property;
    // Grouped thousands in the expected output are separated by a no-break space, so every large
    // amount below is spelled out with this character.
    const QString nbsp(QChar(0xA0));
    QTest::newRow("summary numbers outside the table print 0")
        << base << QStringList{"[G0]|[G31]|[G49]"} << "0|0|0";
    // The class 1 assets, Aktier 0 and Bostad 2 000 000, stand against the 2 500 000 loan, a net
    // of −500 000. The row expects 0 in G11, the loan in G7 and Sommarstuga's 500 000 in G12.
    QTest::newRow("a negative marital sum prints 0 in G11")
        << base << QStringList{"[G11]|[G7]|[G12]"} << "0|2" + nbsp + "500" + nbsp + "000|500" + nbsp + "000";
    // The added debt leaves class 3 with Båt 100 000,5 against 200 000, a net of −99 999,5. The
    // row expects 0 in G13, 200 000 in G9 and the asset rounded half away from zero to 100 001 in
    // G4.
    QTest::newRow("a negative marital sum prints 0 in G13")
        << base + "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (21, 3, 'Billån', 200000);"
        << QStringList{"[G13]|[G9]|[G4]"} << "0|200" + nbsp + "000|100" + nbsp + "001";
    // T0 and T9 fall outside the headings and print Error, while T1 to T8 print their texts.
    QTest::newRow("headings") << base << QStringList{"[T0]|[T9]|[T1]|[T2]|[T3]|[T4]|[T5]|[T6]|[T7]|[T8]"}
                              << "Error|Error|Giftorättsgods|Enskild egendom|Skuldtäckning|Netto gg|"
                                 "Underskott ee|Gemensamt netto gg|Restskuld i gg|Enskild egendom";
    // The same numbers give other heading texts once CivilID is 3.
    QTest::newRow("headings for cohabitants")
        << base + "UPDATE Skf SET CivilID = 3;" << QStringList{"[T1]|[T2]|[T3]|[T4]|[T5]|[T6]|[T7]|[T8]"}
        << "Gem. Bostad och bohag|Övrig egendom|Netto bob|Netto bob|Underskott Öe|Gemensamt netto bob|"
           "Restskuld i bob|Övrig egendom";
    // A0 and A7 print nothing and leave x and y joined. The line holding only A1, with no
    // addressee, loses its whole paragraph, so two lines remain.
    QTest::newRow("address numbers outside 1 to 6 and no addressee")
        << base << QStringList{"x[A0][A7]y", "[A1]", "slut"} << "xy\nslut";
    // A sum with nothing added prints 0. With z, the same 0 prints nothing, which leaves the last
    // cell empty.
    QTest::newRow("a sum field right after another") << base << QStringList{"[S]|[S]|[Sz]"} << "0|0|";
    QTest::newRow("amounts added to the sum print once") << base << QStringList{"[11.3s][5.4s]|[S]"} << "|0";
    // "f" comes before "s": a field with both only prints.
    QTest::newRow("only amounts marked s go into the sum")
        << base << QStringList{"[6.4f]|[6.4fs]|[S]|[6.4s]|[S]"}
        << "2" + nbsp + "500" + nbsp + "000|2" + nbsp + "500" + nbsp + "000|0|2" + nbsp + "500" + nbsp +
               "000|2" + nbsp + "500" + nbsp + "000";
    // B prints the text for the code value, and the bare field prints the number itself, here 0.
    QTest::newRow("rule names and the rule number") << base << QStringList{"[3.4B]|[3.4]"} << "Huvudregel|0";
    QTest::newRow("adjustment") << base + "UPDATE Skf SET Skiftrasalternativ = 1;" << QStringList{"[3.4B]"}
                                << "Jämkning";
    QTest::newRow("adjustment by percent") << base + "UPDATE Skf SET Skiftrasalternativ = 2;"
                                           << QStringList{"[3.4B]|[3.2C]"} << "Jämkning i procent|Gift";
    // A code value of 7 has no text, so both the B and the Q form print Error rather than stopping
    // the merge.
    QTest::newRow("a code value outside the table")
        << base + "UPDATE Skf SET Skiftrasalternativ = 7;" << QStringList{"[3.4B]|[3.2Q]"} << "Error|Error";
    // The first asset, Aktier, is worth 0: the plain field prints 0, while f and fz print nothing.
    QTest::newRow("an amount of 0") << base << QStringList{"[5.4]|[5.4f]|[5.4fz]|"} << "0|||";
    // The expected texts show u keeping the stored form Anna, a giving upper case and l lower
    // case; ua prints Anna again.
    QTest::newRow("letter case options")
        << base << QStringList{"[1.4u]|[1.4a]|[1.4l]|[1.4ua]"} << "Anna|ANNA|anna|Anna";
    QTest::newRow("class and owner") << base << QStringList{"[5.2E]"} << "Giftorättsgods, anna";
    // Without a judgment date the date field's paragraph is dropped entirely, so no empty line
    // stands between a and b.
    QTest::newRow("an empty date removes its paragraph") << base << QStringList{"a", "[3.17]", "b"} << "a\nb";
    QTest::newRow("a set date") << base + "UPDATE Skf SET DomDatum = '2024-09-16';"
                                << QStringList{"Dom [3.17]"} << "Dom 2024-09-16";
    // A table part that is no number, a column number too large to read and an empty table part
    // each print Error and let the merge go on, unlike the fields in fieldsThatStopTheMerge_data.
    QTest::newRow("names that are not table fields")
        << base << QStringList{"[x.1]|[1.99999999999]|[.5]"} << "Error|Error|Error";
    // The name mixes a Polish letter, a Greek letter and a character outside the Basic
    // Multilingual Plane, and all of them must reach the output unchanged.
    QTest::newRow("characters outside Windows-1252 are kept")
        << base + QString::fromUtf8("UPDATE Person1 SET Namn = 'Łucja Ωmega 𝄞 Ärlig';")
        << QStringList{"[1.3]"} << QString::fromUtf8("Łucja Ωmega 𝄞 Ärlig");
    // Inside a group over table 5, the asset values print ungrouped, and Båt's 100 000,5 keeps its
    // fraction with a comma.
    QTest::newRow("fractions in the locale's form")
        << base << QStringList{"[#G]", "[5.4]", "[#/G \"5\"]"} << "0\n2000000\n500000\n100000,5";
}

void TestFord::fieldTexts()
{
    MergedTextIsExpected();
}

// Each row names a field that aborts the template stage; a field given with a newline spans
// several template lines.
void TestFord::fieldsThatStopTheMerge_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    const QString base = BaseCaseSql + Property;
    QTest::newRow("table 4") << base << "[4.1]";
    QTest::newRow("table 12") << base << "[12.1]";
    // Table 7 is accepted with a column elsewhere ([7.2] in the lot rows), so the failure here
    // comes from the missing column part.
    QTest::newRow("table 7 has no column 7") << base << "[7]";
    QTest::newRow("column 0") << base << "[1.0]";
    QTest::newRow("an amount option on a text that is no number") << base << "[1.3f]";
    QTest::newRow("nothing-for-zero on a text") << base << "[1.3z]";
    QTest::newRow("a code letter on a text") << base << "[1.3B]";
    QTest::newRow("nothing-for-zero on a date") << base + "UPDATE Skf SET DomDatum = '2024-09-16';"
                                                << "[3.17z]";
    // A group over table 0 fails as a whole, not just a field inside it.
    QTest::newRow("a group over table 0") << base << "[#G]\n[#/G \"0\"]";
}

void TestFord::fieldsThatStopTheMerge()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    // The field stands between a "före" line and an "efter" line. The expected output keeps the
    // first and drops the second, which shows where the merge stopped.
    const TMerged m = MergeLines(QStringList{"före"} + field.split('\n') + QStringList{"efter"}, sql);
    QCOMPARE(m.Messages, QStringList{MsgTemplateStage});
    // The document is saved with what was merged before the failure.
    QVERIFY(m.Saved);
    QVERIFY(m.Text.startsWith(QStringLiteral("före")));
    QVERIFY(!m.Text.contains(QStringLiteral("efter")));
}

// Each row changes the base case with one UPDATE and lists, in template order, the letters whose
// conditions hold. An empty update leaves the base case as it is.
void TestFord::conditions_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("printed");
    QTest::newRow("pending, joint, reflection") << ""
                                                << "adj";
    QTest::newRow("pending, joint, no reflection") << "UPDATE Skf SET Betanketid = 0;"
                                                   << "aej";
    QTest::newRow("pending, alone, reflection") << "UPDATE Skf SET AnsokanID = 2;"
                                                << "afj";
    QTest::newRow("pending, alone, no reflection") << "UPDATE Skf SET AnsokanID = 2, Betanketid = 0;"
                                                   << "agj";
    QTest::newRow("divorced") << "UPDATE Skf SET DomDatum = '2024-09-16';"
                              << "ahj";
    QTest::newRow("during the marriage") << "UPDATE Skf SET UnderAktenskap = 1;"
                                         << "ac";
    QTest::newRow("cohabitants") << "UPDATE Skf SET CivilID = 3;"
                                 << "bj";
    QTest::newRow("cohabitants apart") << "UPDATE Skf SET CivilID = 3, DomDatum = '2024-09-16';"
                                       << "bij";
    QTest::newRow("partners during the partnership") << "UPDATE Skf SET CivilID = 2, UnderAktenskap = 1;"
                                                     << "ac";
}

void TestFord::conditions()
{
    QFETCH(QString, update);
    QFETCH(QString, printed);
    QStringList lines;
    // Each letter gets a group of its own, closed with the condition C plus that letter. The
    // letters x and B never appear in any expected string, so an unknown condition is expected to
    // drop its group silently.
    for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "x", "B"})
        lines << "[#G]" << QString::fromLatin1(letter)
              << QStringLiteral("[#/G \"C%1\"]").arg(QLatin1String(letter));
    const TMerged m = MergeLines(lines, BaseCaseSql + update);
    QCOMPARE(m.Messages, QStringList());
    // Removing the line breaks lets the expected value be written as the printed letters run
    // together.
    QCOMPARE(m.Text.split('\n').join(QString()), printed);
}

// The columns match fieldTexts_data, so tableGroups can reuse MergedTextIsExpected.
void TestFord::tableGroups_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    const QString base = BaseCaseSql + Property;
    // The expected order, Aktier, Bostad, Sommarstuga, Båt, follows ESlagID first and then the
    // name within a class.
    QTest::newRow("assets in class and name order")
        << base << QStringList{"[#R]", "[5.3]", "[#/R \"5\"]"} << "Aktier\nBostad\nSommarstuga\nBåt";
    QTest::newRow("an empty asset table prints nothing")
        << BaseCaseSql << QStringList{"före", "[#R]", "[5.3]", "[#/R \"5\"]", "efter"} << "före\nefter";
    // Annas lott sorts before Örjans lott. The two Bostad rows of 1 000 000 come out as one line
    // of 2 000 000, and Örjans lott, having no LottSkifte rows, prints only its heading.
    QTest::newRow("lots in the order of their names, each with its summary")
        << base + Lots
        << QStringList{"[#L]", "Lott: [7.2]", "[#S]", "[8.1] [8.2f] [8.3]", "[#/S \"+8\"]", "[#/L \"7\"]"}
        << QString::fromUtf8(
               "Lott: Annas lott\nBostad 2\u00a0000\u00a0000 1\nAktier 5\u00a0000 1\nLån 400\u00a0000 3\n"
               "Lott: Örjans lott");
    // A group closed without a table prints its body once; so does one closed with an alias that
    // names no table.
    QTest::newRow("a group without alias prints once, an unknown alias too")
        << base << QStringList{"[#A]", "en", "[#/A]", "[#B]", "två", "[#/B \"okänd\"]"} << "en\ntvå";
    // The H5.2 band prints when the class changes, and the F5 band prints the subtotal and empties
    // the sum. The class sums are 0 + 2 000 000 = 2 000 000, then 500 000, then Båt rounded to 100
    // 001; Aktier's 0 prints as nothing after the name.
    QTest::newRow("subgroup headings and footers with subtotals")
        << base << QStringList{"[#R]",         "[:DATA \"H5.2\"]", "== [5.2E]", "[:DATA]",
                               "[5.3] [5.4s]", "[:DATA \"F5\"]",   "Summa [S]", "[#/R \"5\"]"}
        << QString::fromUtf8(
               "== Giftorättsgods, anna\nAktier \nBostad 2\u00a0000\u00a0000\nSumma 2\u00a0000\u00a0000\n"
               "== Enskild egendom, anna\nSommarstuga 500\u00a0000\nSumma 500\u00a0000\n"
               "== Giftorättsgods, Örjan\nBåt 100\u00a0001\nSumma 100\u00a0001");
    // With h, the class text prints only when it differs from the row before. Each change starts
    // with a vertical tab, and the asset name follows with no space.
    QTest::newRow("a heading once per change")
        << base << QStringList{"[#R]", "[5.2Eh][5.3]", "[#/R \"5\"]"}
        << QString::fromUtf8("\vGiftorättsgods, annaAktier\nBostad\n\vEnskild egendom, annaSommarstuga\n"
                             "\vGiftorättsgods, ÖrjanBåt");
    // The header band comes before the first data row and the footer band after the last, each
    // once for the group.
    QTest::newRow("header and footer bands print once around the rows")
        << base << QStringList{"[#R]",  "[:HEADER]", "Tillgångar", "[:DATA]",
                               "[5.3]", "[:FOOTER]", "Slut",       "[#/R \"5\"]"}
        << "Tillgångar\nAktier\nBostad\nSommarstuga\nBåt\nSlut";
    // A table that has run to its end keeps its last row as the current one.
    QTest::newRow("a lot summary after the lot group sums the last lot")
        << base + Lots +
               "INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES "
               "(44, 0, 1, 30, 'Båt', 100000);"
        << QStringList{"[#L]", "[7.2]", "[#/L \"7\"]", "[#S]", "[8.1] [8.2f]", "[#/S \"+8\"]"}
        << QString::fromUtf8("Annas lott\nÖrjans lott\nBåt 100\u00a0000");
    // After the asset loop ends, Båt is still the current asset, so the heading shows its class
    // and owner.
    QTest::newRow("a subgroup heading after the asset group counts the last asset's class")
        << base
        << QStringList{"[#R]", "[5.3]", "[#/R \"5\"]", "[#G]", "[:DATA \"H5.2\"]", "rubrik [5.2E]", "[#/G]"}
        << QString::fromUtf8("Aktier\nBostad\nSommarstuga\nBåt\nrubrik Giftorättsgods, Örjan");
    // The outer group runs over table 1 and prints its line once. The inner asset group still
    // lists all four assets beneath it.
    QTest::newRow("nested table groups share the current table")
        << base << QStringList{"[#Y]", "[1.4u]:", "[#R]", "[5.3]", "[#/R \"5\"]", "[#/Y \"1\"]"}
        << "Anna:\nAktier\nBostad\nSommarstuga\nBåt";
}

void TestFord::tableGroups()
{
    MergedTextIsExpected();
}

// Each row is a group that needs a current row from another table when none exists; the expected
// result is the template-stage message and a saved document.
void TestFord::groupsWithoutARowStopCleanly_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a lot summary outside a lot group") << QStringList{"[#S]", "[8.1]", "[#/S \"+8\"]"};
    QTest::newRow("a subgroup heading outside a table group")
        << QStringList{"[#G]", "[:DATA \"H5.2\"]", "rubrik", "[#/G]"};
    // With no lots in the base case, the lot group ends without ever having a current lot, so the
    // summary after it has nothing to sum.
    QTest::newRow("a lot summary over lots that are none")
        << QStringList{"[#L]", "[7.2]", "[#/L \"7\"]", "[#S]", "[8.1]", "[#/S \"+8\"]"};
}

void TestFord::groupsWithoutARowStopCleanly()
{
    QFETCH(QStringList, lines);
    const TMerged m = MergeLines(QStringList{"före"} + lines);
    QCOMPARE(m.Messages, QStringList{MsgTemplateStage});
    QVERIFY(m.Saved);
}

void TestFord::sumCarriesAcrossLettersAndCheckBoxesAreNumberedThrough()
{
    // The template lies under a Persondokument folder, which the header and footer tests below
    // show to be the folder that selects the settings keys.
    TMergeFixture fx(BaseCaseSql + Property);
    const QString templ = fx.Path(QStringLiteral("Persondokument/Brev_x.rtf"));
    // The second line holds two ¨ characters, which the assertions below expect to become form
    // check boxes.
    WriteFile(templ, RtfFromLines({QString::fromUtf8("Till [A1], [A2] [A3], [A4] [A5]"),
                                   QString::fromUtf8("¨ ja ¨ nej"), "[#R]", "[5.4s]", "[#/R \"5\"]", "[S]"}));
    const TAddress a{QStringLiteral("Åsa"), QStringLiteral("Gata 1"), QStringLiteral("lgh 2"),
                     QStringLiteral("111 22"), QStringLiteral("Ystad")};
    const TAddress b{QStringLiteral("Bo"), QStringLiteral("Väg 3"), QString(), QStringLiteral("333 44"),
                     QStringLiteral("Umeå")};
    // Three letters go to the same address list, with a repeated, so its address is expected
    // twice. Extras and check boxes are both on.
    const QString doc = MergeLetters(fx, templ, {&a, &b, &a}, true, true);
    QCOMPARE(fx.Messages(), QStringList());
    const QString text = BodyText(doc);
    QCOMPARE(text.count(QString::fromUtf8("Till Åsa, Gata 1 lgh 2, 111 22 Ystad")), 2);
    // b has no third address line, so the space before the comma from the template stays in the
    // text.
    QCOMPARE(text.count(QString::fromUtf8("Till Bo, Väg 3 , 333 44 Umeå")), 1);
    // Each letter sums its own rows; the sum field empties the sum for the next letter.
    QCOMPARE(text.count(QString::fromUtf8("2\u00a0600\u00a0001")), 3);
    const QByteArray rtf = ReadAll(doc);
    // Two boxes per letter over three letters give check boxes 1 to 6. Numbering runs through the
    // whole series and does not restart per letter.
    for (int i = 1; i <= 6; ++i)
        QVERIFY2(rtf.contains("{\\*\\ffname checkbox" + QByteArray::number(i) + "}"),
                 qPrintable(QString::number(i)));
    QVERIFY(!rtf.contains("checkbox7"));
    // No raw ¨ byte may be left in the output once each has become a check box.
    QVERIFY(!rtf.contains("\xa8"));
    // The series has three page number restarts, one per letter.
    QCOMPARE(rtf.count("\\pgnrestart"), 3);
}

void TestFord::headerFooterFileLendsOnlyItsBlocksToLetters()
{
    // HeaderFooter=1 turns the header and footer file on, and PersondokumentSos names that file in
    // the mallar/Persondokument folder.
    TMergeFixture fx(BaseCaseSql, {"HeaderFooter=1", "PersondokumentSos=sos.rtf"});
    WriteFile(fx.Path(QStringLiteral("mallar/Persondokument/sos.rtf")),
              RtfFromLines({"SOS-BRODTEXT"}, "{\\header\\pard\\plain SIDHUVUD-SOS\\par}"));
    // The template lies under program/Persondokument and has a footer of its own, which the last
    // assertion expects to be dropped.
    const QString templ = fx.Path(QStringLiteral("program/Persondokument/Brev.rtf"));
    WriteFile(templ, RtfFromLines({"Hej [A1]"}, "{\\footer\\pard\\plain MALLENS-SIDFOT\\par}"));
    const TAddress a{QStringLiteral("Åsa"), {}, {}, {}, {}};
    const QString doc = MergeLetters(fx, templ, {&a, &a}, true, false);
    QCOMPARE(fx.Messages(), QStringList());
    QCOMPARE(BodyText(doc), QString::fromUtf8("Hej Åsa\nHej Åsa"));
    const QByteArray rtf = ReadAll(doc);
    QVERIFY(rtf.contains("SIDHUVUD-SOS"));
    // A letter series takes only the header and footer file's blocks, not the template's.
    QVERIFY(!rtf.contains("MALLENS-SIDFOT"));
}

void TestFord::emptyAddressListStillSavesTheHeader()
{
    // The header and footer file is found through the Adressdokument key, matching the template's
    // folder.
    TMergeFixture fx(BaseCaseSql, {"HeaderFooter=1", "AdressdokumentSos=sos.rtf"});
    WriteFile(fx.Path(QStringLiteral("mallar/Adressdokument/sos.rtf")),
              RtfFromLines({"x"}, "{\\header\\pard\\plain SIDHUVUD-SOS\\par}"));
    const QString templ = fx.Path(QStringLiteral("Adressdokument/Brev.rtf"));
    WriteFile(templ, RtfFromLines({"Hej [A1]"}));
    // With no addresses no letter is merged, yet the output must still exist and carry the file's
    // header.
    const QString doc = MergeLetters(fx, templ, {}, true, false);
    QCOMPARE(fx.Messages(), QStringList());
    QCOMPARE(BodyText(doc), QString());
    QVERIFY(ReadAll(doc).contains("SIDHUVUD-SOS"));
}

void TestFord::labelsGetNoExtras()
{
    // Every extra is switched on here: the header and footer file, italic text and a document
    // font. The test then checks that none of them reach a label sheet.
    TMergeFixture fx(BaseCaseSql,
                     {"HeaderFooter=1", "AdressdokumentSos=sos.rtf", "Italic=1", "DocFont=Courier New"});
    WriteFile(fx.Path(QStringLiteral("mallar/Adressdokument/sos.rtf")),
              RtfFromLines({"x"}, "{\\header\\pard\\plain SIDHUVUD-SOS\\par}"));
    const QString templ = fx.Path(QStringLiteral("Adressdokument/Etiketter.rtf"));
    WriteFile(templ, RtfFromLines({"[A1]"}));
    const TAddress a{QStringLiteral("Åsa"), {}, {}, {}, {}};
    // The fourth argument is false, as the sample-case test passes for templates whose name
    // contains "etikett".
    const QString doc = MergeLetters(fx, templ, {&a}, false, false);
    const QByteArray rtf = ReadAll(doc);
    QVERIFY(!rtf.contains("SIDHUVUD-SOS"));
    QVERIFY(!rtf.contains("Courier New"));
    QVERIFY(!rtf.contains("\\i "));
    // Besides the header, font and italic, no merge field may be written into the labels.
    QVERIFY(!rtf.contains("mergefield"));
    QCOMPARE(BodyText(doc), QString::fromUtf8("Åsa"));
}

void TestFord::lettersKeepTheTemplatesPage()
{
    TMergeFixture fx;
    const QString templ = fx.Path(QStringLiteral("Persondokument/Brev.rtf"));
    // The template sets an A4 paper size and its own margins; no header and footer file is
    // configured in this fixture.
    WriteFile(templ,
              RtfFromLines({"Hej [A1]"}, "\\paperw11906\\paperh16838\\margl2500\\margr2000\\margt1000"));
    const TAddress a{QStringLiteral("Åsa"), {}, {}, {}, {}};
    const QString doc = MergeLetters(fx, templ, {&a, &a, &a}, true, false);
    TWPRichText r;
    r.LoadFromFile(doc);
    TRtfDocument* d = r.RTFDataCollection();
    // The document's own page takes the template's margins, which covers the first letter.
    QCOMPARE(d->Page.MarginL, 2500);
    QCOMPARE(d->Page.MarginT, 1000);
    // Only letters after the first begin a section. With three letters, two sections are expected,
    // each repeating the template's page and restarting the page numbers.
    int sections = 0;
    for (TRtfParagraph* p = d->Body()->FirstPar(); p; p = p->NextSibling())
        if (p->SectionStart) {
            ++sections;
            QVERIFY(p->SectionStart->HasPage);
            QCOMPARE(p->SectionStart->Page.MarginL, 2500);
            QCOMPARE(p->SectionStart->Page.MarginR, 2000);
            QVERIFY(p->SectionStart->Select & wpsec_ResetPageNumber);
        }
    QCOMPARE(sections, 2);
}

void TestFord::templatesStylesListsAndFirstPageHeadersCarryOver()
{
    TMergeFixture fx(BaseCaseSql, {"HeaderFooter=1", "PersondokumentSos=sos.rtf"});
    // The header and footer file brings its own stylesheet with an extra style, a first-page
    // header, a header for the other pages and the title page flag.
    WriteFile(fx.Path(QStringLiteral("mallar/Persondokument/sos.rtf")),
              RtfFromLines({"x"}, "{\\stylesheet{\\s0 Normal;}{\\s1 Sos-stil;}}{\\headerf\\pard\\plain "
                                  "FORSTA-SIDAN\\par}{\\header\\pard\\plain OVRIGA-SIDOR\\par}\\titlepg "));
    const QString templ = fx.Path(QStringLiteral("Persondokument/Brev.rtf"));
    // The template defines style 1 with bold text, plus a list with an override numbered 1.
    const QByteArray setup =
        "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs32 Rubrik 1;}}"
        "{\\*\\listtable{\\list\\listtemplateid7{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";
    QByteArray rtf = RtfFromLines({"Hej [A1]"}, setup);
    // The only body paragraph is given style 1 and list override 1 by rewriting the paragraph
    // opening that RtfFromLines writes.
    rtf.replace("\\pard\\plain\\f0\\fs22 ", "\\pard\\plain\\s1\\ls1\\f0\\fs22 ");
    WriteFile(templ, rtf);
    const TAddress a{QStringLiteral("Åsa"), {}, {}, {}, {}};
    const QString doc = MergeLetters(fx, templ, {&a, &a, &a}, true, false);
    QCOMPARE(fx.Messages(), QStringList());
    const QByteArray out = ReadAll(doc);
    QVERIFY(out.contains("Rubrik 1;"));
    // The stylesheet comes from the template, so the header and footer file's own style must not
    // appear.
    QVERIFY(!out.contains("Sos-stil"));
    QVERIFY(out.contains("\\listtable"));
    QVERIFY(out.contains("\\ls"));
    // Every letter starts with the first page's header of its own.
    QCOMPARE(out.count("\\titlepg"), 3);
    QVERIFY(out.contains("FORSTA-SIDAN"));
    TWPRichText r;
    r.LoadFromFile(doc);
    int numbered = 0;
    // Each letter should keep one paragraph with both the template's style and a list override,
    // three in all.
    for (TRtfParagraph* p = r.RTFDataCollection()->Body()->FirstPar(); p; p = p->NextSibling())
        numbered += p->Props.ListOverride != 0 && p->Props.Style == 1;
    QCOMPARE(numbered, 3);
}

void TestFord::templateWithoutTokensIsSavedUnchanged()
{
    TMergeFixture fx;
    const QString templ = fx.Path(QStringLiteral("mall.rtf"));
    // The template is written with no merge fields at all, including an empty middle line.
    QByteArray rtf = RtfFromLines({QString::fromUtf8("Första raden"), "", "Tredje raden, utan fält."});
    // A second font is added and made the default, so the check below can tell whether the
    // template's default font survives the merge.
    rtf.replace("{\\fonttbl{\\f0\\fswiss Arial;}}",
                "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Georgia;}}");
    rtf.replace("\\deff0", "\\deff1");
    WriteFile(templ, rtf);
    const QString doc = MergeDocument(fx, templ);
    QCOMPARE(fx.Messages(), QStringList());
    QCOMPARE(BodyText(doc), BodyText(templ));
    TWPRichText r;
    r.LoadFromFile(doc);
    QCOMPARE(r.DefaultAttr().FontName(), QStringLiteral("Georgia"));
}

// Each row is a way for the header and footer file not to apply: the setting off, a key for a
// folder other than the template's, a key naming a file that does not exist, or an empty key.
void TestFord::headerAndFooterFromTheTemplateAlone_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::newRow("setting off, file present") << QStringList{"HeaderFooter=0", "SkiftraSos=sos.rtf"};
    QTest::newRow("no key for the folder") << QStringList{"HeaderFooter=1", "PersondokumentSos=sos.rtf"};
    QTest::newRow("the key names a missing file") << QStringList{"HeaderFooter=1", "SkiftraSos=saknas.rtf"};
    QTest::newRow("an empty key") << QStringList{"HeaderFooter=1", "SkiftraSos="};
}

void TestFord::headerAndFooterFromTheTemplateAlone()
{
    QFETCH(QStringList, settings);
    TMergeFixture fx(BaseCaseSql, settings);
    // The file exists at the place SkiftraSos=sos.rtf would point to. That way, only the setting
    // decides in the first row.
    WriteFile(fx.Path(QStringLiteral("mallar/Skiftra/sos.rtf")),
              RtfFromLines({"x"}, "{\\header\\pard\\plain SOS-HUVUD\\par}"));
    // The template's folder is Skiftra, so SkiftraSos is the key that would apply to it.
    const QString templ = fx.Path(QStringLiteral("program/Skiftra/Avtal.rtf"));
    WriteFile(templ, RtfFromLines({"[1.3]"}, "{\\footer\\pard\\plain MALL-FOT\\par}"));
    const QString doc = MergeDocument(fx, templ);
    QCOMPARE(fx.Messages(), QStringList());
    const QByteArray out = ReadAll(doc);
    // In every row, the template's own footer remains and the file's header stays out.
    QVERIFY(out.contains("MALL-FOT"));
    QVERIFY(!out.contains("SOS-HUVUD"));
}

void TestFord::eachStageFailureShowsOnlyItsMessage()
{
    {
        // A template that cannot be read: the later stages still run and the document is saved.
        TMergeFixture fx;
        const QString doc = fx.Path(QStringLiteral("ut.rtf"));
        TFormOrd ord;
        ord.CreateDocFromTemplate(doc, fx.Path(QStringLiteral("saknas.rtf")));
        QCOMPARE(fx.Messages(), QStringList{MsgTemplateStage});
        QVERIFY(QFile::exists(doc));
    }
    {
        // A header and footer file that is no RTF: only its stage complains.
        TMergeFixture fx(BaseCaseSql, {"HeaderFooter=1", "SkiftraSos=trasig.rtf"});
        // The file exists and is named by the key, but its content is plain text.
        WriteFile(fx.Path(QStringLiteral("mallar/Skiftra/trasig.rtf")), "inte rtf alls");
        const QString templ = fx.Path(QStringLiteral("Skiftra/Avtal.rtf"));
        WriteFile(templ, RtfFromLines({"[1.3]"}));
        const QString doc = MergeDocument(fx, templ);
        QCOMPARE(fx.Messages(), QStringList{MsgHeaderFooterStage});
        // The body still carries the merged name, which shows that the template stage ran despite
        // the later failure.
        QCOMPARE(BodyText(doc), QString::fromUtf8("Anna Åsa Berg"));
    }
    {
        // The same in a letter series: the letters are still merged.
        TMergeFixture fx(BaseCaseSql, {"HeaderFooter=1", "PersondokumentSos=trasig.rtf"});
        WriteFile(fx.Path(QStringLiteral("mallar/Persondokument/trasig.rtf")), "inte rtf alls");
        const QString templ = fx.Path(QStringLiteral("Persondokument/Brev.rtf"));
        WriteFile(templ, RtfFromLines({"Hej [A1]"}));
        const TAddress a{QStringLiteral("Åsa"), {}, {}, {}, {}};
        const QString doc = MergeLetters(fx, templ, {&a}, true, false);
        QCOMPARE(fx.Messages(), QStringList{MsgHeaderFooterStage});
        QCOMPARE(BodyText(doc), QString::fromUtf8("Hej Åsa"));
    }
}

void TestFord::failedSaveLeavesTheOldDocumentWhole()
{
    TMergeFixture fx;
    const QString templ = fx.Path(QStringLiteral("mall.rtf"));
    QStringList lines;
    // Two hundred lines, each with a merged name, make a document far larger than the 1000-byte
    // limit set below.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Rad %1 med [1.3]").arg(i);
    WriteFile(templ, RtfFromLines(lines));
    const QString doc = fx.Path(QStringLiteral("ut.rtf"));
    // The older document, which the failed save must leave byte for byte.
    const QByteArray old = "{\\rtf1 gammalt dokument\\par}";
    WriteFile(doc, old);
    // The merge runs under the limit, so writing the new document fails partway through the save.
    WithFileSizeLimit(1000, [&] {
        TFormOrd ord;
        ord.CreateDocFromTemplate(doc, templ);
    });
    QCOMPARE(fx.Messages(), QStringList{MsgSaveStage});
    QCOMPARE(ReadAll(doc), old);
}

void TestFord::formattingFromTheSettings()
{
    // Italic=1 is expected to make the text italic and Italic=2 not. The font setting applies in
    // both runs.
    for (const QString& italic : {QStringLiteral("1"), QStringLiteral("2")}) {
        TMergeFixture fx(BaseCaseSql, {"Italic=" + italic, "DocFont=Liberation Serif"});
        const QString templ = fx.Path(QStringLiteral("mall.rtf"));
        WriteFile(templ, RtfFromLines({"Text"}));
        const QString doc = MergeDocument(fx, templ);
        TWPRichText r;
        r.LoadFromFile(doc);
        TRtfDocument* d = r.RTFDataCollection();
        // The first character of the body carries the font and style chosen by the settings.
        const TCharAttr a = d->Body()->FirstPar()->CharAttr(0);
        QCOMPARE(bool(a.Style & afsItalic), italic == "1");
        QCOMPARE(d->Fonts[size_t(a.Font)].Name, QStringLiteral("Liberation Serif"));
    }
}

void TestFord::programTemplatesMergeOnTheSampleCase_data()
{
    QTest::addColumn<QString>("templ");
    // SKIFTRA_PROGRAM_DIR is a compile-time string literal, joined here with "/Mallar" by literal
    // concatenation.
    const QString root = QStringLiteral(SKIFTRA_PROGRAM_DIR "/Mallar");
    QDirIterator it(root, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    // Sorting gives the rows a fixed order and fixed names, whatever order the directory listing
    // returns.
    found.sort();
    for (const QString& f : found)
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(f))) << f;
    // These checks fail the data function when the folder is missing or nearly empty, rather than
    // letting the test run over no rows.
    QVERIFY(found.contains(root + QStringLiteral("/Skiftra/Tidredovisning.rtf")));
    QVERIFY(found.size() >= 5);
}

void TestFord::programTemplatesMergeOnTheSampleCase()
{
    QFETCH(QString, templ);
    // The fixture starts from the sample case file, with one time-report row added so that
    // templates with a time table have data.
    TMergeFixture fx(
        QStringLiteral("INSERT INTO Tid (ID, Datum, Atgard, Taxa, Minuter, Utlagg, Summa) VALUES "
                       "(90, '2024-10-02', 'Möte med parterna', 1500, 90, 0, 2250);"),
        {}, QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
    const QString doc = fx.Path(QStringLiteral("ut.rtf"));
    // The name of the folder that directly holds the template decides whether it merges as a
    // single document (Skiftra) or as a letter series.
    const QString folder = QFileInfo(templ).absoluteDir().dirName();
    {
        TFormOrd ord;
        if (folder == QLatin1String("Skiftra")) {
            ord.CreateDocFromTemplate(doc, templ);
        } else {
            const TAddress a{QStringLiteral("Karin Lindqvist"), QStringLiteral("Sysslomansgatan 14"),
                             QStringLiteral("lgh 1102"), QStringLiteral("753 11"), QStringLiteral("Uppsala")};
            // Templates with "etikett" in their path, in any case, merge with extras off, as
            // labels.
            const bool label = templ.contains(QStringLiteral("etikett"), Qt::CaseInsensitive);
            ord.CreateLetterFromTemplate(doc, templ, {&a, &a}, !label, false);
        }
    }
    QCOMPARE(fx.Messages(), QStringList());
    const QString text = BodyText(doc);
    // A leftover bracket would mean an unmerged token, and Error an unknown field or value; either
    // failure prints the whole text.
    QVERIFY2(!text.contains(QLatin1Char('[')) && !text.contains(QStringLiteral("Error")), qPrintable(text));
    // A single document is expected to name the sample case's Lindqvist, while a letter must carry
    // the full addressee name.
    QVERIFY(text.contains(folder == QLatin1String("Skiftra") ? QStringLiteral("Lindqvist")
                                                             : QStringLiteral("Karin Lindqvist")));
}

// The agreement and the time report from the program's own templates on the sample case: every
// amount whole, grouped in threes, halves away from zero; the lines in the order given, among
// others. The sample case's figures, worked out by hand: assets 7 968 800,50, debts 3 632 400; the
// marital nets 1 360 100,50 and 1 671 300 share 3 031 400,50 by the main rule.
void TestFord::sampleCaseDocumentsPrintAmountsWhole_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QStringList>("expected");
    // Among the expected lines, 1 360 100,50 rounds to 1 360 101. Half of 3 031 400,50 is 1 515
    // 700,25, which prints as 1 515 700 for each party. Adding the nets 1 050 000 and 255 000 to
    // that share gives 2 565 700 and 1 770 700.
    QTest::newRow("Bodelningsavtal")
        << "Bodelningsavtal.rtf"
        << QStringList{
               QString::fromUtf8("Sparkonto Handelsbanken\t142\u00a0501"),
               QString::fromUtf8("Summa\t2\u00a0352\u00a0501"),
               QString::fromUtf8("Tillgångar totalt\t7\u00a0968\u00a0801"),
               QString::fromUtf8("Bolån SBAB, villan\t2\u00a0400\u00a0000"),
               QString::fromUtf8("Skulder totalt\t3\u00a0632\u00a0400"),
               QString::fromUtf8("Netto att dela (lägst 0)\t1\u00a0360\u00a0101\t1\u00a0671\u00a0300"),
               QString::fromUtf8("Netto\t1\u00a0050\u00a0000\t255\u00a0000"),
               QString::fromUtf8("Skuldtäckning"),
               QString::fromUtf8("Netto gg\t0\t0"),
               QString::fromUtf8("Gemensamt netto gg\t3\u00a0031\u00a0401"),
               QString::fromUtf8("Andel vid bodelningen\t1\u00a0515\u00a0700\t1\u00a0515\u00a0700"),
               QString::fromUtf8("Ska erhålla totalt\t2\u00a0565\u00a0700\t1\u00a0770\u00a0700")};
    // Minutes 240,5 and an outlay of 1 234,50 print rounded; an outlay of 0 prints nothing.
    QTest::newRow("Tidredovisning")
        << "Tidredovisning.rtf"
        << QStringList{QString::fromUtf8("Timtaxa: 1\u00a0250 kr per timme."),
                       QString::fromUtf8("2024-10-02\tMöte med parterna\t90\t\t1\u00a0875"),
                       QString::fromUtf8("2024-10-09\tBodelningsavtal\t241\t1\u00a0235\t6\u00a0245"),
                       QString::fromUtf8("Summa\t\t\t\t8\u00a0120")};
}

void TestFord::sampleCaseDocumentsPrintAmountsWhole()
{
    QFETCH(QString, templ);
    QFETCH(QStringList, expected);
    // The time rows replace whatever the added row in the previous test gave. Timtaxa=1250
    // supplies the hourly rate printed in the report's heading.
    TMergeFixture fx(
        QStringLiteral("INSERT INTO Tid (ID, Datum, Atgard, Taxa, Minuter, Utlagg, Summa) VALUES "
                       "(90, '2024-10-02', 'Möte med parterna', 1250, 90, 0, 1875), "
                       "(91, '2024-10-09', 'Bodelningsavtal', 1250, 240.5, 1234.5, 6245);"),
        {"Timtaxa=1250"}, QStringLiteral(SKIFTRA_PROGRAM_DIR "/exempel.skf"));
    const QString doc = MergeDocument(fx, QStringLiteral(SKIFTRA_PROGRAM_DIR "/Mallar/Skiftra/") + templ);
    QCOMPARE(fx.Messages(), QStringList());
    const QStringList lines = BodyText(doc).split(QLatin1Char('\n'));
    // Each expected line must appear after the one found before it, so the lines must come in the
    // given order. Other lines may lie between them.
    qsizetype at = 0;
    for (const QString& line : expected) {
        // Starting the search at the index after the last match means two equal expected lines
        // must match two distinct output lines.
        const qsizetype found = lines.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("no line \"%1\" after line %2 in:\n%3")
                                            .arg(line)
                                            .arg(at)
                                            .arg(lines.join(QLatin1Char('\n')))));
        at = found + 1;
    }
}

int main(int argc, char** argv)
{
    // The test object runs inside a QApplication created from the command line, and QTest::qExec
    // gets the same arguments.
    QApplication app(argc, argv);
    TestFord t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ford.moc"
