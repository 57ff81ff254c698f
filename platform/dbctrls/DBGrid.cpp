#include "platform/dbctrls/DBGrid.h"

#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"
#include "platform/desktop/Dialogs.h"

#include <algorithm>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

// Tells the grid what happens to its dataset.
class TGridDataLink : public TDataLink
{
public:
    explicit TGridDataLink(TDBGrid* grid) : FGrid(grid) {}

protected:
    void ActiveChanged() override { FGrid->LinkActiveChanged(); }
    void DataSetChanged() override { FGrid->LinkDataSetChanged(); }
    void DataSetScrolled() override { FGrid->LinkScrolled(); }
    void RecordChanged(TField*) override { FGrid->LinkRecordChanged(); }
    void LayoutChanged() override { FGrid->LinkLayoutChanged(); }
    void EditingChanged() override { FGrid->LinkEditingChanged(); }
    void UpdateData() override { FGrid->LinkUpdateData(); }

private:
    TDBGrid* FGrid;
};

// The dataset's rows as a table model: one row per row passing the filter, one column per grid
// column, the display text through the field's display format and the edit text through its edit
// format.
class TDBGridModel : public QAbstractTableModel
{
public:
    explicit TDBGridModel(TDBGrid* grid) : QAbstractTableModel(grid), FGrid(grid) {}

    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void RowsChanged(int first, int last)
    {
        if (first <= last && columnCount() > 0)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
    void HeaderChanged()
    {
        if (rowCount() > 0)
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        const TDataSet* dataSet = FGrid->DataSet();
        return parent.isValid() || !dataSet ? 0 : dataSet->RecordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : FGrid->ColumnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
            return {};
        TField* field = FGrid->ColumnField(index.column());
        const TDataSet* dataSet = FGrid->DataSet();
        if (!field || !dataSet)
            return {};
        if (role == Qt::TextAlignmentRole) {
            const bool number = field->DataType() == ftInteger || field->DataType() == ftFloat;
            return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        const QVariant raw = dataSet->RowValue(index.row(), field->Index());
        return field->FormatValue(raw, role == Qt::DisplayRole);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return FGrid->FColumns.value(section).Title;
        // The row indicator: the current row, and whether it is being edited or is new.
        const TDataSet* dataSet = FGrid->DataSet();
        if (!dataSet || section != dataSet->RecNo() - 1)
            return QString();
        switch (dataSet->State()) {
        case dsInsert:
            return QStringLiteral("*");
        case dsEdit:
            return QStringLiteral("I");
        default:
            return QStringLiteral("\u25B8");
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TField* field = FGrid->ColumnField(index.column());
        if ((FGrid->FOptions & dgEditing) && !FGrid->FReadOnly && field && field->CanModify())
            result |= Qt::ItemIsEditable;
        return result;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        TDataSet* dataSet = FGrid->DataSet();
        TField* field = FGrid->ColumnField(index.column());
        if (!dataSet || !field || index.row() != dataSet->RecNo() - 1)
            return false;
        const QString text = value.toString();
        const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
        // An editor closed without a change leaves the row as it is.
        if (!editing && text == field->FormatValue(dataSet->RowValue(index.row(), field->Index()), false))
            return false;
        try {
            if (!FGrid->CanEditModify())
                return false;
            field->SetText(text);
        } catch (...) {
            // The cell is opened again with what the user typed once the error has been shown.
            FGrid->RejectEdit(index, text);
            ReportDataError();
            return false;
        }
        return true;
    }

private:
    TDBGrid* FGrid;
};

// Draws cells through the grid's drawing handler, and puts the row into editing when the user
// changes a cell's text.
class TDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        // Without dgAlwaysShowSelection the selection shows only while the grid has the focus; the
        // rows marked with dgMultiSelect always show, for they are what the next command acts on.
        const QWidget* focus = QApplication::focusWidget();
        const bool focused = focus && (focus == FGrid || FGrid->isAncestorOf(focus));
        if (!(FGrid->FOptions & (dgAlwaysShowSelection | dgMultiSelect)) && !focused)
            cell.state &= ~QStyle::State_Selected;
        if (!FGrid->OnDrawColumnCell) {
            QStyledItemDelegate::paint(painter, cell, index);
            return;
        }
        FGrid->OnDrawColumnCell(painter, cell, index);
    }

    void Draw(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            TField* field = FGrid->ColumnField(index.column());
            // The limit holds typing only: a stored text longer than the field's size is kept whole.
            if (field && field->DataType() == ftString && field->Size() > 0)
                line->setMaxLength(std::max(field->Size(), int(index.data(Qt::EditRole).toString().size())));
            QObject::connect(line, &QLineEdit::textEdited, line, [grid = FGrid, line](const QString& text) {
                TDataSet* dataSet = grid->DataSet();
                if (!dataSet)
                    return;
                if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
                    line->setProperty("dirty", true);
                    return;
                }
                // The first change of a cell puts the row into editing; a row that cannot be
                // edited keeps its text.
                const int cursor = line->cursorPosition();
                bool editing = false;
                try {
                    editing = grid->CanEditModify();
                } catch (...) {
                    ReportDataError();
                }
                if (!editing) {
                    line->setProperty("dirty", false);
                    Dialogs().Beep();
                    return;
                }
                line->setText(text);
                line->setCursorPosition(cursor);
                line->setProperty("dirty", true);
            });
        }
        return editor;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The open cell's editor covers the cell: a Ctrl+click or Shift+click on it marks its row
        // as one on any other cell does.
        if (event->type() == QEvent::MouseButtonPress && (FGrid->FOptions & dgMultiSelect)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int row = FGrid->currentIndex().row();
            if (mouse->button() == Qt::LeftButton && row >= 0 &&
                (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                FGrid->MarkAfterMove(row, row, mouse->modifiers());
        }
        // A character that cannot belong to a number beeps and goes no further.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* line = qobject_cast<QLineEdit*>(object);
            const QString text = key->text();
            if (line && !(key->modifiers() & Qt::ControlModifier) && !text.isEmpty() &&
                text.at(0).isPrint()) {
                const QModelIndex index = FGrid->currentIndex();
                for (const QChar c : text) {
                    if (!IsValidFieldChar(FGrid->ColumnField(index.column()), c)) {
                        Dialogs().Beep();
                        return true;
                    }
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // What the user typed is not overwritten by a refresh of the row.
        if (editor->property("dirty").toBool())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (!editor->property("dirty").toBool())
            return;
        editor->setProperty("dirty", false);
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TDBGrid* FGrid;
};

TDBGrid::TDBGrid(QWidget* owner) : QTableView(owner), FDataLink(std::make_unique<TGridDataLink>(this))
{
    FModel = new TDBGridModel(this);
    setModel(FModel);
    setItemDelegate(new TDBGridDelegate(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The indicator column is as narrow as the column fitting reckons with: 11 pixels and a line.
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // A column the user widens keeps its width for the column fitting.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column >= 0 && column < FColumns.size())
            FColumns[column].Width = width;
    });
    SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
               dgConfirmDelete | dgCancelOnExit);
    connect(qApp, &QApplication::focusChanged, this, &TDBGrid::FocusChanged);
}

TDBGrid::~TDBGrid()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TDBGrid::FocusChanged);
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    FDataLink->SetDataSource(source);
    LinkLayoutChanged();
}

TDataSet* TDBGrid::DataSet() const
{
    return FDataLink->Active() ? FDataLink->DataSet() : nullptr;
}

void TDBGrid::SetOptions(int options)
{
    FOptions = options;
    horizontalHeader()->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    horizontalHeader()->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setShowGrid(options & (dgColLines | dgRowLines));
    setTabKeyNavigation(options & dgTabs);
    setSelectionBehavior((options & dgRowSelect) ? QAbstractItemView::SelectRows
                                                 : QAbstractItemView::SelectItems);
    setSelectionMode((options & dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    if ((options & dgEditing) && !FReadOnly)
        setEditTriggers((options & dgAlwaysShowEditor)
                            ? QAbstractItemView::AllEditTriggers
                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->update();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    SetOptions(FOptions);
}

void TDBGrid::SetColumns(const QList<TColumn>& columns)
{
    FCustomColumns = true;
    FColumns = columns;
    ResetModel();
    FollowCursor();
}

int TDBGrid::ColumnWidth(int column) const
{
    return column >= 0 && column < FColumns.size() ? FColumns[column].Width : 0;
}

void TDBGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= FColumns.size())
        return;
    FColumns[column].Width = width;
    setColumnWidth(column, width);
}

TField* TDBGrid::ColumnField(int column) const
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || column < 0 || column >= FColumns.size())
        return nullptr;
    return dataSet->FindField(FColumns[column].FieldName);
}

