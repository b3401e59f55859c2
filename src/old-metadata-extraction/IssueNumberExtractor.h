#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds issue numbers after the issue words, else a month and year, and
// the numbers written in parentheses.
class IssueNumberExtractor : public Extractor
{
public:
    IssueNumberExtractor() = default;
    explicit IssueNumberExtractor(const QVector<QString> &words);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

private:
    QVector<QString> m_words;
};
