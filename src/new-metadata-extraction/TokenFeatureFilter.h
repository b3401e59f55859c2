/*
 * Collects feature numbers one by one for the virtual filter() to test against each token.
 */
#pragma once

#include <QList>
#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/Token.h"

// Keeps the tokens that have every required feature.
class TokenFeatureFilter
{
public:
    virtual ~TokenFeatureFilter() = default;

    // Requirements add up: each further feature can only shrink the result, and a repeated one
    // does not change it.
    void addRequiredFeature(int feature) { m_requiredFeatures.append(feature); }
    QList<int> requiredFeatures() const { return m_requiredFeatures; }

    virtual QVector<Token> filter(const QVector<Token> &tokens,
                                  const TokenFeatureMap &featureMap) const;

private:
    QList<int> m_requiredFeatures;
};
