#pragma once

#include "new-metadata-extraction/FeatureDetector.h"

// Shape features (case, letters, digits, single punctuation, e-mail and URL
// look) and the bold and italic style of each token.
class CharFeatureDetector : public FeatureDetector
{
public:
    void detect(const QVector<Token> &tokens, TokenFeatureMap *features) const override;

    static bool isUpperLetter(QChar c);
    static bool isLetter(QChar c);
    static bool isNumber(QChar c);
    static bool isDecimalDigit(QChar c);
};
