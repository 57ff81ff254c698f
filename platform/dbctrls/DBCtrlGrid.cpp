/*
 * Shows one panel per row, of which only the live one holds real controls: FPanel is placed over
 * the current row, and the other rows in sight are painted as copies of its labels and line edits
 * filled with their own values. FTopRow is the first row shown. The scroll bar, mouse, wheel and
 * keys move the dataset's current row through MoveTo, and LinkChanged then scrolls so that row
 * stays in sight. An event filter on the panel and all its descendants offers the focused
 * control's keys to OnKeyDown first.
 */
#include "platform/dbctrls/DBCtrlGrid.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <algorithm>

// Moves, activation and whole-dataset changes re-place the panel through LinkChanged; a changed
// value or editing state only repaints, since the painted copies read their values from the
// dataset.
class TCtrlGridDataLink : public TDataLink
{
public:
    explicit TCtrlGridDataLink(TDBCtrlGrid* grid) : FGrid(grid) {}

protected:
    void ActiveChanged() override { FGrid->LinkChanged(); }
    void DataSetChanged() override { FGrid->LinkChanged(); }
    void DataSetScrolled() override { FGrid->LinkChanged(); }
    void RecordChanged(TField*) override { FGrid->update(); }
    void EditingChanged() override { FGrid->update(); }

private:
    TDBCtrlGrid* FGrid;
};

TDBCtrlGrid::TDBCtrlGrid(QWidget* owner)
    : QWidget(owner), FDataLink(std::make_unique<TCtrlGridDataLink>(this))
{
    // The grid itself can hold the focus, which is where the arrow keys move rows.
    setFocusPolicy(Qt::StrongFocus);
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("Panel"));
    FPanel->setAutoFillBackground(true);
    // The filter sees ChildAdded on the panel, so controls placed on it later are watched as well.
    FPanel->installEventFilter(this);
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    // A click on the bar leaves the focus where it is.
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    connect(FScrollBar, &QScrollBar::valueChanged, this, &TDBCtrlGrid::ScrollBarMoved);
    Layout();
}

TDBCtrlGrid::~TDBCtrlGrid() = default;

TDataSource* TDBCtrlGrid::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBCtrlGrid::SetDataSource(TDataSource* source)
{
    FDataLink->SetDataSource(source);
    LinkChanged();
}

TDataSet* TDBCtrlGrid::DataSet() const
{
    // Null while the link is inactive, so a closed dataset is treated like no dataset everywhere.
    return FDataLink->Active() ? FDataLink->DataSet() : nullptr;
}

void TDBCtrlGrid::SetRowCount(int value)
{
    // At least one panel, which also keeps the division by FRowCount in resizeEvent from dividing
    // by zero.
    FRowCount = std::max(1, value);
    updateGeometry();
    // The grid takes its hinted size: 3 rows of 200x60 panels with a 16-pixel bar give 216x180.
    resize(sizeHint());
    Layout();
}

void TDBCtrlGrid::SetPanelSize(const QSize& size)
{
    FPanelSize = size;
    updateGeometry();
    resize(sizeHint());
    Layout();
}

QSize TDBCtrlGrid::sizeHint() const
{
    return {FPanelSize.width() + FScrollBar->sizeHint().width(), FPanelSize.height() * FRowCount};
}

int TDBCtrlGrid::PanelIndex() const
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet)
        return -1;
    // An empty dataset still offers its panel: typing there starts the first row.
    const int current = dataSet->IsEmpty() ? 0 : dataSet->CurrentRow();
    // For current row 7 and FTopRow 5 this is panel 2; a result outside 0 to FRowCount-1 means the
    // current row is out of sight.
    return current < 0 ? -1 : current - FTopRow;
}

QRect TDBCtrlGrid::PanelRect(int index) const
{
    const int width = this->width() - FScrollBar->width();
    // The panels span the width left of the scroll bar; index FRowCount gives the rectangle just
    // below the last panel, which the divider lines use.
    return {0, index * FPanelSize.height(), width, FPanelSize.height()};
}

