#include "editor/fMain.h"

#include "casedb/fDataModule.h"
#include "documents/Fmake.h"
#include "documents/ordbehandlare.h"
#include "editor/Fabout.h"
#include "editor/fAdress.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fArendeuppgifterI.h"
#include "editor/fArendeuppgifterS.h"
#include "editor/fBerakning.h"
#include "editor/fLott.h"
#include "editor/Fnote.h"
#include "editor/fPersonuppgifter.h"
#include "editor/fSammanstallning.h"
#include "editor/fSettings.h"
#include "editor/fSkuld.h"
#include "editor/fStart.h"
#include "editor/fTid.h"
#include "editor/FTillg.h"
#include "editor/RunOnceUtils.h"
#include "foundation/AppExec.h"
#include "foundation/DirUtils.h"
#include "foundation/FormsEx.h"
#include "foundation/Global.h"
#include "foundation/Settings.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/NativeWindows.h"
#include "platform/desktop/Process.h"
#include "platform/format/Format.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TFormMain* FormMain = nullptr;

namespace {

// Hint texts hold the short part (the balloon) and the long part (the status text) apart by "|".
void SetHint(QWidget* control, const QString& shortHint, const QString& longHint)
{
    control->setToolTip(shortHint);
    control->setToolTipDuration(2000);
    control->setStatusTip(longHint);
}

QFont Tahoma11()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

} // namespace

