#pragma once

// The figures a benchmark collects over its rounds, a timer's reading in milliseconds, the sizes
// of case a benchmark runs at, and the memory it takes.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

// Prints as printf does, but through Qt's conversion, which writes "2.5" whatever the C library's
// locale says: on a Swedish desktop printf would write "2,5".
inline void BenchPrint(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
inline void BenchPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QByteArray text = QString::vasprintf(format, args).toUtf8();
    va_end(args);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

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

// The row counts to run at: "--rows 10000,40000,160000" on the command line, else the variable
// SKIFTRA_BENCH_ROWS, else the benchmark's own short default.
inline std::vector<int> BenchRows(int argc, char** argv, std::vector<int> fallback)
{
    QByteArray list = qgetenv("SKIFTRA_BENCH_ROWS");
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rows")
            list = argv[i + 1];
    if (list.isEmpty())
        return fallback;
    std::vector<int> rows;
    for (const QByteArray& part : list.split(','))
        if (const int n = part.trimmed().toInt(); n > 0)
            rows.push_back(n);
    return rows.empty() ? fallback : rows;
}

// Bytes the program's heap holds now: the difference across a step is what the step keeps.
inline double HeapMB()
{
    return double(mallinfo2().uordblks) / 1e6;
}

// The process's peak resident memory so far.
inline double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The resident memory now.
inline double RssMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * 4096.0 / 1e6 : 0;
}
