#include "VolumeNumberExtractor.h"

#include <QRegExp>

VolumeNumberExtractor::VolumeNumberExtractor(const QVector<QString> &words)
    : m_words(words)
{ }

QVector<QString> VolumeNumberExtractor::Extract(const QString &text)
{
    QVector<QString> result;
    for (const QString &word : qAsConst(m_words)) {
        QRegExp volume(QStringLiteral("(\\W|\\b)(%1\\s([IVXLCDM]+))|(%1\\s?(\\d+))")
                               .arg(QRegExp::escape(word)),
                       Qt::CaseInsensitive);
        for (int position = 0; (position = volume.indexIn(text, position)) >= 0;
             position += qMax(1, volume.matchedLength()))
            result.append(volume.cap(3) + volume.cap(5));
    }
    QRegExp beforeParenthesis(QStringLiteral("(\\d+)\\s{,2}\\("), Qt::CaseInsensitive);
    for (int position = 0; (position = beforeParenthesis.indexIn(text, position)) >= 0;
         position += beforeParenthesis.matchedLength())
        result.append(beforeParenthesis.cap(1));
    return result;
}

QVector<QString> VolumeNumberExtractor::Extract(const QVector<QString> &lines)
{
    return Extract(JoinLinesSimplified(lines));
}
