#pragma once

#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/Token.h"

// Finds yes/no features of single tokens, keyed by token index.
class FeatureDetector
{
public:
    virtual ~FeatureDetector() = default;
    virtual void detect(const QVector<Token> &tokens, TokenFeatureMap *features) const = 0;
};
