#include "editor/Fasset.h"

#include "casedb/fDataModule.h"
#include "casedb/Schema.h"
#include "controls/Dbnumcom.h"
#include "controls/Numedit.h"
#include "editor/PageBlocks.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/desktop/Application.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

TDBEdit* FieldEdit(const char* name, TDataSource* source, const char* field, QWidget* owner)
{
    auto* edit = new TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(source);
    edit->SetDataField(QLatin1String(field));
    return edit;
}

TNumericEdit* ResultEdit(const char* name, QWidget* owner)
{
    auto* edit = new TNumericEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->SetDisplayFormat(QStringLiteral("#,##0"));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

} // namespace

TFormAsset::TFormAsset(QWidget* AOwner) : TFormEx(AOwner)
{
    setObjectName(QStringLiteral("FormAsset"));
    setWindowTitle(QStringLiteral("Nettovärde Fastighet"));
    SetHelpContext(this, 301);

    TableHus = new TTable(DM->ADOConnection);
    TableHus->SetName(QStringLiteral("TableHus"));
    TableHus->SetTableName(QStringLiteral("Hus"));
    DeclareFields(TableHus, CaseTable(u"Hus"));
    TableHusTillgID = TableHus->FieldByName(QStringLiteral("TillgID"));
    TableHusNamn = TableHus->FieldByName(QStringLiteral("Namn"));
    TableHusVarde = TableHus->FieldByName(QStringLiteral("Varde"));
    TableHusInkopspris = TableHus->FieldByName(QStringLiteral("Inkopspris"));
    TableHusForbattring = TableHus->FieldByName(QStringLiteral("Forbattring"));
    TableHusLagfart = TableHus->FieldByName(QStringLiteral("Lagfart"));
    TableHusArvodeProcent = TableHus->FieldByName(QStringLiteral("ArvodeProcent"));
    TableHusArvode = TableHus->FieldByName(QStringLiteral("Arvode"));
    TableHusUppskov = TableHus->FieldByName(QStringLiteral("Uppskov"));
    TableHusSkattProcent = TableHus->FieldByName(QStringLiteral("SkattProcent"));
    TableHus->OnNewRecord = [this](TDataSet*) {
        TableHusNewRecord();
    };
    DataSourceHus = new TDataSource(TableHus);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(control, row, 1, 1, 3);
        ++row;
    };
    DBEdit1 = FieldEdit("DBEdit1", DataSourceHus, "Namn", this);
    grid->addWidget(new QLabel(QStringLiteral("Fastighetsbeteckning"), this), row++, 0, 1, 4);
    grid->addWidget(DBEdit1, row++, 0, 1, 4);
    DBEdit2 = FieldEdit("DBEdit2", DataSourceHus, "Varde", this);
    addRow(QStringLiteral("Värde"), DBEdit2);
    DBEdit3 = FieldEdit("DBEdit3", DataSourceHus, "Inkopspris", this);
    addRow(QStringLiteral("Inköpspris"), DBEdit3);
    DBEdit7 = FieldEdit("DBEdit7", DataSourceHus, "Forbattring", this);
    addRow(QStringLiteral("Förbättringsutgift"), DBEdit7);
    DBEdit4 = FieldEdit("DBEdit4", DataSourceHus, "Lagfart", this);
    addRow(QStringLiteral("Lagfartskostnad"), DBEdit4);
    auto* feeHeading = new QLabel(QStringLiteral("Latent mäklararvode"), this);
    QFont bold = feeHeading->font();
    bold.setBold(true);
    feeHeading->setFont(bold);
    grid->addWidget(feeHeading, row++, 0, 1, 4);
    DBEdit5 = FieldEdit("DBEdit5", DataSourceHus, "ArvodeProcent", this);
    addRow(QStringLiteral("Procent"), DBEdit5);
    DBEdit6 = FieldEdit("DBEdit6", DataSourceHus, "Arvode", this);
    addRow(QStringLiteral("Arvode"), DBEdit6);
    DBEdit8 = FieldEdit("DBEdit8", DataSourceHus, "Uppskov", this);
    addRow(QStringLiteral("Återfört uppskov"), DBEdit8);
    EditVinst = ResultEdit("EditVinst", this);
    addRow(QStringLiteral("Vinst"), EditVinst);
    DBComboBox1 = new TDBNumCombo(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->SetItems({QStringLiteral("22"), QStringLiteral("27")});
    DBComboBox1->SetValues({QStringLiteral("22"), QStringLiteral("27")});
    DBComboBox1->SetDataSource(DataSourceHus);
    DBComboBox1->SetDataField(QStringLiteral("SkattProcent"));
    EditTax = ResultEdit("EditTax", this);
    grid->addWidget(new QLabel(QStringLiteral("Skatt"), this), row, 0);
    grid->addWidget(DBComboBox1, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), row, 2);
    grid->addWidget(EditTax, row, 3);
    ++row;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Fastighetsvärde efter latentskatt o mäklaravgift"), this),
                    row++, 0, 1, 4);
    EditNetto = ResultEdit("EditNetto", this);
    grid->addWidget(EditNetto, row++, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new QPushButton(QStringLiteral("&Hjälp"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);
    setFixedSize(310, 488);

    QWidget* order[] = {DBEdit1, DBEdit2, DBEdit3,     DBEdit7,  DBEdit4,      DBEdit5,
                        DBEdit6, DBEdit8, DBComboBox1, ButtonOK, ButtonCancel, ButtonHelp};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (TDBEdit* edit : {DBEdit2, DBEdit3, DBEdit7, DBEdit4, DBEdit5, DBEdit6, DBEdit8})
        connect(edit, &TDBEdit::OnExit, this, [this] { TApplication::Guarded([this] { DBEditExit(); }); });
    connect(DBComboBox1, &TDBNumCombo::OnExit, this,
            [this] { TApplication::Guarded([this] { DBEditExit(); }); });
    connect(DBComboBox1, &TDBNumCombo::OnChange, this,
            [this] { TApplication::Guarded([this] { DBComboBox1Change(); }); });
    // Only the user's typing drives the percentage; a fee written by the computation does not.
    connect(DBEdit6, &QLineEdit::textEdited, this, [this] { EditArvodeChange(); });
    // A typed percentage is the last figure given, also while a fee waits for a value to be
    // shared out of.
    connect(DBEdit5, &QLineEdit::textEdited, this, [this] { ArvodeChanged = false; });
    // Esc is the Avbryt button's key wherever the focus is; the edits would take it as their own
    // undo.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { ButtonCancelClick(); });
    ButtonOK->installEventFilter(this);
    DBComboBox1->installEventFilter(this);
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonOKClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    FormCreate();
}

TFormAsset::~TFormAsset()
{
    FormDestroy();
    delete DataSourceHus;
    delete TableHus;
}

void TFormAsset::FormCreate()
{
    TableHus->Open();
}

void TFormAsset::FormDestroy()
{
    TableHus->Close();
}

void TFormAsset::showEvent(QShowEvent* event)
{
    TFormEx::showEvent(event);
    if (!Shown) {
        Shown = true;
        TApplication::Guarded([this] { FormShow(); });
    }
}

void TFormAsset::hideEvent(QHideEvent* event)
{
    TApplication::Guarded([this] { FormHide(); });
    TFormEx::hideEvent(event);
}

bool TFormAsset::eventFilter(QObject* watched, QEvent* event)
{
    // A click on OK or on the tax list while a figure keeps the focus does nothing more: OK or the
    // list would take up the same text and report it a second time. Avbryt still closes.
    if ((watched == ButtonOK || watched == DBComboBox1) &&
        PageBlocks::PressPastRefusedControl(this, static_cast<QWidget*>(watched), event) && Editing())
        return true;
    return TFormEx::eventFilter(watched, event);
}

bool TFormAsset::Editing() const
{
    return TableHus->State() == dsEdit || TableHus->State() == dsInsert;
}

QVector<QVariant> TFormAsset::Figures() const
{
    QVector<QVariant> figures;
    for (TField* f : {TableHusVarde, TableHusInkopspris, TableHusForbattring, TableHusLagfart,
                      TableHusArvodeProcent, TableHusArvode, TableHusUppskov, TableHusSkattProcent})
        figures.append(f->Value());
    return figures;
}

void TFormAsset::FormShow()
{
    if (TableHus->Locate(QStringLiteral("TillgID"), {TillgID})) {
        TableHus->Edit();
        Calculate();
    } else {
        // A new row computes nothing: the results show 0 and Value keeps the caller's amount.
        TableHus->Append();
    }
    Computed = Figures();
}

void TFormAsset::FormHide()
{
    // Avbryt, Esc or any other way out: what was typed is dropped, a new row with it. After OK
    // nothing is pending.
    if (Editing())
        TableHus->Cancel();
}

void TFormAsset::TableHusNewRecord()
{
    TableHusTillgID->SetAsInteger(TillgID);
    TableHusSkattProcent->SetAsInteger(22);
}

void TFormAsset::EditArvodeChange()
{
    ArvodeChanged = true;
}

void TFormAsset::DBEditExit()
{
    // Moving on from a refused figure without changing any says nothing new: its box was shown.
    // OK still computes, and so refuses it again.
    if (!Refused.isEmpty() && Figures() == Refused)
        return;
    try {
        Calculate();
    } catch (...) {
        Refused = Figures();
        throw;
    }
    Refused.clear();
}

void TFormAsset::DBComboBox1Change()
{
    // The list hands its choice to the field only when it is left; the tax is worked out with the
    // rate chosen now.
    TableHusSkattProcent->SetAsInteger(DBComboBox1->Value());
    Calculate();
}

void TFormAsset::Calculate()
{
    const double Varde = TableHusVarde->AsFloat();
    const double Inkopspris = TableHusInkopspris->AsFloat();
    const double Forbattring = TableHusForbattring->AsFloat();
    const double Lagfart = TableHusLagfart->AsFloat();
    const double Uppskov = TableHusUppskov->AsFloat();
    const double SkattProcent = TableHusSkattProcent->AsFloat();
    double ArvodeProcent = TableHusArvodeProcent->AsFloat();
    double Arvode = TableHusArvode->AsFloat();

    // The figure the user gave last drives the other.
    bool writeProcent = false;
    bool writeArvode = false;
    // On a value of 0 the fee is no share of anything: the percentage stays as it was, and the fee
    // goes on driving until there is a value to take its share of. A fee whose share the field
    // refuses goes on driving too, so that OK cannot replace it by the old percentage's.
    const bool feeTaken = ArvodeChanged && Varde != 0;
    if (ArvodeChanged) {
        if (Editing() && Varde != 0) {
            ArvodeProcent = Arvode / Varde * 100;
            writeProcent = true;
        }
    } else if (Editing()) {
        Arvode = ArvodeProcent * Varde / 100;
        writeArvode = true;
    }
    const double Vinst = Varde - Inkopspris - Forbattring - Lagfart - Arvode + Uppskov;
    const double Skatt = std::nearbyint(SkattProcent * Vinst) / 100;
    const double Netto = Varde - Arvode - Skatt;
    for (double v : {ArvodeProcent, Arvode, Vinst, Skatt, Netto}) {
        if (!std::isfinite(v))
            throw EDatabaseError(
                QStringLiteral("Nettovärdet kan inte beräknas: beloppen i fälten är för stora."),
                dbeInvalidValue);
    }
    // The field refuses a percentage outside its range before anything else has changed.
    if (writeProcent)
        TableHusArvodeProcent->SetAsFloat(ArvodeProcent);
    if (writeArvode)
        TableHusArvode->SetAsFloat(Arvode);
    if (feeTaken)
        ArvodeChanged = false;

    Value = Netto;
    EditVinst->SetValue(Vinst);
    EditTax->SetValue(Skatt);
    EditNetto->SetValue(Netto);
    Computed = Figures();
}

void TFormAsset::ButtonOKClick()
{
    // A figure typed into a field that was not left yet counts: the value handed back is that of
    // the figures shown.
    TableHus->UpdateRecord();
    if (ArvodeChanged || Figures() != Computed)
        Calculate();
    TableHus->Post();
    Asset = TableHusNamn->AsString();
    accept();
}

void TFormAsset::ButtonCancelClick()
{
    if (Editing())
        TableHus->Cancel();
    reject();
}

void TFormAsset::ButtonHelpClick()
{
    ShowHelpTopic(301);
}
