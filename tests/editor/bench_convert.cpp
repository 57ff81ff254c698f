// Timing of the conversion of an older case of 100,000 rows (50,000 assets, 50,000 debts), opened
// through the main window as the user opens it, beside a bare SQLite copy of the same rows into the
// same template in one transaction. Not a test: it asserts nothing and is run by hand, on an
// optimised build.
#include "casedb/fDataModule.h"
#include "editor/fMain.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/RecordingDialogs.h"
#include "platform/sql/Sql.h"
#include "tests/casedb/LargeCase.h"
#include "tests/common/BenchFigures.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Rows of each kind, so the case holds 2 × 50,000 = 100,000 rows; the check after opening compares
// each table's count with this figure.
constexpr int Rows = 50000; // of each kind

void MakeOldCase(const QString& file)
{
    CopyEmptyCaseTemplate(QStringLiteral(SKIFTRA_PROGRAM_DIR), file);
    TSqlDatabase db;
    db.Open(file);
    // Every insert below runs inside this one transaction, which the COMMIT after the loop ends,
    // so building the case costs one commit rather than 100,000.
    db.ExecScript(
        QStringLiteral("BEGIN; UPDATE System SET SenasteID = 1, Version = 1099, KonvDatum = NULL;"));
    TSqlStatement asset(
        db, QStringLiteral("INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES (?, ?, ?, ?)"));
    TSqlStatement debt(db,
                       QStringLiteral("INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (?, ?, ?, ?)"));
    // Debt IDs start at 10 + Rows so they never meet the asset IDs 10 to 50,009. For example, i =
    // 0 gives asset 10 in class 1 worth 1000 and debt 50,010 in class 1 of 500, and i = 5 gives
    // class 2. Amounts stay within 1000 to 100,999 and 500 to 80,499.
    for (int i = 0; i < Rows; ++i) {
        asset.BindAll({10 + i, 1 + i % 4, QStringLiteral("Tillgång %1, inventarier och lösöre").arg(i),
                       1000.0 + (i * 37) % 100000});
        asset.Execute();
        // Reset readies the prepared statement to run again with the next row's bindings.
        asset.Reset();
        debt.BindAll({10 + Rows + i, 1 + i % 4, QStringLiteral("Skuld %1, lån och krediter").arg(i),
                      500.0 + (i * 53) % 80000});
        debt.Execute();
        debt.Reset();
    }
    db.ExecScript(QStringLiteral("COMMIT"));
    db.Close();
}

// The same rows copied by SQLite alone into a fresh copy of the template: the floor for any copy.
double RawCopy(const QString& from, const QString& to)
{
    // The template copy comes before the timer starts, so the figure covers only the opening, the
    // attached copy and its commit.
    CopyEmptyCaseTemplate(QStringLiteral(SKIFTRA_PROGRAM_DIR), to);
    QElapsedTimer t;
    t.start();
    TSqlDatabase db;
    db.Open(to);
    // Attaching the old file under the name "old" lets one connection read it and write the new
    // file in the same statements.
    db.Execute(QStringLiteral("ATTACH DATABASE ? AS old"), {from});
    db.ExecScript(QStringLiteral("BEGIN;"
                                 "INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) "
                                 "SELECT ID, ESlagID, Tillgang, Varde FROM old.Tillg WHERE ID IS NOT NULL;"
                                 "INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) "
                                 "SELECT ID, ESlagID, Skuld, Belopp FROM old.Skuld WHERE ID IS NOT NULL;"
                                 "COMMIT; DETACH DATABASE old;"));
    db.Close();
    return Ms(t);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose one, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // Home and config folders inside the temporary folder keep any settings the program writes
    // away from the user's own.
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    QApplication app(argc, argv);
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    QFile::copy(QStringLiteral(SKIFTRA_PROGRAM_DIR "/empty.was"), program + QStringLiteral("/empty.was"));
    SetProgramDir(program);
    TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
    TRecordingDialogs dialogs;
    DM = new TDM();
    const QString old = dir.filePath(QStringLiteral("Gammal.skf"));
    const QString file = dir.filePath(QStringLiteral("Arende.skf"));
    TFigures convert, raw;
    // Each of the three rounds rebuilds the old case and copies it afresh, so every timed opening
    // starts from an unconverted file.
    for (int round = 0; round < 3; ++round) {
        MakeOldCase(old);
        QFile::remove(file);
        QFile::copy(old, file);
        {
            TFormMain window;
            QElapsedTimer t;
            t.start();
            window.OpenDatabase(file);
            convert.v.push_back(Ms(t));
            // An opening that failed or lost rows stops the run, printing the first recorded
            // message box's text if there is one.
            if (!window.IsDatabaseOpen() || DM->TableTillg->RecordCount() != Rows ||
                DM->TableSkuld->RecordCount() != Rows)
                qFatal("the conversion failed: %s",
                       dialogs.Calls.isEmpty() ? "" : qPrintable(dialogs.Calls.first().Text));
            window.CloseDatabase();
        }
        raw.v.push_back(RawCopy(old, dir.filePath(QStringLiteral("raw.skf"))));
    }
    // Medians of the three rounds; for example, 1200 ms against 300 ms prints 4.0 times.
    const double c = convert.median(), r = raw.median();
    BenchPrint("conversion of an older case of %d rows, opened through the main window: %.0f ms\n", 2 * Rows,
               c);
    BenchPrint(
        "bare SQLite copy of the same rows in one transaction: %.0f ms (the conversion is %.1f times it)\n",
        r, c / r);
    delete DM;
    DM = nullptr;
    return 0;
}
