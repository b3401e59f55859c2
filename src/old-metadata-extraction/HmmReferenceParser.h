#pragma once

#include "old-metadata-extraction/HmmTypes.h"

#include <QString>
#include <QVector>

// Cuts a reference string into the classified tokens the hidden Markov
// models observe; the class numbers are those the model files are built on.
class HmmReferenceParser
{
public:
    HmmReferenceParser() = default;

    static QVector<Hmm::Token> GetTokens(const QString &text);
};
