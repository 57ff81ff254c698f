// The main program file: the start sequence of Veltrano Skiftra.
#include "casedb/fDataModule.h"
#include "editor/fMain.h"
#include "editor/Fsplash.h"
#include "platform/data/DB.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Translation.h"

#include <QIcon>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    // The toolkit's own texts (file dialogs, key names in the menus) in Swedish like the rest.
    InstallSwedishTranslation();
    // Shown and painted before anything else loads.
    ShowSplash();
    TApplication::SetTitle(QStringLiteral("Veltrano Skiftra"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skiftra/icon64.png")));
    TApplication::SetSilentException(
        [](const std::exception& e) { return dynamic_cast<const EAbort*>(&e) != nullptr; });

    int result = 0;
    {
        TDM dataModule;
        TFormMain mainWindow;
        FormMain = &mainWindow;
        ReleaseSplash();
        mainWindow.show();
        result = app.exec();
    }
    return result;
}
