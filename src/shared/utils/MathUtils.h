#pragma once

#include <QVector>

namespace MathUtils {

// The element at round((n - 1) * p) of the sorted values; values must not be
// empty.
qint64 nthPercentile(const QVector<qint64> &values, double p);
// Population variance.
double variance(const QVector<qint64> &values);

} // namespace MathUtils
