// The main window's navigation: the tree and the page each node shows, the choice of the
// case-details frame, the parties' call names, the record navigator's list and the row commands,
// the Edit menu, and the window's own keys.
#include "editor/fMain.h"

#include "casedb/fDataModule.h"
#include "controls/DBEditDateTimePicker.h"
#include "controls/Dbnumcom.h"
#include "editor/fArendeuppgifter.h"
#include "editor/fArendeuppgifterI.h"
#include "editor/fArendeuppgifterS.h"
#include "editor/fLott.h"
#include "editor/fPersonuppgifter.h"
#include "editor/KeyDispatch.h"
#include "editor/PageFrames.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/desktop/Application.h"
#include "platform/format/Format.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The nodes by their place in the full top-down order, children included.
const int NodePersons = 0;
const int NodeDetails = 1;
const int NodeAssets = 2;
const int NodeLastAsset = 6;
const int NodeDebts = 7;
const int NodeLastDebt = 11;
const int NodeSummary = 12;
const int NodeCalculation = 13;
const int NodeLots = 14;

const int PagePersons = 1;
const int PageDetails = 2;
const int PageAssets = 3;
const int PageDebts = 4;
const int PageSummary = 5;
const int PageCalculation = 6;
const int PageLots = 7;

const int CivilSambo = 3;

// A whole number from a field of the case row: null reads as 0, a value that is no whole number
// as Bad.
int FieldInteger(TField* Field, int Bad)
{
    try {
        if (!Field || Field->IsNull())
            return 0;
        bool ok = false;
        const int value = Field->AsString().trimmed().toInt(&ok);
        return ok ? value : Bad;
    } catch (const std::exception&) {
        return Bad;
    }
}

// The call name of a party, without surrounding blanks; empty while the party has no row.
QString CallName(TDataSet* Table, TField* Field)
{
    if (!Table || !Field || !Table->Active() || Table->IsEmpty())
        return QString();
    return Field->AsString().trimmed();
}

QTreeWidgetItem* TopNode(QTreeWidgetItem* Node)
{
    while (Node && Node->parent())
        Node = Node->parent();
    return Node;
}

bool IsMemo(const QWidget* Control)
{
    return qobject_cast<const QPlainTextEdit*>(Control) || qobject_cast<const QTextEdit*>(Control);
}

bool IsEdit(const QWidget* Control)
{
    return qobject_cast<const QLineEdit*>(Control) || IsMemo(Control);
}

bool HasSelectedText(QWidget* Control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control))
        return edit->hasSelectedText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(Control))
        return memo->textCursor().hasSelection();
    if (auto* rich = qobject_cast<QTextEdit*>(Control))
        return rich->textCursor().hasSelection();
    return false;
}

} // namespace

// ---- Setting up ---------------------------------------------------------------------------------

