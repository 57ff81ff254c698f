#pragma once

#include "editor/PageFrames.h"

#include <QWidget>

class QLabel;
class TNumericLabel;

// The summary page: each party's assets, debts and net, as marital and as separate property, as
// the data module last computed them.
class TFrameSammanstallning : public QWidget, public TPageFrame
{
    Q_OBJECT

public:
    explicit TFrameSammanstallning(QWidget* owner = nullptr);

    QLabel* Label62 = nullptr;  // Giftorättsgods / Bostad och bohag
    QLabel* Label104 = nullptr; // Enskild egendom / Övrig egendom
    QLabel* Label61 = nullptr;  // the parties' heads of the first block
    QLabel* Label67 = nullptr;
    QLabel* Label34 = nullptr; // and of the second
    QLabel* Label72 = nullptr;
    TNumericLabel *SL1 = nullptr, *SL2 = nullptr, *SL4 = nullptr, *SL5 = nullptr, *SL6 = nullptr,
                  *SL8 = nullptr;
    TNumericLabel *SL13 = nullptr, *SL14 = nullptr, *SL15 = nullptr, *SL16 = nullptr, *SL17 = nullptr,
                  *SL18 = nullptr;

    void ShowFrame() override;
    void PartyNamesChanged(const QString& N1, const QString& N2, const QString& First,
                           const QString& Second) override;
};
