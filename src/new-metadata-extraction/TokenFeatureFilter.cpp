/*
 * Copies the matching tokens in their order; with no required feature, every token passes.
 */
#include "TokenFeatureFilter.h"

QVector<Token> TokenFeatureFilter::filter(const QVector<Token> &tokens,
                                          const TokenFeatureMap &featureMap) const
{
    QVector<Token> result;
    for (int i = 0; i < tokens.count(); ++i) {
        bool keep = true;
        // Features are looked up by input index, so the map must belong to this sequence.
        for (int feature : m_requiredFeatures)
            keep = keep && featureMap.hasFeature(i, feature);
        if (keep)
            result.append(tokens.at(i));
    }
    return result;
}
