#pragma once

#include "foundation/FormsEx.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TField;
class TNumericEdit;
class TTable;

// The time log "Tidredovisning" of the open case: one row per piece of work with its date,
// action, minutes and outlay, each priced at the hourly rate shown above the list, the total
// below it, and the time report.
class TFormTid : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormTid(QWidget* AOwner = nullptr);
    ~TFormTid() override;

    // Open the table, compute the total and fit the grid; post a pending edit; post and close.
    void OpenTidTable();
    void SaveTidTable();
    void CloseTidTable();

    // The largest minutes, outlay and amount a row takes: within them every amount is a whole
    // number that a floating-point value holds exactly.
    static constexpr double MaxMinuter = 1e8;
    static constexpr double MaxUtlagg = 1e12;
    static constexpr double MaxSumma = 9e15;

    std::unique_ptr<TTable> TableTid;
    std::unique_ptr<TDataSource> DataSourceTid;
    TField* TableTidID = nullptr;
    TField* TableTidDatum = nullptr;
    TField* TableTidAtgard = nullptr;
    TField* TableTidMinuter = nullptr;
    TField* TableTidUtlagg = nullptr;
    TField* TableTidSumma = nullptr;

    QMenuBar* MainMenu = nullptr;
    QMenu* Arkiv = nullptr;
    QAction* Genereradokument1 = nullptr;
    QAction* Avsluta1 = nullptr;
    QMenu* Redigera = nullptr;
    QAction* Addera1 = nullptr;
    QAction* Radera1 = nullptr;
    QAction* Redigera1 = nullptr;
    QAction* Spara1 = nullptr;
    QAction* Angra1 = nullptr;
    QAction* Nasta1 = nullptr;
    QAction* Foregaende1 = nullptr;
    QAction* Datum1 = nullptr;
    QAction* Nytimtaxa = nullptr;
    QAction* Hjalp = nullptr;

    TDBNavigator* DBNavigator1 = nullptr;
    TNumericEdit* NumericEditTimTaxa = nullptr;
    TDBGrid* DBGridTid = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TNumericEdit* EditSumma = nullptr;

    // Handlers.
    void FormShow();
    void FormHide();
    void TableTidNewRecord(TDataSet* DataSet);
    void TableTidMinuterChange(TField* Sender);
    void TableTidUtlaggChange(TField* Sender);
    void TableTidBeforeDelete(TDataSet* DataSet);
    void TableTidAfterDelete(TDataSet* DataSet);
    void RedigeraClick();
    void Addera1Click();
    void Datum1Click();
    void NytimtaxaClick();
    void Avsluta1Click();
    void Genereradokument1Click();
    void HjalpClick();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);

    // Has the merge make the time report from the template into the output file; the report
    // step of Genereradokument1Click. True when the report was saved there.
    bool MakeTimeReport(const QString& Output, const QString& Template);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CalcRowSum();
    void CalcTotal();
    // Stores the rate shown in the setting "Timtaxa".
    void StoreRate();
    // Whether the rate being typed is one the field refuses on leaving, which is then said and the
    // focus put back into the field.
    bool RefuseTypedRate();
    void WidenToColumns();
    // Runs a command on the table; an error is shown and ends only the command.
    void Run(const std::function<void()>& command);

    // Set while a row's amount is being priced, which counts the total itself afterwards.
    bool Pricing = false;
};
