#pragma once

#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/TokenLine.h"

// Computes numeric features of whole lines, keyed by line index.
class LineFeatureDetector
{
public:
    virtual ~LineFeatureDetector() = default;
    virtual void detect(const QVector<TokenLine> &lines, const TokenFeatureMap &tokenFeatures,
                        LineFeatureMap *lineFeatures) const = 0;
};
