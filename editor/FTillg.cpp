#include "editor/FTillg.h"

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "editor/Fasset.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/desktop/Application.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

TFrameTillg::TFrameTillg(QWidget* owner)
    : TListPage(owner, DM->TableTillg, DM->TableTillgTillgang, DM->TableTillgVarde,
                QStringLiteral("Tillgångar"), QStringLiteral("Tillgång"), QStringLiteral("Värde"), SummaTillg)
{
    setObjectName(QStringLiteral("FrameTillg1"));
    SetHelpContext(this, 3);
    ButtonAsset = new QPushButton(QStringLiteral("&Fastighet"), this);
    ButtonAsset->setObjectName(QStringLiteral("ButtonAsset"));
    ButtonRow->insertWidget(0, ButtonAsset);
    setTabOrder(DBEdit2, ButtonAsset);
    setTabOrder(ButtonAsset, ButtonDivide);
    // The grid only shows the list (its cells are not edited); its own deletion asks first.
    DBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                       dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);
    ButtonAsset->installEventFilter(this);
    connect(ButtonAsset, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonAssetClick(); }); });
}

void TFrameTillg::ButtonAssetClick()
{
    const bool none = Table->IsEmpty();
    auto dialog = std::make_unique<TFormAsset>(this);
    // An asset still to be made gets its key from the counter now, so that it and its property
    // row share a key of their own.
    dialog->TillgID = none ? GetNextID() : IDField->AsInteger();
    dialog->Asset = TextField->AsString();
    dialog->Value = AmountField->AsFloat();
    if (dialog->exec() != QDialog::Accepted)
        return;
    if (Table->IsEmpty())
        Table->Append();
    const bool started = !(Table->State() == dsEdit || Table->State() == dsInsert);
    if (started)
        Table->Edit();
    IDField->SetAsInteger(dialog->TillgID);
    TextField->SetAsString(dialog->Asset);
    AmountField->SetAsFloat(dialog->Value);
    // An edit that was open before stays open, for the user or the next save to post.
    if (started)
        Table->Post();
}
