// The merge component on its own: the order in which it asks its handlers, header and footer
// bands around the repetitions, nested groups, and a group that no handler ends.

#include "documents/TemplateTokens.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/rtf/WPRichText.h"
#include "platform/rtf/WPSuperMerge.h"

#include <QtTest>

namespace {

// A converted template made of the given paragraphs.
std::unique_ptr<TRtfDocument> Template(const QStringList& lines)
{
    // Each string becomes one paragraph, then the converter turns the bracketed text into tokens:
    // "[" and "]" enclose a field, ":" starts a band marker such as HEADER, and "#" starts a
    // group, with "#/" ending it.
    auto doc = std::make_unique<TRtfDocument>();
    for (const QString& line : lines)
        doc->Body()->AppendPar()->Insert(0, line, TCharAttr());
    ConvertTemplateTokens(doc.get(), 77, nullptr, QStringLiteral("["), QStringLiteral("]"),
                          QStringLiteral(":"), QStringLiteral("#"));
    return doc;
}

QString Text(const TRtfDocument& doc)
{
    // Paragraphs are joined with '|'. The object replacement character U+FFFC is removed, so any
    // field objects left in the result do not show and only the plain text is compared.
    QStringList lines;
    for (TRtfParagraph* p = doc.Body()->FirstPar(); p; p = p->Next(true))
        lines << QString(p->Text()).remove(QChar(0xFFFC));
    return lines.join(QLatin1Char('|'));
}

} // namespace

class TestWPSuperMerge : public QObject
{
    Q_OBJECT

private slots:
    void handlersInOrder()
    {
        const auto source =
            Template({"[#Yttre]", "[:HEADER]", "huvud", "[:DATA \"d\"]", "rad [f]", "[#Inre]", "inre [g]",
                      "[#/Inre \"i\"]", "[:FOOTER]", "fot", "[#/Yttre \"y\"]", "slut"});
        TRtfDocument dest;
        TWPSuperMerge merge;
        QStringList calls;
        QMap<QString, int> counts;
        // The merge asks before every repetition, counting from 1. The outer group y runs twice
        // and the inner group i once per outer run. A refused ask such as "före i 2" or "före y 3"
        // ends that group with no matching "efter" call.
        merge.BeforeProcessGroup = [&](TWPSuperMerge*, TWPBand* band, int count, void*, bool& process,
                                       bool&) {
            QVERIFY(process); // true on entry
            calls << QStringLiteral("före %1 %2").arg(band->Alias).arg(count);
            process = count <= (band->Alias == "y" ? 2 : 1);
            counts[band->Alias] = count;
        };
        merge.AfterProcessGroup = [&](TWPSuperMerge*, TWPBand* band, void*, bool&) {
            calls << QStringLiteral("efter %1").arg(band->Alias);
        };
        merge.OnPrepareText = [&](TWPSuperMerge*, TWPBand* band, int count, TParProps*, bool& abort) {
            QVERIFY(!abort);
            calls << QStringLiteral("band %1 %2").arg(band->Alias).arg(count);
            abort = count == 2; // the data band is left out of the second repetition
        };
        merge.OnMailMergeGetText = [&](TWPSuperMerge*, const QString& name, TWPMMInsertTextContents& c) {
            calls << QStringLiteral("fält %1").arg(name);
            // counts holds the last count asked per alias, so field g reads the current outer
            // repetition: G1 in the first run of y and G2 in the second.
            c.StringValue = name.toUpper() + QString::number(counts.value("y"));
        };
        merge.SetSourceDest(source.get(), &dest);
        merge.Execute();
        // AfterProcessGroup follows only repetitions that ran. Fields inside band d are asked only
        // when its OnPrepareText left abort false, which is why field f appears just once.
        QCOMPARE(calls, QStringList({"före y 1", "band d 1", "fält f", "före i 1", "fält g", "efter i",
                                     "före i 2", "efter y", "före y 2", "band d 2", "före i 1", "fält g",
                                     "efter i", "före i 2", "efter y", "före y 3"}));
        // The header and footer each print once, around all the repetitions. The data row prints
        // only in the first outer run, and the inner row prints once per outer run.
        QCOMPARE(Text(dest), QStringLiteral("huvud|rad F1|inre G1|inre G2|fot|slut"));
    }

    void hiddenBandsPrintNothing()
    {
        const auto source = Template({"[#G]", "[:HEADER_OFF]", "dold", "[:HEADERNF]", "huvud", "[:DATA]",
                                      "rad", "[:FOOTER_OFF]", "dold fot", "[#/G]"});
        TRtfDocument dest;
        TWPSuperMerge merge;
        // Allowing only count 1 gives a single repetition. Its output then shows which bands print
        // at all.
        merge.BeforeProcessGroup = [&](TWPSuperMerge*, TWPBand*, int count, void*, bool& process, bool&) {
            process = count == 1;
        };
        merge.SetSourceDest(source.get(), &dest);
        merge.Execute();
        // The HEADERNF header and the data row print. The HEADER_OFF and FOOTER_OFF bands print
        // nothing.
        QCOMPARE(Text(dest), QStringLiteral("huvud|rad"));
    }

