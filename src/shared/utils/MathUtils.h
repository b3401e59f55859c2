#pragma once

#include <QSet>
#include <QVector>

namespace MathUtils {

// The element at round((n - 1) * p) of the sorted values; values must not be
// empty.
qint64 nthPercentile(const QVector<qint64> &values, double p);
// Population variance.
double variance(const QVector<qint64> &values);

// Size of the intersection over the size of the union; 1 for two empty sets.
template<class T>
double jaccardSimilarity(const QSet<T> &a, const QSet<T> &b)
{
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    int common = 0;
    for (const T &element : b) {
        if (a.contains(element))
            ++common;
    }
    const int unionSize = a.size() + (b.size() - common);
    return static_cast<double>(common) / static_cast<double>(unionSize);
}

} // namespace MathUtils
