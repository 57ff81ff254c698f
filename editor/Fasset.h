#pragma once

#include "foundation/FormsEx.h"

#include <QVariant>
#include <QVector>

class QPushButton;
class TDataSource;
class TDBEdit;
class TDBNumCombo;
class TField;
class TNumericEdit;
class TTable;

// The net value of a piece of real estate among the assets: from its value the dialog deducts a
// latent broker's fee and a latent tax on the gain. The figures are kept in the case table Hus,
// one row per asset, under the asset's ID.
class TFormAsset : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormAsset(QWidget* AOwner = nullptr);
    ~TFormAsset() override;

    // Set by the caller: the asset's key, text and amount. After OK, Asset is the designation and
    // Value the net value of the figures shown.
    int TillgID = 0;
    QString Asset;
    double Value = 0;

    TTable* TableHus = nullptr;
    TDataSource* DataSourceHus = nullptr;
    TField* TableHusTillgID = nullptr;
    TField* TableHusNamn = nullptr;
    TField* TableHusVarde = nullptr;
    TField* TableHusInkopspris = nullptr;
    TField* TableHusForbattring = nullptr;
    TField* TableHusLagfart = nullptr;
    TField* TableHusArvodeProcent = nullptr;
    TField* TableHusArvode = nullptr;
    TField* TableHusUppskov = nullptr;
    TField* TableHusSkattProcent = nullptr;

    TDBEdit* DBEdit1 = nullptr;         // Fastighetsbeteckning
    TDBEdit* DBEdit2 = nullptr;         // Värde
    TDBEdit* DBEdit3 = nullptr;         // Inköpspris
    TDBEdit* DBEdit7 = nullptr;         // Förbättringsutgift
    TDBEdit* DBEdit4 = nullptr;         // Lagfartskostnad
    TDBEdit* DBEdit5 = nullptr;         // Procent
    TDBEdit* DBEdit6 = nullptr;         // Arvode
    TDBEdit* DBEdit8 = nullptr;         // Återfört uppskov
    TDBNumCombo* DBComboBox1 = nullptr; // Skatt %
    TNumericEdit* EditVinst = nullptr;
    TNumericEdit* EditTax = nullptr;
    TNumericEdit* EditNetto = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

    void FormCreate();
    void FormShow();
    void FormHide();
    void FormDestroy();
    void TableHusNewRecord();
    void EditArvodeChange();
    void DBEditExit();
    void DBComboBox1Change();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Works out fee, gain, tax and net value from the row's figures. Raises, before anything is
    // changed, when a result is out of the percentage's range or no finite number.
    void Calculate();
    // The figures as they stand in the row, to tell at OK whether any changed since the last
    // computation.
    QVector<QVariant> Figures() const;
    bool Editing() const;

    bool ArvodeChanged = false;
    bool Shown = false;
    QVector<QVariant> Computed; // the figures of the last computation, or those found at showing
    QVector<QVariant> Refused;  // the figures of a computation that was refused on leaving a field
};
