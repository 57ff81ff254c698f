#pragma once

#include "foundation/FormsEx.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBCtrlGrid;
class TDBEdit;
class TDBNavigator;

// The address book "Adresser": the shared names and postal addresses of "Adress.was", one panel
// per address. The file is open exactly while the dialog is shown, and whichever way the dialog
// is left its pending changes are saved.
class TFormAdress : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormAdress(QWidget* AOwner = nullptr);
    ~TFormAdress() override;

    // Opens the address book and shows the dialog modally. A book that cannot be opened is
    // reported, naming the file and what to do, and the dialog is not shown.
    int Execute();

    TDBNavigator* DBNavigator1 = nullptr;
    TDBCtrlGrid* DBCtrlGrid1 = nullptr;
    TDBEdit* DBEdit1 = nullptr; // Namn
    TDBEdit* DBEdit2 = nullptr; // Adress
    TDBEdit* DBEdit4 = nullptr; // Postnr
    TDBEdit* DBEdit5 = nullptr; // Ort
    QPushButton* ButtonNewAtt = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonHelp = nullptr;
    std::unique_ptr<TDataSource> DataSourceAdress;

    // Opens the connection and the two tables; raises an error that says what to do when the
    // file is missing or cannot be read.
    void FormShow();
    // Posts a pending edit, closes the tables and the connection.
    void FormHide();
    void ButtonNewAttClick();
    void TableAdressBeforeDelete(TDataSet* DataSet);
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void DBCtrlGrid1KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void ButtonHelpClick();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    bool Opened = false;
};

// The message for an address book that cannot be opened: what is wrong with which file, and what
// to do about it. Code is the database error's code.
QString AddressBookOpenError(const QString& FileName, int Code, const QString& Reason);
