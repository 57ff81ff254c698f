// Timing of the lot page on a large case: 10,000 assets and 10,000 debts, or the sizes given as
// "--rows 10000,40000,160000" (or in SKIFTRA_BENCH_ROWS).
//
// Prints the time of a transfer (every asset and debt into the lots, one transaction, the page's tables
// read again), of showing the page again and of a full recalculation of the lots, beside two references
// measured in the same run: the bare insert of as many rows in one transaction, and the bare read of
// the allocation rows into the page's table with its sort. Not a test: it asserts nothing and is run
// by hand, on an optimised build.
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "editor/fLott.h"
#include "platform/data/DataSet.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>

namespace {

void RunCase(int rows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Stor.skf"));
    MakeLargeCase(file, rows);
    BenchPrint("\nCase file: %d assets, %d debts\n", rows, rows);
    // Fewer rounds on the larger cases; the median of them all the same.
    const int rounds = rows > 20000 ? 3 : 7;

    TDM dm;
    dm.ADOConnection->SetFileName(file);
    TFrameLott page;
    page.resize(800, 500);
    const std::vector<TDataSet*> tables = {dm.TableAnt,          dm.TableSkf,     page.TableLottArvingar,
                                           page.TableLottSkifte, dm.TablePerson1, dm.TablePerson2,
                                           dm.TableSkuld,        dm.TableSystem,  dm.TableTillg};
    for (TDataSet* t : tables)
        t->Open();
    page.ShowFrame();

    TFigures transfer, reshow, recalc, insert, read;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        page.ButtonTransferClick();
        transfer.v.push_back(Ms(t));
        if (page.TableLottSkifte->RecordCount() != 2 * rows)
            qFatal("the transfer did not write every row");
    }
    // The page shown again, as the user comes back to it from another page.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        page.ShowFrame();
        reshow.v.push_back(Ms(t));
    }
    // Half the rows unallocated, so that the shares of the unallocated value are computed too.
    {
        TSqlDatabase& db = dm.ADOConnection->Database();
        db.Execute(QStringLiteral("UPDATE LottSkifte SET LottArvingarID = 0 WHERE ID % 2 = 0"));
    }
    for (int round = 0; round < rounds + 4; ++round) {
        QElapsedTimer t;
        t.start();
        if (!page.Recalculate())
            qFatal("the recalculation failed");
        recalc.v.push_back(Ms(t));
    }
    for (int round = 0; round < rounds; ++round) {
        TSqlDatabase& db = dm.ADOConnection->Database();
        QElapsedTimer t;
        t.start();
        db.ExecScript(QStringLiteral("BEGIN"));
        db.Execute(QStringLiteral("DELETE FROM LottSkifte"));
        TSqlStatement statement(db, QStringLiteral("INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, "
                                                   "Namn, Belopp) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < 2 * rows; ++i) {
            statement.Reset();
            statement.BindAll(
                {i + 1, i + 1, 1, 1, QStringLiteral("Tillgång %1, inventarier och lösöre").arg(i), i * 0.5});
            statement.Execute();
        }
        db.ExecScript(QStringLiteral("COMMIT"));
        insert.v.push_back(Ms(t));
        t.restart();
        page.TableLottSkifte->Requery();
        read.v.push_back(Ms(t));
    }

    BenchPrint("%-52s %9s %9s %s\n", "", "median", "best", "goal");
    BenchPrint("%-52s %6.1f ms %6.1f ms %s\n", "transfer of every asset and debt into the lots",
               transfer.median(), transfer.min(), "under 500 ms at 10,000, 1 s at 100,000");
    BenchPrint("%-52s %6.1f ms %6.1f ms %s\n", "the page shown again", reshow.median(), reshow.min(),
               "under 200 ms at 100,000");
    BenchPrint("%-52s %6.1f ms %6.1f ms %s\n", "full recalculation of the lots", recalc.median(),
               recalc.min(), "under 500 ms");
    BenchPrint("%-52s %6.1f ms %6.1f ms\n", "  reference: bare insert of the rows", insert.median(),
               insert.min());
    BenchPrint("%-52s %6.1f ms %6.1f ms\n", "  reference: bare read of the rows with the sort", read.median(),
               read.min());
    for (TDataSet* t : tables)
        t->Close();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int rows : BenchRows(argc, argv, {LargeCaseRows}))
        RunCase(rows);
    return 0;
}
