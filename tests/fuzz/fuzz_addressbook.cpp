// Opens any bytes as the address book through its window, which shows its rows in the grid and
// closes it again. A file that is no address book is refused with a box; nothing may crash or hang.

#include "FuzzApp.h"

#include "editor/fAdress.h"
#include "foundation/Settings.h"

#include <QTimer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzHome();
        AppSettings = new TSettings(FuzzFile(QStringLiteral("Skiftra.ini")));
        AppSettings->SetExeDir(QStringLiteral(SKIFTRA_PROGRAM_DIR "/"));
        return true;
    }();
    (void)ready;
    const QString file = FuzzFile(QStringLiteral("Adress.was"));
    QFile::remove(file + QStringLiteral("-journal"));
    WriteInput(file, data, size);
    FuzzBoxes->Calls.clear();
    DM->ADOConnectionAdress->SetFileName(file);
    TFormAdress form;
    // Shown and painted with its rows, then closed as the user closes it.
    QTimer::singleShot(0, &form, [&form] {
        (void)form.grab();
        form.reject();
    });
    form.Execute();
    return 0;
}
