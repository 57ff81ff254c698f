#include "editor/RunOnceUtils.h"

#include "foundation/Global.h"
#include "foundation/Settings.h"

#include <QLocale>

// Said where the desktop's own language and region settings, or the locale the program is started
// with, decide how amounts and dates are read and written.
const char* const NotSwedishWarning =
    "Svenska är inte valt som språk på skrivbordet! \r\n"
    "För att ändra gör så här: \r\n"
    "Öppna skrivbordets inställningar för \"Språk och region\" och välj Svenska (Sverige) som språk och "
    "format. Du kan också starta Veltrano Skiftra med svensk språkinställning, till exempel "
    "LANG=sv_SE.UTF-8. \r\n"
    "Programmet visar och läser belopp och datum efter den språkinställning det startas med.\r\n"
    "Efter att du ändrat spåkinställning så måste du starta om Veltrano Skiftra";

void FirstRunSetup(QWidget* Owner)
{
    Q_UNUSED(Owner);
    if (!AppSettings->GetRunOnce())
        return;
    AppSettings->SetRunOnce();
    if (QLocale::system().language() != QLocale::Swedish)
        MessageOkCancel(QString::fromUtf8(NotSwedishWarning));
    const QString exeDir = AppSettings->GetExeDir();
    QString caseDir = AppSettings->GetDB();
    if (!caseDir.endsWith(QLatin1Char('/')))
        caseDir += QLatin1Char('/');
    CopyFileIfMissing(exeDir + QStringLiteral("exempel.skf"), caseDir + QStringLiteral("exempel.skf"));
    CopyFileIfMissing(exeDir + QStringLiteral("Adress.was"), caseDir + QStringLiteral("Adress.was"));
}