QString CommandLineCaseName(const QStringList& arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

TFormMain::TFormMain(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(TApplication::Title());
    setFont(Tahoma11());
    setWindowIcon(QIcon(QStringLiteral(":/skiftra/icon64.png")));
    CreateMenus();
    // The designed client area lies below the menu bar.
    resize(851, 552 + menuBar()->sizeHint().height());
    CreateToolbar();
    CreateBody();
    CreatePages();
    CreateNavigation();
    AppExecCalc = new TAppExec(this);
    AppExecCalc->SetApplication(QStringLiteral("Mivra.exe"));
    AppExecMallar = new TAppExec(this);
    AppExecMallar->SetApplication(QStringLiteral("Tolvmall.exe"));
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

// ---- Layout ----------------------------------------------------------------------------------

void TFormMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                       int helpContext, const QString& hint, void (TFormMain::*handler)() = nullptr) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        action->setStatusTip(hint);
        if (helpContext)
            action->setProperty("HelpContext", helpContext);
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
        menu->addAction(action);
        return action;
    };
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };

    mFile = bar->addMenu(QStringLiteral("&Arkiv"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mNew = item(mFile, "mNew", QStringLiteral("&Ny..."), QKeySequence(Qt::CTRL | Qt::Key_N), 1101,
                QStringLiteral("Skapar en ny skiftra"), &TFormMain::mNewClick);
    mOpen = item(mFile, "mOpen", QStringLiteral("&Öppna..."), QKeySequence(Qt::CTRL | Qt::Key_O), 1102,
                 QStringLiteral("Öppnar en skiftra"), &TFormMain::mOpenClick);
    mClose = item(mFile, "mClose", QStringLiteral("S&täng"), {}, 1103,
                  QStringLiteral("Stänger öppnad skiftra"), &TFormMain::mCloseClick);
    mSave = item(mFile, "mSave", QStringLiteral("&Spara"), QKeySequence(Qt::CTRL | Qt::Key_S), 1105,
                 QStringLiteral("Sparar aktiv skiftra"), &TFormMain::mSaveClick);
    mSaveAs = item(mFile, "mSaveAs", QStringLiteral("Spara so&m..."), {}, 1105,
                   QStringLiteral("Sparar aktiv skiftra med nytt namn."), &TFormMain::mSaveAsClick);
    mMRU_Start = separator(mFile, "mMRU_Start");
    mMRU_Stop = separator(mFile, "mMRU_Stop");
    mPrint =
        item(mFile, "mPrint", QStringLiteral("Generera &dokument..."), QKeySequence(Qt::CTRL | Qt::Key_P),
             1107, QStringLiteral("Genererar dokument."), &TFormMain::mPrintClick);
    MenuItem9 = separator(mFile, "MenuItem9");
    mExit = item(mFile, "mExit", QStringLiteral("&Avsluta"), {}, 1109, QStringLiteral("Avslutar programmet."),
                 &TFormMain::mExitClick);

    // The Edit menu's commands act on the focused control and the shown list; the navigation
    // connects them.
    mEdit = bar->addMenu(QStringLiteral("&Redigera"));
    mEdit->setObjectName(QStringLiteral("mEdit"));
    mUndo = item(mEdit, "mUndo", QStringLiteral("&Ångra"), QKeySequence(Qt::CTRL | Qt::Key_Z), 0,
                 QStringLiteral("Ångra aktuell ändring."));
    mCut = item(mEdit, "mCut", QStringLiteral("&Klipp ut"), QKeySequence(Qt::CTRL | Qt::Key_X), 1201,
                QStringLiteral("Klipper ut markeringen och placerar den i Urklipp."));
    mCopy = item(mEdit, "mCopy", QStringLiteral("K&opiera"), QKeySequence(Qt::CTRL | Qt::Key_C), 1202,
                 QStringLiteral("Kopierar markeringen och placerar den i Urklipp."));
    mPaste = item(mEdit, "mPaste", QStringLiteral("K&listra in"), QKeySequence(Qt::CTRL | Qt::Key_V), 1203,
                  QStringLiteral("Infogar innehållet i Urklipp."));
    mDel = item(mEdit, "mDel", QStringLiteral("&Ta bort"), {}, 1204, QStringLiteral("Raderar markeringen."));
    N4 = separator(mEdit, "N4");
    mRow = mEdit->addMenu(QStringLiteral("&Rad"));
    mRow->setObjectName(QStringLiteral("mRow"));
    mRow->menuAction()->setObjectName(QStringLiteral("mRowItem"));
    mRow->menuAction()->setStatusTip(QStringLiteral("Funktioner för att hantera listan på aktuell sida."));
    mRow->menuAction()->setProperty("HelpContext", 1205);
    mRowAdd = item(mRow, "mRowAdd", QStringLiteral("&Addera"), QKeySequence(Qt::CTRL | Qt::Key_Q), 1206,
                   QStringLiteral("Lägger till en rad."));
    mRowDel = item(mRow, "mRowDel", QStringLiteral("Ra&dera"), QKeySequence(Qt::CTRL | Qt::Key_W), 1207,
                   QStringLiteral("Tar bort en rad."));
    mRowEdit = item(mRow, "mRowEdit", QStringLiteral("R&edigera"), QKeySequence(Qt::CTRL | Qt::Key_E), 1208,
                    QStringLiteral("Sätter aktiv rad i editeringsläge."));
    mRowSave = item(mRow, "mRowSave", QStringLiteral("&Spara"), QKeySequence(Qt::CTRL | Qt::Key_S), 1209,
                    QStringLiteral("Spara ändringar."));
    // Ctrl+S always saves the whole case: the row item only shows the key in its menu.
    mRowSave->setShortcutContext(Qt::WidgetShortcut);
    mRowUndo = item(mRow, "mRowUndo", QStringLiteral("Ång&ra"), QKeySequence(Qt::CTRL | Qt::Key_R), 1210,
                    QStringLiteral("Ångra ej sparade ändringar."));
    N5 = separator(mRow, "N5");
    mRowNext = item(mRow, "mRowNext", QStringLiteral("Nästa"), QKeySequence(Qt::CTRL | Qt::Key_Down), 0,
                    QStringLiteral("Gå till nästa rad i listan."));
    mRowPrev = item(mRow, "mRowPrev", QStringLiteral("Föregående"), QKeySequence(Qt::CTRL | Qt::Key_Up), 0,
                    QStringLiteral("Gå till föregående rad i listan."));
    N3 = separator(mEdit, "N3");
    mDate = item(mEdit, "mDate", QStringLiteral("&Datum"), QKeySequence(Qt::Key_F5), 0,
                 QStringLiteral("Infogar dagens datum."));

    mTools = bar->addMenu(QStringLiteral("&Verktyg"));
    mTools->setObjectName(QStringLiteral("mTools"));
    Adresser1 = item(mTools, "Adresser1", QStringLiteral("A&dresser"), {}, 0,
                     QStringLiteral("Adressregister"), &TFormMain::mAdresserClick);
    mNote = item(mTools, "mNote", QStringLiteral("&Anteckningsblock"), {}, 1501,
                 QStringLiteral("Anteckningar till aktiv bouppteckning."), &TFormMain::mNoteClick);
    mTime = item(mTools, "mTime", QStringLiteral("&Tidredovisning"), {}, 0,
                 QStringLiteral("Tidredovisning av timmar och utlägg för åtgärder."), &TFormMain::mTimeClick);
    N1 = separator(mTools, "N1");
    mCalc = item(mTools, "mCalc", QStringLiteral("&Kalkylator"), QKeySequence(Qt::CTRL | Qt::Key_K), 1503,
                 QStringLiteral("Aktiverar kalkylalorn."), &TFormMain::mCalkClick);
    mWord = item(mTools, "mWord", QStringLiteral("&Ordbehandlare"), {}, 0,
                 QStringLiteral("Aktiverar ordbehandlingsapplikation."), &TFormMain::mWordClick);
    N16 = separator(mTools, "N16");
    mMallar = item(mTools, "mMallar", QStringLiteral("&Mallar"), {}, 0, QStringLiteral("Hantering av mallar"),
                   &TFormMain::mMallarClick);
    mSettings = item(mTools, "mSettings", QStringLiteral("&Inställningar"), {}, 0,
                     QStringLiteral("Programinställningar."), &TFormMain::mSettingsClick);

    mHelp = bar->addMenu(QStringLiteral("&Hjälp"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    mHelpIndex = item(mHelp, "mHelpIndex", QStringLiteral("&Hjälptext"), {}, 0,
                      QStringLiteral("Visar hjälp om Veltrano Skiftra."), &TFormMain::mHelpTextClick);
    mNyheter = item(mHelp, "mNyheter", QStringLiteral("&Nyheter"), {}, 0,
                    QStringLiteral("Senaste nytt om programmet."), &TFormMain::mNyheterClick);
    mSupport = item(mHelp, "mSupport", QStringLiteral("S&upport"), {}, 0,
                    QStringLiteral("Support via internet"), &TFormMain::mSupportClick);
    N10 = separator(mHelp, "N10");
    mOm = item(mHelp, "mOm", QStringLiteral("&Om"), {}, 0,
               QStringLiteral("Visar programinformation och copyright-text."), &TFormMain::mOmClick);
}

void TFormMain::CreateToolbar()
{
    PanelToolbar = new QWidget(this);
    PanelToolbar->setObjectName(QStringLiteral("PanelToolbar"));
    PanelToolbar->setFixedHeight(27);
    SetHelpContext(PanelToolbar, 30);

    auto button = [this](const char* name, int x, const char* icon, const QString& shortHint,
                         const QString& longHint, void (TFormMain::*handler)()) {
        auto* b = new QToolButton(PanelToolbar);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setIconSize(QSize(18, 18));
        b->setGeometry(x, 2, 23, 23);
        SetHint(b, shortHint, longHint);
        connect(b, &QToolButton::clicked, this, [this, handler] { RunCommand(handler); });
        return b;
    };
    SpeedButtonNew = button("SpeedButtonNew", 8, ":/skiftra/new.png", QStringLiteral("Ny"),
                            QStringLiteral("Skapar en ny boutredning."), &TFormMain::mNewClick);
    SpeedButtonOpen = button("SpeedButtonOpen", 30, ":/skiftra/open.png", QStringLiteral("Öppna"),
                             QStringLiteral("Öppnar en boutredning."), &TFormMain::mOpenClick);
    SpeedButtonSave = button("SpeedButtonSave", 52, ":/skiftra/save.png", QStringLiteral("Spara"),
                             QStringLiteral("Sparar aktiv boutredning."), &TFormMain::mSaveClick);
    SpeedButtonDoc =
        button("SpeedButtonDoc", 80, ":/skiftra/document.png", QStringLiteral("Generera dokument"),
               QStringLiteral("Genererar dokument och aktivera ordbehandlaren."), &TFormMain::mPrintClick);
    SpeedButtonNote = button("SpeedButtonNote", 229, ":/skiftra/note.png", QStringLiteral("Anteckningsblock"),
                             QStringLiteral("Aktiverer anteckningsblocket."), &TFormMain::mNoteClick);
    SpeedButtonMini = button("SpeedButtonMini", 258, ":/skiftra/calculator.png", QStringLiteral("Kalkylator"),
                             QStringLiteral("Aktiverar kalkylatorn."), &TFormMain::mCalkClick);

    // The record navigator's place: insert, delete, edit, post and cancel on the list the tree
    // binds it to. Disabled and unbound until then.
    DBNavigator = new TDBNavigator(PanelToolbar);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetVisibleButtons({nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
    DBNavigator->SetHints({QStringLiteral("Addera|Lägger till en rad i listan på aktuell sida"),
                           QStringLiteral("Radera|Tar bort en rad ur listan på aktuell sida"),
                           QStringLiteral("Redigera|Ändra en rad i listan på aktuell sida"),
                           QStringLiteral("Spara|Spara aktuella ändringar"),
                           QStringLiteral("Ångra|Ångra ej sparade ändringar")});
    for (const TNavigateBtn nb : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
        DBNavigator->Button(nb)->setToolTipDuration(2000);
    DBNavigator->SetFlat(true);
    DBNavigator->setGeometry(108, 2, 115, 23);
    DBNavigator->setEnabled(false);
}

void TFormMain::CreateBody()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelToolbar);

    SplitterLeft = new QSplitter(Qt::Horizontal, central);
    SplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
    SplitterLeft->setHandleWidth(4);
    SplitterLeft->setChildrenCollapsible(false);

    TreeView = new QTreeWidget(SplitterLeft);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setRootIsDecorated(false);
    TreeView->setIndentation(19);
    TreeView->setFocusPolicy(Qt::ClickFocus);
    SetHelpContext(TreeView, 31);
    // The fifteen nodes; the navigation of the pages fills in what each one shows.
    const char* topNodes[] = {"Personuppgifter", "Ärendeuppgifter", "Tillgångar",  "Skulder",
                              "Sammanställning", "Beräkning",       "Lottläggning"};
    const char* classNodes[] = {"gg, P1", "ee, P1", "gg, P2", "ee, P2"};
    for (const char* text : topNodes) {
        auto* node = new QTreeWidgetItem(TreeView, QStringList{QString::fromUtf8(text)});
        if (qstrcmp(text, "Tillgångar") == 0 || qstrcmp(text, "Skulder") == 0) {
            for (const char* sub : classNodes)
                new QTreeWidgetItem(node, QStringList{QString::fromUtf8(sub)});
        }
    }

    PageControl = new QStackedWidget(SplitterLeft);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages stand on the window colour.
    QPalette pagePalette = PageControl->palette();
    pagePalette.setColor(QPalette::Window, pagePalette.color(QPalette::Base));
    PageControl->setPalette(pagePalette);
    PageControl->setAutoFillBackground(true);
    auto page = [this](const char* name) {
        auto* sheet = new QWidget(PageControl);
        sheet->setObjectName(QLatin1String(name));
        PageControl->addWidget(sheet);
        return sheet;
    };
    TabSheet1 = page("TabSheet1");
    TabSheet3 = page("TabSheet3");
    TabSheet2 = page("TabSheet2");
    TabSheet4 = page("TabSheet4");
    TabSheet5 = page("TabSheet5");
    TabSheet6 = page("TabSheet6");
    TabSheet7 = page("TabSheet7");
    TabSheet12 = page("TabSheet12");
    auto* startLayout = new QVBoxLayout(TabSheet1);
    startLayout->setContentsMargins(0, 0, 0, 0);
    FrameStart1 = new TFrameStart(TabSheet1);
    startLayout->addWidget(FrameStart1);
    const int pageHelp[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 1; i < PageControl->count(); ++i)
        SetHelpContext(PageControl->widget(i), pageHelp[i]);

    SplitterLeft->addWidget(TreeView);
    SplitterLeft->addWidget(PageControl);
    SplitterLeft->setSizes({209, 851 - 209 - 4});
    SplitterLeft->setStretchFactor(1, 1);
    layout->addWidget(SplitterLeft, 1);
    setCentralWidget(central);

    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel->setFixedWidth(500);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusPanel);

    connect(FrameStart1->Label103, &TStartLink::Click, this, &TFormMain::mNyheterClick);
    connect(FrameStart1->Label105, &TStartLink::Click, this, &TFormMain::mHelpTextClick);
    connect(FrameStart1->Label106, &TStartLink::Click, this, &TFormMain::mSettingsClick);
    connect(FrameStart1->Label109, &TStartLink::Click, this, &TFormMain::mSupportClick);
    connect(FrameStart1->Label26, &TStartLink::Click, this, &TFormMain::mOmClick);
    connect(FrameStart1->SpeedButton1, &QToolButton::clicked, this, &TFormMain::mOpenClick);
    connect(FrameStart1->SpeedButton2, &QToolButton::clicked, this, &TFormMain::mNewClick);
    for (TStartLink* label : {FrameStart1->StartLabel1, FrameStart1->StartLabel2, FrameStart1->StartLabel3})
        connect(label, &TStartLink::Click, this, [this, label] { FrameStart1StartLabelClick(label); });
}

void TFormMain::CreatePages()
{
    // The frames bind to the data module's tables as they are made.
    auto* personsLayout = new QVBoxLayout(TabSheet3);
    personsLayout->setContentsMargins(0, 0, 0, 0);
    FramePersonuppgifter1 = new TFramePersonuppgifter(TabSheet3);
    FramePersonuppgifter1->setObjectName(QStringLiteral("FramePersonuppgifter1"));
    personsLayout->addWidget(FramePersonuppgifter1);

    auto* detailsLayout = new QVBoxLayout(TabSheet2);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QLabel(QStringLiteral("Ärendeuppgifter"), TabSheet2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QFont headingFont = Panel1->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    Panel1->setFont(headingFont);
    Panel1->setStyleSheet(QStringLiteral("color: #000080;"));
    detailsLayout->addWidget(Panel1);
    FrameArendeuppgifter = new TFrameArendeuppgifter(TabSheet2);
    FrameArendeuppgifter->setObjectName(QStringLiteral("FrameArendeuppgifter"));
    FrameArendeuppgifterS = new TFrameArendeuppgifterS(TabSheet2);
    FrameArendeuppgifterS->setObjectName(QStringLiteral("FrameArendeuppgifterS"));
    FrameArendeuppgifterI = new TFrameArendeuppgifterI(TabSheet2);
    FrameArendeuppgifterI->setObjectName(QStringLiteral("FrameArendeuppgifterI"));
    // Hidden until the navigation chooses the one that fits the parties' relation.
    for (QWidget* frame :
         {static_cast<QWidget*>(FrameArendeuppgifter), static_cast<QWidget*>(FrameArendeuppgifterS),
          static_cast<QWidget*>(FrameArendeuppgifterI)}) {
        frame->hide();
        detailsLayout->addWidget(frame);
    }
    detailsLayout->addStretch();

    auto place = [](QWidget* page, QWidget* frame) {
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(frame);
    };
    auto* tillg = new TFrameTillg(TabSheet4);
    place(TabSheet4, tillg);
    FrameTillg1 = tillg;
    auto* skuld = new TFrameSkuld(TabSheet5);
    place(TabSheet5, skuld);
    FrameSkuld1 = skuld;
    auto* sammanstallning = new TFrameSammanstallning(TabSheet6);
    place(TabSheet6, sammanstallning);
    FrameSammanstallning1 = sammanstallning;
    auto* berakning = new TFrameBerakning(TabSheet7);
    place(TabSheet7, berakning);
    FrameBerakning1 = berakning;
    FrameLott1 = new TFrameLott(TabSheet12);
    place(TabSheet12, FrameLott1);
}

// ---- Creation, showing, closing ---------------------------------------------------------------

void TFormMain::FormCreate()
{
    SplitterLeft->handle(1)->hide();
    TreeView->hide();
    DatabaseOpen = false;
    DatabaseName.clear();

    StartDir = GetUserDataDir() + QLatin1Char('/');
    DM->ADOConnectionAdress->SetFileName(StartDir + QStringLiteral("Adress.was"));
    AppSettings = new TSettings(StartDir + QStringLiteral("Skiftra.ini"));
    AppSettings->SetExeDir(ProgramDir() + QLatin1Char('/'));
    EnterAsTab = AppSettings->GetEnterAsTab();
    SetFormPosition(AppSettings->GetDialogPos());
    AppFormatSettings.TwoDigitYearCenturyWindow = 89;

    MivraMessage = RegisterWindowMessage(QStringLiteral("MivraMessage"));
    HelpMessage = RegisterWindowMessage(QStringLiteral("QuarvHelp"));
    if (MivraMessage != 0) {
        MivraFilter = new TWindowMessageFilter(MivraMessage, this);
        connect(MivraFilter, &TWindowMessageFilter::Received, this, [this] { CalculatorMessage(); });
    }
    PageControl->setCurrentIndex(0);
    // F1 anywhere in the program, also in an open menu or a dialog, asks for help.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) && old && !qobject_cast<QMenuBar*>(old))
            MenuBarFocusFrom = old;
    });
}

int TFormMain::HelpKeyContext()
{
    // The topic is always that of the focused control, also when a menu item is highlighted: an
    // open menu holds the keyboard, but the control that had the focus in the window keeps its
    // topic, and so does the control that a menu bar took the keyboard from.
    QWidget* control = QApplication::focusWidget();
    if (QApplication::activePopupWidget()) {
        QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        control = window->focusWidget();
    }
    if (qobject_cast<QMenuBar*>(control) && MenuBarFocusFrom &&
        MenuBarFocusFrom->window() == control->window())
        control = MenuBarFocusFrom;
    // The nearest part around it with a help context, up to its window.
    for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int context = GetHelpContext(w))
            return context;
    }
    return 0;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView->viewport() && TreeViewMouse(event))
        return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        ShowHelpTopic(HelpKeyContext());
        return true;
    }
    // The hint of a control in any of the program's other windows (a dialog, the notes window)
    // is the status text too; it reaches here once no control on its way up has taken it.
    if (event->type() == QEvent::StatusTip && watched != this && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    // The window takes the keyboard when it first shows, also where no window manager hands it
    // the activation: an inactive window shows no hint balloons and takes no shortcuts.
    activateWindow();
    // After the window has been painted, so that the first-run box and a slow open come after it.
    QMetaObject::invokeMethod(this, &TFormMain::FormShow, Qt::QueuedConnection);
}

