#pragma once

#include <QString>
#include <QStringList>

class IndexTermIterator;

// Proposes, for a query term an index lacks, the index terms closest to it:
// those sharing its first two letters within a small edit distance, best
// first (close, same-sounding, frequent). Also holds the stop words that the
// duplicate finder drops from titles.
class SimilarTermFinder
{
public:
    struct SimilarTerm
    {
        QString term;
        int distance = 0;
        bool sameSound = false;
        int frequency = 0;
    };

    static const char *const stopWords[];

    // The iterator is not owned; it must outlive the finder.
    explicit SimilarTermFinder(IndexTermIterator *iterator);

    static bool isStopWord(const QString &word);
    QStringList similarTerms(const QString &term);
    QString soundex(const QString &text) const;
    // Lower is better.
    static double score(const SimilarTerm &term);
    static bool similarTermLessThan(const SimilarTerm &a, const SimilarTerm &b);

private:
    IndexTermIterator *m_iterator;
};
