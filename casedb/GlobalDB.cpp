#include "casedb/GlobalDB.h"

#include <algorithm>
#include <stdexcept>

std::vector<int> FitColumnWidths(const std::vector<int>& widths, int index, const TGridFitMetrics& grid)
{
    std::vector<int> result = widths;
    const int count = int(widths.size());
    if (count == 0)
        return result;

    int used = 0;
    for (int w : widths)
        used += w;
    if (grid.ColLines)
        used += count;

    int room = grid.Width - grid.ScrollBarWidth;
    if (grid.Indicator) {
        room -= 11;
        if (grid.ColLines)
            room -= 1;
    }
    if (grid.SingleBorder)
        room -= grid.Ctl3D ? 4 : 2;

    if (index < 0 || index >= count) {
        if (used == 0)
            return result;
        const int percent = room * 100 / used;
        for (int& w : result)
            w = std::max(w * percent / 100, std::min(w, MinFitColumnWidth));
    } else {
        result[size_t(index)] = std::max(MinFitColumnWidth, widths[size_t(index)] + room - used);
    }
    return result;
}

namespace {

QString WithTilde(const QString& name, int fromEnd)
{
    if (name.size() < fromEnd)
        throw std::invalid_argument("case file name too short: " + name.toStdString());
    QString result = name;
    result[result.size() - fromEnd] = QLatin1Char('~');
    return result;
}

} // namespace

QString CompactTempName(const QString& caseFile)
{
    return WithTilde(caseFile, 3);
}

QString CompactBackupName(const QString& caseFile)
{
    return WithTilde(CompactTempName(caseFile), 2);
}
