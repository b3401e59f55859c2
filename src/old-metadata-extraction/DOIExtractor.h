#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds the DOIs written after the word DOI, shortest first.
class DOIExtractor : public Extractor
{
public:
    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;
};
