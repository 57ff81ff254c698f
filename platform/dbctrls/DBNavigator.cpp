/*
 * A row of tool buttons that move through and change the dataset of a data source.
 * TNavigatorDataLink calls UpdateButtons when the link's active state, dataset or editing state
 * changes, and UpdateButtons enables each button from the dataset's state. A click runs the
 * matching dataset call in BtnClick, reports any exception with ReportDataError and refreshes the
 * buttons. FButtons is indexed by the TNavigateBtn value, so the loop order from nbFirst to
 * nbRefresh decides which button is which.
 */
#include "platform/dbctrls/DBNavigator.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbctrls/DBControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

// Forwards three link notifications to UpdateButtons. The navigator owns this link through
// FDataLink, so FNavigator stays valid for the link's whole life.
class TNavigatorDataLink : public TDataLink
{
public:
    explicit TNavigatorDataLink(TDBNavigator* navigator) : FNavigator(navigator) {}

protected:
    void ActiveChanged() override { FNavigator->UpdateButtons(); }
    void DataSetChanged() override { FNavigator->UpdateButtons(); }
    void EditingChanged() override { FNavigator->UpdateButtons(); }

private:
    TDBNavigator* FNavigator;
};

namespace {

// The button glyphs, drawn rather than loaded so that they follow the palette.
QIcon Glyph(TNavigateBtn button, const QColor& ink)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Draws a triangle 5 pixels wide from y 3 to 13, with x its left edge. triangle(true, 6) spans
    // x 6 to 11 with its tip at (6, 8), just right of nbFirst's bar at x 3 to 5.
    auto triangle = [&](bool left, int x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (button) {
    case nbFirst:
        p.drawRect(3, 3, 2, 10);
        triangle(true, 6);
        break;
    case nbPrior:
        triangle(true, 5);
        break;
    case nbNext:
        triangle(false, 6);
        break;
    case nbLast:
        triangle(false, 5);
        p.drawRect(11, 3, 2, 10);
        break;
    case nbInsert:
        p.drawRect(7, 3, 2, 10);
        p.drawRect(3, 7, 10, 2);
        break;
    case nbDelete:
        p.drawRect(3, 7, 10, 2);
        break;
    case nbEdit: {
        QPainterPath path;
        path.moveTo(3, 13);
        path.lineTo(4, 10);
        path.lineTo(11, 3);
        path.lineTo(13, 5);
        path.lineTo(6, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case nbPost: {
        QPen pen(ink, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    }
    case nbCancel: {
        QPen pen(ink, 2);
        p.setPen(pen);
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    }
    case nbRefresh: {
        QPen pen(ink, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
        // counter-clockwise, leaving the upper-right quarter open.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* owner)
    : QWidget(owner), FDataLink(std::make_unique<TNavigatorDataLink>(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        auto* button = new QToolButton(this);
        const auto kind = TNavigateBtn(i);
        button->setIcon(Glyph(kind, palette().color(QPalette::ButtonText)));
        // The navigator acts on the focused control's dataset; it never takes the focus itself.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, kind] { BtnClick(kind); });
        layout->addWidget(button);
        FButtons.append(button);
    }
    // Showing every button also fills FVisible, which SetHints relies on.
    SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh});
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    FDataLink->SetDataSource(source);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn>& buttons)
{
    FVisible.clear();
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        const bool shown = buttons.contains(TNavigateBtn(i));
        FButtons[i]->setVisible(shown);
        if (shown)
            FVisible.append(TNavigateBtn(i));
    }
}

void TDBNavigator::SetHints(const QStringList& hints)
{
    // Hints pair with the visible buttons in order; surplus hints are ignored, and buttons without
    // a hint keep theirs. "First|Go to the first record" gives the tooltip "First" and the status
    // tip "Go to the first record". A hint with no bar is used for both.
    for (int i = 0; i < FVisible.size() && i < hints.size(); ++i) {
        const QString hint = hints[i];
        const int bar = hint.indexOf(u'|');
        QToolButton* button = FButtons[FVisible[i]];
        button->setToolTip(bar < 0 ? hint : hint.left(bar));
        button->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    }
}

void TDBNavigator::SetFlat(bool flat)
{
    for (QToolButton* button : FButtons)
        button->setAutoRaise(flat);
}

QToolButton* TDBNavigator::Button(TNavigateBtn button) const
{
    // QList::value returns nullptr for an index outside the list.
    return FButtons.value(button);
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* dataSet = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // A disabled navigator counts as inactive, which disables every button; changeEvent calls this
    // again when the enabled state flips.
    const bool active = dataSet && isEnabled();
    const bool canModify = active && dataSet->CanModify() && !FDataLink->ReadOnly();
    const bool editing = active && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    const bool empty = !active || dataSet->IsEmpty();
    // While Bof is true, First and Prior are off; while Eof is true, Next and Last are off.
    const bool upEnabled = active && !dataSet->Bof();
    const bool downEnabled = active && !dataSet->Eof();
    FButtons[nbFirst]->setEnabled(upEnabled);
    FButtons[nbPrior]->setEnabled(upEnabled);
    FButtons[nbNext]->setEnabled(downEnabled);
    FButtons[nbLast]->setEnabled(downEnabled);
    FButtons[nbInsert]->setEnabled(canModify);
    // Delete needs a row; Edit is offered only outside editing, and Post and Cancel only inside
    // it, all on a modifiable dataset that the link does not mark read-only.
    FButtons[nbDelete]->setEnabled(canModify && !empty);
    FButtons[nbEdit]->setEnabled(canModify && !editing);
    FButtons[nbPost]->setEnabled(canModify && editing);
    FButtons[nbCancel]->setEnabled(canModify && editing);
    FButtons[nbRefresh]->setEnabled(active);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet* dataSet = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    // A click with no active dataset does nothing.
    if (!dataSet)
        return;
    try {
        switch (button) {
        case nbFirst:
            dataSet->First();
            break;
        case nbPrior:
            dataSet->Prior();
            break;
        case nbNext:
            dataSet->Next();
            break;
        case nbLast:
            dataSet->Last();
            break;
        case nbInsert:
            dataSet->Insert();
            break;
        case nbDelete:
            dataSet->Delete();
            break;
        case nbEdit:
            dataSet->Edit();
            break;
        case nbPost:
            dataSet->Post();
            break;
        case nbCancel:
            dataSet->Cancel();
            break;
        case nbRefresh:
            dataSet->Requery();
            break;
        }
    } catch (...) {
        ReportDataError();
    }
    // Runs after a failed call too, so the buttons match the state the dataset was left in.
    UpdateButtons();
}

void TDBNavigator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // UpdateButtons reads isEnabled, so it runs after the base handler has applied the change.
    if (event->type() == QEvent::EnabledChange)
        UpdateButtons();
}
