/*
 * The address-book dialog binds a navigator and a four-row control grid to the shared address
 * table through one data source, and gives the same row actions keyboard shortcuts. Execute opens
 * the connection and both address tables through FormShow before running the modal loop. FormHide
 * saves a pending edit and closes them again; it is reached from a hide the program makes or from
 * the destructor. The Opened flag links the two, so the book is closed at most once for each time
 * it is opened. AddressBookOpenError turns the database error raised on opening into the message
 * the user sees.
 */
#include "editor/fAdress.h"

#include "casedb/fDataModule.h"
#include "foundation/Global.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/dbctrls/DBCtrlGrid.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/Process.h"

#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

// The message is chosen by Code. The file and its folder are shown with native separators, and
// "Adress.was" in the program folder is named as the file to copy. Any code not listed falls to
// the default, which calls the book damaged and quotes Reason in brackets.
QString AddressBookOpenError(const QString& FileName, int Code, const QString& Reason)
{
    const QString file = QDir::toNativeSeparators(FileName);
    const QString folder = QDir::toNativeSeparators(QFileInfo(FileName).absolutePath());
    const QString original =
        QDir::toNativeSeparators(QDir(ProgramDir()).filePath(QStringLiteral("Adress.was")));
    switch (Code) {
    case dbeFileNotFound:
        return QStringLiteral("Adressregistret \"%1\" finns inte.\r\n\r\nKopiera filen \"%2\" från "
                              "programmappen till mappen \"%3\" och välj sedan Adresser igen.")
            .arg(file, original, folder);
    case dbeReadOnlyFile:
        return QStringLiteral("Adressregistret \"%1\" är skrivskyddat, eller mappen \"%2\" där det "
                              "ligger.\r\n\r\nTa bort skrivskyddet och välj sedan Adresser igen.")
            .arg(file, folder);
    // A book that is sound but cannot be read, or is of another kind, keeps its addresses: it is
    // not to be replaced by the empty one.
    case dbeNotReadable:
        return QStringLiteral("Adressregistret \"%1\" kan inte läsas: ditt konto saknar behörighet att "
                              "läsa filen.\r\n\r\nBe den som sköter datorn om läsrätt till filen och "
                              "välj sedan Adresser igen.")
            .arg(file);
    // Reason alone describes the fault here; only a note that the file was left unchanged is added
    // after it.
    case dbeForeignFile:
        return Reason + QStringLiteral(".\r\n\r\nFilen har inte ändrats.");
    case dbeFileInUse:
        return QStringLiteral("Adressregistret \"%1\" används just nu av ett annat program.\r\n\r\nVänta "
                              "en stund och välj sedan Adresser igen.")
            .arg(file);
    default:
        return QStringLiteral(
                   "Adressregistret \"%1\" är skadat och kan inte öppnas (%2).\r\n\r\nFlytta undan "
                   "den skadade filen, kopiera filen \"%3\" från programmappen till mappen \"%4\" "
                   "och välj sedan Adresser igen.")
            .arg(file, Reason, original, folder);
    }
}

