// Fits a data grid's columns to the grid's width (the column arithmetic lives beside the case
// database; this is the grid's side of it). Inline, so that the grid library does not depend on
// the case database: the callers link both.
#pragma once

#include "casedb/GlobalDB.h"
#include "platform/dbctrls/DBGrid.h"

#include <QStyle>

// The grid as the column fitting sees it.
inline TGridFitMetrics GridFitMetrics(const TDBGrid* grid)
{
    TGridFitMetrics metrics;
    metrics.Width = grid->width();
    metrics.ScrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    metrics.ColLines = grid->Options() & dgColLines;
    metrics.Indicator = grid->Options() & dgIndicator;
    metrics.SingleBorder = grid->frameShape() != QFrame::NoFrame;
    metrics.Ctl3D = grid->Ctl3D();
    return metrics;
}

// With index below 0 or not below the number of columns every column grows or shrinks by the same
// percentage; otherwise only the column at that index takes up, or gives back, the difference.
inline void FitGridColumns(TDBGrid* grid, int index)
{
    if (!grid || grid->ColumnCount() == 0)
        return;
    std::vector<int> widths;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        widths.push_back(grid->ColumnWidth(i));
    const std::vector<int> fitted = FitColumnWidths(widths, index, GridFitMetrics(grid));
    for (int i = 0; i < grid->ColumnCount() && size_t(i) < fitted.size(); ++i)
        grid->SetColumnWidth(i, fitted[size_t(i)]);
}
