// Speed of document production: a case of many assets merged through an asset group with
// subtotals into a saved document, and the token reader on one long paragraph, each beside the
// time LibreOffice takes to convert the merged document; the token reader on templates of 1 and
// 4 MB of group tokens, beside the RTF reader's read of the same template; then the program's
// Bodelningsavtal of a case of 10,000 assets and 10,000 debts allocated to the lots, or of the sizes
// given as "--rows 40000,100000,320000" (or in SKIFTRA_BENCH_ROWS), with its time and peak memory
// beside the document's size. Build in a Release folder and run by hand.

#include "casedb/fDataModule.h"
#include "documents/FORD.h"
#include "documents/TemplateTokens.h"
#include "foundation/Settings.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/rtf/RtfReader.h"
#include "platform/sql/Sql.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"
#include "tests/common/OfficeConvert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

const char* const Template =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs22 "
    "Tillg\\'e5ngar f\\'f6r [1.3] och [2.3]\\par [#T]\\par [:DATA \"H5.2\"]\\par "
    "\\b [5.2E]\\b0\\par [:DATA]\\par\\pard\\plain\\f0\\fs22\\tqr\\tx9000 "
    "[5.3]\\tab [5.4s]\\par [:DATA \"F5\"]\\par Summa\\tab [S]\\par [#/T \"5\"]\\par "
    "Totalt [G1]\\par}";

void MakeCase(const QString& file, int assets)
{
    CopyEmptyCaseTemplate(QStringLiteral(SKIFTRA_PROGRAM_DIR), file);
    TSqlDatabase db;
    db.Open(file);
    db.ExecScript(
        QStringLiteral("BEGIN; INSERT INTO Person1 (ID, Namn, Tilltal) VALUES (1, 'Åsa Berg', 'Åsa');"
                       "INSERT INTO Person2 (ID, Namn, Tilltal) VALUES (2, 'Örjan Berg', 'Örjan');"
                       "INSERT INTO Skf (ID, CivilID, UnderAktenskap, Skiftrasalternativ, JamkningProcent) "
                       "VALUES (3, 1, 0, 0, 0);"));
    TSqlStatement insert(
        db, QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < assets; ++i) {
        insert.BindAll({100 + i, 1 + i % 4, QStringLiteral("Tillgång nummer %1 i förteckningen").arg(i),
                        1000.0 + (i * 37) % 100000});
        insert.Execute();
        insert.Reset();
    }
    db.ExecScript(QStringLiteral("COMMIT"));
    db.Close();
}

// The best of three merges of the template on a case of that many assets, in seconds.
double MergeCase(const QTemporaryDir& dir, int assets, QString* doc)
{
    const QString file = dir.filePath(QStringLiteral("case%1.skf").arg(assets));
    MakeCase(file, assets);
    DM->ADOConnection->SetFileName(file);
    DM->TablePerson1->Open();
    DM->TablePerson2->Open();
    DM->TableSkf->Open();
    DM->TableTillg->Open();
    DM->TableSkuld->Open();
    DM->CalcSumma();
    const QString templ = dir.filePath(QStringLiteral("Skiftra/mall.rtf"));
    *doc = dir.filePath(QStringLiteral("doc%1.rtf").arg(assets));
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        {
            TFormOrd ord;
            ord.CreateDocFromTemplate(*doc, templ);
        }
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    DM->ADOConnection->Close();
    return best;
}

double ReadTokens(int tokens)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        TRtfDocument doc;
        TRtfParagraph* p = doc.Body()->AppendPar();
        QString text;
        for (int i = 0; i < tokens; ++i)
            text += QStringLiteral("[5.%1f] ").arg(1 + i % 4);
        p->Insert(0, text, TCharAttr());
        QElapsedTimer t;
        t.start();
        ConvertTemplateTokens(&doc, 77, nullptr, QStringLiteral("["), QStringLiteral("]"),
                              QStringLiteral(":"), QStringLiteral("#"));
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// The peak resident memory since the last reset; the reset makes the next step's peak its own.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double PeakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return double(line.mid(6).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    return 0;
}

