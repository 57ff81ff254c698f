#pragma once

// The figures a benchmark collects over its rounds, and a timer's reading in milliseconds.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

inline double Ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

struct TFigures
{
    std::vector<double> v;
    double median()
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double min() { return *std::min_element(v.begin(), v.end()); }
};
