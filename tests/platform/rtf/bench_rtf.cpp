// Benchmark (not a test): reads and writes a generated RTF file of about 10 MB and compares the
// time with what LibreOffice needs to convert the same file.
//
//   bench_rtf [size in MB] [--no-office]

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "tests/common/BenchFigures.h"
#include "tests/common/OfficeConvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

// Appends whole blocks until the size reaches the target, so the result can overshoot it by up to
// one block plus the closing brace. Block n is a table of four rows when n is a multiple of 50,
// and otherwise one justified paragraph with bold, italic, underlined and coloured runs and
// escaped code-page characters.
QByteArray Generate(qint64 target)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                     "{\\header \\pard\\plain\\f1\\fs18 Bodelning \\'e5r 2024\\par}\r\n";
    QByteArray pic;
    // Repeats the 16 characters 128 times, giving 2048 hex digits.
    for (int i = 0; i < 2048; ++i)
        pic += "89504e470d0a1a0a"[i % 16];
    int n = 0;
    while (rtf.size() < target) {
        ++n;
        if (n % 50 == 0) {
            rtf += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\cellx9000\r\n";
            for (int r = 0; r < 4; ++r)
                rtf +=
                    "\\pard\\plain\\intbl\\f0\\fs24 Tillg\\'e5ng " + QByteArray::number(r) +
                    "\\cell\\pard\\plain\\intbl\\f0\\fs24 {\\b 120 000}\\cell\\pard\\plain\\intbl\\f0\\fs24 "
                    "G\\'e4ld\\u8364?\\cell\\row\r\n";
            continue;
        }
        if (n % 500 == 0) {
            rtf += "\\pard\\plain\\f0 Bild {\\pict\\pngblip\\picw10\\pich10 " + pic + "}\\par\r\n";
            continue;
        }
        rtf += "\\pard\\plain\\qj\\f0\\fs24 Stycke " + QByteArray::number(n) +
               ": Parterna \\'e4r \\'f6verens om att {\\b bodelning} ska ske enligt {\\i huvudregeln}, "
               "och att {\\ul\\cf1 \\'e5terst\\'e5ende} egendom f\\'f6rdelas lika mellan dem. "
               "Bost\\'e4dsr\\'e4tten v\\'e4rderas till [5.4f] kronor.\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

double Mb(qint64 bytes)
{
    // Binary megabytes: 10485760 bytes gives 10.0.
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    double sizeMb = 10;
    bool office = true;
    // Any argument that parses to a positive number sets the size, and the last such one wins;
    // text that does not parse gives 0 and is ignored.
    for (const QString& a : args.mid(1)) {
        if (a == QLatin1String("--no-office"))
            office = false;
        else if (a.toDouble() > 0)
            sizeMb = a.toDouble();
    }
    // The default of 10 MB asks for 10485760 bytes.
    const QByteArray rtf = Generate(qint64(sizeMb * 1024 * 1024));
    BenchPrint("document: %.1f MB of RTF\n", Mb(rtf.size()));

    const int runs = 5;
    // -1 means no run has been timed yet, so the first run always sets both bests.
    qint64 bestRead = -1, bestWrite = -1;
    qint64 written = 0;
    int paragraphs = 0;
    // Read and write are timed separately over five runs, and each keeps its fastest run, which
    // trims noise from the cache and the scheduler.
    for (int i = 0; i < runs; ++i) {
        // A fresh document each run, so a read never adds to the paragraphs of an earlier one.
        TRtfDocument doc;
        QElapsedTimer t;
        t.start();
        TRtfReader().Read(rtf, doc);
        const qint64 r = t.nsecsElapsed();
        t.restart();
        const QByteArray out = TRtfWriter().Write(doc);
        const qint64 w = t.nsecsElapsed();
        // Taken from the last run; every run reads the same input.
        written = out.size();
        paragraphs = doc.ParagraphCount();
        if (bestRead < 0 || r < bestRead)
            bestRead = r;
        if (bestWrite < 0 || w < bestWrite)
            bestWrite = w;
    }
    const double readS = double(bestRead) / 1e9, writeS = double(bestWrite) / 1e9;
    BenchPrint("paragraphs and table nodes: %d\n", paragraphs);
    BenchPrint("read:  %.3f s  %.0f MB/s\n", readS, Mb(rtf.size()) / readS);
    BenchPrint("write: %.3f s  %.0f MB/s (%.1f MB written)\n", writeS, Mb(written) / writeS, Mb(written));
    BenchPrint("read and write: %.3f s\n", readS + writeS);

    if (!office)
        return 0;
    // A missing LibreOffice still ends with 0, so the figures printed so far count as a full run.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        BenchPrint("LibreOffice: not installed\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.rtf"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    f.close();
    // The ratio compares LibreOffice's time with our read and write added together.
    const double lo = OfficeResaveSeconds(dir.path(), file);
    BenchPrint("LibreOffice rtf to rtf: %.2f s  (%.0f times our read and write)\n", lo,
               lo / (readS + writeS));
    return 0;
}