int TDBGrid::SelectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void TDBGrid::SetSelectedIndex(int column)
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || column < 0 || column >= FColumns.size())
        return;
    const int row = std::max(0, dataSet->RecNo() - 1);
    if (row < FModel->rowCount())
        setCurrentIndex(FModel->index(row, column));
}

QList<TBookmark> TDBGrid::SelectedRows() const
{
    QList<TBookmark> rows;
    const TDataSet* dataSet = DataSet();
    if (!dataSet)
        return rows;
    QList<int> numbers;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            if (!numbers.contains(index.row()))
                numbers.append(index.row());
    }
    std::sort(numbers.begin(), numbers.end());
    for (int row : numbers)
        rows.append(dataSet->BookmarkAt(row));
    return rows;
}

void TDBGrid::DefaultDrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    static_cast<TDBGridDelegate*>(itemDelegate())->Draw(painter, option, index);
}

bool TDBGrid::IsCurrentRow(int row) const
{
    const TDataSet* dataSet = DataSet();
    return dataSet && row == dataSet->RecNo() - 1;
}

bool TDBGrid::Ctl3D() const
{
    return frameShape() != QFrame::NoFrame && frameShadow() != QFrame::Plain;
}

void TDBGrid::DefaultColumns()
{
    FColumns.clear();
    const TDataSet* dataSet = DataSet();
    if (!dataSet)
        return;
    const QFontMetrics fm(font());
    const QFontMetrics title(horizontalHeader()->font());
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Field(i);
        if (!field->Visible())
            continue;
        TColumn column;
        column.FieldName = field->FieldName();
        column.Title = field->DisplayLabel();
        column.Width = std::max(field->DisplayWidth() * fm.horizontalAdvance(u'0') + 4,
                                title.horizontalAdvance(column.Title) + 8);
        FColumns.append(column);
    }
}

