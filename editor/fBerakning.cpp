#include "editor/fBerakning.h"

#include "casedb/fDataModule.h"
#include "controls/Numedit.h"
#include "controls/Numlabel.h"
#include "editor/PageBlocks.h"
#include "foundation/Global.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/desktop/Application.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace PageBlocks;

namespace {

const int RegelProcent = 2;

} // namespace

TFrameBerakning::TFrameBerakning(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameBerakning1"));
    SetHelpContext(this, 6);
    QFont pageFont(QStringLiteral("Tahoma"));
    pageFont.setPixelSize(11);
    setFont(pageFont);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    const QString format = QStringLiteral("#,##0.");
    auto figure = [&](const char* name) {
        return Figure(name, format, this);
    };
    auto caption = [this](const char* text) {
        return Caption(nullptr, QString::fromUtf8(text), this);
    };
    SL1 = figure("SL1"), SL2 = figure("SL2"), SL4 = figure("SL4"), SL5 = figure("SL5"), SL6 = figure("SL6");
    SL8 = figure("SL8"), SL9 = figure("SL9"), SL10 = figure("SL10"), SL11 = figure("SL11");
    SL13 = figure("SL13"), SL14 = figure("SL14"), SL15 = figure("SL15"), SL16 = figure("SL16");
    SL17 = figure("SL17"), SL18 = figure("SL18"), SL19 = figure("SL19"), SL20 = figure("SL20");
    SL21 = figure("SL21"), SL22 = figure("SL22"), SL23 = figure("SL23"), SL24 = figure("SL24");
    SL25 = figure("SL25"), SL26 = figure("SL26"), SL27 = figure("SL27"), SL28 = figure("SL28");
    SL29 = figure("SL29"), SL30 = figure("SL30");
    Label6 = Caption("Label6", QStringLiteral("P1"), this),
    Label7 = Caption("Label7", QStringLiteral("P2"), this);
    Label13 = Caption("Label13", QStringLiteral("P1"), this),
    Label14 = Caption("Label14", QStringLiteral("P2"), this);
    Label16 = Caption("Label16", QStringLiteral("P1"), this),
    Label17 = Caption("Label17", QStringLiteral("P2"), this);
    Label30 = Caption("Label30", QStringLiteral("P1"), this),
    Label31 = Caption("Label31", QStringLiteral("P2"), this);
    Label1 = Heading("Label1", QStringLiteral("Giftorättsgods"), this);
    Label9 = Heading("Label9", QStringLiteral("Enskild egendom"), this);
    Label8 = Heading("Label8", QStringLiteral("Skuldtäckning"), this);
    Label20 = Heading("Label20", QStringLiteral("Gemensamt netto gg"), this);
    Label22 = Heading("Label22", QStringLiteral("Behållning"), this);
    Label15 = Caption("Label15", QStringLiteral("Netto gg"), this);
    Label18 = Caption("Label18", QStringLiteral("Underskott ee"), this);
    Label32 = Caption("Label32", QStringLiteral("Restskuld i gg"), this);
    Label33 = Caption("Label33", QStringLiteral("Enskild egendom"), this);

    LeftSide = new QWidget(this);
    LeftSide->setObjectName(QStringLiteral("LeftSide"));
    auto* left = new QGridLayout(LeftSide);
    left->setColumnMinimumWidth(0, 130);
    int row = 0;
    row = AddBlock(left, row, Label1, Label6, Label7,
                   {{caption("Tillgångar"), SL1, SL5},
                    {caption("Skulder"), SL2, SL6},
                    {caption("Summa att skiftrera"), SL4, SL8}});
    row = AddBlock(left, row, Label9, Label13, Label14,
                   {{caption("Tillgångar"), SL13, SL16},
                    {caption("Skulder"), SL14, SL17},
                    {caption("Summa"), SL15, SL18}});
    row =
        AddBlock(left, row, Label8, Label16, Label17,
                 {{Label15, SL9, SL19}, {Label18, SL10, SL20}, {caption("Summa att skiftrera"), SL11, SL21}});
    left->addWidget(Label20, row, 0);
    auto* box = new QFrame(LeftSide);
    box->setFrameShape(QFrame::Box);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 2, 4, 2);
    boxLayout->addWidget(SL22);
    left->addWidget(box, row++, 1);
    left->setRowStretch(row, 1);

    Selection = new QWidget(this);
    Selection->setObjectName(QStringLiteral("Selection"));
    auto* selection = new QVBoxLayout(Selection);
    selection->addWidget(Caption(nullptr, QStringLiteral("Skiftrasalternativ"), Selection));
    ComboBoxRegel = new QComboBox(Selection);
    ComboBoxRegel->setObjectName(QStringLiteral("ComboBoxRegel"));
    ComboBoxRegel->addItems(
        {QStringLiteral("Huvudregel"), QStringLiteral("Jämkning"), QStringLiteral("Jämkning procent")});
    ComboBoxRegel->setCurrentIndex(-1);
    selection->addWidget(ComboBoxRegel);
    Label23 = Caption("Label23", QStringLiteral("Andel som ej skiftreras                 %"), Selection);
    selection->addWidget(Label23);
    // The edit sits on its label, in the room its blanks leave between the words and the sign.
    EditAndel = new TNumericEdit(Label23);
    EditAndel->setObjectName(QStringLiteral("EditAndel"));
    EditAndel->SetDisplayFormat(QStringLiteral("0"));
    EditAndel->setMaxLength(3);
    EditAndel->SetMinValue(0);
    EditAndel->SetMaxValue(100);
    // The box of a refused percentage says which field it means and what it takes.
    EditAndel->SetErrorStr(QStringLiteral(
        "Felaktigt värde i fältet \"Andel som ej skiftreras\". Skriv ett tal från 0 till 100."));
    const QFontMetrics metrics(Label23->font());
    const int before = metrics.horizontalAdvance(QStringLiteral("Andel som ej skiftreras "));
    const int room = metrics.horizontalAdvance(QString(15, QLatin1Char(' ')));
    EditAndel->setGeometry(before, 0, std::max(room, 32), metrics.height() + 6);
    Label23->setMinimumHeight(metrics.height() + 6);
    selection->addStretch();

    RightSide = new QWidget(this);
    RightSide->setObjectName(QStringLiteral("RightSide"));
    auto* right = new QGridLayout(RightSide);
    right->setColumnMinimumWidth(0, 110);
    row = AddBlock(right, 0, Label22, Label30, Label31,
                   {{caption("Skiftrasandel"), SL23, SL27},
                    {Label32, SL24, SL28},
                    {Label33, SL25, SL29},
                    {caption("Summa"), SL26, SL30}});
    right->setRowStretch(row, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LeftSide);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(Selection);
    rightColumn->addWidget(RightSide, 1);
    layout->addLayout(rightColumn);
    layout->addStretch();

    Label23->hide();
    EditAndel->hide();

    ComboBoxRegel->installEventFilter(this);
    connect(ComboBoxRegel, &QComboBox::activated, this,
            [this] { TApplication::Guarded([this] { ComboBoxRegelChange(); }); });
    connect(EditAndel, &QLineEdit::textChanged, this,
            [this] { TApplication::Guarded([this] { DoCalculateRightSide(); }); });
}

