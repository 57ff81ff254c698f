#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QScrollBar;
class TCtrlGridDataLink;
class TDataSet;
class TDataSource;

// A column of equal panels, one per row of a data source's dataset, of which RowCount show at a
// time. The owner places data-aware controls on Panel(): that panel is live and stands for the
// current row; the panels of the other rows show the same controls drawn with their own row's
// values. Clicking another panel makes its row current (a pending edit is posted or dropped as
// every move does) and puts the focus on the control clicked. With the grid itself focused, Up
// and Down, Page Up and Page Down, Home and End move through the rows, and Enter or F2 go into the
// live panel.
class TDBCtrlGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TDBCtrlGrid(QWidget* owner = nullptr);
    ~TDBCtrlGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    // The panels that show at a time, and the size of each; the grid sizes itself to hold them
    // beside its scroll bar, and a grid resized later shares its new size among them.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    QSize PanelSize() const { return FPanelSize; }
    void SetPanelSize(const QSize& size);

    // The live panel: the owner's controls go here.
    QWidget* Panel() const { return FPanel; }
    // The place of the current row among the panels shown (0 for the first), -1 without one.
    int PanelIndex() const;
    // The first row shown, from 0.
    int TopRow() const { return FTopRow; }
    // Where the panel at a place among those shown lies in the grid.
    QRect PanelRect(int index) const;

    // Sees every key pressed on the grid itself or on a control of its panel, before the control
    // does; setting Key to 0 uses the key up.
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TCtrlGridDataLink;
    void LinkChanged();
    void Layout();
    // Makes the row current; true when it is current afterwards.
    bool MoveTo(int row);
    void ScrollBarMoved(int value);
    void WatchKeys(QObject* object);
    void PaintPanel(QPainter& painter, int index, int row);

    std::unique_ptr<TCtrlGridDataLink> FDataLink;
    QWidget* FPanel = nullptr;
    QScrollBar* FScrollBar = nullptr;
    int FRowCount = 3;
    QSize FPanelSize{200, 72};
    int FTopRow = 0;
    bool FLayingOut = false;
};
