#pragma once

#include "old-metadata-extraction/Extractor.h"

#include <QSet>

// Finds the keyword phrases of the first line that opens with a keywords
// heading and of the few lines below it.
class KeywordExtractor : public Extractor
{
public:
    KeywordExtractor(int maximumBlockLines, int minimumLineLength,
                     const QVector<QString> &headingWords,
                     const QVector<QString> &excludedKeywords);

    QString InitializePattern();
    // Phrases of one to four words between separators.
    QSet<QString> ExtractKeyWords(const QString &text);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

private:
    int m_maximumBlockLines;
    int m_minimumLineLength;
    QVector<QString> m_headingWords;
    QVector<QString> m_excludedKeywords;
};
