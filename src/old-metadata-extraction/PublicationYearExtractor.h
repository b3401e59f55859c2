#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds the distinct plausible years of a text, newest first, leaving out
// the years that closely follow one of its words (such as Downloaded).
class PublicationYearExtractor : public Extractor
{
public:
    PublicationYearExtractor();
    explicit PublicationYearExtractor(const QVector<QString> &words);

    QString BuildPattern(const QVector<QString> &words) const;
    // From 1800 to next year.
    static bool IsYearCorrect(int year);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

private:
    QString m_pattern;
};
