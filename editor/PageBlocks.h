#pragma once

// The blocks of figures that the summary and calculation pages are built of.

#include "casedb/Summa.h"

#include <QString>

#include <initializer_list>
#include <utility>

class QEvent;
class QGridLayout;
class QLabel;
class QWidget;
class TField;
class TNumericLabel;

namespace PageBlocks {

// A label in the heading style of the pages: navy, bold when asked.
QLabel* Heading(const char* name, const QString& text, QWidget* owner, int pixels = 0, bool bold = false);
QLabel* Caption(const char* name, const QString& text, QWidget* owner);
TNumericLabel* Figure(const char* name, const QString& format, QWidget* owner);

struct TRow
{
    QLabel* Caption;
    TNumericLabel* P1;
    TNumericLabel* P2; // null: one value only
};

// Adds to grid, from row: the block's heading and the parties' heads (named N1 and N2), then its
// rows, each party's values in a framed box. Returns the next free row.
int AddBlock(QGridLayout* grid, int row, QLabel* heading, QLabel* N1, QLabel* N2,
             std::initializer_list<TRow> rows);

// A whole number from a field of the case row: null reads as 0, anything that is no whole number
// as Bad.
int FieldInteger(TField* Field, int Bad);

// Whether the open case is a cohabitation rather than a marriage.
bool Cohabitation();

// Shows on each label its sum from the data module's last computation.
void ShowSums(std::initializer_list<std::pair<TNumericLabel*, TSumma>> values);

// Whether event is a mouse press or double click on target while the focus stays on a control
// within scope, other than target: one that has just refused its value and said why. Passing the
// click on would leave that control again and report the same value a second time.
bool PressPastRefusedControl(const QWidget* scope, const QWidget* target, const QEvent* event);

} // namespace PageBlocks
