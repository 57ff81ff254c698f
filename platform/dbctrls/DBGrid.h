#pragma once

#include "platform/data/DataSet.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>
#include <memory>

class TDataSource;
class TDBGridModel;
class TGridDataLink;

enum TDBGridOption
{
    dgEditing = 0x1,               // cells can be edited in place
    dgAlwaysShowEditor = 0x2,      // the current cell's editor stays open
    dgTitles = 0x4,                // column titles
    dgIndicator = 0x8,             // the row indicator column at the left
    dgColumnResize = 0x10,         // the user can resize columns
    dgColLines = 0x20,             // lines between columns
    dgRowLines = 0x40,             // lines between rows
    dgTabs = 0x80,                 // Tab moves between cells
    dgRowSelect = 0x100,           // whole rows are selected
    dgAlwaysShowSelection = 0x200, // the selection stays visible without the focus
    dgConfirmDelete = 0x400,       // Ctrl+Delete asks before it deletes
    dgCancelOnExit = 0x800,        // leaving the grid drops a new row that is still unchanged
    dgMultiSelect = 0x1000,        // several rows can be selected at once
};

// One column of a grid: the field it shows and how.
struct TColumn
{
    QString FieldName;
    QString Title;
    int Width = 64; // pixels
    bool Visible = true;
};

// A table of a dataset's rows. Its columns come from the dataset's visible fields (their labels,
// widths and display formats) unless the owner sets them. The current row follows the dataset's
// cursor and the cursor follows the grid. Cells are edited in place only with dgEditing; a
// multi-row selection is read as bookmarks.
class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* owner = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    int Options() const { return FOptions; }
    void SetOptions(int options);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    // The columns. SetColumns fixes them; without it they follow the dataset's visible fields.
    QList<TColumn> Columns() const { return FColumns; }
    void SetColumns(const QList<TColumn>& columns);
    int ColumnCount() const { return int(FColumns.size()); }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    TField* ColumnField(int column) const;

    // The column of the current cell.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);

    // The rows marked with dgMultiSelect (Ctrl+click, Shift with a click or an arrow key), in row
    // order, as the grid shows them, also while it has no focus. A plain click or move to another
    // row (Tab included) clears the marks and marks nothing: the current row is not marked by
    // being current. Moves the program makes leave them.
    QList<TBookmark> SelectedRows() const;

    // Cell drawing: the handler may change the option (colours, font) and draw with the painter;
    // DefaultDrawColumnCell draws the cell as the grid would.
    std::function<void(QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index)>
        OnDrawColumnCell;
    void DefaultDrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const;
    // Whether the row is the dataset's current row.
    bool IsCurrentRow(int row) const;

    // Whether the grid's border is drawn raised or sunk rather than flat (the column fitting
    // counts 4 pixels for such a border, 2 for a flat one).
    bool Ctl3D() const;

signals:
    // The columns were made anew from the dataset's fields (their widths too): a dataset opened,
    // closed or changed in layout.
    void ColumnsReset();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* event) override;
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    friend class TGridDataLink;
    friend class TDBGridModel;
    friend class TDBGridDelegate;
    void LinkActiveChanged();
    void LinkDataSetChanged();
    void LinkScrolled();
    void LinkRecordChanged();
    void LinkLayoutChanged();
    void LinkUpdateData();
    void LinkEditingChanged();
    void OpenCellEditor();
    void DefaultColumns();
    void ApplyColumnWidths();
    void ResetModel();
    // column: the column to show the cursor's row in; the current one when negative.
    void FollowCursor(int column = -1);
    bool CanEditModify();
    void FocusChanged(QWidget* old, QWidget* now);
    void RejectEdit(const QModelIndex& index, const QString& text);
    void RestoreRejectedEdit();
    // With dgMultiSelect: sets the marks for a move by the user from one row to another (or a click
    // on the row already current): Ctrl turns the row's mark on or off, Shift marks the rows from
    // the anchor to it, and a plain move to another row clears them.
    void MarkAfterMove(int from, int to, Qt::KeyboardModifiers modifiers);

    std::unique_ptr<TGridDataLink> FDataLink;
    TDBGridModel* FModel = nullptr;
    QList<TColumn> FColumns;
    bool FCustomColumns = false;
    int FOptions = 0;
    bool FReadOnly = false;
    bool FSyncing = false;
    int FKnownRows = 0;                   // the number of rows the view was last told of
    QPersistentModelIndex FRejectedIndex; // a cell whose value the field refused
    QString FRejectedText;
    bool FMoveRefused = false; // the row refused to be left in the last move the user made
    int FMarkAnchor = -1;      // the row a Shift marking starts from
};
