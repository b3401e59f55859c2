/*
 * Collects names from runs of words that share font size, bold and italic, leaving out words in
 * the largest font. The name patterns are tried in order on the text of a run, and the style of
 * the run decides whether a name found there replaces, joins or leaves the list. The list and its
 * style start afresh with each call.
 */
#include "StyledAuthorExtractor.h"

#include <QStringList>

#include "old-metadata-extraction/RecognitionUtil.h"

StyledAuthorExtractor::StyledAuthorExtractor(const QVector<QString> &patterns,
                                             const QVector<QString> &skipWords)
{
    for (const QString &pattern : patterns)
        m_NameRegExps.append(QRegExp(pattern, Qt::CaseSensitive));
    QStringList escaped;
    for (const QString &word : skipWords)
        escaped.append(QRegExp::escape(word));
    // Without skip words the pattern matches just an empty text. The word boundaries keep a skip
    // word "the" from rejecting "Theodore".
    m_SkipWordRegExp
            = QRegExp(escaped.isEmpty() ? QStringLiteral("^$")
                                        : QStringLiteral("\\b(") + escaped.join(QLatin1Char('|'))
                                      + QStringLiteral(")\\b"),
                      Qt::CaseInsensitive);
}

StyledAuthorExtractor::~StyledAuthorExtractor() = default;

QVector<QString> StyledAuthorExtractor::Extract(const QVector<Line> &lines)
{
    int largest = 0;
    for (const Line &line : lines) {
        for (const OldClient::Word &word : line.words)
            largest = qMax(largest, word.style.fontSize);
    }
    // The largest font holds the title.
    const QVector<Line> runs = RecognitionUtil::GetPartsByMask(lines, largest, 7, 128);

    QVector<QString> result;
    OldClient::Style bestStyle;
    for (const Line &run : runs) {
        const QString text = run.GetText();
        // The first word can speak for the run, as the compared properties are the same throughout
        // it.
        const OldClient::Style &runStyle = run.words.first().style;
        for (QRegExp &nameRegExp : m_NameRegExps) {
            bool runHasName = false;
            int position = 0;
            int match;
            while ((match = nameRegExp.indexIn(text, position)) >= 0) {
                // Moves on by at least one character, since a pattern that matches an empty text
                // would otherwise keep the loop at the same place.
                position = match + qMax(1, nameRegExp.matchedLength());
                const QString name = nameRegExp.cap(1);
                if (m_SkipWordRegExp.indexIn(name) == 0)
                    continue;
                // Set even if the style then rules the name out, so later patterns are not tried
                // on this run. A skipped name does not set it.
                runHasName = true;
                if (result.isEmpty()) {
                    result.append(name);
                    bestStyle = runStyle;
                } else if (runStyle.fontSize > bestStyle.fontSize) {
                    bestStyle = runStyle;
                    result = {name};
                } else if (RecognitionUtil::EqualStyles(runStyle, bestStyle, 7)) {
                    result.append(name);
                }
            }
            // The first pattern that names someone in a run speaks for it.
            if (runHasName)
                break;
        }
    }
    return result;
}

QVector<QString> StyledAuthorExtractor::Extract(const Line &line)
{
    return Extract(QVector<Line> {line});
}