bool TFrameBerakning::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the rule list while the percentage keeps the focus is not to open the list as
    // well: that would leave the percentage again and report the same text a second time.
    if (watched == ComboBoxRegel && PressPastRefusedControl(EditAndel, ComboBoxRegel, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TFrameBerakning::ShowFrame()
{
    // Filling in the stored values changes nothing the user chose: the rule and percentage are
    // written back only after the user has changed one of them. A rule outside the three stays
    // unselected, and the file keeps it. A rule that is no whole number reads as the main rule, as
    // the data module computes it, so that the page shows the figures the lots and documents take.
    Loading = true;
    try {
        const int Regel = FieldInteger(DM->TableSkfSkiftrasalternativ, 0);
        ComboBoxRegel->setCurrentIndex(Regel >= 0 && Regel <= 2 ? Regel : -1);
        // The percentage is shown as the calculation counts it: within 0 to 100, however the file
        // holds it, so that the three places of the edit never cut it to another number.
        EditAndel->SetNumber(std::clamp(FieldInteger(DM->TableSkfJamkningProcent, 0), 0, 100));
    } catch (...) {
        Loading = false;
        throw;
    }
    Loading = false;

    const bool sambo = Cohabitation();
    Label1->setText(sambo ? QStringLiteral("Bostad och bohag") : QStringLiteral("Giftorättsgods"));
    Label9->setText(sambo ? QStringLiteral("Övrig egendom") : QStringLiteral("Enskild egendom"));
    Label8->setText(sambo ? QStringLiteral("Netto bob") : QStringLiteral("Skuldtäckning"));
    Label15->setText(sambo ? QStringLiteral("Netto bob") : QStringLiteral("Netto gg"));
    Label18->setText(sambo ? QStringLiteral("Underskott Öe") : QStringLiteral("Underskott ee"));
    Label20->setText(sambo ? QStringLiteral("Gemensamt netto bob") : QStringLiteral("Gemensamt netto gg"));
    Label32->setText(sambo ? QStringLiteral("Restskuld i bob") : QStringLiteral("Restskuld i gg"));
    Label33->setText(sambo ? QStringLiteral("Övrig egendom") : QStringLiteral("Enskild egendom"));
    Calculate();
}

void TFrameBerakning::Calculate()
{
    DM->CalculateRegel(ComboBoxRegel->currentIndex(), EditAndel->GetNumber());
    ShowSums(
        {{SL1, ggTillgP1},       {SL5, ggTillgP2},         {SL2, ggSkuldP1},         {SL6, ggSkuldP2},
         {SL13, eeTillgP1},      {SL16, eeTillgP2},        {SL14, eeSkuldP1},        {SL17, eeSkuldP2},
         {SL15, eeSummaP1},      {SL18, eeSummaP2},        {SL9, ggNettoP1},         {SL19, ggNettoP2},
         {SL10, eeUnderskottP1}, {SL20, eeUnderskottP2},   {SL11, SummaNettoP1},     {SL21, SummaNettoP2},
         {SL22, SummaNetto},     {SL23, SkiftrasandelP1},  {SL27, SkiftrasandelP2},  {SL24, RestskuldP1},
         {SL28, RestskuldP2},    {SL25, EnskildEgendomP1}, {SL29, EnskildEgendomP2}, {SL26, SkaHaP1},
         {SL30, SkaHaP2}});
    // Only what there is to divide counts here: a negative marital-property sum shows as 0.
    SL4->SetValue(std::max(DM->GetSumma(ggSummaP1), 0.0));
    SL8->SetValue(std::max(DM->GetSumma(ggSummaP2), 0.0));
    const bool procent = ComboBoxRegel->currentIndex() == RegelProcent;
    Label23->setVisible(procent);
    EditAndel->setVisible(procent);
}

void TFrameBerakning::ComboBoxRegelChange()
{
    Calculate();
    NeedToSave = true;
}

void TFrameBerakning::DoCalculateRightSide()
{
    Calculate();
    // Only what the user types changes the percentage. The edit showing its number anew is no
    // change: entering it shows 0 as an empty text and leaving it shows the 0 again, and written
    // back, a stored fraction such as 0.5 would become the whole number the edit holds.
    if (!Loading && EditAndel->isModified())
        NeedToSave = true;
}

void TFrameBerakning::SaveChanges()
{
    if (NeedToSave) {
        const int Regel = ComboBoxRegel->currentIndex();
        if (Regel >= 0) {
            DM->SaveRightSide(Regel, EditAndel->GetNumber());
        } else {
            // No rule chosen: the stored one stays; only the percentage is the user's.
            DM->TableSkf->Edit();
            DM->TableSkfJamkningProcent->SetAsInteger(EditAndel->GetNumber());
            DM->TableSkf->Post();
        }
    }
    NeedToSave = false;
}

void TFrameBerakning::PartyNamesChanged(const QString& N1, const QString& N2, const QString&, const QString&)
{
    for (QLabel* label : {Label6, Label13, Label16, Label30})
        label->setText(N1);
    for (QLabel* label : {Label7, Label14, Label17, Label31})
        label->setText(N2);
}