void TDBGrid::ApplyColumnWidths()
{
    for (int i = 0; i < FColumns.size(); ++i)
        setColumnWidth(i, FColumns[i].Width);
}

void TDBGrid::FollowCursor(int column)
{
    const TDataSet* dataSet = DataSet();
    if (FSyncing || !dataSet || dataSet->RecNo() < 1 || FColumns.isEmpty()) {
        // A move the grid made itself already shows.
        FModel->HeaderChanged();
        return;
    }
    const int row = dataSet->RecNo() - 1;
    if (row >= FModel->rowCount())
        return;
    if (column < 0)
        column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = FModel->index(row, std::min(column, int(FColumns.size()) - 1));
    FSyncing = true;
    if (FOptions & dgMultiSelect) {
        // The rows the user marked stay marked while the cursor moves.
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    } else if (currentIndex() != target || !selectionModel()->isSelected(target)) {
        const auto flags = (FOptions & dgRowSelect)
                               ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                               : QItemSelectionModel::ClearAndSelect;
        selectionModel()->setCurrentIndex(target, flags);
    }
    scrollTo(target);
    FSyncing = false;
    FModel->HeaderChanged();
}

void TDBGrid::LinkActiveChanged()
{
    LinkLayoutChanged();
}

void TDBGrid::LinkLayoutChanged()
{
    if (!FCustomColumns)
        DefaultColumns();
    ResetModel();
    FollowCursor();
    if (!FCustomColumns)
        emit ColumnsReset();
}

void TDBGrid::LinkDataSetChanged()
{
    const TDataSet* dataSet = DataSet();
    if (dataSet && FKnownRows == dataSet->RecordCount() && FKnownRows > 0) {
        // The same rows: refresh their texts and keep the selection.
        FModel->RowsChanged(0, FModel->rowCount() - 1);
        FollowCursor();
        return;
    }
    ResetModel();
    FollowCursor();
}

void TDBGrid::ResetModel()
{
    FSyncing = true;
    FModel->Reset();
    FSyncing = false;
    const TDataSet* dataSet = DataSet();
    FKnownRows = dataSet ? dataSet->RecordCount() : 0;
    ApplyColumnWidths();
}

void TDBGrid::LinkScrolled()
{
    FollowCursor();
}

void TDBGrid::LinkRecordChanged()
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || dataSet->RecNo() < 1)
        return;
    // A new row changes the number of rows; anything else only the current row's texts.
    if (dataSet->RecordCount() != FKnownRows) {
        LinkDataSetChanged();
        return;
    }
    FModel->RowsChanged(dataSet->RecNo() - 1, dataSet->RecNo() - 1);
    FModel->HeaderChanged();
}

void TDBGrid::LinkEditingChanged()
{
    // A row posted has taken what the open cell held (LinkUpdateData); a row whose edit was taken
    // back (Ångra, Esc, the navigator) leaves it typed in the cell. It goes with the edit: it is
    // not left on screen, nor written into the row when the cell is left.
    const TDataSet* dataSet = DataSet();
    if (dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert && state() == EditingState) {
        const QModelIndex index = currentIndex();
        QWidget* editor = indexWidget(index);
        if (editor && editor->property("dirty").toBool()) {
            editor->setProperty("dirty", false);
            itemDelegate()->setEditorData(editor, index);
        }
    }
    LinkRecordChanged();
}

