#include "PageNumbersExtractor.h"

#include <QPair>
#include <QRegExp>

PageNumbersExtractor::PageNumbersExtractor(int maximumSpan)
    : m_maximumSpan(maximumSpan)
{ }

PageNumbersExtractor::PageNumbersExtractor(const QVector<QString> &words, int maximumSpan)
    : m_words(words)
    , m_maximumSpan(maximumSpan)
{ }

QVector<QString> PageNumbersExtractor::Extract(const QString &text)
{
    QString words;
    for (const QString &word : qAsConst(m_words))
        words += QRegExp::escape(word) + QLatin1Char('|');
    QRegExp range(
            QStringLiteral("((") + words
                    + QStringLiteral(
                            ":|,|\\))\\s{,2}((S|P|R)?\\d+\\s?(\\x2013|\\-)\\s?(S|P|R)?\\d+))"),
            Qt::CaseInsensitive);
    // The digits of a page may follow its letter, as in S12-S15.
    QRegExp number(QStringLiteral("(\\b|[SPR])(\\d+)(\\D|\\b)"), Qt::CaseInsensitive);

    QVector<QString> result;
    QVector<QPair<int, int>> pages;
    for (int position = 0; (position = range.indexIn(text, position)) >= 0;
         position += range.matchedLength()) {
        const QString candidate = range.cap(3);
        const int first = number.indexIn(candidate);
        const int a = first >= 0 ? number.cap(2).toInt() : 0;
        const int b = number.indexIn(candidate, first + 1) >= 0 ? number.cap(2).toInt() : 0;
        if (a < b && (m_maximumSpan == -1 || b - a < m_maximumSpan)) {
            result.append(candidate);
            pages.append(qMakePair(a, b));
        }
    }
    for (int i = 0; i < result.size(); ++i) {
        for (int j = i + 1; j < result.size(); ++j) {
            const int spanI = pages.at(i).second - pages.at(i).first;
            const int spanJ = pages.at(j).second - pages.at(j).first;
            if (spanI < spanJ || (spanI == spanJ && pages.at(i).first < pages.at(j).first)) {
                std::swap(result[i], result[j]);
                std::swap(pages[i], pages[j]);
            }
        }
    }
    return result;
}

QVector<QString> PageNumbersExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinLinesSimplified(lines));
}
