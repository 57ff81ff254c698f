#include "editor/fTid.h"

#include "casedb/fDataModule.h"
#include "casedb/GlobalDB.h"
#include "controls/Numedit.h"
#include "documents/FORD.h"
#include "documents/ordbehandlare.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/dbctrls/DBGrid.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/format/Format.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool Editing(const TDataSet* DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

} // namespace

TFormTid::TFormTid(QWidget* AOwner)
    : TFormEx(AOwner), TableTid(std::make_unique<TTable>(DM->ADOConnection)),
      DataSourceTid(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("FormTid"));
    setWindowTitle(QStringLiteral("Tidredovisning"));
    SetHelpContext(this, 22);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    TableTid->SetName(QStringLiteral("TableTid"));
    TableTid->SetTableName(QStringLiteral("Tid"));
    DeclareFields(TableTid.get(), CaseTable(u"Tid"));
    TableTidID = TableTid->FieldByName(QStringLiteral("ID"));
    TableTidDatum = TableTid->FieldByName(QStringLiteral("Datum"));
    TableTidAtgard = TableTid->FieldByName(QStringLiteral("Atgard"));
    TableTidMinuter = TableTid->FieldByName(QStringLiteral("Minuter"));
    TableTidUtlagg = TableTid->FieldByName(QStringLiteral("Utlagg"));
    TableTidSumma = TableTid->FieldByName(QStringLiteral("Summa"));
    // A number that cannot be priced is refused where it is typed, before it reaches the row.
    TableTidMinuter->SetMinValue(-MaxMinuter);
    TableTidMinuter->SetMaxValue(MaxMinuter);
    TableTidUtlagg->SetMinValue(-MaxUtlagg);
    TableTidUtlagg->SetMaxValue(MaxUtlagg);
    TableTidSumma->SetMinValue(-MaxSumma);
    TableTidSumma->SetMaxValue(MaxSumma);
    TableTid->OnNewRecord = [this](TDataSet* d) {
        TableTidNewRecord(d);
    };
    TableTidMinuter->OnChange = [this](TField* f) {
        TableTidMinuterChange(f);
    };
    TableTidUtlagg->OnChange = [this](TField* f) {
        TableTidUtlaggChange(f);
    };
    // An amount typed by hand counts in the total at once, as a priced one does.
    TableTidSumma->OnChange = [this](TField*) {
        if (!Pricing)
            CalcTotal();
    };
    TableTid->BeforeDelete = [this](TDataSet* d) {
        TableTidBeforeDelete(d);
    };
    TableTid->AfterDelete = [this](TDataSet* d) {
        TableTidAfterDelete(d);
    };
    DataSourceTid->SetDataSet(TableTid.get());

    // Menu.
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                       int helpContext, const QString& hint, void (TFormTid::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        // The window's key handler runs the items' keys, after the enabling of their menu.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setStatusTip(hint);
        if (helpContext)
            action->setProperty("HelpContext", helpContext);
        if (handler)
            connect(action, &QAction::triggered, this,
                    [this, handler] { Run([this, handler] { (this->*handler)(); }); });
        menu->addAction(action);
        return action;
    };
    auto onTable = [this](void (TDataSet::*operation)()) {
        return [this, operation] {
            (TableTid.get()->*operation)();
        };
    };
    Arkiv = MainMenu->addMenu(QStringLiteral("&Arkiv"));
    Arkiv->setObjectName(QStringLiteral("Arkiv"));
    Genereradokument1 = item(Arkiv, "Genereradokument1", QStringLiteral("S&kriv ut..."), {}, 1107,
                             QStringLiteral("Genererar dokument."), &TFormTid::Genereradokument1Click);
    Arkiv->addSeparator();
    Avsluta1 = item(Arkiv, "Avsluta1", QStringLiteral("&Stäng"), {}, 1109,
                    QStringLiteral("Avslutar tidredovisningen."), &TFormTid::Avsluta1Click);
    Redigera = MainMenu->addMenu(QStringLiteral("&Redigera"));
    Redigera->setObjectName(QStringLiteral("Redigera"));
    connect(Redigera, &QMenu::aboutToShow, this, [this] { RedigeraClick(); });
    Addera1 = item(Redigera, "Addera1", QStringLiteral("&Addera"), QKeySequence(Qt::CTRL | Qt::Key_Q), 1206,
                   QStringLiteral("Lägger till en rad."), &TFormTid::Addera1Click);
    Radera1 = item(Redigera, "Radera1", QStringLiteral("Ra&dera"), QKeySequence(Qt::CTRL | Qt::Key_W), 1207,
                   QStringLiteral("Tar bort en rad."), nullptr);
    Redigera1 = item(Redigera, "Redigera1", QStringLiteral("R&edigera"), QKeySequence(Qt::CTRL | Qt::Key_E),
                     1208, QStringLiteral("Sätter aktiv rad i editeringsläge."), nullptr);
    Spara1 = item(Redigera, "Spara1", QStringLiteral("&Spara"), QKeySequence(Qt::CTRL | Qt::Key_S), 1209,
                  QStringLiteral("Spara ändringar."), nullptr);
    Angra1 = item(Redigera, "Angra1", QStringLiteral("Ång&ra"), QKeySequence(Qt::CTRL | Qt::Key_R), 1210,
                  QStringLiteral("Ångra ej sparade ändringar."), nullptr);
    Nasta1 = item(Redigera, "Nasta1", QStringLiteral("Nästa"), QKeySequence(Qt::CTRL | Qt::Key_Down), 0,
                  QStringLiteral("Gå till nästa rad i listan."), nullptr);
    Foregaende1 =
        item(Redigera, "Foregaende1", QStringLiteral("Föregående"), QKeySequence(Qt::CTRL | Qt::Key_Up), 0,
             QStringLiteral("Gå till föregående rad i listan."), nullptr);
    Redigera->addSeparator();
    Datum1 = item(Redigera, "Datum1", QStringLiteral("&Datum"), QKeySequence(Qt::Key_F5), 0,
                  QStringLiteral("Infogar dagens datum."), &TFormTid::Datum1Click);
    Redigera->addSeparator();
    Nytimtaxa = item(Redigera, "Nytimtaxa", QStringLiteral("&Uppdatera timtaxa"), {}, 0,
                     QStringLiteral("Uppdatera markerade rader med ny timtaxa"), &TFormTid::NytimtaxaClick);
    // The row commands of the same names, on the table.
    const std::pair<QAction*, void (TDataSet::*)()> tableCommands[] = {
        {Radera1, &TDataSet::Delete}, {Redigera1, &TDataSet::Edit}, {Spara1, &TDataSet::Post},
        {Angra1, &TDataSet::Cancel},  {Nasta1, &TDataSet::Next},    {Foregaende1, &TDataSet::Prior}};
    for (const auto& [action, operation] : tableCommands)
        connect(action, &QAction::triggered, this, [this, command = onTable(operation)] { Run(command); });
    Hjalp = MainMenu->addAction(QStringLiteral("&Hjälp"));
    Hjalp->setObjectName(QStringLiteral("Hjalp"));
    Hjalp->setStatusTip(QStringLiteral("Visar hjälpen."));
    connect(Hjalp, &QAction::triggered, this, [this] { HjalpClick(); });

    // Top panel: navigator and rate.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 6, 4);
    DBNavigator1 = new TDBNavigator(top);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
    DBNavigator1->SetHints(
        {QStringLiteral("Första|Gå till första raden"), QStringLiteral("Föregående|Gå till föregående rad"),
         QStringLiteral("Nästa|Gå till nästa rad"), QStringLiteral("Sista|Gå till sista raden"),
         QStringLiteral("Addera|Lägge till en rad"), QStringLiteral("Radera|Ta bort en rad"),
         QStringLiteral("Redigera|Ändra en rad"), QStringLiteral("Spara|Spara aktuella ändringar"),
         QStringLiteral("Ångra|Ångra ej sparade ändringar")});
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetDataSource(DataSourceTid.get());
    topLayout->addWidget(DBNavigator1);
    topLayout->addStretch(1);
    auto* rateLabel = new QLabel(QStringLiteral("Timtaxa"), top);
    topLayout->addWidget(rateLabel);
    NumericEditTimTaxa = new TNumericEdit(top);
    NumericEditTimTaxa->setObjectName(QStringLiteral("NumericEditTimTaxa"));
    NumericEditTimTaxa->SetDisplayFormat(QStringLiteral("#,##0"));
    // The rate is kept as a whole number: one that does not fit is refused as the field refuses
    // any text that is no number.
    NumericEditTimTaxa->SetMinValue(-INT_MAX);
    NumericEditTimTaxa->SetMaxValue(INT_MAX);
    NumericEditTimTaxa->setFixedWidth(80);
    rateLabel->setBuddy(NumericEditTimTaxa);
    topLayout->addWidget(NumericEditTimTaxa);

    DBGridTid = new TDBGrid(this);
    DBGridTid->setObjectName(QStringLiteral("DBGridTid"));
    DBGridTid->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize |
                          dgColLines | dgRowLines | dgTabs | dgCancelOnExit | dgMultiSelect);
    DBGridTid->SetDataSource(DataSourceTid.get());

    // Bottom panel: new row and total.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 4, 6, 4);
    BitBtn2 = new QPushButton(QStringLiteral("&Ny"), bottom);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Run([this] { Addera1Click(); }); });
    bottomLayout->addWidget(BitBtn2);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(new QLabel(QStringLiteral("Tot summa"), bottom));
    EditSumma = new TNumericEdit(bottom);
    EditSumma->setObjectName(QStringLiteral("EditSumma"));
    EditSumma->SetDisplayFormat(QStringLiteral("#,##0"));
    EditSumma->setFocusPolicy(Qt::ClickFocus);
    EditSumma->setFixedWidth(100);
    bottomLayout->addWidget(EditSumma);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(top);
    layout->addWidget(DBGridTid, 1);
    layout->addWidget(bottom);
    resize(565, 422 + MainMenu->sizeHint().height());

    setTabOrder(NumericEditTimTaxa, DBGridTid);
    setTabOrder(DBGridTid, BitBtn2);

    NumericEditTimTaxa->SetNumber(AppSettings ? AppSettings->GetTimtaxa() : 0);
    SetKeyPreview(true);
    OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
}

