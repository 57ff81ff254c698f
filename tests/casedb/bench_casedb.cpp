// Timing of the case database on a large case: 10,000 assets and 10,000 debts, or the sizes given
// as "--rows 10000,40000,160000" (or in SKIFTRA_BENCH_ROWS).
//
// Prints the time to open all case tables with the sums computed beside a raw SQLite read of every
// row of the same tables, the memory the rows take beside their bytes in the file, the checks that
// precede the open (SQLite's integrity check alone, and with it everything the open checks: the
// schema, the stored amounts and classes, the write probe and the counter), one changed asset posted
// with its recalculation, and one compaction beside a bare VACUUM INTO of the same file. Not a test:
// it asserts nothing and is run by hand, on an optimised build.
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <vector>

namespace {

std::vector<TDataSet*> CaseTablesOf(TDM& dm)
{
    return {dm.TableAnt,   dm.TableSkf,    dm.TablePerson1, dm.TablePerson2,
            dm.TableSkuld, dm.TableSystem, dm.TableTillg};
}

void Copy(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

// The reference for the open: every row of the case tables read through SQLite's own interface,
// each value fetched as it is stored, nothing kept.
double RawRead(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    QElapsedTimer t;
    t.start();
    qint64 touched = 0;
    for (const char* table : {"Ant", "Skf", "Person1", "Person2", "Skuld", "System", "Tillg"}) {
        const QByteArray sql = QByteArray("SELECT rowid, * FROM ") + table + " ORDER BY rowid";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    touched += sqlite3_column_int64(statement, c);
                    break;
                case SQLITE_FLOAT:
                    touched += qint64(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT:
                    touched += sqlite3_column_text(statement, c)[0];
                    touched += sqlite3_column_bytes(statement, c);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    const double ms = Ms(t);
    sqlite3_close(db);
    // Printed nowhere, but kept, so that the reads are not optimised away.
    static std::atomic<qint64> sink{0};
    sink += touched;
    return ms;
}

void RunCase(int rows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Stor.skf"));
    MakeLargeCase(file, rows);
    const qint64 fileSize = QFile(file).size();
    BenchPrint("\nCase file: %d assets, %d debts, %.1f MB (%.0f bytes a row)\n", rows, rows, fileSize / 1e6,
               double(fileSize) / (2.0 * rows));

    TDM dm;
    dm.ADOConnection->SetFileName(file);

    // The checks read the whole file once, as the program does before it opens the tables; the
    // lighter quick check beside them as a reference.
    TFigures quick, integrity, check;
    for (int round = 0; round < 7; ++round) {
        TSqlDatabase db;
        db.Open(file);
        QElapsedTimer t;
        t.start();
        db.SelectValue(QStringLiteral("PRAGMA quick_check(1)"));
        quick.v.push_back(Ms(t));
        t.restart();
        CheckCaseFileIntegrity(db, file);
        integrity.v.push_back(Ms(t));
        t.restart();
        CheckCaseFile(db, file);
        db.CheckWritable();
        RaiseCounterToHighestID(db);
        check.v.push_back(Ms(t));
    }

    TFigures open, raw;
    double heldMB = 0;
    for (int round = 0; round < 7; ++round) {
        raw.v.push_back(RawRead(file));
        const double before = HeapMB();
        QElapsedTimer t;
        t.start();
        for (TDataSet* d : CaseTablesOf(dm))
            d->Open();
        dm.TableTillg->First();
        open.v.push_back(Ms(t));
        heldMB = HeapMB() - before;
        if (round < 6)
            for (TDataSet* d : CaseTablesOf(dm))
                d->Close();
    }

    // The same tables read without the sums their opening computes (sixteen SQL sums over the two
    // tables): the rows read and kept, against the raw read.
    TFigures tablesAlone;
    {
        for (TDataSet* d : CaseTablesOf(dm))
            d->Close();
        const auto tillgAfterOpen = dm.TableTillg->AfterOpen;
        const auto skuldAfterOpen = dm.TableSkuld->AfterOpen;
        dm.TableTillg->AfterOpen = nullptr;
        dm.TableSkuld->AfterOpen = nullptr;
        for (int round = 0; round < 7; ++round) {
            QElapsedTimer t;
            t.start();
            for (TDataSet* d : CaseTablesOf(dm))
                d->Open();
            tablesAlone.v.push_back(Ms(t));
            for (TDataSet* d : CaseTablesOf(dm))
                d->Close();
        }
        dm.TableTillg->AfterOpen = tillgAfterOpen;
        dm.TableSkuld->AfterOpen = skuldAfterOpen;
        for (TDataSet* d : CaseTablesOf(dm))
            d->Open();
    }

    TFigures change, post;
    QRandomGenerator rng(7);
    for (int round = 0; round < 51; ++round) {
        dm.TableTillg->SetRecNo(1 + int(rng.bounded(rows)));
        dm.TableTillg->Edit();
        QElapsedTimer t;
        t.start();
        dm.TableTillgVarde->SetAsFloat(rng.bounded(1, 1000000));
        change.v.push_back(Ms(t));
        t.restart();
        dm.TableTillg->Post();
        post.v.push_back(Ms(t));
    }
    for (TDataSet* d : CaseTablesOf(dm))
        d->Close();

    TFigures vacuum, compact;
    const QString bare = dir.filePath(QStringLiteral("Bar.skf"));
    const QString work = dir.filePath(QStringLiteral("Arbete.skf"));
    for (int round = 0; round < 5; ++round) {
        Copy(file, bare);
        QFile::remove(CompactTempName(bare));
        QElapsedTimer t;
        t.start();
        {
            TSqlDatabase db;
            db.Open(bare);
            db.Execute(QStringLiteral("VACUUM INTO ?"), {CompactTempName(bare)});
        }
        vacuum.v.push_back(Ms(t));

        Copy(file, work);
        t.restart();
        if (!CompactCaseFile(work))
            qFatal("compaction did not run");
        compact.v.push_back(Ms(t));
    }

    BenchPrint("%-44s %9s %9s %s\n", "", "median", "best", "goal");
    BenchPrint("%-44s %6.2f ms %6.2f ms %s\n", "open all case tables with the sums", open.median(),
               open.min(), "under 100 ms at 10,000");
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "  (quick check, for reference)", quick.median(), quick.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "integrity check of the whole file", integrity.median(),
               integrity.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "every check before the open", check.median(), check.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "  reference: raw SQLite read of every row", raw.median(),
               raw.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "  the tables' rows alone, without the sums",
               tablesAlone.median(), tablesAlone.min());
    BenchPrint("rows read and kept / raw read: %.2f (goal at most 1.5); with the sums: %.2f\n",
               tablesAlone.median() / raw.median(), open.median() / raw.median());
    BenchPrint("rows in memory: %.1f MB, %.0f bytes a row = %.2f times the file's (goal at most 3)\n", heldMB,
               heldMB * 1e6 / (2.0 * rows), heldMB * 1e6 / double(fileSize));
    BenchPrint("%-44s %6.2f ms %6.2f ms %s\n", "  check and open together", check.median() + open.median(),
               check.min() + open.min(), "under 100 ms");
    BenchPrint("%-44s %6.2f ms %6.2f ms %s\n", "post of a changed asset, with recalculation", post.median(),
               post.min(), "under 5 ms");
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "  (the change of Varde itself, recalculating)", change.median(),
               change.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms\n", "bare VACUUM INTO", vacuum.median(), vacuum.min());
    BenchPrint("%-44s %6.2f ms %6.2f ms %s\n", "compaction of the case file", compact.median(), compact.min(),
               "within 1.5 x VACUUM INTO");
    BenchPrint("compaction / VACUUM INTO: %.2f\n", compact.median() / vacuum.median());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int rows : BenchRows(argc, argv, {LargeCaseRows}))
        RunCase(rows);
    return 0;
}
