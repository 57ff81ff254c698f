/*
 * Builds the summary page as a grid of two blocks, marital property and separate property. Each
 * block has two party heads and assets, debts and sum rows of numeric labels. ShowFrame fills the
 * twelve figures from the data module's sums and renames the block headings when the parties
 * cohabit. PartyNamesChanged writes the parties' names into both blocks' heads.
 */
#include "editor/fSammanstallning.h"

#include "editor/PageBlocks.h"
#include "foundation/Global.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace PageBlocks;

TFrameSammanstallning::TFrameSammanstallning(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FrameSammanstallning1"));
    SetHelpContext(this, 5);
    // A grouped-thousands pattern with no decimals, shared by all twelve figures.
    const QString format = QStringLiteral("#,##0");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Heading("Heading", QStringLiteral("Sammanställning"), this, 13, true));
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 120);
    Label62 = Heading("Label62", QStringLiteral("Giftorättsgods"), this);
    Label104 = Heading("Label104", QStringLiteral("Enskild egendom"), this);
    Label61 = Caption("Label61", QStringLiteral("Person 1"), this);
    Label67 = Caption("Label67", QStringLiteral("Person 2"), this);
    Label34 = Caption("Label34", QStringLiteral("Person 1"), this);
    Label72 = Caption("Label72", QStringLiteral("Person 2"), this);
    SL1 = Figure("SL1", format, this);
    SL2 = Figure("SL2", format, this);
    SL4 = Figure("SL4", format, this);
    SL5 = Figure("SL5", format, this);
    SL6 = Figure("SL6", format, this);
    SL8 = Figure("SL8", format, this);
    SL13 = Figure("SL13", format, this);
    SL14 = Figure("SL14", format, this);
    SL15 = Figure("SL15", format, this);
    SL16 = Figure("SL16", format, this);
    SL17 = Figure("SL17", format, this);
    SL18 = Figure("SL18", format, this);
    int row = 0;
    // AddBlock returns the next free row; the 12-pixel empty row after it separates the two
    // blocks, and the second call's result is not needed.
    row = AddBlock(grid, row, Label62, Label61, Label67,
                   {{Caption(nullptr, QStringLiteral("Tillgångar"), this), SL1, SL5},
                    {Caption(nullptr, QStringLiteral("Skulder"), this), SL2, SL6},
                    {Caption(nullptr, QStringLiteral("Summa"), this), SL4, SL8}});
    grid->setRowMinimumHeight(row++, 12);
    AddBlock(grid, row, Label104, Label34, Label72,
             {{Caption(nullptr, QStringLiteral("Tillgångar"), this), SL13, SL16},
              {Caption(nullptr, QStringLiteral("Skulder"), this), SL14, SL17},
              {Caption(nullptr, QStringLiteral("Summa"), this), SL15, SL18}});
    // Column 3 takes the spare width, so the captions and figures keep their natural widths.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();
}

void TFrameSammanstallning::ShowFrame()
{
    // The sums of the data module's last computation, which runs whenever assets or debts change.
    ShowSums({{SL1, ggTillgP1},
              {SL5, ggTillgP2},
              {SL2, ggSkuldP1},
              {SL6, ggSkuldP2},
              {SL4, ggSummaP1},
              {SL8, ggSummaP2},
              {SL13, eeTillgP1},
              {SL16, eeTillgP2},
              {SL14, eeSkuldP1},
              {SL17, eeSkuldP2},
              {SL15, eeSummaP1},
              {SL18, eeSummaP2}});
    // With cohabitation the same figures are headed "Bostad och bohag" and "Övrig egendom" instead
    // of the marital terms.
    const bool sambo = Cohabitation();
    Label62->setText(sambo ? QStringLiteral("Bostad och bohag") : QStringLiteral("Giftorättsgods"));
    Label104->setText(sambo ? QStringLiteral("Övrig egendom") : QStringLiteral("Enskild egendom"));
}

void TFrameSammanstallning::PartyNamesChanged(const QString& N1, const QString& N2, const QString&,
                                              const QString&)
{
    // N1 heads the first party's column in both blocks and N2 the second's; the last two names are
    // not used here.
    Label61->setText(N1);
    Label34->setText(N1);
    Label67->setText(N2);
    Label72->setText(N2);
}
