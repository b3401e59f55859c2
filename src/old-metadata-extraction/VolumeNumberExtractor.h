#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds volume numbers after the volume words and before an opening
// parenthesis, as in 411(6833).
class VolumeNumberExtractor : public Extractor
{
public:
    VolumeNumberExtractor() = default;
    explicit VolumeNumberExtractor(const QVector<QString> &words);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

private:
    QVector<QString> m_words;
};