void TFormMain::CreateNavigation()
{
    TreeChangeDelay = new QTimer(this);
    TreeChangeDelay->setObjectName(QStringLiteral("TreeChangeDelay"));
    TreeChangeDelay->setSingleShot(true);
    // A quick run of moves through the tree saves and changes the page once, for the last node.
    TreeChangeDelay->setInterval(50);
    connect(TreeChangeDelay, &QTimer::timeout, this, [this] { TreeViewChange(TreeView->currentItem()); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // One branch open at a time: the node chosen opens, the branch left closes.
                QTreeWidgetItem* left = TopNode(previous);
                if (left && left != TopNode(current)) {
                    left->setExpanded(false);
                    for (int i = 0; i < left->childCount(); ++i)
                        left->child(i)->setExpanded(false);
                }
                if (current && current->childCount() > 0)
                    current->setExpanded(true);
                TreeChangeDelay->start();
            });
    connect(PageControl, &QStackedWidget::currentChanged, this, [this](int index) {
        // A bound navigator's buttons act only while its list is shown; choosing a list node binds and
        // enables it again.
        if (DBNavigator->DataSource())
            DBNavigator->setEnabled(NavigatorListShown());
        if (index == PageSummary)
            TabSheet6Show();
        else if (index == PageCalculation)
            TabSheet7Show();
        else if (index == PageLots)
            TabSheet12Show();
    });

    connect(FramePersonuppgifter1->DBEdit2, &TDBEdit::OnExit, this, &TFormMain::NameEditExit);
    connect(FramePersonuppgifter1->DBEdit9, &TDBEdit::OnExit, this, &TFormMain::NameEditExit);
    connect(FramePersonuppgifter1->DBComboBoxCivilID, &TDBNumCombo::OnExit, this,
            &TFormMain::FramePersonuppgifter1DBComboBoxCivilIDExit);

    connect(mRow, &QMenu::aboutToShow, this, &TFormMain::mRowClick);
    auto command = [this](QAction* item, void (TFormMain::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    };
    command(mUndo, &TFormMain::mUndoClick);
    command(mCut, &TFormMain::mCutClick);
    command(mCopy, &TFormMain::mCopyClick);
    command(mPaste, &TFormMain::mPasteClick);
    command(mDel, &TFormMain::mDelClick);
    command(mRowAdd, &TFormMain::mRowAddClick);
    command(mRowDel, &TFormMain::mRowDelClick);
    command(mRowEdit, &TFormMain::mRowEditClick);
    command(mRowSave, &TFormMain::mRowSaveClick);
    command(mRowUndo, &TFormMain::mRowUndoClick);
    command(mRowNext, &TFormMain::mRowNextClick);
    command(mRowPrev, &TFormMain::mRowPrevClick);
    command(mDate, &TFormMain::mDateClick);

    KeyDispatch = new TKeyDispatch(this, menuBar());
    KeyDispatch->SetMenuClick(mRow, [this] { mRowClick(); });
    KeyDispatch->OnKeyDown = [this](QKeyEvent* Key) {
        return FormKeyDown(Key);
    };
}

// ---- The tree -------------------------------------------------------------------------------------

bool TFormMain::TreeViewMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The node under the pointer when the button goes down is the one chosen. Choosing it opens
        // and closes branches, which moves other nodes under the pointer: the rest of the click must
        // not choose again. A field that refuses its value has kept the focus: then the click
        // chooses nothing. (The window's own focus child, which is kept also while the window is
        // not the active one.)
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && focusWidget() == TreeView) {
            if (QTreeWidgetItem* node = TreeView->itemAt(mouse->position().toPoint()))
                TreeView->setCurrentItem(node);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::MouseMove:
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

int TFormMain::NodeIndex(const QTreeWidgetItem* Node) const
{
    int index = 0;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++index) {
        if (*it == Node)
            return index;
    }
    return -1;
}