TFormTid::~TFormTid()
{
    // A window freed while shown hides only after this part of it is gone: its last post and the
    // rate's storing happen here.
    if (TableTid->Active())
        FormHide();
    DataSourceTid->SetDataSet(nullptr);
}

void TFormTid::Run(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        ReportDataError();
    }
}

// ---- Table ---------------------------------------------------------------------------------------

void TFormTid::OpenTidTable()
{
    TableTid->Open();
    CalcTotal();
    WidenToColumns();
    FitGridColumns(DBGridTid, -1);
}

void TFormTid::WidenToColumns()
{
    // The columns are as wide as so many characters of the screen's font. A window opened narrower
    // than they need is widened, within the screen, so that fitting them to the window does not
    // cut the dates and the amounts.
    const int count = DBGridTid->ColumnCount();
    if (count == 0)
        return;
    std::vector<int> widths;
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        widths.push_back(DBGridTid->ColumnWidth(i));
        if (widths.back() > widths[size_t(widest)])
            widest = i;
    }
    const int shortfall =
        widths[size_t(widest)] - FitColumnWidths(widths, widest, GridFitMetrics(DBGridTid))[size_t(widest)];
    if (shortfall <= 0)
        return;
    int wanted = width() + shortfall;
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

void TFormTid::SaveTidTable()
{
    // What was typed is posted; a new row that nothing was typed into is not kept as an empty
    // entry of the log and the report.
    if (TableTid->Active() && Editing(TableTid.get()))
        TableTid->CheckBrowseMode();
}

