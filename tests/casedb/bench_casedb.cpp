// Timing of the case database on a large case: 10,000 assets and 10,000 debts.
//
// Prints the time to open all case tables with the sums computed, the checks that precede it (SQLite's
// integrity check alone, and with it everything the open checks: the schema, the stored amounts and
// classes, the write probe and the counter), one changed asset posted with its recalculation, and one
// compaction beside a bare VACUUM INTO of the same file. Not a test: it asserts nothing and is run by hand,
// on an optimised build.
#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr int Rows = LargeCaseRows;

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Stor.skf"));
    MakeLargeCase(file);
    std::printf("Case file: %d assets, %d debts, %.1f MB\n", Rows, Rows, QFile(file).size() / 1e6);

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

    TFigures open;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        for (TDataSet* d : CaseTablesOf(dm))
            d->Open();
        dm.TableTillg->First();
        open.v.push_back(Ms(t));
        if (round < 6)
            for (TDataSet* d : CaseTablesOf(dm))
                d->Close();
    }

    TFigures change, post;
    QRandomGenerator rng(7);
    for (int round = 0; round < 51; ++round) {
        dm.TableTillg->SetRecNo(1 + int(rng.bounded(Rows)));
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

    std::printf("%-44s %9s %9s %s\n", "", "median", "best", "goal");
    std::printf("%-44s %6.2f ms %6.2f ms %s\n", "open all case tables with the sums", open.median(),
                open.min(), "under 100 ms");
    std::printf("%-44s %6.2f ms %6.2f ms\n", "  (quick check, for reference)", quick.median(), quick.min());
    std::printf("%-44s %6.2f ms %6.2f ms\n", "integrity check of the whole file", integrity.median(),
                integrity.min());
    std::printf("%-44s %6.2f ms %6.2f ms\n", "every check before the open", check.median(), check.min());
    std::printf("%-44s %6.2f ms %6.2f ms %s\n", "  check and open together", check.median() + open.median(),
                check.min() + open.min(), "under 100 ms");
    std::printf("%-44s %6.2f ms %6.2f ms %s\n", "post of a changed asset, with recalculation", post.median(),
                post.min(), "under 5 ms");
    std::printf("%-44s %6.2f ms %6.2f ms\n", "  (the change of Varde itself, recalculating)", change.median(),
                change.min());
    std::printf("%-44s %6.2f ms %6.2f ms\n", "bare VACUUM INTO", vacuum.median(), vacuum.min());
    std::printf("%-44s %6.2f ms %6.2f ms %s\n", "compaction of the case file", compact.median(),
                compact.min(), "within 1.5 x VACUUM INTO");
    std::printf("compaction / VACUUM INTO: %.2f\n", compact.median() / vacuum.median());
    return 0;
}