// The dialog owns the data source, and it is bound to the data module's address table. Every
// navigator button, grid row and edit below uses this one source, so they all act on the same
// current row.
TFormAdress::TFormAdress(QWidget* AOwner) : TFormEx(AOwner), DataSourceAdress(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormAdress"));
    setWindowTitle(QStringLiteral("Adresser"));
    SetHelpContext(this, 23);
    // A fixed dialog border: neither resized nor minimized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The buttons sit at y 389 with height 25 and end at 414, inside the fixed height of 416.
    setFixedSize(364, 416);
    DataSourceAdress->SetDataSet(DM->TableAdress);

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
    // There are nine hints for the nine visible buttons, given in the same order as the buttons.
    DBNavigator1->SetHints(
        {QStringLiteral("Första|Gå till första adressen"),
         QStringLiteral("Föregående|Gå till föregående adress"), QStringLiteral("Nästa|Gå till nästa adress"),
         QStringLiteral("Sista|Gå till sista adressen"), QStringLiteral("Addera|Lägger till en adress"),
         QStringLiteral("Radera|Tar bort en adress"), QStringLiteral("Redigera|Ändra en adress"),
         QStringLiteral("Spara|Spara aktuella ändringar"),
         QStringLiteral("Ångra|Ångra ej sparade ändringar")});
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetDataSource(DataSourceAdress.get());
    DBNavigator1->setGeometry(8, 8, 225, 25);

    DBCtrlGrid1 = new TDBCtrlGrid(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    // Four panels of 88 pixels take 352 pixels. Starting at y 35, they end at 387, just above the
    // buttons at y 389.
    DBCtrlGrid1->SetRowCount(4);
    DBCtrlGrid1->SetPanelSize(QSize(347, 88));
    DBCtrlGrid1->SetDataSource(DataSourceAdress.get());
    // Four whole panels between the navigator and the buttons.
    DBCtrlGrid1->move(0, 35);
    QWidget* panel = DBCtrlGrid1->Panel();
    auto label = [panel](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, panel);
        l->setGeometry(x, y, w, 21);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    // Each edit is bound to the shared data source and named by its field. Edits and labels share
    // the row height of 21 on the grid's panel.
    auto edit = [this, panel](const char* name, const char* field, int x, int y, int w) {
        auto* e = new TDBEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(DataSourceAdress.get());
        e->SetDataField(QLatin1String(field));
        e->setGeometry(x, y, w, 21);
        return e;
    };
    label(QStringLiteral("Namn"), 8, 8, 52);
    DBEdit1 = edit("DBEdit1", "Namn", 64, 8, 272);
    label(QStringLiteral("Adress"), 8, 34, 52);
    DBEdit2 = edit("DBEdit2", "Adress", 64, 34, 272);
    label(QStringLiteral("Postnr"), 8, 60, 52);
    DBEdit4 = edit("DBEdit4", "Postnr", 64, 60, 72);
    label(QStringLiteral("Ort"), 146, 60, 28);
    DBEdit5 = edit("DBEdit5", "Ort", 176, 60, 160);

    ButtonNewAtt = new QPushButton(QStringLiteral("&Ny"), this);
    ButtonNewAtt->setObjectName(QStringLiteral("ButtonNewAtt"));
    ButtonNewAtt->setGeometry(8, 389, 75, 25);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(200, 389, 75, 25);
    ButtonHelp = new QPushButton(QStringLiteral("&Hjälp"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(281, 389, 75, 25);
    connect(ButtonNewAtt, &QPushButton::clicked, this, [this] { ButtonNewAttClick(); });
    // OK ends the modal loop with 1, which Execute returns. The hide that follows is not
    // spontaneous, so hideEvent closes the book.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // The control grid comes first in the tab order.
    setTabOrder(DBCtrlGrid1, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBEdit4);
    setTabOrder(DBEdit4, DBEdit5);
    setTabOrder(DBEdit5, ButtonNewAtt);
    setTabOrder(ButtonNewAtt, ButtonOK);
    setTabOrder(ButtonOK, ButtonHelp);

    // The hook is set on the data module's shared table and removed in the destructor. While this
    // dialog exists, every delete of that table asks for confirmation, whether it comes from the
    // navigator or from Ctrl+W.
    DM->TableAdress->BeforeDelete = [this](TDataSet* d) {
        TableAdressBeforeDelete(d);
    };
    SetKeyPreview(true);
    OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    DBCtrlGrid1->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        DBCtrlGrid1KeyDown(Key, Shift);
    };
}

TFormAdress::~TFormAdress()
{
    // A dialog freed while shown hides only after this part of it is gone: the book is closed here.
    if (Opened)
        FormHide();
    // The hook is cleared only if the data module still exists, so a later delete on the table
    // does not call into a destroyed dialog.
    if (DM)
        DM->TableAdress->BeforeDelete = nullptr;
}

// When opening fails, the error is reported from inside the handler and 0 is returned without
// showing the dialog. Otherwise the result of the modal loop is returned.
int TFormAdress::Execute()
{
    try {
        FormShow();
    } catch (...) {
        ReportDataError();
        return 0;
    }
    return exec();
}

void TFormAdress::FormShow()
{
    TConnection* connection = DM->ADOConnectionAdress;
    // The opening order is connection, address table, system table. On a database error all three
    // are closed in reverse order, and the error is raised again with the same code and the
    // message from AddressBookOpenError.
    try {
        connection->Open();
        DM->TableAdress->Open();
        DM->TableAdressSystem->Open();
    } catch (const EDatabaseError& e) {
        // Nothing stays half open, and no file takes the place of the missing one.
        DM->TableAdressSystem->Close();
        DM->TableAdress->Close();
        connection->Close();
        throw EDatabaseError(AddressBookOpenError(connection->FileName(), e.Code(), e.Message()), e.Code());
    }
    // Opened is set only after all three are open, so a failed opening never leads to FormHide
    // later.
    Opened = true;
    DBCtrlGrid1->setFocus(Qt::OtherFocusReason);
}

void TFormAdress::FormHide()
{
    // Opened is cleared first, so a later hide or the destructor does not close the book a second
    // time. Even if saving fails, the error is reported and the tables and the connection are
    // still closed.
    Opened = false;
    TDataSet* table = DM->TableAdress;
    try {
        // What was typed is saved; a new address that nothing was typed into is not kept as an
        // empty one.
        if (table->Active())
            table->CheckBrowseMode();
    } catch (...) {
        ReportDataError();
    }
    DM->TableAdress->Close();
    DM->TableAdressSystem->Close();
    DM->ADOConnectionAdress->Close();
}

void TFormAdress::hideEvent(QHideEvent* event)
{
    TFormEx::hideEvent(event);
    // Only hides the program makes, such as done() or hide(), close the book. Spontaneous hides
    // come from the window system, for example minimizing, and leave it open.
    if (!event->spontaneous() && Opened)
        FormHide();
}

void TFormAdress::ButtonNewAttClick()
{
    TDataSet* table = DM->TableAdress;
    try {
        // CheckBrowseMode runs first, so an edit in progress is settled before the new row is
        // appended. If either step fails, the error is reported and focus still moves to the name
        // field.
        table->CheckBrowseMode();
        table->Append();
    } catch (...) {
        ReportDataError();
    }
    DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TFormAdress::TableAdressBeforeDelete(TDataSet*)
{
    // Abort stops the delete when the user does not confirm it.
    if (!ConfirmDeleteRow())
        Abort();
}

void TFormAdress::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Only Ctrl without Alt takes the shortcuts. Ctrl+Alt, which AltGr gives on Windows, passes
    // through, so characters typed with AltGr are not taken as shortcuts.
    if (!(Shift & Qt::ControlModifier) || (Shift & Qt::AltModifier))
        return;
    TDataSet* table = DM->TableAdress;
    if (!table->Active())
        return;
    // The state is read before the switch. Only Ctrl+S uses it, so Ctrl+S while browsing posts
    // nothing.
    const bool editing = table->State() == dsEdit || table->State() == dsInsert;
    try {
        switch (Key) {
        case Qt::Key_Q:
            // What is being typed is kept: the address is posted before the new one starts.
            table->CheckBrowseMode();
            table->Append();
            break;
        case Qt::Key_W:
            // Nothing is deleted from an empty table. Any other delete goes through the
            // BeforeDelete confirmation.
            if (!table->IsEmpty())
                table->Delete();
            break;
        case Qt::Key_E:
            table->Edit();
            break;
        case Qt::Key_S:
            if (editing)
                table->Post();
            break;
        case Qt::Key_R:
            table->Cancel();
            break;
        default:
            break;
        }
    } catch (...) {
        ReportDataError();
    }
}

void TFormAdress::DBCtrlGrid1KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Alt+Left moves focus back to the grid, and Alt+Right moves it to the name field when that
    // field is visible. The key is zeroed in both cases, so the grid does not act on it as well.
    if ((Shift & Qt::AltModifier) && (Key == Qt::Key_Left || Key == Qt::Key_Right)) {
        if (Key == Qt::Key_Left)
            DBCtrlGrid1->setFocus(Qt::OtherFocusReason);
        else if (DBEdit1->isVisible())
            DBEdit1->setFocus(Qt::OtherFocusReason);
        Key = 0;
        return;
    }
    // Ctrl+Down and Ctrl+Up move the shared table one row, so the navigator and the edits follow
    // the move.
    if ((Shift & Qt::ControlModifier) && (Key == Qt::Key_Down || Key == Qt::Key_Up)) {
        try {
            if (Key == Qt::Key_Down)
                DM->TableAdress->Next();
            else
                DM->TableAdress->Prior();
        } catch (...) {
            ReportDataError();
        }
        // The move is the key's whole work; a grid that moved again would skip an address.
        Key = 0;
    }
}

void TFormAdress::ButtonHelpClick()
{
    // This is the same help context the constructor gives the dialog.
    ShowHelpTopic(23);
}
