#pragma once

#include <QWidget>

class QLabel;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBMemo;
class TDBNumCombo;
class TField;

// The persons page: the parties' relation and, in two columns, each party's identity, address
// and contact details. Every control edits the case file directly.
class TFramePersonuppgifter : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePersonuppgifter(QWidget* owner = nullptr);
    ~TFramePersonuppgifter() override;

    // Party 1, party 2 and the case row.
    TDataSource* DataSource1 = nullptr;
    TDataSource* DataSource2 = nullptr;
    TDataSource* DataSource3 = nullptr;

    QLabel* Label1 = nullptr; // the heading
    TDBNumCombo* DBComboBoxCivilID = nullptr;
    TDBCheckBox* DBCheckBox1 = nullptr; // Skiftra under äktenskap

    // Party 1.
    TDBEdit* DBEdit1 = nullptr;  // Pnr
    TDBEdit* DBEdit2 = nullptr;  // Namn
    TDBEdit* DBEdit23 = nullptr; // Tilltal
    TDBEdit* DBEdit15 = nullptr; // Adress1
    TDBEdit* DBEdit16 = nullptr; // Adress2
    TDBEdit* DBEdit17 = nullptr; // Postnr
    TDBEdit* DBEdit18 = nullptr; // Ort
    TDBEdit* DBEdit3 = nullptr;  // Folkbort
    TDBEdit* DBEdit7 = nullptr;  // Medborgarskap
    TDBEdit* DBEdit4 = nullptr;  // Tel
    TDBEdit* DBEdit5 = nullptr;  // Mobil
    TDBEdit* DBEdit6 = nullptr;  // Epost
    TDBMemo* DBMemo2 = nullptr;  // Extra

    // Party 2.
    TDBEdit* DBEdit8 = nullptr;  // Pnr
    TDBEdit* DBEdit9 = nullptr;  // Namn
    TDBEdit* DBEdit24 = nullptr; // Tilltal
    TDBEdit* DBEdit19 = nullptr; // Adress1
    TDBEdit* DBEdit20 = nullptr; // Adress2
    TDBEdit* DBEdit21 = nullptr; // Postnr
    TDBEdit* DBEdit22 = nullptr; // Ort
    TDBEdit* DBEdit13 = nullptr; // Folkbort
    TDBEdit* DBEdit14 = nullptr; // Medborgarskap
    TDBEdit* DBEdit10 = nullptr; // Tel
    TDBEdit* DBEdit11 = nullptr; // Mobil
    TDBEdit* DBEdit12 = nullptr; // Epost
    TDBMemo* DBMemo4 = nullptr;  // Extra

    // The user chose a relation: the box "Skiftra under äktenskap" is offered for every relation
    // but cohabitation.
    void DBComboBoxCivilIDChange(QObject* Sender);
    // The case row is shown anew (opened, closed, moved, posted, cancelled): the box follows the
    // relation stored in it, so a case never shows the box as the previous case left it.
    void DataSource3DataChange(TDataSource* Sender, TField* Field);
    void DataSource3StateChange(TDataSource* Sender);

private:
    void ShowStoredRelation(TDataSource* Source);
    void SetUnderAktenskapVisible(int CivilID);
};