void TFormTid::CloseTidTable()
{
    SaveTidTable();
    if (TableTid->Active())
        TableTid->Close();
}

void TFormTid::TableTidNewRecord(TDataSet*)
{
    TableTidID->SetAsInteger(GetNextID());
}

void TFormTid::CalcRowSum()
{
    const double rate = NumericEditTimTaxa->GetValue();
    const double amount = RoundHalfEven(rate / 60 * TableTidMinuter->AsFloat() + TableTidUtlagg->AsFloat());
    // Within the bounds of the rate, the minutes and the outlay this cannot happen; should it,
    // the row keeps its amount rather than take one that is no number.
    if (!std::isfinite(amount))
        throw EDatabaseError(QStringLiteral("Beloppet för raden kan inte räknas ut av Minuter och Timtaxa."),
                             dbeInvalidValue);
    Pricing = true;
    try {
        TableTidSumma->SetAsFloat(amount);
    } catch (...) {
        Pricing = false;
        throw;
    }
    Pricing = false;
}

void TFormTid::CalcTotal()
{
    TDataSet* table = TableTid.get();
    double total = 0;
    table->DisableControls();
    try {
        TBookmark current = table->GetBookmark();
        table->First();
        while (!table->Eof()) {
            total += TableTidSumma->AsFloat();
            table->Next();
        }
        // A new row that nothing was typed into is gone after the walk.
        if (table->BookmarkValid(current))
            table->GotoBookmark(current);
        else
            table->First();
    } catch (...) {
        table->EnableControls();
        throw;
    }
    table->EnableControls();
    EditSumma->SetValue(total);
}

void TFormTid::TableTidMinuterChange(TField*)
{
    CalcRowSum();
    CalcTotal();
}

void TFormTid::TableTidUtlaggChange(TField*)
{
    CalcRowSum();
    CalcTotal();
}

void TFormTid::TableTidBeforeDelete(TDataSet*)
{
    if (!ConfirmDeleteRow())
        Abort();
}

void TFormTid::TableTidAfterDelete(TDataSet*)
{
    CalcTotal();
}

// ---- Window --------------------------------------------------------------------------------------

