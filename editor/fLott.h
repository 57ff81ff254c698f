#pragma once

#include "editor/PageFrames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QStyleOptionViewItem;
class QToolButton;
class TDataSet;
class TDataSource;
class TDBGrid;
class TSqlDatabase;
class TTable;

// The text cut to at most MaxLength characters, ending in "..." when it had to be cut.
QString ShortenText(const QString& Text, int MaxLength);

// One lot as the overview shows it: its name, its allocated rows in list order, and its sums.
struct TOverviewLot
{
    QString Namn;
    QList<QPair<QString, double>> Rows; // text and amount
    double Tilldelas = 0;
    double Kontanter = 0;
};
// The overview's lines: for each lot its name, its rows, its share of what is unallocated, a rule
// and its total, then an empty line.
QStringList OverviewLines(const QList<TOverviewLot>& Lots);

// Amounts are kept as floating-point kronor; two amounts are the same when they agree to the öre.
qint64 ToOre(double Amount);

// The lot allocation page: the two parties' lots and the allocation rows (assets, debts, their parts
// and the settlement payments). Every command writes its rows in one transaction: it is done whole or
// not at all, and a failure is reported with the lots left as they were.
class TFrameLott : public QWidget, public TPageFrame
{
    Q_OBJECT

public:
    explicit TFrameLott(QWidget* owner = nullptr);
    ~TFrameLott() override;

    // The lots and the allocation rows, on the case connection; opened, saved and closed with the
    // case's other tables.
    TTable* TableLottArvingar = nullptr;
    TTable* TableLottSkifte = nullptr;
    TDataSource* DataSourceLottArvingar = nullptr;
    TDataSource* DataSourceLottSkifte = nullptr;
    QList<TDataSet*> Tables() const;

    TDBGrid* DBGridArvingar = nullptr;
    QToolButton* ButtonConnect = nullptr;
    QToolButton* ButtonDisconnect = nullptr;
    TDBGrid* DBGridSkifte = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* ButtonTransfer = nullptr;
    QPushButton* ButtonOver = nullptr;
    QPushButton* ButtonLosen = nullptr;
    QPushButton* ButtonDivide = nullptr;
    QPushButton* ButtonText = nullptr;
    QPushButton* ButtonDelete = nullptr;

    void ShowFrame() override;
    bool FocusNextPane() override;

    // The commands.
    void ButtonTransferClick();
    void ButtonConnectClick();
    void ButtonDisconnectClick();
    void ButtonDivideClick();
    void ButtonLosenClick();
    void ButtonDeleteClick();
    void ButtonTextClick();
    void ButtonOverClick();
    void DBGridSkifteDblClick();
    // Space in the allocation list; the key goes on to the grid.
    void DBGridSkifteKeyDown(int Key);

    // Recomputes what is allocated to each lot and each lot's share of what is unallocated.
    // Returns false (after telling the user) when the file refused it.
    bool Recalculate();
    void UpdateButtons();
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs Work as one transaction on the case file, then shows the tables as the file holds them.
    // On a failure the transaction is rolled back and the user is told that What failed; returns
    // false then. Select, when set, picks the allocation row to make current afterwards.
    bool RunCommand(const QString& What, const std::function<void(TSqlDatabase&)>& Work,
                    const std::function<void()>& Select = {});
    void RecalculateIn(TSqlDatabase& db);
    void Allocate(int Lot);
    void DBGridArvingarDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                      const QModelIndex& index);
    void DBGridSkifteDrawColumnCell(QPainter* painter, QStyleOptionViewItem& option,
                                    const QModelIndex& index);
    void DrawCurrentFrame(QPainter* painter, const QStyleOptionViewItem& option) const;

    // The current rows' values; 0 on an empty table.
    int LotID() const;
    int RowInt(const char* Field) const;
};
