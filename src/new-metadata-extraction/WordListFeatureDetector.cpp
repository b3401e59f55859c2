/*
 * Looks up each token's whole text in the lists; a token that no list holds gets no feature.
 */
#include "WordListFeatureDetector.h"

void WordListFeatureDetector::addWordList(const WordSet &words, int feature)
{
    m_wordLists.append(qMakePair(feature, words));
}

void WordListFeatureDetector::detect(const QVector<Token> &tokens, TokenFeatureMap *features) const
{
    for (int i = 0; i < tokens.count(); ++i) {
        const Corvanta::CaseInsensitiveString word(tokens.at(i).text);
        for (const auto &list : m_wordLists) {
            if (list.second.contains(word)) {
                features->addFeature(i, list.first);
                // A word in both the first and the third list gets only the first one's feature.
                break;
            }
        }
    }
}
