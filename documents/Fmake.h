#pragma once

// The document dialog: offers the templates for the case, for its two persons and for the entries
// of the address book on three pages, merges the chosen one into the temporary document "tmp.rtf"
// and hands that to a word processor. It stays open, so several documents can be made in a row.

#include "foundation/FormsEx.h"

#include <QStringList>

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class QTabWidget;
class TAddress;

class TFormMake : public TFormEx
{
    Q_OBJECT

public:
    explicit TFormMake(QWidget* AOwner = nullptr);
    ~TFormMake() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetDoc = nullptr;
    QWidget* TabSheetPerson = nullptr;
    QWidget* TabSheetAddress = nullptr;
    QListWidget* ListBoxDoc = nullptr;
    QListWidget* ListBoxPerson = nullptr;
    QListWidget* ListBoxNames = nullptr;
    QListWidget* ListBoxAddress = nullptr;
    QListWidget* ListBoxAddresses = nullptr;
    QPushButton* ButtonMake = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonHelp = nullptr;
    QPushButton* ButtonDesign = nullptr;
    QPushButton* ButtonSelectAll = nullptr;

    // The full paths of the templates each page lists, index for index beside its list.
    const QStringList& DocPaths() const { return FileNamesDoc; }
    const QStringList& PersonPaths() const { return FileNamesPerson; }
    const QStringList& AddressPaths() const { return FileNamesAddress; }
    // The document every "&Generera" writes.
    QString OutputFile() const { return TmpName; }

    // The addressee an entry of the person or address list stands for.
    static const TAddress* EntryAddress(const QListWidget* list, int row);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void PageControlChange();
    void TabSheetDocShow();
    void TabSheetPersonShow();
    void TabSheetAddressShow();
    void ButtonMakeClick();
    void ButtonSelectAllClick();
    void ButtonHelpClick();

    void LoadTemplates(const QString& SubDir, QListWidget* List, QStringList& Paths);
    void AddTemplateFiles(const QString& Folder, QListWidget* List, QStringList& Paths);
    void SelectListItem(QListWidget* List, const QString& FileName);
    void LoadPersonAddresses();
    void LoadBookAddresses();
    // An addressee of the case or of the address book; a name shorter than two characters makes
    // no entry.
    void AddNamedAddress(QListWidget* List, const TAddress& Address);
    void AddEntry(QListWidget* List, const TAddress& Address);
    void MakeDocument(const QString& Path);
    void MakeLetters(const QString& Path, QListWidget* Entries);

    QStringList FileNamesDoc;
    QStringList FileNamesPerson;
    QStringList FileNamesAddress;
    QString TmpName;
    bool DocLoaded = false;
    bool PersonLoaded = false;
    bool AddressLoaded = false;
    // The records of the person and address entries; the entries point at them.
    std::vector<std::unique_ptr<TAddress>> Addresses;
};
