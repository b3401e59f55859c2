/*
 * Works on 64-bit integers and leaves the caller's list unsorted.
 */
#include "MathUtils.h"

#include <algorithm>

qint64 MathUtils::nthPercentile(const QVector<qint64> &values, double p)
{
    QVector<qint64> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // p must lie from 0 to 1; ten values with p 0.9 give round(8.1) = 8, the ninth smallest.
    return sorted.at(qRound((sorted.size() - 1) * p));
}

double MathUtils::variance(const QVector<qint64> &values)
{
    if (values.isEmpty())
        return 0;
    double sum = 0;
    for (qint64 value : values)
        sum += static_cast<double>(value);
    const double mean = sum / values.size();
    double squares = 0;
    for (qint64 value : values) {
        const double difference = static_cast<double>(value) - mean;
        squares += difference * difference;
    }
    return squares / values.size();
}
