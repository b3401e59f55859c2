#pragma once

#include "new-metadata-extraction/LineFeatureDetector.h"

// Where a line stands in the text (0.0 first, 1.0 last) and how long it is.
class PositionLineFeatureDetector : public LineFeatureDetector
{
public:
    void detect(const QVector<TokenLine> &lines, const TokenFeatureMap &tokenFeatures,
                LineFeatureMap *lineFeatures) const override;
};