void TFormMain::FormShow()
{
    // A first run that fails (a settings file that cannot be written) shows its error; the case
    // named on the command line and the recent files are still there to work with.
    try {
        FirstRunSetup(this);
    } catch (...) {
        TApplication::HandleException();
    }
    const QString name = CommandLineCaseName(QCoreApplication::arguments());
    // The case is known by its full path from here on: the recent-files list must name this file
    // whatever folder the program starts in next time.
    // Anything under the name is opened, so that a folder or a FIFO is reported as no case file
    // rather than passed over without a word.
    if (!name.isEmpty() && QFileInfo::exists(name))
        OpenDatabase(QFileInfo(name).absoluteFilePath());
    else
        UpdateMRU(QString());
}

bool TFormMain::FormCloseQuery()
{
    return ConfirmSaveNew();
}

void TFormMain::FormClose()
{
    // Saving and closing come first, while the settings still stand: should either fail, the
    // window stays open and usable. The settings are released last.
    SaveDatabase();
    CloseDatabase();
    delete AppSettings;
    AppSettings = nullptr;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (Closed) {
        event->accept();
        return;
    }
    if (Opening > 0) {
        CloseRequested = true;
        event->ignore();
        return;
    }
    try {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        FormClose();
    } catch (...) {
        TApplication::HandleException();
        if (!CloseWithoutSaving()) {
            event->ignore();
            return;
        }
    }
    Closed = true;
    event->accept();
}

