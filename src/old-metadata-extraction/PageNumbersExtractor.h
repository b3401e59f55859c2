#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds page ranges written after a page word, a colon, a comma or a
// closing parenthesis; the widest range comes first.
class PageNumbersExtractor : public Extractor
{
public:
    explicit PageNumbersExtractor(int maximumSpan);
    PageNumbersExtractor(const QVector<QString> &words, int maximumSpan);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

private:
    QVector<QString> m_words;
    int m_maximumSpan = -1; // -1: no limit
};