QTreeWidgetItem* TFormMain::NodeAt(int Index) const
{
    if (Index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(TreeView);
    for (int i = 0; *it && i < Index; ++i)
        ++it;
    return *it;
}

void TFormMain::TreeViewChange(QTreeWidgetItem* Node)
{
    if (!DatabaseOpen || !Node)
        return;
    try {
        // Every move in the tree first stores all pending edits of the case.
        SaveDatabase();
        const int index = NodeIndex(Node);
        if (index == NodePersons) {
            PageControl->setCurrentIndex(PagePersons);
        } else if (index == NodeDetails) {
            PageControl->setCurrentIndex(PageDetails);
            ChooseCaseDetailsFrame();
        } else if (index >= NodeAssets && index <= NodeLastDebt) {
            const bool assets = index <= NodeLastAsset;
            PageControl->setCurrentIndex(assets ? PageAssets : PageDebts);
            if (TListFrame* list = assets ? FrameTillg1 : FrameSkuld1) {
                list->ShowFrame(TSumma(index - NodeAssets));
                DBNavigator->SetDataSource(list->ListDataSource());
                DBNavigator->setEnabled(true);
            }
        } else if (index == NodeSummary) {
            PageControl->setCurrentIndex(PageSummary);
        } else if (index == NodeCalculation) {
            PageControl->setCurrentIndex(PageCalculation);
        } else if (index == NodeLots) {
            PageControl->setCurrentIndex(PageLots);
        }
    } catch (...) {
        TApplication::HandleException();
    }
}

void TFormMain::ChooseCaseDetailsFrame()
{
    const int CivilID = FieldInteger(DM->TableSkfCivilID, 0);
    // A flag that is no number counts as neither value.
    const int UnderAktenskap = FieldInteger(DM->TableSkfUnderAktenskap, -1);
    if (CivilID <= 0)
        SetStatusText(QStringLiteral("Välj civilstånd först!"));
    const bool married = CivilID == 1 || CivilID == 2;
    FrameArendeuppgifter->setVisible(married && UnderAktenskap == 0);
    FrameArendeuppgifterI->setVisible(married && UnderAktenskap == 1);
    FrameArendeuppgifterS->setVisible(CivilID == CivilSambo);
    if (FrameArendeuppgifter->isVisibleTo(TabSheet2))
        FrameArendeuppgifter->ShowFrame();
}

void TFormMain::TabSheet6Show()
{
    if (FrameSammanstallning1)
        FrameSammanstallning1->ShowFrame();
}

void TFormMain::TabSheet7Show()
{
    if (FrameBerakning1)
        FrameBerakning1->ShowFrame();
}

void TFormMain::TabSheet12Show()
{
    if (FrameLott1)
        FrameLott1->ShowFrame();
}

// ---- The parties' call names ----------------------------------------------------------------------

void TFormMain::NameEditExit()
{
    UpdatePartyNames();
}

void TFormMain::FramePersonuppgifter1DBComboBoxCivilIDExit()
{
    UpdatePartyNames();
}

void TFormMain::UpdatePartyNames()
{
    const QString N1 = CallName(DM->TablePerson1, DM->TablePerson1Tilltal);
    const QString N2 = CallName(DM->TablePerson2, DM->TablePerson2Tilltal);
    // Until both parties have a call name, the texts set earlier stay.
    if (N1.isEmpty() || N2.isEmpty())
        return;
    const bool sambo = DM->TableSkf->Active() && FieldInteger(DM->TableSkfCivilID, 0) == CivilSambo;
    const QString F = sambo ? QStringLiteral("bob, ") : QStringLiteral("gg, ");
    const QString S = sambo ? QStringLiteral("öe, ") : QStringLiteral("ee, ");
    const QString texts[] = {F + N1, S + N1, F + N2, S + N2};
    for (int i = 0; i < 4; ++i) {
        if (QTreeWidgetItem* node = NodeAt(NodeAssets + 1 + i))
            node->setText(0, texts[i]);
        if (QTreeWidgetItem* node = NodeAt(NodeDebts + 1 + i))
            node->setText(0, texts[i]);
    }
    for (TPageFrame* page : {static_cast<TPageFrame*>(FrameSammanstallning1), FrameBerakning1,
                             static_cast<TPageFrame*>(FrameTillg1), static_cast<TPageFrame*>(FrameSkuld1)}) {
        if (page)
            page->PartyNamesChanged(N1, N2, F, S);
    }
}

// ---- The row commands ------------------------------------------------------------------------------

TDataSet* TFormMain::RowDataSet() const
{
    if (!DBNavigator->isEnabled())
        return nullptr;
    TDataSource* source = DBNavigator->DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return nullptr;
    return NavigatorListShown() ? dataSet : nullptr;
}

// The row commands and the navigator's buttons work on the list the user sees: only while the page
// of the navigator's list is the one shown. On any other page they would change rows out of sight.
bool TFormMain::NavigatorListShown() const
{
    TDataSource* source = DBNavigator->DataSource();
    QWidget* page = PageControl->currentWidget();
    return source && ((page == TabSheet4 && FrameTillg1 && FrameTillg1->ListDataSource() == source) ||
                      (page == TabSheet5 && FrameSkuld1 && FrameSkuld1->ListDataSource() == source));
}

void TFormMain::mRowClick()
{
    TDataSet* dataSet = RowDataSet();
    if (!dataSet)
        return;
    const TDataSetState state = dataSet->State();
    const bool editing = state == dsEdit || state == dsInsert;
    mRowEdit->setEnabled(!editing);
    mRowSave->setEnabled(editing);
    mRowUndo->setEnabled(editing);
    mRowDel->setEnabled(state == dsBrowse && !dataSet->IsEmpty());
}

void TFormMain::mRowAddClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Append();
        mRowClick();
        FocusFirstControl(PageControl->currentWidget());
    }
}

void TFormMain::mRowDelClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Delete();
        mRowClick();
    }
}

void TFormMain::mRowEditClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Edit();
        mRowClick();
    }
}

void TFormMain::mRowSaveClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Post();
        mRowClick();
    }
}

void TFormMain::mRowUndoClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Cancel();
        mRowClick();
    }
}

