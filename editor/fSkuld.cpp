/*
 * Builds the debts page on the list-page base from DM's three debt tables, its captions and
 * SummaSkuld.
 */
#include "editor/fSkuld.h"

#include "casedb/fDataModule.h"
#include "foundation/Global.h"
#include "platform/dbctrls/DBGrid.h"

TFrameSkuld::TFrameSkuld(QWidget* owner)
    : TListPage(owner, DM->TableSkuld, DM->TableSkuldSkuld, DM->TableSkuldBelopp, QStringLiteral("Skulder"),
                QStringLiteral("Skuld"), QStringLiteral("Belopp"), SummaSkuld)
{
    setObjectName(QStringLiteral("FrameSkuld1"));
    SetHelpContext(this, 4);
    // Editing flags let debts be typed straight into the grid's cells.
    DBGrid->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                       dgRowLines | dgTabs | dgCancelOnExit);
}
