#pragma once

#include <QList>
#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/Token.h"

class FeatureDetector;

// Runs its token detectors, in the order added, over a token sequence.
class FeatureFinder
{
public:
    FeatureFinder() = default;
    FeatureFinder(const FeatureFinder &) = delete;
    FeatureFinder &operator=(const FeatureFinder &) = delete;
    virtual ~FeatureFinder();

    // Takes ownership.
    void addDetector(FeatureDetector *detector);
    QList<FeatureDetector *> detectors() const { return m_detectors; }

    TokenFeatureMap findFeatures(const QVector<Token> &tokens) const;

private:
    QList<FeatureDetector *> m_detectors;
};
