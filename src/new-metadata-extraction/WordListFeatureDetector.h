#pragma once

#include <QPair>
#include <QSet>
#include <QVector>

#include "libCorvanta/CaseInsensitiveString.h"
#include "new-metadata-extraction/FeatureDetector.h"

// Marks tokens found in word lists (names, titles, countries, cues), with the
// feature of the first list, in the order added, that holds the whole word.
class WordListFeatureDetector : public FeatureDetector
{
public:
    using WordSet = QSet<Corvanta::CaseInsensitiveString>;

    void addWordList(const WordSet &words, int feature);
    void detect(const QVector<Token> &tokens, TokenFeatureMap *features) const override;

private:
    QVector<QPair<int, WordSet>> m_wordLists;
};
