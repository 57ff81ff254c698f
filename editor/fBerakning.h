#pragma once

#include "editor/PageFrames.h"

#include <QWidget>

class QComboBox;
class QLabel;
class TNumericEdit;
class TNumericLabel;

// The calculation page: the whole division under the rule and percentage shown, which the user
// may change; a change is computed at once and stored with the next save of the case.
class TFrameBerakning : public QWidget, public TPageFrame
{
    Q_OBJECT

public:
    explicit TFrameBerakning(QWidget* owner = nullptr);

    QWidget* LeftSide = nullptr;
    QWidget* Selection = nullptr;
    QWidget* RightSide = nullptr;
    QLabel *Label1 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label15 = nullptr, *Label18 = nullptr,
           *Label20 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label32 = nullptr, *Label33 = nullptr;
    // The parties' heads of the four blocks.
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label16 = nullptr,
           *Label17 = nullptr, *Label30 = nullptr, *Label31 = nullptr;
    TNumericLabel *SL1 = nullptr, *SL2 = nullptr, *SL4 = nullptr, *SL5 = nullptr, *SL6 = nullptr,
                  *SL8 = nullptr, *SL9 = nullptr, *SL10 = nullptr, *SL11 = nullptr, *SL13 = nullptr,
                  *SL14 = nullptr, *SL15 = nullptr, *SL16 = nullptr, *SL17 = nullptr, *SL18 = nullptr,
                  *SL19 = nullptr, *SL20 = nullptr, *SL21 = nullptr, *SL22 = nullptr, *SL23 = nullptr,
                  *SL24 = nullptr, *SL25 = nullptr, *SL26 = nullptr, *SL27 = nullptr, *SL28 = nullptr,
                  *SL29 = nullptr, *SL30 = nullptr;
    QComboBox* ComboBoxRegel = nullptr;
    TNumericEdit* EditAndel = nullptr;

    void ShowFrame() override;
    void SaveChanges() override;
    void DiscardChanges() override { NeedToSave = false; }
    void PartyNamesChanged(const QString& N1, const QString& N2, const QString& First,
                           const QString& Second) override;
    void ComboBoxRegelChange();
    void DoCalculateRightSide();

    // The rule or percentage shown was changed by the user since it was last stored.
    bool NeedsSaving() const { return NeedToSave; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Calculate();

    bool NeedToSave = false;
    // The page itself is filling in the stored values: that is no change of the user's.
    bool Loading = false;
};
