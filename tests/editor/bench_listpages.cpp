// Timing of the assets page on a large case: 10,000 assets and 10,000 debts.
//
// Prints the time to show the whole asset list on the page (filter, sum and the grid painted) and
// to switch between its class lists, and the time from a changed amount to the posted row with the
// sum field holding the new sum, each beside the bare dataset work it is built on, measured in the
// same run.
// Not a test: it asserts nothing and is run by hand, on an optimised build.
#include "casedb/fDataModule.h"
#include "controls/Numedit.h"
#include "editor/FTillg.h"
#include "platform/data/DataSet.h"
#include "platform/dbctrls/DBGrid.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Stor.skf"));
    MakeLargeCase(file);
    BenchPrint("Case file: %d assets, %d debts, %.1f MB\n", LargeCaseRows, LargeCaseRows,
               QFile(file).size() / 1e6);

    TDM dm;
    dm.ADOConnection->SetFileName(file);
    for (TDataSet* d : {dm.TableSkf, dm.TableSystem, dm.TableSkuld, dm.TableTillg})
        d->Open();

    auto* page = new TFrameTillg;
    page->resize(900, 700);
    page->show();
    QApplication::processEvents();

    // Each showing: the page's filter and sum, then the grid painted with the rows now current.
    const TSumma lists[] = {SummaTillg, ggTillgP1, eeTillgP1, ggTillgP2, eeTillgP2};
    TFigures show, bare;
    for (int round = 0; round < 21; ++round) {
        for (TSumma sum : lists) {
            QElapsedTimer t;
            t.start();
            page->ShowFrame(sum);
            page->DBGrid->repaint();
            show.v.push_back(Ms(t));
        }
    }
    for (int round = 0; round < 21; ++round) {
        for (TSumma sum : lists) {
            QElapsedTimer t;
            t.start();
            if (sum == SummaTillg) {
                dm.TableTillg->SetFiltered(false);
            } else {
                dm.TableTillg->SetFilter(QStringLiteral("ESlagID = %1").arg(int(sum)));
                dm.TableTillg->SetFiltered(true);
            }
            bare.v.push_back(Ms(t));
        }
    }

    // A changed amount, from the field's new value to the posted row and the sum field refreshed,
    // on the whole list.
    page->ShowFrame(SummaTillg);
    TFigures post, barePost;
    QRandomGenerator rng(7);
    for (int round = 0; round < 51; ++round) {
        dm.TableTillg->SetRecNo(1 + int(rng.bounded(LargeCaseRows)));
        dm.TableTillg->Edit();
        QElapsedTimer t;
        t.start();
        dm.TableTillgVarde->SetAsFloat(rng.bounded(1, 1000000));
        // The field paints its new sum at the event loop's next pass, as every control does.
        page->DBEdit2Exit();
        post.v.push_back(Ms(t));
    }
    delete page;
    for (int round = 0; round < 51; ++round) {
        dm.TableTillg->SetRecNo(1 + int(rng.bounded(LargeCaseRows)));
        dm.TableTillg->Edit();
        QElapsedTimer t;
        t.start();
        dm.TableTillgVarde->SetAsFloat(rng.bounded(1, 1000000));
        dm.TableTillg->Post();
        barePost.v.push_back(Ms(t));
    }

    BenchPrint("%-52s %9s %9s %s\n", "", "median", "best", "goal");
    BenchPrint("%-52s %6.2f ms %6.2f ms %s\n", "show an asset list on the page (all, then each class)",
               show.median(), show.min(), "under 50 ms");
    BenchPrint("%-52s %6.2f ms %6.2f ms\n", "  reference: the table's filter alone", bare.median(),
               bare.min());
    BenchPrint("%-52s %6.2f ms %6.2f ms %s\n", "post from the amount edit with the sum refreshed",
               post.median(), post.min(), "under 10 ms");
    BenchPrint("%-52s %6.2f ms %6.2f ms\n", "  reference: the data module's post alone", barePost.median(),
               barePost.min());
    return 0;
}