bool TFormMain::CloseWithoutSaving()
{
    // A case that could not be written (a read-only folder, a full disk) would refuse every later
    // attempt as well: the user may give up what could not be saved rather than be kept in the
    // program. A case closed already holds all of its work in its file; only the compaction
    // failed, and the error has been shown.
    if (DatabaseOpen) {
        const int answer = Dialogs().MessageDlg(
            this, TApplication::Title(),
            QStringLiteral("Skiftraen %1 kunde inte sparas. Vill du stänga utan att spara? Det som inte "
                           "kunde sparas går då förlorat.")
                .arg(ShortDatabaseName),
            TMsgDlgType::Warning, mbYes | mbNo, mbNo);
        if (answer != mrYes)
            return false;
        try {
            // Closing the tables drops their pending edits; a compaction that fails here changes
            // nothing in the file and is not worth a second box.
            CloseDatabase();
        } catch (...) {
        }
    }
    delete AppSettings;
    AppSettings = nullptr;
    return true;
}

void TFormMain::FormDestroy()
{
    try {
        SaveDatabase();
        CloseDatabase();
    } catch (...) {
        TApplication::HandleException();
    }
    if (!Closed) {
        delete AppSettings;
        AppSettings = nullptr;
    }
}

bool TFormMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The long part of the hint under the mouse, or of the highlighted menu item.
        SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TFormMain::SetStatusText(const QString& text)
{
    StatusPanel->setText(text);
}

