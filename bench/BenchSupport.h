#pragma once
// What the benchmarks share: a Qt application object for the units that need one, and
// the process's resident memory read from /proc.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

// Creates a QCoreApplication once, unless one exists.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A size field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when unreadable.
inline qint64 StatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resets the peak resident size to the current one.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The median of the values; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The lowest and the highest of the values; {0, 0} for none.
inline std::pair<double, double> Range(const std::vector<double>& values)
{
    if (values.empty())
        return {0, 0};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}

// main() of a benchmark of widgets: the application object lives on main()'s stack, so
// it goes after every benchmark and before the program's static objects (an
// application destroyed among them takes Qt's own statics down in the wrong order).
// Offscreen unless a platform is named. The file that uses it includes <QApplication>.
#define TC_BENCHMARK_MAIN_WITH_WIDGETS()                                  \
    int main(int argc, char** argv)                                       \
    {                                                                     \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))               \
            qputenv("QT_QPA_PLATFORM", "offscreen");                      \
        QApplication app(argc, argv);                                     \
        ::benchmark::Initialize(&argc, argv);                             \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv))         \
            return 1;                                                     \
        ::benchmark::RunSpecifiedBenchmarks();                            \
        ::benchmark::Shutdown();                                          \
        return 0;                                                         \
    }
