/*
 * Derives numeric line features from the token features and stores them under the line's index.
 * The list overload hands each line to the single-line overload, which gets its numbers from
 * percentageWithFeature. Since that yields only 0 or 1, a feature tells whether all tokens of the
 * line qualify, not how many do. The token features must be complete before this runs, because the
 * results are stored as plain numbers.
 */
#include "PercentageLineFeatureDetector.h"

#include "new-metadata-extraction/FeatureEnum.h"

float PercentageLineFeatureDetector::percentageWithFeature(const TokenLine &line,
                                                           const TokenFeatureMap &tokenFeatures,
                                                           int feature)
{
    // An empty line has no tokens to share out, and the division below would be by zero.
    if (line.count() <= 0)
        return 0.0f;
    int count = 0;
    for (int t = line.firstToken(); t <= line.lastToken(); ++t) {
        // One token that lacks either feature brings the whole line to 0: with 4 of 5 matching, 4
        // / 5 is 0.
        if (tokenFeatures.hasFeature(t, FeatureEnum::Char_AllLetters)
            && tokenFeatures.hasFeature(t, feature))
            ++count;
    }
    // Integer quotient on purpose: the models were trained on it.
    return float(count / line.count()); // NOLINT(bugprone-integer-division)
}

void PercentageLineFeatureDetector::detect(int lineIndex, const TokenLine &line,
                                           const TokenFeatureMap &tokenFeatures,
                                           LineFeatureMap *lineFeatures) const
{
    const auto pct
            = [&](int feature) { return percentageWithFeature(line, tokenFeatures, feature); };
    const float firstNames = pct(FeatureEnum::WordList_FirstName);
    const float surnames = pct(FeatureEnum::WordList_Surname);
    // Reaches 2 when every token carries both title features.
    const float titles = pct(FeatureEnum::WordList_Title) + pct(FeatureEnum::WordList_Title_After);
    const float institution = pct(FeatureEnum::WordList_Cue_Insitution);
    // Starts at 1 and loses 1 for each list that covers the entire line, so it can turn negative:
    // if all tokens are both first names and dictionary words, it is 1 - 1 - 1 = -1. A line of
    // half first names and half surnames keeps 1, as neither list covers it alone. An empty line
    // also gets 1.
    const float nonWordList = 1.0f - firstNames - surnames - titles - institution
            - pct(FeatureEnum::WordList_Dictionary);

    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_FirstUpper,
                             pct(FeatureEnum::Char_FirstUpper));
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_Initials,
                             pct(FeatureEnum::Char_SingleInitial));
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_FirstNames, firstNames);
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_LastNames, surnames);
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_Titles, titles);
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_ListSeparator,
                             pct(FeatureEnum::List_Separator));
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_Cue_Institution, institution);
    lineFeatures->addFeature(lineIndex, FeatureEnum::Percentage_Non_WordList, nonWordList);
}

void PercentageLineFeatureDetector::detect(const QVector<TokenLine> &lines,
                                           const TokenFeatureMap &tokenFeatures,
                                           LineFeatureMap *lineFeatures) const
{
    for (int i = 0; i < lines.count(); ++i)
        detect(i, lines.at(i), tokenFeatures, lineFeatures);
}
