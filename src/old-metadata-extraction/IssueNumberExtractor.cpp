#include "IssueNumberExtractor.h"

#include <QRegExp>
#include <QSet>
#include <QStringList>

#include "old-metadata-extraction/PublicationYearExtractor.h"

IssueNumberExtractor::IssueNumberExtractor(const QVector<QString> &words)
    : m_words(words)
{ }

// Appends the given groups of every match, each search starting after the last.
static void issueNumberCollect(QRegExp regExp, const QString &text, int group, int secondGroup,
                               QVector<QString> &result)
{
    for (int position = 0; (position = regExp.indexIn(text, position)) >= 0;
         position += qMax(1, regExp.matchedLength())) {
        QString value = regExp.cap(group);
        if (secondGroup > 0)
            value = (value + regExp.cap(secondGroup)).simplified();
        result.append(value);
    }
}

QVector<QString> IssueNumberExtractor::Extract(const QString &text)
{
    QVector<QString> result;
    if (!m_words.isEmpty()) {
        QStringList escaped;
        for (const QString &word : qAsConst(m_words))
            escaped.append(QRegExp::escape(word));
        const QString prefix = QStringLiteral("((\\W|\\b)(") + escaped.join(QLatin1Char('|'))
                + QStringLiteral(")(\\W|\\b)");
        issueNumberCollect(QRegExp(prefix + QStringLiteral("(\\d+))"), Qt::CaseInsensitive), text,
                           5, 0, result);
        issueNumberCollect(
                QRegExp(prefix + QStringLiteral("([IVXLCDM]+)(\\b|\\W))"), Qt::CaseInsensitive),
                text, 5, 0, result);
    }
    if (result.isEmpty()) {
        QRegExp monthYear(
                QStringLiteral("(\\b|\\W)((January|February|March|April|May|June|July|August|"
                               "September|October|November|December)\\s(\\d{4}))(\\b|\\W)"),
                Qt::CaseInsensitive);
        QSet<QString> dates;
        for (int position = 0; (position = monthYear.indexIn(text, position)) >= 0;
             position += qMax(1, monthYear.matchedLength())) {
            if (PublicationYearExtractor::IsYearCorrect(monthYear.cap(4).toInt()))
                dates.insert(monthYear.cap(2));
        }
        for (const QString &date : qAsConst(dates))
            result.append(date);
    }
    issueNumberCollect(
            QRegExp(QStringLiteral("(\\((\\d+|[IVXLCDM]+)\\))|(\\((\\w+\\s(\\d+|[IVXLCDM]+))\\))"),
                    Qt::CaseInsensitive),
            text, 2, 4, result);
    return result;
}

QVector<QString> IssueNumberExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinLinesSimplified(lines));
}
