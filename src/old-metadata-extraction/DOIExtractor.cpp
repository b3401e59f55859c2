#include "DOIExtractor.h"

#include <QRegExp>

QVector<QString> DOIExtractor::Extract(const QString &text)
{
    // "doi:10.…", "DOI 10.…", "https://doi.org/10.…", "dx.doi.org/10.…",
    // "Digital Object Identifier 10.…".
    QRegExp doi(QStringLiteral("((doi(\\.org)?|digital object identifier)\\s?[:/]?\\s?(\\d+\\.\\d+/"
                               "([\\<\\>\\./\\A-Za-z\\.0-9\\-\\(\\)_]+)))"),
                Qt::CaseInsensitive);
    QVector<QString> result;
    int offset = 0;
    int position;
    while ((position = doi.indexIn(text, offset)) >= 0) {
        QString candidate = doi.cap(4);
        // Keep the candidate up to where its parentheses last balance: a
        // closing one of the text around it, or an opening one left open
        // at a line end, is not part of the DOI.
        int depth = 0;
        int balanced = 0;
        for (int i = 0; i < candidate.size(); ++i) {
            if (candidate.at(i) == QLatin1Char('('))
                ++depth;
            else if (candidate.at(i) == QLatin1Char(')'))
                --depth;
            if (depth < 0)
                break;
            if (depth == 0)
                balanced = i;
        }
        candidate = candidate.left(balanced + 1);
        if (!candidate.isEmpty()) {
            result.append(candidate);
            offset = position + candidate.size();
        } else {
            offset = position + doi.matchedLength();
        }
    }
    for (int i = 0; i < result.size(); ++i) {
        for (int j = i + 1; j < result.size(); ++j) {
            if (result.at(i).size() > result.at(j).size())
                std::swap(result[i], result[j]);
        }
    }
    return result;
}

QVector<QString> DOIExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinBrokenLines(lines).simplified());
}
