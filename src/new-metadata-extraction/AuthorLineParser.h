#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/TokenLine.h"

// Splits an author line into person names: cuts at separators and between
// every two name parts of long runs, drops spans that look like no person
// (institutions, countries, lone words) and cleans the rest.
class AuthorLineParser
{
public:
    virtual ~AuthorLineParser() = default;

    virtual QStringList parse(const TokenLine &line, const TokenFeatureMap &tokenFeatures) const;
    virtual QVector<TokenLine> filterCandidates(const QVector<TokenLine> &candidates,
                                                const TokenFeatureMap &tokenFeatures) const;

    static QVector<TokenLine> parseCommaSeparated(const TokenLine &line,
                                                  const TokenFeatureMap &tokenFeatures);
    static QVector<TokenLine> parseSpaceSeparated(const TokenLine &span,
                                                  const TokenFeatureMap &tokenFeatures);
    static QString tokensToAuthor(const TokenLine &span, const TokenFeatureMap &tokenFeatures);

    static bool isNamePart(int token, const TokenFeatureMap &tokenFeatures);
    static bool acceptNamePart(int token, const TokenFeatureMap &tokenFeatures);
    static int countNamePartTokens(const TokenLine &span, const TokenFeatureMap &tokenFeatures);
    static QString &clean(QString &text);
};
