#include "PositionLineFeatureDetector.h"

#include <algorithm>

#include "new-metadata-extraction/FeatureEnum.h"

void PositionLineFeatureDetector::detect(const QVector<TokenLine> &lines,
                                         const TokenFeatureMap &tokenFeatures,
                                         LineFeatureMap *lineFeatures) const
{
    Q_UNUSED(tokenFeatures);
    const int n = lines.count();
    for (int i = 0; i < n; ++i) {
        // A single line stands at the start; 0/0 would hand the classifier
        // a NaN.
        const double position = n > 1 ? double(i) / double(n - 1) : 0.0;
        lineFeatures->addFeature(i, FeatureEnum::Line_RelativePosition, position);
        // Integer quotient on purpose: the models were trained on it.
        const double tokenCount = std::min(
                1.0, double(lines.at(i).count() / 200)); // NOLINT(bugprone-integer-division)
        lineFeatures->addFeature(i, FeatureEnum::Line_RelativeTokenCount, tokenCount);
    }
}