void TFormTid::showEvent(QShowEvent* event)
{
    TFormEx::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormTid::hideEvent(QHideEvent* event)
{
    TFormEx::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TFormTid::resizeEvent(QResizeEvent* event)
{
    TFormEx::resizeEvent(event);
    if (TableTid->Active())
        FitGridColumns(DBGridTid, 1);
}

void TFormTid::FormShow()
{
    OpenTidTable();
    DBGridTid->setFocus(Qt::OtherFocusReason);
}

void TFormTid::FormHide()
{
    Run([this] { CloseTidTable(); });
    Run([this] { StoreRate(); });
}

bool TFormTid::RefuseTypedRate()
{
    // A rate still being typed that the field would refuse is refused here too, with the field's
    // own message; it would otherwise be cut to a rate that nobody typed.
    return NumericEditTimTaxa->RefuseTypedText();
}

void TFormTid::StoreRate()
{
    // Left with the window, a refused rate is dropped as Esc drops it: the rate last accepted is
    // stored, not the typed one cut to the field's bounds.
    if (NumericEditTimTaxa->TypedTextRefused())
        NumericEditTimTaxa->DropTypedText();
    if (AppSettings)
        AppSettings->SetTimtaxa(NumericEditTimTaxa->GetNumber());
}

// ---- Commands ------------------------------------------------------------------------------------

void TFormTid::RedigeraClick()
{
    const TDataSet* table = TableTid.get();
    const bool active = table->Active();
    const bool editing = active && Editing(table);
    Redigera1->setEnabled(!editing);
    Spara1->setEnabled(editing);
    Angra1->setEnabled(editing);
    Radera1->setEnabled(active && table->State() == dsBrowse && !table->IsEmpty());
}

void TFormTid::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    if (Key == 0)
        return;
    const QKeySequence key(QKeyCombination(Shift & ~Qt::KeypadModifier, Qt::Key(Key)));
    for (QMenu* menu : {Arkiv, Redigera}) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->shortcut() != key)
                continue;
            // The menu's own click comes first, so that its keys obey the enabling.
            if (menu == Redigera)
                RedigeraClick();
            if (action->isEnabled())
                action->trigger();
            Key = 0;
            return;
        }
    }
}

void TFormTid::Addera1Click()
{
    TableTid->Append();
    DBGridTid->setFocus(Qt::OtherFocusReason);
    DBGridTid->SetSelectedIndex(0);
}

void TFormTid::Datum1Click()
{
    if (DBGridTid->SelectedIndex() != 0)
        return;
    TDataSet* table = TableTid.get();
    // What is being typed in a cell goes into the row first, so that it cannot overwrite the date.
    if (Editing(table))
        table->UpdateRecord();
    if (table->State() == dsBrowse)
        table->Edit();
    TableTidDatum->SetAsString(QDate::currentDate().toString(AppFormatSettings.ShortDateFormat));
}

void TFormTid::NytimtaxaClick()
{
    if (RefuseTypedRate())
        return;
    TNumericEdit* edit = NumericEditTimTaxa;
    const QString text = edit->text().trimmed();
    bool whole = false;
    int rate = text.toInt(&whole);
    if (!whole)
        rate = edit->GetNumber();
    edit->SetValue(rate);

    TDataSet* table = TableTid.get();
    const QList<TBookmark> selected = DBGridTid->SelectedRows();
    try {
        for (const TBookmark& row : selected) {
            // A marked new row that nothing was typed into is gone once the cursor has left it.
            if (!table->BookmarkValid(row))
                continue;
            table->GotoBookmark(row);
            table->Edit();
            try {
                CalcRowSum();
                table->Post();
            } catch (...) {
                // A row that cannot be saved keeps the amount it has in the file.
                table->Cancel();
                throw;
            }
        }
    } catch (...) {
        // The rows priced before the failure are in the file: the total counts them. Should the
        // count fail as well, the first failure is the one reported.
        try {
            CalcTotal();
        } catch (...) {
        }
        throw;
    }
    CalcTotal();
}

void TFormTid::Avsluta1Click()
{
    if (RefuseTypedRate())
        return;
    CloseTidTable();
    StoreRate();
    close();
}

void TFormTid::Genereradokument1Click()
{
    // The report reads the rate from the setting.
    if (RefuseTypedRate())
        return;
    SaveTidTable();
    StoreRate();
    const QString Template =
        AppendPath(AppSettings->GetMallar(), QStringLiteral("Skiftra/Tidredovisning.rtf"));
    const QString Output = AppendPath(AppSettings->GetTmp(), QStringLiteral("tmp.rtf"));
    // A report that could not be saved has been reported; the file there is the one made before.
    if (MakeTimeReport(Output, Template))
        OpenInWordProcessor(Output);
}

bool TFormTid::MakeTimeReport(const QString& Output, const QString& Template)
{
    // The merge reads the posted rows of Tid from the case file itself and reports the failure of
    // each of its stages on its own.
    return TFormOrd().CreateDocFromTemplate(Output, Template);
}

void TFormTid::HjalpClick()
{
    ShowHelpTopic(22);
}
