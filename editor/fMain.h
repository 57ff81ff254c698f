#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TAppExec;
class TDataSet;
class TDBNavigator;
class TFrameStart;
class TWindowMessageFilter;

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

    // The calculator's hand-back: pastes the clipboard's text into the focused edit. Only the
    // calculator that this window started and that still runs is listened to.
    void CalculatorMessage();

    // The address of the support page.
    static QString SupportUrl();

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
    void FormDestroy();
    void CreateMenus();
    void CreateToolbar();
    void CreateBody();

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
    void ShowCase();
    void OpenFromMenu(QAction* item);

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
};

extern TFormMain* FormMain;

// The case named on the command line: the arguments after the program name joined by one blank.
QString CommandLineCaseName(const QStringList& arguments);
