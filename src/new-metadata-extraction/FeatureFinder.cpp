/*
 * Owns the detectors and passes one shared map through them, so a later detector can see what
 * earlier ones have added.
 */
#include "FeatureFinder.h"

#include "new-metadata-extraction/FeatureDetector.h"

FeatureFinder::~FeatureFinder()
{
    qDeleteAll(m_detectors);
}

void FeatureFinder::addDetector(FeatureDetector *detector)
{
    m_detectors.append(detector);
}

TokenFeatureMap FeatureFinder::findFeatures(const QVector<Token> &tokens) const
{
    TokenFeatureMap features;
    for (const FeatureDetector *detector : m_detectors)
        detector->detect(tokens, &features);
    return features;
}