void TDBGrid::OpenCellEditor()
{
    // The editor that is always shown opens on a cell that takes typing and has none open yet.
    const QModelIndex index = currentIndex();
    if ((FOptions & dgAlwaysShowEditor) && index.isValid() && state() != EditingState &&
        (index.flags() & Qt::ItemIsEditable))
        edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void TDBGrid::LinkUpdateData()
{
    // The row is posted or left while a cell is still being typed in: what the editor holds goes
    // into the row first. A value the field refuses stops the post or the move, and the typed text
    // stays in the editor.
    if (state() != EditingState)
        return;
    const QModelIndex index = currentIndex();
    auto* line = qobject_cast<QLineEdit*>(indexWidget(index));
    TDataSet* dataSet = DataSet();
    TField* field = ColumnField(index.column());
    if (!line || !line->property("dirty").toBool() || !dataSet || !field ||
        index.row() != dataSet->RecNo() - 1)
        return;
    // Cleared first: the field's change handler may post the row, which asks the grid again.
    line->setProperty("dirty", false);
    try {
        field->SetText(line->text());
    } catch (...) {
        line->setProperty("dirty", true);
        throw;
    }
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The editor that is always shown opens when the user moves the cell; a row moved by the
    // program (a new row, a filter) must not open it, since it would pull the focus into the grid.
    if (trigger == QAbstractItemView::CurrentChanged && FSyncing)
        return false;
    return QTableView::edit(index, trigger, event);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The previous cell's editor writes into the row that is still current.
    QTableView::currentChanged(current, previous);
    // A value the field refused keeps the cursor on its row.
    if (FSyncing || !current.isValid() || FRejectedIndex.isValid())
        return;
    TDataSet* dataSet = DataSet();
    if (!dataSet || current.row() == dataSet->RecNo() - 1)
        return;
    // Leaving an untouched new row drops it, so the row clicked may have moved up by one, while
    // the model's reset puts the cell in the first column.
    const int column = current.column();
    FSyncing = true;
    try {
        dataSet->GotoRow(current.row());
    } catch (...) {
        FSyncing = false;
        FMoveRefused = true;
        // The row that could not be left stays current.
        FollowCursor();
        ReportDataError();
        return;
    }
    FSyncing = false;
    if (currentIndex().row() != dataSet->RecNo() - 1 || currentIndex().column() != column)
        FollowCursor(column);
    OpenCellEditor();
}

QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const
{
    // The marks of dgMultiSelect are set by MarkAfterMove alone, once the move is made: the view's
    // own rules would also mark a cell reached by Tab or by the program, which the user never
    // chose.
    if (FOptions & dgMultiSelect)
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void TDBGrid::MarkAfterMove(int from, int to, Qt::KeyboardModifiers modifiers)
{
    const int rows = FModel->rowCount();
    if (to < 0 || to >= rows || !selectionModel())
        return;
    const auto mark = [this](int first, int last, QItemSelectionModel::SelectionFlags flags) {
        if (FModel->columnCount() == 0)
            return;
        selectionModel()->select(
            QItemSelection(FModel->index(std::min(first, last), 0),
                           FModel->index(std::max(first, last), FModel->columnCount() - 1)),
            flags | QItemSelectionModel::Rows);
    };
    if (modifiers & Qt::ControlModifier) {
        // Ctrl+click: the row's mark goes on or off; the others stay.
        const bool marked = selectionModel()->isRowSelected(to, QModelIndex());
        mark(to, to, marked ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
        FMarkAnchor = to;
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift: the rows from where the marking began to the row reached, and no others.
        if (FMarkAnchor < 0 || FMarkAnchor >= rows)
            FMarkAnchor = from >= 0 && from < rows ? from : to;
        mark(FMarkAnchor, to, QItemSelectionModel::ClearAndSelect);
    } else if (from != to) {
        // A plain move to another row leaves nothing marked, not even the row reached.
        selectionModel()->clearSelection();
        FMarkAnchor = to;
    }
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    if (!(FOptions & dgMultiSelect)) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int from = currentIndex().row();
    const bool onCell = indexAt(event->position().toPoint()).isValid();
    FMoveRefused = false;
    QTableView::mousePressEvent(event);
    // A move the row refused (a value that cannot be saved) marks nothing.
    if (onCell && event->button() == Qt::LeftButton && !FMoveRefused && !FRejectedIndex.isValid())
        MarkAfterMove(from, currentIndex().row(), event->modifiers());
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!(FOptions & dgMultiSelect) ||
        (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem)) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab out of a cell moves as Tab in the grid does; the view itself would mark the cell reached.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int from = currentIndex().row();
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? QAbstractItemView::MoveNext
                                                               : QAbstractItemView::MovePrevious,
                   Qt::NoModifier);
    if (!next.isValid())
        return;
    const QPersistentModelIndex target(next);
    FMoveRefused = false;
    setCurrentIndex(next);
    if (!FMoveRefused && !FRejectedIndex.isValid())
        MarkAfterMove(from, currentIndex().row(), Qt::NoModifier);
    if (target.isValid() && target == currentIndex() &&
        !(editTriggers() & QAbstractItemView::CurrentChanged) && (target.flags() & Qt::ItemIsEditable))
        edit(target, QAbstractItemView::AllEditTriggers, nullptr);
}

bool TDBGrid::CanEditModify()
{
    return !FReadOnly && (FOptions & dgEditing) && TryEdit(*FDataLink);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    TDataSet* dataSet = DataSet();
    if (dataSet && event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        if (!FReadOnly && dataSet->CanModify() && !dataSet->IsEmpty()) {
            if (!(FOptions & dgConfirmDelete) ||
                Dialogs().MessageDlg(this, QString(), QStringLiteral("Delete record?"),
                                     TMsgDlgType::Confirmation, mbOK | mbCancel) == mrOk) {
                try {
                    dataSet->Delete();
                } catch (...) {
                    ReportDataError();
                }
            }
        }
        event->accept();
        return;
    }
    if (dataSet && event->key() == Qt::Key_Escape) {
        if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
            try {
                dataSet->Cancel();
            } catch (...) {
                ReportDataError();
            }
        }
        event->accept();
        return;
    }
    if (dataSet && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
        dataSet->RecNo() == dataSet->RecordCount() && dataSet->State() == dsInsert) {
        // Down from a new row that is still unchanged stays on it.
        event->accept();
        return;
    }
    if (!(FOptions & dgMultiSelect)) {
        QTableView::keyPressEvent(event);
        return;
    }
    const int from = currentIndex().row();
    FMoveRefused = false;
    QTableView::keyPressEvent(event);
    // Shift with a key that moves to another row marks the rows passed; Tab, a move within the row
    // and any other key mark nothing.
    const int key = event->key();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const int to = currentIndex().row();
    if (!FMoveRefused && !FRejectedIndex.isValid() && currentIndex().isValid())
        MarkAfterMove(from, to, tab || to == from ? Qt::NoModifier : event->modifiers() & Qt::ShiftModifier);
}

