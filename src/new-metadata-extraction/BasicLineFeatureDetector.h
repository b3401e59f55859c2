#pragma once

#include "new-metadata-extraction/LineFeatureDetector.h"

// The mean relative font size of a line, weighted by the tokens' lengths.
class BasicLineFeatureDetector : public LineFeatureDetector
{
public:
    void detect(const QVector<TokenLine> &lines, const TokenFeatureMap &tokenFeatures,
                LineFeatureMap *lineFeatures) const override;
};
