// Opens any bytes as a case file through the main window, as the user opens a case: a file that
// is no sound case file (damaged pages, an odd schema, an older version to convert) is refused
// with a box, or opens; then the case is closed again, with its compaction. Nothing may crash or
// hang.

#include "FuzzApp.h"

#include "editor/fMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFormMain* window = [] {
        FuzzHome();
        return new TFormMain();
    }();
    const QString file = FuzzFile(QStringLiteral("Documents/Fall.skf"));
    QFile::remove(file + QStringLiteral("-journal"));
    WriteInput(file, data, size);
    FuzzBoxes->Calls.clear();
    window->OpenDatabase(file);
    if (window->IsDatabaseOpen()) {
        try {
            window->CloseDatabase();
        } catch (const std::exception&) {
            // A compaction that fails is reported to the user; the window has closed the case.
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