QString TFormMain::StatusText() const
{
    return StatusPanel->text();
}

// ---- Commands ----------------------------------------------------------------------------------

void TFormMain::RunCommand(void (TFormMain::*handler)())
{
    try {
        (this->*handler)();
    } catch (...) {
        TApplication::HandleException();
    }
}

void TFormMain::mPrintClick()
{
    if (!DatabaseOpen) {
        Dialogs().Beep();
        return;
    }
    SaveDatabase();
    TFormMake dialog(this);
    dialog.exec();
}

void TFormMain::mTimeClick()
{
    if (!DatabaseOpen) {
        Dialogs().Beep();
        return;
    }
    TFormTid form(this);
    form.exec();
}

void TFormMain::mNoteClick()
{
    if (!DatabaseOpen) {
        Dialogs().Beep();
        return;
    }
    ShowNote(this);
}

void TFormMain::mAdresserClick()
{
    TFormAdress form(this);
    form.Execute();
}

void TFormMain::mSettingsClick()
{
    TFormSettings dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Dialogs made from now on take the new placement and size; this window itself keeps its own.
    SetFormPosition(AppSettings->GetDialogPos());
    SetFormScale(dialog.ComboBoxZoomDlg->currentIndex());
    EnterAsTab = AppSettings->GetEnterAsTab();
}