void TDBCtrlGrid::LinkChanged()
{
    const TDataSet* dataSet = DataSet();
    const int rows = dataSet ? dataSet->RecordCount() : 0;
    const int current = dataSet && !dataSet->IsEmpty() ? dataSet->CurrentRow() : 0;
    // The current row stays in sight, and no panel beyond the last row stays empty needlessly.
    if (current < FTopRow)
        FTopRow = current;
    if (current >= FTopRow + FRowCount)
        FTopRow = current - FRowCount + 1;
    FTopRow = std::max(0, std::min(FTopRow, rows - FRowCount));
    FTopRow = std::min(FTopRow, current);
    // While set, the valueChanged that setRange and setValue emit is ignored by ScrollBarMoved
    // rather than moving the dataset back.
    FLayingOut = true;
    // The bar's value is the current row, not the top row, and its range covers every row.
    FScrollBar->setRange(0, std::max(0, rows - 1));
    FScrollBar->setPageStep(FRowCount);
    FScrollBar->setValue(current);
    FScrollBar->setEnabled(rows > 1);
    FLayingOut = false;
    Layout();
    update();
}

void TDBCtrlGrid::Layout()
{
    // The bar takes its hinted width at the right edge.
    const int bar = FScrollBar->sizeHint().width();
    FScrollBar->setGeometry(width() - bar, 0, bar, height());
    const int index = PanelIndex();
    if (index < 0 || index >= FRowCount) {
        // The focus does not stay on a control that disappears.
        if (FPanel->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        FPanel->hide();
        return;
    }
    FPanel->setGeometry(PanelRect(index));
    FPanel->show();
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panels share the grid's size: a grid made larger (a window scaled up with its fonts and
    // fields) gives each panel the room for its grown controls, rather than showing part of them.
    FPanelSize =
        QSize(std::max(1, width() - FScrollBar->sizeHint().width()), std::max(1, height() / FRowCount));
    Layout();
}

bool TDBCtrlGrid::MoveTo(int row)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || dataSet->IsEmpty())
        return false;
    // A target past either end stops at the first or last row, so Page Down near the end reaches
    // the last row.
    row = std::clamp(row, 0, dataSet->RecordCount() - 1);
    if (row == dataSet->CurrentRow())
        return true;
    bool reached = false;
    try {
        // An exception from GotoRow is reported and the move counts as not reached.
        dataSet->GotoRow(row);
        reached = true;
    } catch (...) {
        ReportDataError();
    }
    // A refused move leaves the panel where the current row is.
    LinkChanged();
    return reached;
}

void TDBCtrlGrid::ScrollBarMoved(int value)
{
    if (!FLayingOut)
        MoveTo(value);
}

void TDBCtrlGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const TDataSet* dataSet = DataSet();
    const int rows = dataSet ? dataSet->RecordCount() : 0;
    const int live = PanelIndex();
    for (int index = 0; index < FRowCount; ++index) {
        const int row = FTopRow + index;
        // The live panel is a real widget over its own rectangle, and panels past the last row
        // stay blank.
        if (index != live && row < rows)
            PaintPanel(painter, index, row);
    }
    // The panels are divided by a line, as the live one is from its neighbours.
    painter.setPen(palette().color(QPalette::Mid));
    // Running to FRowCount draws one more line, below the last panel.
    for (int index = 1; index <= FRowCount; ++index) {
        const QRect r = PanelRect(index);
        painter.drawLine(0, r.top() - 1, r.right(), r.top() - 1);
    }
    // The focus frame marks the live panel only while the grid itself has the focus.
    if (hasFocus() && live >= 0 && live < FRowCount) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = PanelRect(live).adjusted(1, 1, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void TDBCtrlGrid::PaintPanel(QPainter& painter, int index, int row)
{
    const TDataSet* dataSet = DataSet();
    const QPoint origin = PanelRect(index).topLeft();
    // The controls of the live panel, drawn with this row's values.
    for (QWidget* control : FPanel->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(FPanel))
            continue;
        const QRect r(origin + control->mapTo(FPanel, QPoint(0, 0)), control->size());
        if (auto* label = qobject_cast<QLabel*>(control)) {
            painter.setFont(label->font());
            painter.setPen(label->palette().color(QPalette::WindowText));
            painter.drawText(r, int(label->alignment()) | Qt::TextSingleLine, label->text());
            continue;
        }
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit)
            continue;
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.rect = r;
        frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        // The copies never look focused or hovered as the live edit may.
        frame.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, edit);
        QString text;
        // A line edit shows this row's display text only when it is bound to a field of this
        // grid's dataset; otherwise its copy is an empty frame.
        if (auto* bound = dynamic_cast<TDBFieldControl*>(edit)) {
            TField* field = bound->Field();
            if (field && field->DataSet() == dataSet)
                text = field->FormatValue(dataSet->RowValue(row, field->Index()), true);
        }
        const QRect inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
        const QMargins margins = edit->textMargins();
        painter.setFont(edit->font());
        painter.setPen(edit->palette().color(QPalette::Text));
        painter.drawText(
            inner.adjusted(2 + margins.left(), margins.top(), -2 - margins.right(), -margins.bottom()),
            int(edit->alignment()) | Qt::TextSingleLine, text);
    }
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent* event)
{
    const TDataSet* dataSet = DataSet();
    // With 60-pixel panels, a click at y 130 lands in panel 2, that is row FTopRow+2.
    const int index = event->position().toPoint().y() / std::max(1, FPanelSize.height());
    const int row = FTopRow + index;
    // Clicks with no dataset, below the last row or on the scroll bar's strip only focus the grid.
    if (!dataSet || row >= dataSet->RecordCount() || event->position().x() >= width() - FScrollBar->width()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // The point is taken relative to the clicked panel, so after the move it can be looked up in
    // FPanel wherever the panel now sits.
    const QPoint inPanel = event->position().toPoint() - PanelRect(index).topLeft();
    // The control clicked takes the focus, as if the click had reached it, also where the row
    // has moved up into another panel.
    QWidget* target = MoveTo(row) ? FPanel->childAt(inPanel) : nullptr;
    // Climbs from the widget hit, a label for instance, to the nearest control that takes click
    // focus; without one the grid takes the focus.
    while (target && target != FPanel && !(target->focusPolicy() & Qt::ClickFocus))
        target = target->parentWidget();
    if (target && target != FPanel)
        target->setFocus(Qt::MouseFocusReason);
    else
        setFocus(Qt::MouseFocusReason);
}

void TDBCtrlGrid::wheelEvent(QWheelEvent* event)
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || event->angleDelta().y() == 0)
        return;
    // One row per wheel event, whatever the size of the turn; turning down moves to the next row.
    // A wheel event with no vertical turn is left unaccepted.
    MoveTo(dataSet->CurrentRow() + (event->angleDelta().y() < 0 ? 1 : -1));
    event->accept();
}

void TDBCtrlGrid::keyPressEvent(QKeyEvent* event)
{
    // A key that a control of the panel leaves unused was shown to the owner already, and moves
    // no row: the arrows belong to the grid only while it has the focus itself.
    if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const TDataSet* dataSet = DataSet();
    const int current = dataSet ? dataSet->CurrentRow() : 0;
    switch (key) {
    case Qt::Key_Up:
        MoveTo(current - 1);
        break;
    case Qt::Key_Down:
        MoveTo(current + 1);
        break;
    case Qt::Key_PageUp:
        MoveTo(current - FRowCount);
        break;
    case Qt::Key_PageDown:
        MoveTo(current + FRowCount);
        break;
    case Qt::Key_Home:
        MoveTo(0);
        break;
    case Qt::Key_End:
        // With no dataset this asks for row 0, which MoveTo refuses.
        MoveTo(dataSet ? dataSet->RecordCount() - 1 : 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (FPanel->isVisible()) {
            // The focus goes into the live panel: to the first widget after the panel in the focus
            // chain that belongs to it, takes tab focus and is visible and enabled.
            for (QWidget* w = FPanel->nextInFocusChain(); w && w != FPanel; w = w->nextInFocusChain()) {
                if (FPanel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
                    w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        break;
    default:
        // Any other key goes on unaccepted to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDBCtrlGrid::WatchKeys(QObject* object)
{
    // Layouts and other objects that are not widgets are skipped, and so are their children.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        WatchKeys(child);
}

bool TDBCtrlGrid::eventFilter(QObject* watched, QEvent* event)
{
    // ChildAdded arrives from every watched widget, so a control placed inside a control of the
    // panel is watched too.
    if (event->type() == QEvent::ChildAdded) {
        // Controls placed on the panel, now or later, show their keys to the grid first.
        WatchKeys(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress && OnKeyDown && watched != FPanel &&
               watched == QApplication::focusWidget()) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        OnKeyDown(key, keyEvent->modifiers());
        // Only a key set to 0 takes effect: it eats the event. Any other change to the local key
        // does not reach the control.
        if (key == 0)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
