#pragma once

// What the benches share to measure and to report: medians and maxima of timings in
// milliseconds, and a paint of a window before the clock stops.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVector>
#include <QWidget>
#include <algorithm>

namespace bench {

inline double median(QVector<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double maximum(const QVector<double>& values) {
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

inline double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

inline const char* verdict(bool pass) {
    return pass ? "PASS" : "MISS";
}

// Until the window shows the result: posted work done, then a paint of the whole window.
inline void paintNow(QWidget* window) {
    QCoreApplication::processEvents();
    window->repaint();
}

} // namespace bench
