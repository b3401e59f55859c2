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
    return extract(int(lines.size()), [&lines](int index) { return lines.at(index); }, int(lines.size()));
}

QVector<QString> PageNumbersExtractor2::Extract(int count,
                                                const std::function<QString(int)> &pageText)
{
    return extract(count, pageText, sampledHeadPages);
}

QVector<QString> PageNumbersExtractor2::extract(int count, const std::function<QString(int)> &pageText,
                                                int headPages)
{
    if (count <= 0)
        return {};
    // A page's numbers are read when a run first reaches it: a run that
    // breaks off early leaves the pages after it unread.
    QVector<QSet<int>> numbers(count);
    QVector<bool> read(count, false);
    const auto numbersAt = [&](int index) -> const QSet<int> & {
        if (!read.at(index)) {
            numbers[index] = pageNumbersOfPage(pageText(index));
            read[index] = true;
        }
        return numbers.at(index);
    };

    QList<int> firstNumbers = numbersAt(0).values();
    std::sort(firstNumbers.begin(), firstNumbers.end());
    bool found = false;
    int bestFirst = 0;
    int bestLast = 0;
    for (const int x : qAsConst(firstNumbers)) {
        for (const int step : {1, 2}) {
            // The head pages one by one, one page halfway, then the last
            // two pages.
            const auto nextAtOrAfter = [step](int k, int from) {
                return k + std::max(0, (from - k + step - 1) / step) * step;
            };
            const int middle = nextAtOrAfter(step, count / 2);
            int last = 0;
            for (int k = step; k < count; k += step) {
                if (k >= headPages && k < count - 2 && k != middle)
                    k = k < middle ? middle : nextAtOrAfter(k, count - 2);
                if (k >= count || numbersAt(k).isEmpty() || !numbersAt(k).contains(x + k))
                    break;
                last = k;
            }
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