void TDBGrid::RejectEdit(const QModelIndex& index, const QString& text)
{
    FRejectedIndex = index;
    FRejectedText = text;
    QTimer::singleShot(0, this, &TDBGrid::RestoreRejectedEdit);
}

void TDBGrid::RestoreRejectedEdit()
{
    const QModelIndex index = FRejectedIndex;
    const QString text = FRejectedText;
    FRejectedIndex = QPersistentModelIndex();
    FRejectedText.clear();
    if (!index.isValid())
        return;
    FSyncing = true;
    setCurrentIndex(index);
    FSyncing = false;
    setFocus(Qt::OtherFocusReason);
    // With the editor always shown, the cell's editor may be open already; it takes the text too.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr) && state() != EditingState)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        line->setText(text);
        line->selectAll();
        line->setProperty("dirty", true);
    }
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // With the editor always shown, the current cell is open for typing as soon as the grid has
    // the focus.
    OpenCellEditor();
}

void TDBGrid::FocusChanged(QWidget* old, QWidget* now)
{
    const bool had = old && (old == this || isAncestorOf(old));
    const bool has = now && (now == this || isAncestorOf(now));
    if (had != has && !(FOptions & dgAlwaysShowSelection))
        viewport()->update();
    if (!(FOptions & dgCancelOnExit) || !old || (old != this && !isAncestorOf(old)))
        return;
    if (now && (now == this || isAncestorOf(now)))
        return;
    // Another window or a popup taking the focus is not leaving the grid.
    if (!now || now->window() != window())
        return;
    TDataSet* dataSet = DataSet();
    if (dataSet && dataSet->State() == dsInsert && !dataSet->Modified()) {
        try {
            dataSet->Cancel();
        } catch (...) {
            ReportDataError();
        }
    }
}
