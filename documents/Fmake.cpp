/*
 * Builds the document dialog's three pages by hand and fills each page only when it is first
 * shown. The event filter catches a page's Show event and calls that page's loader. The loader
 * merges the template files of two folders into a sorted list, with a path list kept index for
 * index beside it. The two letter pages also get an addressee list whose items point at records
 * owned by Addresses. "Generera" takes the page in view and hands each selected template's path,
 * plus the selected addressees for letters, to a TFormOrd merge into TmpName, then opens the
 * result.
 */
#include "documents/Fmake.h"

#include "casedb/fDataModule.h"
#include "documents/FORD.h"
#include "documents/ordbehandlare.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/data/Collation.h"
#include "platform/desktop/Application.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Help topic number passed both to SetHelpContext in the constructor and to ShowHelpTopic by the
// help button.
const int HelpContextMake = 20;
// The name of the fallback entry an addressee list gets when it would otherwise stay empty.
const QString General = QStringLiteral("Allmän");

// The role under which an entry keeps its addressee.
const int AddressRole = Qt::UserRole + 1;

// Equal without regard to the case of the letters A to Z (other letters must match exactly).
bool SameTextAscii(const QString& a, const QString& b)
{
    // Strings of different length never match, so the loop below can index both at once.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        // Each code unit is folded on its own. "brev" and "BREV" match, while "å" and "Å" do not,
        // since only a to z are shifted to upper case.
        if (x >= u'a' && x <= u'z')
            x -= u'a' - u'A';
        if (y >= u'a' && y <= u'z')
            y -= u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

// A name counts by its characters, not by the code units a character outside the basic plane takes.
qsizetype CharacterCount(const QString& text)
{
    // A single character from outside the basic plane is two code units but counts as one
    // character here, so AddNamedAddress still turns such a name away.
    return text.toUcs4().size();
}

// The row where a sorted list places Text: after every entry that sorts before it or equal to it.
int SortedIndex(const QListWidget* list, const QString& text)
{
    // Upper-bound binary search by CompareTextSwedish. For the rows "Adam", "Bertil", "Cesar" and
    // the text "Bertil", lo and hi go (0,3), then (2,3), then (2,2), so the new row lands at 2,
    // after the equal one.
    int lo = 0, hi = list->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareTextSwedish(list->item(mid)->text(), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A linear check that ignores letter case by Qt's case folding, not only for A to Z.
// AddTemplateFiles uses it to keep a second template of the same name out of the list.
bool ListHolds(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Rows come back in list order, so templates and addressees are handed on top to bottom, whatever
// order they were picked in.
QList<int> SelectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            rows.append(i);
    }
    return rows;
}

// The hourglass for as long as a command runs, however it ends.
class TWaitCursor
{
public:
    // Qt's override cursors stack. The destructor pops exactly the one pushed here, also when the
    // command throws.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // No copies, so a cursor pushed once is never restored twice.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Tabs drawn closer about their captions, so that the three page names stand whole side by side
// in the page control's width with the usual screen fonts.
class TCloseTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        // The horizontal tab padding is halved but kept at 8 pixels or more. A style value of 24
        // gives 12; one of 10 gives 8 rather than 5.
        return metric == PM_TabBarTabHSpace ? std::max(8, value / 2) : value;
    }
};

QListWidget* NewList(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(mode);
    return list;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Every button shares x 328 and a size of 86 by 25, to the right of the 305-wide page control;
    // only the top differs.
    button->setGeometry(328, top, 86, 25);
    // Without auto-default, a button reached by Tab does not take Enter, so Enter stays with
    // ButtonMake, the one set as default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormMake::TFormMake(QWidget* AOwner) : TFormEx(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormMake"));
    setWindowTitle(QStringLiteral("Generera dokument"));
    setFixedSize(422, 284);
    SetHelpContext(this, HelpContextMake);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 8, 305, 268);
    auto* tabStyle = new TCloseTabStyle;
    // A widget does not take ownership of a style set on it, so the tab bar is made the style's
    // parent and the style goes when the bar does.
    tabStyle->setParent(PageControl->tabBar());
    PageControl->tabBar()->setStyle(tabStyle);

    TabSheetDoc = new QWidget;
    TabSheetDoc->setObjectName(QStringLiteral("TabSheetDoc"));
    ListBoxDoc = NewList(TabSheetDoc, "ListBoxDoc", QAbstractItemView::SingleSelection);
    (new QVBoxLayout(TabSheetDoc))->addWidget(ListBoxDoc);
    PageControl->addTab(TabSheetDoc, QStringLiteral("&Skiftra"));

    TabSheetPerson = new QWidget;
    TabSheetPerson->setObjectName(QStringLiteral("TabSheetPerson"));
    ListBoxPerson = NewList(TabSheetPerson, "ListBoxPerson", QAbstractItemView::SingleSelection);
    ListBoxNames = NewList(TabSheetPerson, "ListBoxNames", QAbstractItemView::ExtendedSelection);
    auto* personLayout = new QVBoxLayout(TabSheetPerson);
    // The template list gets three parts of the page's height and the addressee list below it two.
    personLayout->addWidget(ListBoxPerson, 3);
    personLayout->addWidget(ListBoxNames, 2);
    PageControl->addTab(TabSheetPerson, QStringLiteral("&Persondokument"));

    TabSheetAddress = new QWidget;
    TabSheetAddress->setObjectName(QStringLiteral("TabSheetAddress"));
    ListBoxAddress = NewList(TabSheetAddress, "ListBoxAddress", QAbstractItemView::SingleSelection);
    ListBoxAddresses = NewList(TabSheetAddress, "ListBoxAddresses", QAbstractItemView::ExtendedSelection);
    auto* addressLayout = new QVBoxLayout(TabSheetAddress);
    addressLayout->addWidget(ListBoxAddress, 3);
    addressLayout->addWidget(ListBoxAddresses, 2);
    PageControl->addTab(TabSheetAddress, QStringLiteral("&Adressdokument"));

    ButtonMake = NewButton(this, "ButtonMake", QStringLiteral("&Generera"), 30);
    ButtonMake->setDefault(true);
    ButtonCancel = NewButton(this, "ButtonCancel", QStringLiteral("&Stäng"), 62);
    ButtonHelp = NewButton(this, "ButtonHelp", QStringLiteral("&Hjälp"), 94);
    ButtonDesign = NewButton(this, "ButtonDesign", QStringLiteral("&Egen..."), 126);
    ButtonDesign->hide();
    // Hidden while the first page is current; PageControlChange shows it whenever a letter page is
    // current.
    ButtonSelectAll = NewButton(this, "ButtonSelectAll", QStringLiteral("&Markera alla"), 244);
    ButtonSelectAll->setFlat(true);
    ButtonSelectAll->hide();

    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    // A failure is reported as the application reports any failure of a command.
    connect(ButtonMake, &QPushButton::clicked, this,
            [this] { TApplication::Guarded([this] { ButtonMakeClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonSelectAll, &QPushButton::clicked, this, [this] { ButtonSelectAllClick(); });
    // The pages' Show events reach eventFilter, which fills a page the first time it appears.
    for (QWidget* page : {TabSheetDoc, TabSheetPerson, TabSheetAddress})
        page->installEventFilter(this);

    // Page 0 is current, so its Show event loads the Skiftra templates when the dialog appears;
    // the other pages wait until they are chosen.
    PageControl->setCurrentIndex(0);
    FormCreate();
}

TFormMake::~TFormMake()
{
    FormDestroy();
}

void TFormMake::FormCreate()
{
    FileNamesDoc.clear();
    FileNamesPerson.clear();
    FileNamesAddress.clear();
    // With no settings object, the folder part is empty. Every command writes and overwrites this
    // one file.
    TmpName = AppendPath(AppSettings ? AppSettings->GetTmp() : QString(), QStringLiteral("tmp.rtf"));
    // Cleared so that each page's first Show loads it.
    DocLoaded = PersonLoaded = AddressLoaded = false;
}

void TFormMake::FormDestroy()
{
    // The lists go before the records their entries point at.
    for (QListWidget* list : {ListBoxNames, ListBoxAddresses})
        list->clear();
    // The records are freed only after no list item still holds their address.
    Addresses.clear();
}

const TAddress* TFormMake::EntryAddress(const QListWidget* list, int row)
{
    const QListWidgetItem* item = list->item(row);
    // A row past the end gives no item and so a null result. The stored const void* is cast back
    // to the TAddress that AddEntry put there.
    return item ? static_cast<const TAddress*>(item->data(AddressRole).value<const void*>()) : nullptr;
}

bool TFormMake::eventFilter(QObject* watched, QEvent* event)
{
    // Only Show events are acted on; every event still goes on to the base filter.
    if (event->type() == QEvent::Show) {
        try {
            if (watched == TabSheetDoc)
                TabSheetDocShow();
            else if (watched == TabSheetPerson)
                TabSheetPersonShow();
            else if (watched == TabSheetAddress)
                TabSheetAddressShow();
        } catch (...) {
            // An exception from a loader is reported here instead of leaving through Qt's event
            // handling. The page keeps what was filled before the throw.
            TApplication::HandleException();
        }
    }
    return TFormEx::eventFilter(watched, event);
}

// ---- Template lists --------------------------------------------------------------------------

void TFormMake::LoadTemplates(const QString& SubDir, QListWidget* List, QStringList& Paths)
{
    // The user's own folder is read first. A template there hides one of the same name, letter
    // case aside, in the shared folder, since AddTemplateFiles skips names already listed.
    AddTemplateFiles(AppendPath(AppSettings->GetMinaMallar(), SubDir), List, Paths);
    AddTemplateFiles(AppendPath(AppSettings->GetMallar(), SubDir), List, Paths);
}

void TFormMake::AddTemplateFiles(const QString& Folder, QListWidget* List, QStringList& Paths)
{
    // Hidden files and folders are not offered; the file system's own order decides which of two
    // names in one folder that differ only in letter case is listed.
    QDir dir(Folder, QStringLiteral("*.rtf"), QDir::NoSort, QDir::Files);
    for (const QFileInfo& file : dir.entryInfoList()) {
        const QString name = file.fileName();
        // Files whose name holds "sidhuvud", in any letter case, are left off every page.
        if (name.contains(QLatin1String("sidhuvud"), Qt::CaseInsensitive))
            continue;
        // completeBaseName drops only the last suffix: "Brev.v2.rtf" is listed as "Brev.v2".
        const QString text = file.completeBaseName();
        if (ListHolds(List, text))
            continue;
        // The path goes in at the same index as the text, so the path list's entry at a row stays
        // the template of that row.
        const int index = SortedIndex(List, text);
        List->insertItem(index, text);
        Paths.insert(index, AppendPath(Folder, name));
    }
}

void TFormMake::SelectListItem(QListWidget* List, const QString& FileName)
{
    // An empty list has no row 0 to make current.
    if (List->count() == 0)
        return;
    QItemSelectionModel* selection = List->selectionModel();
    // The four-character suffix is cut off, so "Brev.rtf" is matched as "Brev". A name of four
    // characters or fewer, the empty one included, matches nothing.
    if (FileName.size() > 4) {
        const QString rest = FileName.left(FileName.size() - 4);
        // The loop does not stop at a match, so of two rows that differ only in A to Z case, the
        // later one becomes current. NoUpdate moves the current row without touching the
        // selection.
        for (int i = 0; i < List->count(); ++i) {
            if (SameTextAscii(List->item(i)->text(), rest))
                List->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        }
    }
    // Without a match, the first row becomes current, again without selecting it.
    if (List->currentRow() < 0)
        List->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    const QModelIndex current = selection->currentIndex();
    // A single-selection list ends with just the current row selected. A multi-selection list adds
    // it to what is already selected.
    if (List->selectionMode() == QAbstractItemView::SingleSelection)
        selection->select(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->select(current, QItemSelectionModel::Select);
}

void TFormMake::TabSheetDocShow()
{
    if (DocLoaded)
        return;
    // The flag is set before loading, so a load that throws is not tried again on a later Show.
    DocLoaded = true;
    LoadTemplates(QStringLiteral("Skiftra"), ListBoxDoc, FileNamesDoc);
    SelectListItem(ListBoxDoc, AppSettings->GetStringValue(QStringLiteral("SkiftraMall")));
}

void TFormMake::TabSheetPersonShow()
{
    if (PersonLoaded)
        return;
    PersonLoaded = true;
    LoadTemplates(QStringLiteral("Persondokument"), ListBoxPerson, FileNamesPerson);
    // The addressees are read only while the list is empty.
    if (ListBoxNames->count() == 0)
        LoadPersonAddresses();
    SelectListItem(ListBoxPerson, AppSettings->GetStringValue(QStringLiteral("PersondokumentMall")));
    // An empty name matches nothing, so the first addressee becomes current and is selected.
    SelectListItem(ListBoxNames, QString());
}

void TFormMake::TabSheetAddressShow()
{
    if (AddressLoaded)
        return;
    AddressLoaded = true;
    LoadTemplates(QStringLiteral("Adressdokument"), ListBoxAddress, FileNamesAddress);
    if (ListBoxAddresses->count() == 0)
        LoadBookAddresses();
    SelectListItem(ListBoxAddress, AppSettings->GetStringValue(QStringLiteral("AdressdokumentMall")));
    SelectListItem(ListBoxAddresses, QString());
}

// ---- Addressees --------------------------------------------------------------------------------

void TFormMake::AddEntry(QListWidget* List, const TAddress& Address)
{
    // The entry shows the name as it is: every character of it reaches the document. The address
    // book's entries stand in name order, the persons' in the case's.
    auto owned = std::make_unique<TAddress>(Address);
    // The item's text is a copy of the name. The item holds only the record's address, while the
    // unique_ptr still owns the record.
    auto* item = new QListWidgetItem(owned->FN);
    item->setData(AddressRole, QVariant::fromValue(static_cast<const void*>(owned.get())));
    // The address book list is kept in order by SortedIndex. The person list keeps insertion
    // order, person 1 before person 2.
    List->insertItem(List == ListBoxAddresses ? SortedIndex(List, owned->FN) : List->count(), item);
    // Only the unique_ptr moves into the vector, so the address the item holds stays valid when
    // the vector grows.
    Addresses.push_back(std::move(owned));
}

void TFormMake::AddNamedAddress(QListWidget* List, const TAddress& Address)
{
    // "" and "Å" count 0 and 1 characters and are left out; "Bo" makes an entry.
    if (CharacterCount(Address.FN) >= 2)
        AddEntry(List, Address);
}

void TFormMake::LoadPersonAddresses()
{
    // Each person is read only while its table is open. The values fill name, two address lines,
    // postcode and town, in that order.
    if (DM && DM->TablePerson1->Active())
        AddNamedAddress(ListBoxNames, {DM->TablePerson1Namn->AsString(), DM->TablePerson1Adress1->AsString(),
                                       DM->TablePerson1Adress2->AsString(),
                                       DM->TablePerson1Postnr->AsString(), DM->TablePerson1Ort->AsString()});
    if (DM && DM->TablePerson2->Active())
        AddNamedAddress(ListBoxNames, {DM->TablePerson2Namn->AsString(), DM->TablePerson2Adress1->AsString(),
                                       DM->TablePerson2Adress2->AsString(),
                                       DM->TablePerson2Postnr->AsString(), DM->TablePerson2Ort->AsString()});
    // With neither person read, the list gets the "Allmän" entry with empty address fields, so it
    // never stays empty.
    if (ListBoxNames->count() == 0)
        AddEntry(ListBoxNames, TAddress{General, {}, {}, {}, {}});
}

void TFormMake::LoadBookAddresses()
{
    // The address book is not kept open once its entries are read, whether or not that worked.
    struct TCloseBook
    {
        ~TCloseBook()
        {
            // Runs at any exit from the block below, including a throwing Open, First or Next.
            DM->TableAdress->Close();
            DM->ADOConnectionAdress->Close();
        }
    };
    // Without a data module nothing is read, and an empty list gets no fallback entry either.
    if (!DM)
        return;
    {
        // Made before the opens, so a failing connection Open still closes both.
        TCloseBook closeBook;
        DM->ADOConnectionAdress->Open();
        TDataSet* table = DM->TableAdress;
        table->Open();
        // Field 1 is the name and field 2 the first address line. Fields 3 and 4 go where the
        // person records put postcode and town, and the second address line stays empty.
        for (table->First(); !table->Eof(); table->Next())
            AddNamedAddress(ListBoxAddresses, {table->Field(1)->AsString(),
                                               table->Field(2)->AsString(),
                                               {},
                                               table->Field(3)->AsString(),
                                               table->Field(4)->AsString()});
    }
    if (ListBoxAddresses->count() == 0)
        AddEntry(ListBoxAddresses, TAddress{General, {}, {}, {}, {}});
}

// ---- Commands ----------------------------------------------------------------------------------

void TFormMake::PageControlChange()
{
    // Index 0 is the Skiftra page, where documents are made without addressees.
    ButtonSelectAll->setVisible(PageControl->currentIndex() != 0);
}

void TFormMake::ButtonSelectAllClick()
{
    // Select all acts on the addressee list of the page in view.
    if (PageControl->currentWidget() == TabSheetPerson)
        ListBoxNames->selectAll();
    else if (PageControl->currentWidget() == TabSheetAddress)
        ListBoxAddresses->selectAll();
}

void TFormMake::ButtonHelpClick()
{
    ShowHelpTopic(HelpContextMake);
}

void TFormMake::ButtonMakeClick()
{
    // A merge reports its own failures; a failed hand-off leaves here for the application's error
    // box. Either way the cursor comes back and the button works again the next time.
    TWaitCursor wait;
    // The page in view decides what is made; each selected template is merged, top row first.
    QWidget* page = PageControl->currentWidget();
    if (page == TabSheetDoc) {
        // value() gives an empty path for a row past the end of the path list instead of failing.
        for (int row : SelectedRows(ListBoxDoc))
            MakeDocument(FileNamesDoc.value(row));
    } else if (page == TabSheetPerson) {
        // Letters need a current addressee; without one, the button does nothing on this page.
        if (ListBoxNames->currentRow() >= 0) {
            for (int row : SelectedRows(ListBoxPerson))
                MakeLetters(FileNamesPerson.value(row), ListBoxNames);
        }
    } else if (page == TabSheetAddress) {
        if (ListBoxAddresses->currentRow() >= 0) {
            for (int row : SelectedRows(ListBoxAddress))
                MakeLetters(FileNamesAddress.value(row), ListBoxAddresses);
        }
    }
}

void TFormMake::MakeDocument(const QString& Path)
{
    // A document the engine could not save has been reported; the file holds the one before.
    if (!TFormOrd().CreateDocFromTemplate(TmpName, Path))
        return;
    // The file is opened only after a successful merge.
    OpenInWordProcessor(TmpName);
}

void TFormMake::MakeLetters(const QString& Path, QListWidget* Entries)
{
    // The words are sought in the whole path, folder part included, and in any letter case. A path
    // ending "Etikett_x.rtf" gives label and checkBox true but noExtra false.
    const bool label = Path.contains(QLatin1String("etikett"), Qt::CaseInsensitive);
    const bool noExtra = Path.contains(QLatin1String("noextra"), Qt::CaseInsensitive);
    const bool checkBox = Path.contains(QLatin1String("_x"), Qt::CaseInsensitive);
    TAddressList addressList;
    // The selected addressees go in list order; a row without a record is left out.
    for (int row : SelectedRows(Entries)) {
        if (const TAddress* address = EntryAddress(Entries, row))
            addressList.push_back(address);
    }
    // The fourth argument is true only for a plain letter; for the example above it is false.
    if (!TFormOrd().CreateLetterFromTemplate(TmpName, Path, addressList, !label && !noExtra, checkBox))
        return;
    // A label wins over a check box, so the example goes to OpenInPennix with "/l". Only a check
    // box without a label passes no argument.
    if (label)
        OpenInPennix(TmpName, QStringLiteral("/l"));
    else if (checkBox)
        OpenInPennix(TmpName, QString());
    else
        OpenInWordProcessor(TmpName);
}