// The program's Bodelningsavtal of a case of that many assets and debts, every one allocated to
// a lot as the lot page's transfer does.
void Bodelningsavtal(const QTemporaryDir& dir, int rows)
{
    const QString file = dir.filePath(QStringLiteral("avtal%1.skf").arg(rows));
    MakeLargeCase(file, rows);
    {
        TSqlDatabase db;
        db.Open(file);
        db.ExecScript(
            QStringLiteral("BEGIN;"
                           "INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES "
                           "(1, 'Karin Lindqvist', 0, 0, 0), (2, 'Anders Lindqvist', 0, 0, 0);"
                           "INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) "
                           "SELECT ID + 10000000, ID, 1, 1 + (ESlagID > 2), Tillgang, Varde FROM Tillg;"
                           "INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) "
                           "SELECT ID + 10000000, ID, 3, 1 + (ESlagID > 2), Skuld, -Belopp FROM Skuld;"
                           "COMMIT;"));
    }
    DM->ADOConnection->SetFileName(file);
    for (TDataSet* t : {DM->TablePerson1, DM->TablePerson2, DM->TableSkf, DM->TableTillg, DM->TableSkuld})
        t->Open();
    DM->CalcSumma();
    const QString templ = dir.filePath(QStringLiteral("Skiftra/Bodelningsavtal.rtf"));
    QFile::remove(templ);
    QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/Mallar/Skiftra/Bodelningsavtal.rtf"), templ);
    const QString doc = dir.filePath(QStringLiteral("Bodelningsavtal%1.rtf").arg(rows));
    const int rounds = rows > 20000 ? 1 : 3;
    TFigures time;
    double peak = 0;
    bool made = false;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(doc);
        // What earlier rounds freed goes back to the system, so that the peak is this merge's own.
        malloc_trim(0);
        const double before = RssMB();
        ResetPeak();
        QElapsedTimer t;
        t.start();
        {
            TFormOrd ord;
            made = ord.CreateDocFromTemplate(doc, templ);
        }
        time.v.push_back(Ms(t));
        peak = std::max(peak, PeakMB() - before);
    }
    DM->ADOConnection->Close();
    const double size = QFileInfo(doc).size() / 1e6;
    // Whole: the signatures at the end, with the parties' names, and the document's last brace.
    QByteArray tail;
    {
        QFile f(doc);
        if (f.open(QIODevice::ReadOnly)) {
            f.seek(std::max<qint64>(0, f.size() - 4096));
            tail = f.readAll();
        }
    }
    const bool whole = tail.contains("Ort och datum") && tail.contains("Karin Lindqvist") &&
                       tail.contains("Anders Lindqvist") && tail.trimmed().endsWith('}');
    BenchPrint("Bodelningsavtal, %d + %d rows: %s%s, %.1f MB; %.0f ms (goal under 2 s at 100,000); peak "
               "memory %.0f MB above the open case = %.1f times the document (goal under 5)\n",
               rows, rows, made && QFileInfo::exists(doc) ? "made" : "NOT MADE", whole ? " whole" : " CUT",
               size, time.median(), peak, size > 0 ? peak / size : 0.0);
    QFile::remove(doc);
    QFile::remove(file);
}

// A template of about that many bytes made of groups, two deep, each with a field, a data band
// and a line of text.
QByteArray GroupTemplate(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs22 ";
    for (int i = 0; rtf.size() < bytes; ++i) {
        rtf += "[#Rader]\\par [#Del \"" + QByteArray::number(i) +
               "\"]\\par [:DATA]\\par Post [5.3]\\tab [5.4s]\\par [#/Del]\\par Summa [S]\\par "
               "[#/Rader]\\par ";
    }
    return rtf + "}";
}

// The best of three: the RTF reader's read of the template, and the token reader on what it read.
void ConvertGroups(const QByteArray& rtf, double* read, double* convert)
{
    *read = *convert = 1e9;
    for (int run = 0; run < 3; ++run) {
        TRtfDocument doc;
        QElapsedTimer t;
        t.start();
        TRtfReader().Read(rtf, doc);
        *read = std::min(*read, double(t.nsecsElapsed()) / 1e9);
        t.restart();
        ConvertTemplateTokens(&doc, 77, nullptr, QStringLiteral("["), QStringLiteral("]"),
                              QStringLiteral(":"), QStringLiteral("#"));
        *convert = std::min(*convert, double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TRecordingDialogs dialogs;
    TSettings settings(dir.filePath(QStringLiteral("Skiftra.ini")));
    AppSettings = &settings;
    DM = new TDM();
    QDir().mkpath(dir.filePath(QStringLiteral("Skiftra")));
    QFile f(dir.filePath(QStringLiteral("Skiftra/mall.rtf")));
    f.open(QIODevice::WriteOnly);
    f.write(Template);
    f.close();

    QString doc5, doc10;
    const double m5 = MergeCase(dir, 5000, &doc5);
    const double m10 = MergeCase(dir, 10000, &doc10);
    const double t5 = ReadTokens(5000);
    const double t10 = ReadTokens(10000);
    double read1, conv1, read4, conv4;
    ConvertGroups(GroupTemplate(1 << 20), &read1, &conv1);
    ConvertGroups(GroupTemplate(4 << 20), &read4, &conv4);
    BenchPrint("merge of 5,000 assets with subtotals, saved: %.1f ms (%lld bytes)\n", m5 * 1000,
               qlonglong(QFileInfo(doc5).size()));
    BenchPrint("merge of 10,000 assets: %.1f ms, %.2f times the 5,000\n", m10 * 1000, m10 / m5);
    BenchPrint("token reader, 5,000 tokens in one paragraph: %.1f ms\n", t5 * 1000);
    BenchPrint("token reader, 10,000 tokens: %.1f ms, %.2f times the 5,000\n", t10 * 1000, t10 / t5);
    BenchPrint("token reader on 1 MB of group tokens: %.1f ms (the RTF reader's read of it: %.1f ms)\n",
               conv1 * 1000, read1 * 1000);
    BenchPrint("token reader on 4 MB of group tokens: %.1f ms, %.2f times the 1 MB (the RTF reader's read of "
               "it: %.1f ms)\n",
               conv4 * 1000, conv4 / conv1, read4 * 1000);
    if (!dialogs.Calls.isEmpty())
        BenchPrint("the merge reported: %s\n", qPrintable(dialogs.Calls.first().Text));
    dialogs.Calls.clear();
    for (const int rows : BenchRows(argc, argv, {LargeCaseRows})) {
        Bodelningsavtal(dir, rows);
        for (const auto& call : dialogs.Calls)
            BenchPrint("  the merge reported: %s\n", qPrintable(call.Text));
        dialogs.Calls.clear();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        BenchPrint("LibreOffice: not installed\n");
        return 0;
    }
    const double lo = OfficeResaveSeconds(dir.path(), doc5);
    BenchPrint("LibreOffice converting the merged 5,000-asset document: %.2f s (%.0f times our merge, %.0f "
               "times our token reader)\n",
               lo, lo / m5, lo / t5);
    delete DM;
    AppSettings = nullptr;
    return 0;
}
