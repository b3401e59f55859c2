#pragma once

#include "new-metadata-extraction/FeatureDetector.h"

// Marks the tokens that separate the items of a list of names.
class ListFeatureDetector : public FeatureDetector
{
public:
    void detect(const QVector<Token> &tokens, TokenFeatureMap *features) const override;
};
