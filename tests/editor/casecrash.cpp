// A window that works on one case in a process of its own and dies at a chosen step of a file
// operation, as a process killed there (kill -9, a crash, a power cut of the program) dies, so that
// a test can look at what the files hold afterwards.
//
//   skiftra_casecrash <program folder> <operation> <step> <case> [<target>]
//
// operation: "close" adds an asset and closes the case (its compaction); "convert" opens an older
// case (its conversion) and closes it; "saveas" adds an asset and saves the case under target;
// "loop" adds an asset and closes the case, again and again, until it is killed. step: the file step
// at which the process dies, or "-" for none. "open" is printed once the case is open.

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "editor/fMain.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/RecordingDialogs.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char* DieAt = "";

void DieAtStep(const char* step)
{
    if (std::strcmp(step, DieAt) == 0)
        std::raise(SIGKILL);
}

void Say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

bool Open(TFormMain& window, const QString& file)
{
    window.OpenDatabase(file);
    if (!window.IsDatabaseOpen()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(file));
        return false;
    }
    Say("open");
    return true;
}

void AddAsset()
{
    DM->TableTillg->Append();
    DM->TableTillgTillgang->SetAsString(QStringLiteral("Tillagd före kraschen"));
    DM->TableTillgVarde->SetAsFloat(1);
    DM->TableTillg->Post();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: skiftra_casecrash <program folder> <operation> <step> <case> [<target>]\n");
        return 2;
    }
    TApplication app(argc, argv);
    SetProgramDir(QString::fromLocal8Bit(argv[1]));
    TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
    const QByteArray operation = argv[2];
    DieAt = argv[3];
    const QString file = QString::fromLocal8Bit(argv[4]);
    CaseFileStepHook = DieAtStep;

    TRecordingDialogs dialogs;
    dialogs.UnqueuedAnswer = mrOk;
    TDM dm;
    TFormMain window;
    if (!Open(window, file))
        return 1;
    if (operation == "saveas" && argc > 5) {
        AddAsset();
        dialogs.FileAnswers.enqueue(QString::fromLocal8Bit(argv[5]));
        window.mSaveAsClick();
    } else if (operation == "loop") {
        for (;;) {
            AddAsset();
            window.CloseDatabase();
            if (!Open(window, file))
                return 1;
        }
    } else {
        if (operation == "close")
            AddAsset();
        window.CloseDatabase();
    }
    for (const TRecordingDialogs::TCall& call : dialogs.Calls)
        std::fprintf(stderr, "%s\n", qPrintable(call.Text));
    Say("done");
    return 0;
}
