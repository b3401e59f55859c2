/*
 * Adds up font size times text length over each line and divides by the total length, so long
 * words weigh more than short marks.
 */
#include "BasicLineFeatureDetector.h"

#include "new-metadata-extraction/FeatureEnum.h"

void BasicLineFeatureDetector::detect(const QVector<TokenLine> &lines,
                                      const TokenFeatureMap &tokenFeatures,
                                      LineFeatureMap *lineFeatures) const
{
    Q_UNUSED(tokenFeatures);
    for (int i = 0; i < lines.count(); ++i) {
        const TokenLine &line = lines.at(i);
        double weighted = 0.0;
        double length = 0.0;
        for (int t = 0; t < line.count(); ++t) {
            const Token &token = line.at(t);
            weighted += float(token.text.length()) * token.relativeFontSize;
            length += token.text.length();
        }
        // Lengths 4 and 6 at sizes 1.5 and 1.0 give 12 / 10 = 1.2. A line without text gets no
        // feature, which also avoids dividing by zero.
        if (weighted != 0.0)
            lineFeatures->addFeature(i, FeatureEnum::Line_RelativeFontSize, weighted / length);
    }
}
