/*
 * Ranks index terms by their likeness to a query term. similarTerms walks the terms that share the
 * prefix, drops those too many edits away and sorts the rest by score, which weighs distance,
 * soundex equality and frequency. Each call moves the iterator it was given, so a caller needs
 * another one for its own lookups.
 */
#include "SimilarTermFinder.h"

#include "libCorvanta/StringUtils.h"
#include "textExtraction/IndexTermIterator.h"

#include <QVector>

#include <algorithm>

namespace {

const int maximumSuggestionDistance = 3;
// Indexed by letter from a to z, so it needs exactly 26 entries.
const char soundexCodes[] = "01230120022455012623010202";

} // namespace

const char *const SimilarTermFinder::stopWords[] = {
        "a",     "an",    "and",  "are",  "as", "at",   "be",   "but",   "by",
        "for",   "if",    "in",   "into", "is", "it",   "no",   "not",   "of",
        "on",    "or",    "s",    "such", "t",  "that", "the",  "their", "then",
        "there", "these", "they", "this", "to", "was",  "will", "with",  nullptr,
};

SimilarTermFinder::SimilarTermFinder(IndexTermIterator *iterator)
    : m_iterator(iterator)
{ }

bool SimilarTermFinder::isStopWord(const QString &word)
{
    // The list ends at its null entry, which has to stay last.
    for (const char *const *stopWord = stopWords; *stopWord; ++stopWord) {
        if (word.compare(QLatin1String(*stopWord), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SimilarTermFinder::soundex(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    // The first character is kept as itself, not coded. For example, "letter" becomes l03306,
    // collapses to l0306 and is cut to l030, while "at" is padded to a300.
    QString code = text.left(1);
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i).toLower();
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            code.append(QLatin1Char(soundexCodes[c.unicode() - 'a']));
        else
            code.append(c);
    }
    // Vowels ('0') stay and separate equal consonant codes; only runs of one
    // code collapse.
    for (int i = 1; i < code.size();) {
        // After a removal i stays put, because the next character has moved into its place.
        if (!code.at(i).isDigit() || code.at(i) == code.at(i - 1))
            code.remove(i, 1);
        else
            ++i;
    }
    return code.left(4).leftJustified(4, QLatin1Char('0'));
}

QStringList SimilarTermFinder::similarTerms(const QString &term)
{
    // Lower case is needed because the prefix test and the edit distance below are case-sensitive.
    const QString word = term.toLower();
    const QString code = soundex(word);
    const QString prefix = word.left(2);

    QVector<SimilarTerm> candidates;
    m_iterator->find(prefix);
    while (m_iterator->next()) {
        const QString candidate = m_iterator->currentTerm();
        // Stopping here relies on the iterator giving terms in sorted order, with those sharing
        // the prefix side by side.
        if (!candidate.startsWith(prefix))
            break;
        const int distance = StringUtils::editDistance(word, candidate, Qt::CaseSensitive);
        if (distance <= maximumSuggestionDistance)
            candidates.append(
                    {candidate, distance, soundex(candidate) == code, m_iterator->frequency()});
    }
    std::sort(candidates.begin(), candidates.end(), similarTermLessThan);

    QStringList terms;
    for (const SimilarTerm &candidate : qAsConst(candidates))
        terms.append(candidate.term);
    return terms;
}

double SimilarTermFinder::score(const SimilarTerm &term)
{
    // A different sound costs as much as two edits: distance 1 with another sound scores 4.5, the
    // same as distance 3 with the same sound. A frequency of 11 or more takes 1 off.
    double result = 1.5 * term.distance;
    if (!term.sameSound)
        result += 3.0;
    if (term.frequency > 10)
        result -= 1.0;
    return result;
}

bool SimilarTermFinder::similarTermLessThan(const SimilarTerm &a, const SimilarTerm &b)
{
    return score(a) < score(b);
}
