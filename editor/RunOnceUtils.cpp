#include "editor/RunOnceUtils.h"

#include "foundation/Global.h"
#include "foundation/Settings.h"

#include <QLocale>

const char* const NotSwedishWarning =
    "Svenska är inte valt som språk i Windows! \r\n"
    "För att ändra gör så här: \r\n"
    "Gå in i Kontrollpanelen och sedan \"Nationella inställningar och språkinställningar\". Byt format till "
    "ex Svenska (Finland) tryck OK. Öppna sedan dialogen igen och bytt tillbaka till Svenska (Sverige). \r\n"
    "Detta är en bugg i Windows och uppstår när man byter till Windows7. Det ser ut som man valt Svenska men "
    "ändringen har inte slagit igenom fullt ut.\r\n"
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
