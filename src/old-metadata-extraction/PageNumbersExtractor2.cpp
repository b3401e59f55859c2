#include "PageNumbersExtractor2.h"

#include <QSet>

#include <algorithm>

PageNumbersExtractor2::PageNumbersExtractor2(int pageCount)
    : m_pageCount(pageCount)
{ }

QVector<QString> PageNumbersExtractor2::Extract(const QString &text)
{
    return Extract(QVector<QString> {text});
}

// The numbers of one page: its runs of 1 to 8 digits.
static QSet<int> pageNumbersOfPage(const QString &text)
{
    QSet<int> numbers;
    int i = 0;
    while (i < text.size()) {
        if (!text.at(i).isNumber()) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < text.size() && text.at(i).isNumber())
            ++i;
        if (i - start <= 8)
            numbers.insert(text.mid(start, i - start).toInt());
    }
    return numbers;
}

QVector<QString> PageNumbersExtractor2::Extract(const QVector<QString> &lines)
{
    const int count = lines.size();
    if (count == 0)
        return {};
    QVector<QSet<int>> numbers;
    numbers.reserve(count);
    for (const QString &line : lines)
        numbers.append(pageNumbersOfPage(line));

    QList<int> firstNumbers = numbers.first().values();
    std::sort(firstNumbers.begin(), firstNumbers.end());
    bool found = false;
    int bestFirst = 0;
    int bestLast = 0;
    for (const int x : qAsConst(firstNumbers)) {
        for (const int step : {1, 2}) {
            int last = 0;
            for (int k = step;
                 k < count && !numbers.at(k).isEmpty() && numbers.at(k).contains(x + k); k += step)
                last = k;
            int end;
            if (last == count - 1)
                end = x + last;
            else if (last == count - 2 && last != 0)
                end = x + last + 1; // the last page carries no number
            else
                continue;
            const int length = end - x + 1;
            const int bestLength = bestLast - bestFirst + 1;
            if (!found || length > bestLength || (length == bestLength && x > bestFirst)) {
                found = true;
                bestFirst = x;
                bestLast = end;
            }
        }
    }
    if (!found)
        return {};
    return {QString::number(bestFirst) + QLatin1Char('-') + QString::number(bestLast)};
}
