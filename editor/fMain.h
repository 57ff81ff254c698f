#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QKeyEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TAppExec;
class TDataSet;
class TDBNavigator;
class TFrameArendeuppgifter;
class TFrameArendeuppgifterI;
class TFrameArendeuppgifterS;
class TFrameLott;
class TFramePersonuppgifter;
class TFrameStart;
class TKeyDispatch;
class TListFrame;
class TPageFrame;
class TWindowMessageFilter;

// The entries of a recent-files list ("Skiftra.mru"), one a line, in order; none when the file
// cannot be read.
QStringList ReadRecentFiles(const QString& listFile);

// The main window: menus, toolbar, navigation tree, pages and status bar, and the case-file
// operations on the one open case.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* owner = nullptr);
    ~TFormMain() override;

    // The status bar's first panel.
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The case-file operations.
    void OpenDatabase(const QString& F);
    void SaveDatabase();
    void CloseDatabase();

    // The case state, read by the pages and dialogs.
    bool IsDatabaseOpen() const { return DatabaseOpen; }
    QString CaseFileName() const { return DatabaseName; }
    QString CaseShortName() const { return ShortDatabaseName; }
    bool IsUntitled() const { return IsNewFileName; }
    QString UserDataDir() const { return StartDir; }

    // Menu items.
    QMenu* mFile = nullptr;
    QAction* mNew = nullptr;
    QAction* mOpen = nullptr;
    QAction* mClose = nullptr;
    QAction* mSave = nullptr;
    QAction* mSaveAs = nullptr;
    QAction* mMRU_Start = nullptr;
    QAction* mMRU_Stop = nullptr;
    QAction* mPrint = nullptr;
    QAction* MenuItem9 = nullptr;
    QAction* mExit = nullptr;
    QMenu* mEdit = nullptr;
    QAction* mUndo = nullptr;
    QAction* mCut = nullptr;
    QAction* mCopy = nullptr;
    QAction* mPaste = nullptr;
    QAction* mDel = nullptr;
    QAction* N4 = nullptr;
    QMenu* mRow = nullptr;
    QAction* mRowAdd = nullptr;
    QAction* mRowDel = nullptr;
    QAction* mRowEdit = nullptr;
    QAction* mRowSave = nullptr;
    QAction* mRowUndo = nullptr;
    QAction* N5 = nullptr;
    QAction* mRowNext = nullptr;
    QAction* mRowPrev = nullptr;
    QAction* N3 = nullptr;
    QAction* mDate = nullptr;
    QMenu* mTools = nullptr;
    QAction* Adresser1 = nullptr;
    QAction* mNote = nullptr;
    QAction* mTime = nullptr;
    QAction* N1 = nullptr;
    QAction* mCalc = nullptr;
    QAction* mWord = nullptr;
    QAction* N16 = nullptr;
    QAction* mMallar = nullptr;
    QAction* mSettings = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mHelpIndex = nullptr;
    QAction* mNyheter = nullptr;
    QAction* mSupport = nullptr;
    QAction* N10 = nullptr;
    QAction* mOm = nullptr;

    // Toolbar.
    QWidget* PanelToolbar = nullptr;
    QToolButton* SpeedButtonNew = nullptr;
    QToolButton* SpeedButtonOpen = nullptr;
    QToolButton* SpeedButtonSave = nullptr;
    QToolButton* SpeedButtonDoc = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    QToolButton* SpeedButtonNote = nullptr;
    QToolButton* SpeedButtonMini = nullptr;

    // Body.
    QSplitter* SplitterLeft = nullptr;
    QTreeWidget* TreeView = nullptr;
    QStackedWidget* PageControl = nullptr;
    TFrameStart* FrameStart1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // Start
    QWidget* TabSheet3 = nullptr;  // Personuppgifter
    QWidget* TabSheet2 = nullptr;  // Ärendeuppgifter
    QWidget* TabSheet4 = nullptr;  // Tillgångar
    QWidget* TabSheet5 = nullptr;  // Skulder
    QWidget* TabSheet6 = nullptr;  // Sammanställning
    QWidget* TabSheet7 = nullptr;  // Beräkning
    QWidget* TabSheet12 = nullptr; // Lottläggning
    QLabel* StatusPanel = nullptr;

    // The pages' frames.
    TFramePersonuppgifter* FramePersonuppgifter1 = nullptr;
    QLabel* Panel1 = nullptr; // the case-details page's heading
    TFrameArendeuppgifter* FrameArendeuppgifter = nullptr;
    TFrameArendeuppgifterS* FrameArendeuppgifterS = nullptr;
    TFrameArendeuppgifterI* FrameArendeuppgifterI = nullptr;
    // The asset, debt, summary, calculation and lot pages, each placed on its page when it is
    // built; until then the page stays empty.
    TListFrame* FrameTillg1 = nullptr;
    TListFrame* FrameSkuld1 = nullptr;
    TPageFrame* FrameSammanstallning1 = nullptr;
    TPageFrame* FrameBerakning1 = nullptr;
    TFrameLott* FrameLott1 = nullptr;

    // The keyboard of the window (and of the windows that share its menu).
    TKeyDispatch* KeyDispatch = nullptr;
    // Settles a run of moves in the tree before the page changes.
    QTimer* TreeChangeDelay = nullptr;

    TAppExec* AppExecCalc = nullptr;
    TAppExec* AppExecMallar = nullptr;

    // The recent-file items of the File menu, in order (between mMRU_Start and mMRU_Stop).
    QList<QAction*> RecentFileItems() const;

    // Commands.
    void mNewClick();
    void mOpenClick();
    void mCloseClick();
    void mSaveClick();
    void mSaveAsClick();
    void mPrintClick();
    void mExitClick();
    void mTimeClick();
    void mNoteClick();
    void mAdresserClick();
    void mSettingsClick();
    void mOmClick();
    void mCalkClick();
    void mMallarClick();
    void mWordClick();
    void mNyheterClick();
    void mSupportClick();
    void mHelpTextClick();
    void FrameStart1StartLabelClick(QObject* Sender);

    // Navigation.
    void TreeViewChange(QTreeWidgetItem* Node);
    void TabSheet6Show();
    void TabSheet7Show();
    void TabSheet12Show();
    void NameEditExit();
    void FramePersonuppgifter1DBComboBoxCivilIDExit();
    // The tree's nodes by their place in the full top-down order, children included.
    int NodeIndex(const QTreeWidgetItem* Node) const;
    QTreeWidgetItem* NodeAt(int Index) const;

    // The row commands, on the list of the record navigator, and their enabling rule.
    void mRowClick();
    void mRowAddClick();
    void mRowDelClick();
    void mRowEditClick();
    void mRowSaveClick();
    void mRowUndoClick();
    void mRowNextClick();
    void mRowPrevClick();

    // The Edit menu's other commands, on the focused control.
    void mUndoClick();
    void mCutClick();
    void mCopyClick();
    void mPasteClick();
    void mDelClick();
    void mDateClick();

    // The window's own keys, after the menu and before the focused control; true uses the key up.
    bool FormKeyDown(QKeyEvent* Key);

    // The calculator's hand-back: pastes the clipboard's text into the focused edit. Only the
    // calculator that this window started and that still runs is listened to.
    void CalculatorMessage();

    // The address of the support page.
    static QString SupportUrl();

    // A conversion of an older case of at least this many rows shows its progress in a window.
    static constexpr qint64 ConversionProgressRows = 2000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creation and showing of the window.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // After an error while closing: whether the window may close all the same.
    bool CloseWithoutSaving();
    void FormDestroy();
    void CreateMenus();
    void CreateToolbar();
    void CreateBody();
    void CreatePages();
    void CreateNavigation();

    // Case files.
    bool ConfirmSaveNew();
    void SaveDatabaseAs();
    void SetTablesActive(bool Active);
    QList<TDataSet*> CaseTables() const;
    void UpdateMRU(const QString& F);
    QString DefaultCaseFileName();
    void PostTables();
    void OpenFailed(const QString& message);
    void ConvertDatabase();
    void UpdatePartyNames();
    void ChooseCaseDetailsFrame();
    // Runs a command of a menu item or button; an error it raises is shown here, before it could
    // pass through the toolkit's signal code.
    void RunCommand(void (TFormMain::*handler)());
    // The mouse in the tree: true when the event is used up.
    bool TreeViewMouse(QEvent* event);
    // The dataset the row commands work on, or nullptr while they must do nothing.
    TDataSet* RowDataSet() const;
    bool NavigatorListShown() const;
    // Focuses the first control of the page that Tab can reach.
    void FocusFirstControl(QWidget* Page);
    TPageFrame* ShownPageFrame() const;
    void ShowCase();
    void OpenFromMenu(QAction* item);
    // The help context of the control that F1 asks about.
    int HelpKeyContext();

    bool EnterAsTab = false;
    quint32 MivraMessage = 0;
    QString DatabaseName;
    bool DatabaseOpen = false;
    QString ShortDatabaseName;
    QString StartDir;
    bool IsNewFileName = false;
    bool Shown = false;
    bool Closed = false;
    // An open lets the window repaint part way; a close request that arrives meanwhile waits until
    // the open is done.
    int Opening = 0;
    bool CloseRequested = false;
    TWindowMessageFilter* MivraFilter = nullptr;
    // The control a menu bar took the keyboard from (Alt, or a menu's access key): it keeps its
    // help topic while the menu bar holds the focus.
    QPointer<QWidget> MenuBarFocusFrom;
};

extern TFormMain* FormMain;

// The case named on the command line: the arguments after the program name joined by one blank.
QString CommandLineCaseName(const QStringList& arguments);
