#pragma once

#include "new-metadata-extraction/LineFeatureDetector.h"

// The share of a line's words with a feature (first upper, initials, names,
// titles, separators, institution cues, none of the lists).
class PercentageLineFeatureDetector : public LineFeatureDetector
{
public:
    void detect(const QVector<TokenLine> &lines, const TokenFeatureMap &tokenFeatures,
                LineFeatureMap *lineFeatures) const override;
    void detect(int lineIndex, const TokenLine &line, const TokenFeatureMap &tokenFeatures,
                LineFeatureMap *lineFeatures) const;

    // The tokens with both Char_AllLetters and the feature, divided by the
    // line's token count in integers: 1.0 when all have it, else 0.0. The
    // trained models were built on these values.
    static float percentageWithFeature(const TokenLine &line, const TokenFeatureMap &tokenFeatures,
                                       int feature);
};
