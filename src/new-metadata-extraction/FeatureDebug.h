#pragma once

#include <QList>
#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/Token.h"
#include "new-metadata-extraction/TokenLine.h"

// Developer output for tuning the features: each token on standard output,
// its features and the line and paragraph breaks on standard error.
void debugPrintTokens(const QVector<Token> &tokens, const TokenFeatureMap &tokenFeatures);
void debugPrintTokenLines(const QVector<TokenLine> &lines, const LineFeatureMap &lineFeatures);
void debugPrintTokenLabels(const QVector<TokenLine> &lines, const QList<int> &labels);
