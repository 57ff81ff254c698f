/*
 * Builds the labels and grid blocks that the summary and calculation pages show, and reads values
 * from the data module DM. AddBlock places a heading, the party heads and framed value columns
 * into a QGridLayout, then returns the next free row, so successive blocks stack in one grid.
 * FieldInteger, Cohabitation and ShowSums read case fields and computed sums from DM.
 * PressPastRefusedControl answers the pages' event filters about clicks that should be swallowed.
 */
#include "editor/PageBlocks.h"

#include "casedb/fDataModule.h"
#include "controls/Numlabel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace PageBlocks {

QLabel* Heading(const char* name, const QString& text, QWidget* owner, int pixels, bool bold)
{
    auto* label = Caption(name, text, owner);
    QFont font = label->font();
    // A pixel size of 0 or less keeps the size of the owner's font.
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(pal);
    return label;
}

QLabel* Caption(const char* name, const QString& text, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

TNumericLabel* Figure(const char* name, const QString& format, QWidget* owner)
{
    auto* label = new TNumericLabel(owner);
    label->setObjectName(QLatin1String(name));
    label->SetDisplayFormat(format);
    label->setMinimumWidth(90);
    return label;
}

int AddBlock(QGridLayout* grid, int row, QLabel* heading, QLabel* N1, QLabel* N2,
             std::initializer_list<TRow> rows)
{
    QWidget* owner = grid->parentWidget();
    // The heading spans all three columns: captions, first party and second party.
    grid->addWidget(heading, row++, 0, 1, 3);
    N1->setAlignment(Qt::AlignRight);
    grid->addWidget(N1, row, 1);
    if (N2) {
        N2->setAlignment(Qt::AlignRight);
        grid->addWidget(N2, row, 2);
    }
    ++row;
    QFrame* boxes[2];
    QVBoxLayout* columns[2];
    // Both boxes are made up front. The second is placed only when some row has a P2, and is
    // otherwise deleted, since it was never put in the grid.
    for (int p = 0; p < 2; ++p) {
        boxes[p] = new QFrame(owner);
        boxes[p]->setFrameShape(QFrame::Box);
        columns[p] = new QVBoxLayout(boxes[p]);
        columns[p]->setContentsMargins(4, 2, 4, 2);
    }
    auto* captions = new QVBoxLayout;
    captions->setContentsMargins(0, 3, 0, 3);
    bool second = false;
    for (const TRow& r : rows) {
        if (r.Caption)
            captions->addWidget(r.Caption);
        columns[0]->addWidget(r.P1);
        if (r.P2) {
            columns[1]->addWidget(r.P2);
            second = true;
        }
    }
    grid->addLayout(captions, row, 0);
    grid->addWidget(boxes[0], row, 1);
    if (second)
        grid->addWidget(boxes[1], row, 2);
    else
        delete boxes[1];
    // The heading row, the heads row and the box row are used up, so a block starting at row 5
    // returns 8.
    return row + 1;
}

int FieldInteger(TField* Field, int Bad)
{
    try {
        // A null field, no dataset, a closed dataset or a null value all give 0; only a conversion
        // that throws std::exception gives Bad.
        if (!Field || !Field->DataSet() || !Field->DataSet()->Active() || Field->IsNull())
            return 0;
        return Field->AsInteger();
    } catch (const std::exception&) {
        return Bad;
    }
}

bool Cohabitation()
{
    const int CivilSambo = 3;
    // With Bad at 0, an unreadable civil-status field reads as not cohabitation.
    return FieldInteger(DM->TableSkfCivilID, 0) == CivilSambo;
}

void ShowSums(std::initializer_list<std::pair<TNumericLabel*, TSumma>> values)
{
    for (const auto& [label, sum] : values)
        label->SetValue(DM->GetSumma(sum));
}

bool PressPastRefusedControl(const QWidget* scope, const QWidget* target, const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // True only when the focus sits on some other control inside scope and not within target
    // itself. With no focus, or the focus outside scope, the click passes.
    return focus && focus != target && !target->isAncestorOf(focus) && scope->isAncestorOf(focus);
}

} // namespace PageBlocks
