#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The split dialog: divides one allocation row into 2 to 99 named parts. Row 0 of the list shows the
// row's name and amount as the page gives them; rows 1 to n hold one part each.
class TFormLottDivide : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLottDivide(QWidget* owner = nullptr);

    // The amount of the row to divide, set before the dialog is shown.
    double Value = 0;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    // The arrows beside the number of parts.
    QToolButton* UpDownUp = nullptr;
    QToolButton* UpDownDown = nullptr;
    QPushButton* ButtonDivide = nullptr;
    QTableWidget* DivideList = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

    // The text of a cell; row 0 is the row being divided.
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // Fills the part lines with equal shares of Value ("&Dela").
    void ButtonDivideClick();
    // A cell's text has changed while it is edited: the amounts are checked against row 0.
    void DivideListSetEditText(int ACol, int ARow, const QString& Value);

    // What the page stores after OK: the number of parts, their names and their amounts. The amounts
    // are those shown in the lines; whole kronor that the rounded proposals leave over go a krona a
    // line from the last line back, and the last one takes up what is left below a krona, so that
    // the parts add up exactly to Value.
    int PartCount() const;
    QStringList PartNames() const;
    QList<double> PartAmounts() const;

    // An amount as typed or shown: thousands separators removed, then read with the locale's decimal
    // separator. False when it is no number.
    static bool ReadAmount(const QString& text, double& value);

private:
    void UpDownClick(int step);
    int FPosition = 2;
};