void TFormMain::mOmClick()
{
    TFormAbout dialog(this);
    dialog.exec();
}

void TFormMain::mExitClick()
{
    close();
}

void TFormMain::mCalkClick()
{
    AppExecCalc->SetParameters(QStringLiteral("/T Skiftra /W ") + QString::number(quint64(winId())));
    AppExecCalc->Execute();
}

void TFormMain::mMallarClick()
{
    AppExecMallar->Execute();
}

void TFormMain::mWordClick()
{
    OpenInWordProcessor(QString());
}

void TFormMain::mNyheterClick()
{
    OpenInWordProcessor(AppSettings->GetExeDir() + QStringLiteral("Nyheter.rtf"));
}

QString TFormMain::SupportUrl()
{
    return QStringLiteral("https://www.veltrano.se/skiftra/support");
}

void TFormMain::mSupportClick()
{
    QDesktopServices::openUrl(QUrl(SupportUrl()));
}

void TFormMain::mHelpTextClick()
{
    ShowHelpTopic(0);
}

void TFormMain::FrameStart1StartLabelClick(QObject* Sender)
{
    auto* label = qobject_cast<QLabel*>(Sender);
    // A label without an entry shows nothing and opens nothing; nor does a click that comes in
    // while a case opens.
    if (!label || label->toolTip().isEmpty() || Opening > 0)
        return;
    SaveDatabase();
    CloseDatabase();
    OpenDatabase(label->toolTip());
}

void TFormMain::CalculatorMessage()
{
    // The message carries nothing that says who sent it, so it is taken only while the
    // calculator this window started is running; from anyone else it is dropped.
    if (!AppExecCalc->GetRunning())
        return;
    QWidget* focused = QApplication::focusWidget();
    const QString text = QGuiApplication::clipboard()->text();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        if (!edit->isReadOnly())
            edit->insert(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
        if (!memo->isReadOnly())
            memo->insertPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(focused)) {
        if (!rich->isReadOnly())
            rich->insertPlainText(text);
    }
}
