#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TNumericEdit;

// The settlement dialog: the amount that one party pays the other and the texts of the two rows
// that record it.
class TFormLosen : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLosen(QWidget* owner = nullptr);

    // The payer's and the receiver's names, set before the dialog is shown.
    QString Givare;
    QString Mottagare;

    QLabel* LabelGivare = nullptr;
    TNumericEdit* EditValue = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelMottagere = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditGivare = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditMottagare = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;

    // Fills the texts from the two names; runs once, when the dialog is first shown.
    void FormShow();

    // OK: a settlement pays something, so an amount of 0 kr or less is refused with a message and
    // the dialog stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Shown = false;
};
