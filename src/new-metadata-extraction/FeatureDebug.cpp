/*
 * Walks the tokens by index, the same index that keys the feature map, and uses Qt's meta data to
 * turn feature numbers back into names. The two line-level functions print nothing.
 */
#include "FeatureDebug.h"

#include <QMetaEnum>

#include <cstdio>

#include "new-metadata-extraction/FeatureEnum.h"

void debugPrintTokens(const QVector<Token> &tokens, const TokenFeatureMap &tokenFeatures)
{
    const QMetaEnum names = QMetaEnum::fromType<FeatureEnum::Feature>();
    for (int i = 0; i < tokens.count(); ++i) {
        const Token &token = tokens.at(i);
        if (token.flags & Token::StartOfLine)
            std::fputs("-- New Line --\n", stderr);
        if (token.flags & Token::StartOfParagraph)
            std::fputs("-- New Paragraph --\n", stderr);
        std::fputs(token.text.toUtf8().constData(), stdout);
        // Standard output is usually buffered and standard error is not, so without the flush the
        // features could show up ahead of their token.
        std::fflush(stdout);
        for (int feature : tokenFeatures.features(i)) {
            const char *key = names.valueToKey(feature);
            // valueToKey() returns null for a number without an enumerator.
            std::fprintf(stderr, " %s", key ? key : "?");
        }
        std::fputs("\n", stderr);
    }
}

void debugPrintTokenLines(const QVector<TokenLine> &lines, const LineFeatureMap &lineFeatures)
{
    Q_UNUSED(lines);
    Q_UNUSED(lineFeatures);
}

void debugPrintTokenLabels(const QVector<TokenLine> &lines, const QList<int> &labels)
{
    Q_UNUSED(lines);
    Q_UNUSED(labels);
}