    void groupNeverEndedStops()
    {
        const auto source = Template({"[#G]", "rad", "[#/G \"x\"]"});
        TRtfDocument dest;
        TWPSuperMerge merge;
        // The handler never clears process, so the group would repeat without end. The cap of 50
        // stops it.
        merge.MaxGroupRepetitions = 50;
        int before = 0;
        merge.BeforeProcessGroup = [&](TWPSuperMerge*, TWPBand*, int, void*, bool&, bool&) {
            ++before;
        };
        merge.SetSourceDest(source.get(), &dest);
        // Execute throws ERtfError once the cap is reached, after exactly 50 asks.
        QVERIFY_THROWS_EXCEPTION(ERtfError, merge.Execute());
        QCOMPARE(before, 50);
    }

    void lastRunEndsAfterPrinting()
    {
        const auto source = Template({"[#G]", "rad", "[#/G \"x\"]"});
        TRtfDocument dest;
        TWPSuperMerge merge;
        // Setting last on count 3 lets that third repetition print and then ends the group,
        // without a further ask.
        merge.BeforeProcessGroup = [&](TWPSuperMerge*, TWPBand*, int count, void*, bool&, bool& last) {
            last = count == 3;
        };
        merge.SetSourceDest(source.get(), &dest);
        merge.Execute();
        QCOMPARE(Text(dest), QStringLiteral("rad|rad|rad"));
    }

    void fieldsInTablesAndManyInOneParagraph()
    {
        // A paragraph of many fields is filled in one pass; each keeps its own text.
        QString line;
        // 3000 fields named f0 to f2999 sit in one paragraph, each followed by a space.
        for (int i = 0; i < 3000; ++i)
            line += QStringLiteral("[f%1] ").arg(i);
        const auto source = Template({line});
        TRtfDocument dest;
        TWPSuperMerge merge;
        merge.OnMailMergeGetText = [&](TWPSuperMerge*, const QString& name, TWPMMInsertTextContents& c) {
            // mid(1) drops the leading 'f', so field f12 is filled with "12".
            c.StringValue = name.mid(1);
        };
        merge.SetSourceDest(source.get(), &dest);
        merge.Execute();
        QString expected;
        for (int i = 0; i < 3000; ++i)
            expected += QString::number(i) + QLatin1Char(' ');
        QCOMPARE(Text(dest), expected);
    }

    void leavingFieldsOutWritesTheSameDocument()
    {
        // Fields whose brackets, content and neighbours differ in attribute, empty values, values
        // ending in a carriage return before one starting with a line feed, and a paragraph of
        // empty fields alone, which is removed either way.
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                               "\\pard [a] och [b]\\tab [c]\\par "
                               "\\pard x{\\b [a]}{\\i [e]}y\\par "
                               "\\pard {\\b [}a{\\b ]} mitt {\\i [e][}b{\\i ]}\\par "
                               "\\pard [e]{\\b  [e]} \\par "
                               "\\pard {\\b [e]}\\par "
                               "\\pard [r][n]{\\i [r]}[n]\\par "
                               "\\pard sist [e]\\par }";
        const QMap<QString, QString> values{
            {"a", "Åsa"}, {"b", "1 234 kr"}, {"c", "tre"}, {"r", "rad\r"}, {"n", "\nny"}};
        // written and objects are indexed by keep, where false is 0 and true is 1.
        QByteArray written[2];
        int objects[2] = {0, 0};
        for (const bool keep : {true, false}) {
            TRtfDocument source;
            // Both runs start from the same RTF, so any difference comes only from
            // KeepMergeFields.
            TRtfReader().Read(rtf, source);
            ConvertTemplateTokens(&source, 77, nullptr, QStringLiteral("["), QStringLiteral("]"),
                                  QStringLiteral(":"), QStringLiteral("#"));
            TRtfDocument dest;
            TWPSuperMerge merge;
            merge.KeepMergeFields = keep;
            merge.OnMailMergeGetText = [&](TWPSuperMerge*, const QString& name, TWPMMInsertTextContents& c) {
                c.StringValue = values.value(name);
            };
            merge.SetSourceDest(&source, &dest);
            merge.Execute();
            // Both runs remove 2 paragraphs, so the same paragraphs go either way.
            QCOMPARE(DeleteParWithEmptyFields(dest.Body()), 2);
            for (TRtfParagraph* p = dest.Body()->FirstPar(); p; p = p->Next(true))
                for (int i = 0; i < p->CharCount(); ++i)
                    objects[keep] += p->ObjectAt(i) ? 1 : 0;
            TRtfWriter writer;
            // With merge fields left out of the output, dropped and kept fields must write
            // identical bytes.
            writer.NoMergeFields = true;
            written[keep] = writer.Write(dest);
        }
        QCOMPARE(written[false], written[true]);
        // Fields a, b and c are filled in place, and the tab between them is kept.
        QVERIFY(written[true].contains("sa och 1 234 kr\\tab tre"));
        // Left out where that changes nothing: most of them.
        QVERIFY2(objects[false] * 3 < objects[true],
                 qPrintable(QStringLiteral("%1 of %2").arg(objects[false]).arg(objects[true])));
        QVERIFY(objects[false] > 0);
    }
};

// Runs the tests without a GUI application. The moc include supplies the meta-object code for the
// Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestWPSuperMerge)
#include "tst_wpsupermerge.moc"