void TFormMain::mRowNextClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Next();
        mRowClick();
    }
}

void TFormMain::mRowPrevClick()
{
    if (TDataSet* dataSet = RowDataSet()) {
        dataSet->Prior();
        mRowClick();
    }
}

// ---- The Edit menu ----------------------------------------------------------------------------------

// The commands reach the focused control as its own keys would, so that a data-aware edit puts its
// record into editing before its text changes.
void TFormMain::mUndoClick()
{
    KeyDispatch->SendToControl(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
}

void TFormMain::mCutClick()
{
    KeyDispatch->SendToControl(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
}

void TFormMain::mCopyClick()
{
    KeyDispatch->SendToControl(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
}

void TFormMain::mPasteClick()
{
    KeyDispatch->SendToControl(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

void TFormMain::mDelClick()
{
    QWidget* active = QApplication::focusWidget();
    if (auto* picker = qobject_cast<TDBEditDateTimePicker*>(active)) {
        TField* field = picker->Field();
        TDataSource* source = picker->DataSource();
        if (!DatabaseOpen || !field || !source || !source->DataSet())
            return;
        const TDataSetState state = source->State();
        if (state != dsEdit && state != dsInsert)
            source->DataSet()->Edit();
        field->Clear();
        return;
    }
    // Clears the selected text only; without a selection nothing changes.
    if (HasSelectedText(active))
        KeyDispatch->SendToControl(active, Qt::Key_Delete);
}

void TFormMain::mDateClick()
{
    QWidget* active = QApplication::focusWidget();
    if (IsEdit(active)) {
        QGuiApplication::clipboard()->setText(
            QDate::currentDate().toString(AppFormatSettings.ShortDateFormat));
        KeyDispatch->SendToControl(active, Qt::Key_V, Qt::ControlModifier);
    }
    if (auto* picker = qobject_cast<TDBEditDateTimePicker*>(QApplication::focusWidget()))
        picker->SetDate(QDate::currentDate());
}

// ---- Keys ---------------------------------------------------------------------------------------------

void TFormMain::FocusFirstControl(QWidget* Page)
{
    if (!Page)
        return;
    for (QWidget* w = Page->nextInFocusChain(); w && w != Page; w = w->nextInFocusChain()) {
        if (Page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

TPageFrame* TFormMain::ShownPageFrame() const
{
    const int page = PageControl->currentIndex();
    if (page == PageAssets)
        return FrameTillg1;
    if (page == PageDebts)
        return FrameSkuld1;
    if (page == PageSummary)
        return FrameSammanstallning1;
    if (page == PageCalculation)
        return FrameBerakning1;
    if (page == PageLots)
        return FrameLott1;
    return nullptr;
}

bool TFormMain::FormKeyDown(QKeyEvent* Key)
{
    QWidget* active = QApplication::focusWidget();
    switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!EnterAsTab || IsMemo(active))
            return false;
        focusNextPrevChild(true);
        return true;
    case Qt::Key_F6: {
        TPageFrame* page = ShownPageFrame();
        if (page && active && PageControl->currentWidget()->isAncestorOf(active) && page->FocusNextPane())
            return true;
        if (active != TreeView)
            TreeView->setFocus(Qt::OtherFocusReason);
        else
            FocusFirstControl(PageControl->currentWidget());
        return true;
    }
    case Qt::Key_F7:
    case Qt::Key_F8:
        if (QTreeWidgetItem* node = TreeView->currentItem()) {
            const int index = NodeIndex(node) + (Key->key() == Qt::Key_F7 ? -1 : 1);
            if (QTreeWidgetItem* next = NodeAt(index))
                TreeView->setCurrentItem(next);
        }
        return false;
    case Qt::Key_Delete: {
        // Ctrl+Delete is the grid's own deletion, which asks first where the grid does.
        if (Key->modifiers() & Qt::ControlModifier)
            return false;
        const bool listGrid = active && ((FrameTillg1 && active == FrameTillg1->ListGrid()) ||
                                         (FrameSkuld1 && active == FrameSkuld1->ListGrid()));
        if (!listGrid || !mRowDel->isEnabled())
            return false;
        mRowDelClick();
        // The row is gone: the grid must not take the same key for the next row.
        return true;
    }
    default:
        return false;
    }
}
