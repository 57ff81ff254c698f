#pragma once

#include "editor/PageFrames.h"

#include <QWidget>

class QLabel;
class QPushButton;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBNumCombo;
class TField;
class TNumericEdit;
class TTable;

// The asset and the debt page are twins: one list of their table at a time (every row, or the rows
// of one property class), the current row's class, text and amount, the sum of the list shown, a
// new row and the halving of the current row.
class TListPage : public QWidget, public TListFrame
{
    Q_OBJECT

public:
    ~TListPage() override;

    TDataSource* DataSource1 = nullptr;
    QLabel* Heading = nullptr;
    TDBNumCombo* DBNumCombo1 = nullptr; // Egendomsslag
    TDBEdit* DBEdit1 = nullptr;         // the text
    TDBEdit* DBEdit2 = nullptr;         // the amount
    QPushButton* ButtonDivide = nullptr;
    TDBGrid* DBGrid = nullptr;
    QPushButton* ButtonNyTillg = nullptr;
    TNumericEdit* EditSum = nullptr;

    using TListFrame::ShowFrame;
    void ShowFrame(TSumma Sum) override;
    TDataSource* ListDataSource() const override { return DataSource1; }
    QWidget* ListGrid() const override;
    void PartyNamesChanged(const QString& N1, const QString& N2, const QString& First,
                           const QString& Second) override;

    // The page's table and the fields it works with.
    TTable* Table;
    TField* TextField;
    TField* AmountField;
    TField* ClassField;
    TField* IDField;

    void ButtonNyTillgClick();
    void ButtonDivideClick();
    void DBEdit2Exit();
    void FrameResize();

protected:
    // table: the page's table; text and amount: its two shown fields with their labels; whole: the
    // sum of the whole list, whose ordinal also lies just below those of its four class lists.
    TListPage(QWidget* owner, TTable* table, TField* text, TField* amount, const QString& heading,
              const QString& textLabel, const QString& amountLabel, TSumma whole);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TSumma Whole;
    // Where the page's buttons sit, for a page that adds one.
    class QHBoxLayout* ButtonRow = nullptr;
};
